/*
 * Passes explosion pushes on to the rigid body on the same object, which Awake looks up once and
 * ApplyForce reuses.
 */
#include "shells/PhysicsAffected.h"

#include "physics/Rigidbody.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"

ENGINE_REGISTER_COMPONENT(Vostrel::Shells::PhysicsAffected, "PhysicsAffected");

namespace Vostrel::Shells
{
void PhysicsAffected::Reflect(Engine::Fields<PhysicsAffected>& f)
{
    f.Field("m_UpwardsModifier", &PhysicsAffected::m_UpwardsModifier);
}

void PhysicsAffected::Awake()
{
    m_Rigidbody = GetComponent<Engine::Rigidbody>();
}

void PhysicsAffected::ApplyForce(float force, const glm::vec3& position, float radius)
{
    // Without a body there is nothing to push, so the blast is ignored.
    if (m_Rigidbody)
        m_Rigidbody->AddExplosionForce(force, position, radius, m_UpwardsModifier);
}
} // namespace Vostrel::Shells
