/*
 * Adds the component to the physics simulation when enabled and removes it when disabled. The
 * setters only store their values and send the simulation no notice.
 */
#include "physics/ConstantForce.h"

#include "core/GlmFields.h"
#include "physics/PhysicsWorld.h"
#include "physics/detail/Simulation.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"

ENGINE_REGISTER_COMPONENT(Engine::ConstantForce, "ConstantForce");

namespace Engine
{
void ConstantForce::Reflect(Fields<ConstantForce>& f)
{
    f.Field("m_Force", &ConstantForce::m_Force)
        .Field("m_RelativeForce", &ConstantForce::m_RelativeForce)
        .Field("m_Torque", &ConstantForce::m_Torque)
        .Field("m_RelativeTorque", &ConstantForce::m_RelativeTorque);
}

void ConstantForce::OnEnable()
{
    Physics::PhysicsWorld::Of(world()).simulation().AddConstantForce(*this);
}

void ConstantForce::OnDisable()
{
    // Unlike OnEnable, this accepts a world without a physics system, where there is no
    // registration to remove.
    if (auto* physics = world().FindSystem<Physics::PhysicsWorld>())
        physics->simulation().RemoveConstantForce(*this);
}
} // namespace Engine
