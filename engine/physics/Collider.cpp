/*
 * Ties a collider to its world's simulation: enabling adds it, disabling removes it and
 * destruction makes the simulation forget it. Edits are passed on only while a proxy exists, and
 * queries prefer that proxy to the object's own hierarchy and transform.
 */
#include "physics/Collider.h"

#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "physics/detail/Simulation.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"

namespace Engine
{
void Collider::Reflect(Fields<Collider>& f)
{
    f.Field("m_IsTrigger", &Collider::m_IsTrigger).Field("m_Center", &Collider::m_Center);
}

void Collider::OnEnable()
{
    m_Sim = &Physics::PhysicsWorld::Of(world()).simulation();
    m_Sim->AddCollider(*this);
}

void Collider::OnDisable()
{
    if (m_Sim)
        m_Sim->RemoveCollider(*this);
}

void Collider::OnDestroy()
{
    // Looked up afresh instead of using m_Sim, which is null if the collider was never enabled;
    // the physics system may also be absent by now.
    if (auto* physics = world().FindSystem<Physics::PhysicsWorld>())
        physics->simulation().ForgetCollider(*this);
    m_Sim = nullptr;
}

void Collider::Changed()
{
    if (m_Proxy && m_Sim)
        m_Sim->ColliderChanged(*this);
}

void Collider::SetIsTrigger(bool trigger)
{
    if (m_IsTrigger == trigger)
        return;
    m_IsTrigger = trigger;
    Changed();
}

void Collider::SetCenter(const glm::vec3& center)
{
    m_Center = center;
    Changed();
}

Rigidbody* Collider::attachedRigidbody() const
{
    if (m_Proxy)
        return m_Proxy->body ? m_Proxy->body->rigidbody : nullptr;
    // Without a proxy there is no recorded body, so the hierarchy is searched on each call.
    return GetComponentInParent<Rigidbody>();
}

glm::vec3 Collider::worldCenter() const
{
    return transform().TransformPoint(m_Center);
}

Bounds Collider::bounds() const
{
    if (m_Proxy && m_Sim)
        return m_Sim->ColliderBounds(*this);
    return Bounds{worldCenter(), glm::vec3(0.0f)};
}
} // namespace Engine
