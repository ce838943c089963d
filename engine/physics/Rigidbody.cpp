/*
 * Holds a body's settings and passes calls to the simulation while the body is registered. Without
 * a registered body, velocities go to pending fields and poses to the Transform, so the same calls
 * work before OnEnable and after OnDisable. Setting changes are only reported through BodyChanged
 * and take effect at a later rebuild. Forces and moves are not sent to Bullet here: they gather in
 * members that the simulation, a friend class, can read.
 */
#include "physics/Rigidbody.h"

#include "core/Errors.h"
#include "physics/PhysicsWorld.h"
#include "physics/detail/Simulation.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"

#include <cmath>

ENGINE_REGISTER_COMPONENT(Engine::Rigidbody, "Rigidbody");

namespace Engine
{
using Physics::Detail::Pose;

void Rigidbody::Reflect(Fields<Rigidbody>& f)
{
    // The fields bind straight to the members, so loaded values do not pass through the setters.
    // Simulation::ApplyBodySettings therefore checks the mass again.
    f.Field("m_Mass", &Rigidbody::m_Mass)
        .Field("m_Drag", &Rigidbody::m_Drag)
        .Field("m_AngularDrag", &Rigidbody::m_AngularDrag)
        .Field("m_UseGravity", &Rigidbody::m_UseGravity)
        .Field("m_IsKinematic", &Rigidbody::m_IsKinematic)
        .Field("m_Constraints", &Rigidbody::m_Constraints);
}

void Rigidbody::OnEnable()
{
    m_Sim = &Physics::PhysicsWorld::Of(world()).simulation();
    m_Sim->AddBody(*this);
}

void Rigidbody::OnDisable()
{
    // The simulation's destructor nulls m_Sim, so a body disabled after its physics has gone skips
    // the call.
    if (m_Sim)
        m_Sim->RemoveBody(*this);
    m_Sim = nullptr;
}

Physics::Detail::Simulation* Rigidbody::Sim() const
{
    // Null unless the body is registered. The accessors below use this one test to choose between
    // live Bullet state and the stored fallback.
    return m_Body ? m_Sim : nullptr;
}

void Rigidbody::Changed()
{
    if (auto* sim = Sim())
        sim->BodyChanged(*this, false);
}

void Rigidbody::SetMass(float mass)
{
    // Written as !(mass > 0) so that NaN is refused as well, since every ordered comparison with
    // NaN is false.
    if (!(mass > 0) || !std::isfinite(mass))
        throw ArgumentError("mass", "[physics] a rigid body's mass must be positive and finite, got " +
                                        std::to_string(mass));
    m_Mass = mass;
    Changed();
}

void Rigidbody::SetDrag(float drag)
{
    // Negative drag becomes 0. The order of arguments matters: std::max(0.0f, NaN) returns its
    // first argument, so NaN becomes 0 too.
    m_Drag = std::max(0.0f, drag);
    Changed();
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = std::max(0.0f, drag);
    Changed();
}

void Rigidbody::SetUseGravity(bool use)
{
    m_UseGravity = use;
    Changed();
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    if (m_IsKinematic == kinematic)
        return;
    m_IsKinematic = kinematic;
    // The true asks for a full shape rebuild, which takes the body out of the Bullet world and
    // adds it again. The early return above spares that cost when nothing changes.
    if (auto* sim = Sim())
        sim->BodyChanged(*this, true);
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints)
{
    // Drops bits that no constraint uses: FreezeAll is 126, so a value of 5 is stored as 4,
    // FreezePositionY.
    m_Constraints = constraints & RigidbodyConstraints::FreezeAll;
    Changed();
}

glm::vec3 Rigidbody::velocity() const
{
    if (auto* sim = Sim())
        return sim->Velocity(*m_Body);
    return m_PendingVelocity;
}

void Rigidbody::SetVelocity(const glm::vec3& v)
{
    // A live body takes the velocity at once. Otherwise it waits in the pending field until
    // AddBody copies it into the new Bullet body.
    if (auto* sim = Sim())
        sim->SetVelocity(*m_Body, v);
    else
        m_PendingVelocity = v;
}

glm::vec3 Rigidbody::angularVelocity() const
{
    if (auto* sim = Sim())
        return sim->AngularVelocity(*m_Body);
    return m_PendingAngularVelocity;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& v)
{
    if (auto* sim = Sim())
        sim->SetAngularVelocity(*m_Body, v);
    else
        m_PendingAngularVelocity = v;
}

glm::vec3 Rigidbody::position() const
{
    if (auto* sim = Sim())
        return sim->BodyPose(*m_Body).position;
    return transform().position();
}

glm::quat Rigidbody::rotation() const
{
    if (auto* sim = Sim())
        return sim->BodyPose(*m_Body).rotation;
    return transform().rotation();
}

void Rigidbody::SetPosition(const glm::vec3& position)
{
    // Teleport replaces the whole pose, so the current rotation is passed along to keep it.
    if (auto* sim = Sim())
        sim->Teleport(*m_Body, Pose{position, rotation()});
    else
        transform().SetPosition(position);
}

void Rigidbody::SetRotation(const glm::quat& rotation)
{
    glm::quat q = glm::normalize(rotation);
    if (auto* sim = Sim())
        sim->Teleport(*m_Body, Pose{position(), q});
    else
        transform().SetRotation(q);
}

void Rigidbody::MovePosition(const glm::vec3& position)
{
    // Only recorded here. A second call before the step replaces the first, whereas forces add up.
    m_HasMovePosition = true;
    m_MovePosition = position;
}

void Rigidbody::MoveRotation(const glm::quat& rotation)
{
    m_HasMoveRotation = true;
    m_MoveRotation = glm::normalize(rotation);
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode)
{
    switch (mode)
    {
    case ForceMode::Force:
        m_Force += force;
        break;
    case ForceMode::Acceleration:
        // Force is mass times acceleration: 3 m/s² on a mass of 2 adds 6 N. The mass is read now,
        // so a SetMass after this call does not rescale what was already gathered.
        m_Force += force * m_Mass;
        break;
    case ForceMode::Impulse:
        m_Impulse += force;
        break;
    case ForceMode::VelocityChange:
        m_Impulse += force * m_Mass;
        break;
    }
}

void Rigidbody::AddRelativeForce(const glm::vec3& force, ForceMode mode)
{
    AddForce(rotation() * force, mode);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode)
{
    // Torque modes that ignore mass are applied as if the inertia were the mass on each axis.
    switch (mode)
    {
    case ForceMode::Force:
        m_Torque += torque;
        break;
    case ForceMode::Acceleration:
        m_Torque += torque * m_Mass;
        break;
    case ForceMode::Impulse:
        m_AngularImpulse += torque;
        break;
    case ForceMode::VelocityChange:
        m_AngularImpulse += torque * m_Mass;
        break;
    }
}

void Rigidbody::AddRelativeTorque(const glm::vec3& torque, ForceMode mode)
{
    AddTorque(rotation() * torque, mode);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& point, ForceMode mode)
{
    AddForce(force, mode);
    // The torque is the lever arm crossed with the force: an arm of (1, 0, 0) and a force of (0,
    // 1, 0) give (0, 0, 1). A force through the centre of mass adds no torque.
    AddTorque(glm::cross(point - worldCenterOfMass(), force), mode);
}

void Rigidbody::AddExplosionForce(float force, const glm::vec3& center, float radius, float upwardsModifier,
                                  ForceMode mode)
{
    glm::vec3 body = worldCenterOfMass();
    float distance = glm::length(body - center);
    if (radius > 0 && distance > radius)
        return;
    // With radius 10 and distance 4 the falloff is 0.6, so a force of 100 pushes with 60. A radius
    // of 0 or less skips both the cutoff and the division.
    float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
    // Lowering only the origin of the push tilts it upwards; the distance and falloff above still
    // use the real centre.
    glm::vec3 from = center - glm::vec3(0.0f, upwardsModifier, 0.0f);
    glm::vec3 direction = body - from;
    float length = glm::length(direction);
    // A body right at the push origin has no direction, so it is sent straight up instead of being
    // divided by a length near zero.
    direction = length > 1e-6f ? direction / length : glm::vec3(0.0f, 1.0f, 0.0f);
    AddForce(direction * (force * falloff), mode);
}
} // namespace Engine
