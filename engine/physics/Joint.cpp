/*
 * Adds a joint to its world's simulation on enable and removes it on disable. Each setter stores
 * its value and then calls Changed(), which forwards the edit only while the joint is enabled and
 * has simulation state.
 */
#include "physics/Joint.h"

#include "core/GlmFields.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "physics/detail/Simulation.h"
#include "scene/GameObject.h"
#include "scene/RefFields.h"
#include "scene/World.h"

namespace Engine
{
void Joint::Reflect(Fields<Joint>& f)
{
    f.Field("m_ConnectedBody", &Joint::m_ConnectedBody)
        .Field("m_Anchor", &Joint::m_Anchor)
        .Field("m_ConnectedAnchor", &Joint::m_ConnectedAnchor)
        .Field("m_AutoConfigureConnectedAnchor", &Joint::m_AutoConfigureConnectedAnchor)
        .Field("m_BreakForce", &Joint::m_BreakForce);
}

void Joint::OnEnable()
{
    m_Sim = &Physics::PhysicsWorld::Of(world()).simulation();
    m_Sim->AddJoint(*this);
}

void Joint::OnDisable()
{
    if (m_Sim)
        m_Sim->RemoveJoint(*this);
    // Cleared so that edits made while disabled stay in the fields without reaching the
    // simulation.
    m_Sim = nullptr;
}

void Joint::Changed()
{
    if (m_Sim && m_State)
        m_Sim->JointChanged(*this);
}

void Joint::SetConnectedBody(Rigidbody* body)
{
    m_ConnectedBody = body;
    Changed();
}

void Joint::SetAnchor(const glm::vec3& anchor)
{
    m_Anchor = anchor;
    Changed();
}

void Joint::SetConnectedAnchor(const glm::vec3& anchor)
{
    m_ConnectedAnchor = anchor;
    // Turned off because automatic placement would otherwise work out an anchor of its own when
    // the joint forms.
    m_AutoConfigureConnectedAnchor = false;
    Changed();
}

void Joint::SetAutoConfigure(bool automatic)
{
    m_AutoConfigureConnectedAnchor = automatic;
    Changed();
}

void Joint::SetBreakForce(float force)
{
    m_BreakForce = force;
    Changed();
}
} // namespace Engine
