/*
 * Puts a thin public face on Detail::Simulation, which holds the Bullet world and does the work.
 * Calls are forwarded to m_Sim; queries first turn the mask and trigger option into a QueryFilter.
 * A world's physics must be bound before it is used, and that happens once, either in Of or in the
 * first OnFixedStep, with m_Bound shared between them. The single-hit casts take the front of the
 * list that the simulation returns, and the All casts return the list whole.
 */
#include "physics/PhysicsWorld.h"

#include "physics/Collider.h"
#include "physics/detail/Simulation.h"
#include "scene/World.h"

namespace Engine::Physics
{
namespace
{
Detail::QueryFilter FilterFor(const Detail::Simulation& sim, uint32_t mask, QueryTriggerInteraction triggers)
{
    Detail::QueryFilter filter;
    filter.mask = mask;
    // Collide and Ignore override the world's setting, and only UseGlobal reads it. With
    // queriesHitTriggers false, UseGlobal gives false while Collide still gives true.
    filter.hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                         (triggers == QueryTriggerInteraction::UseGlobal && sim.queriesHitTriggers);
    return filter;
}
} // namespace

PhysicsWorld::PhysicsWorld() : m_Sim(std::make_unique<Detail::Simulation>()) {}
// Defined here because the header only forward-declares Simulation, and unique_ptr needs the
// complete type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(World& world)
{
    PhysicsWorld& physics = world.System<PhysicsWorld>();
    if (!physics.m_Bound)
    {
        // Set before Bind runs, so a nested call to Of during binding returns this object instead
        // of binding a second time.
        physics.m_Bound = true;
        physics.m_Sim->Bind(world);
    }
    return physics;
}

void PhysicsWorld::OnFixedStep(World& world, float dt)
{
    // A PhysicsWorld obtained through world.System<PhysicsWorld>() has not passed through Of, so
    // the first step binds it if nothing else has.
    if (!m_Bound)
    {
        m_Bound = true;
        m_Sim->Bind(world);
    }
    m_Sim->Step(dt);
}

glm::vec3 PhysicsWorld::gravity() const
{
    return m_Sim->gravity();
}
void PhysicsWorld::SetGravity(const glm::vec3& gravity)
{
    m_Sim->SetGravity(gravity);
}
bool PhysicsWorld::queriesHitTriggers() const
{
    return m_Sim->queriesHitTriggers;
}
void PhysicsWorld::SetQueriesHitTriggers(bool hit)
{
    m_Sim->queriesHitTriggers = hit;
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore)
{
    m_Sim->IgnoreLayerCollision(layerA, layerB, ignore);
}
bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const
{
    return m_Sim->GetIgnoreLayerCollision(layerA, layerB);
}
// A ContentError passes through to the caller here, whereas Simulation::Bind catches and logs it.
void PhysicsWorld::LoadCollisionMatrix(const Json& document, const std::string& file)
{
    m_Sim->LoadCollisionMatrix(document, file);
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore)
{
    m_Sim->IgnoreCollision(a, b, ignore);
}
bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const
{
    return m_Sim->GetIgnoreCollision(a, b);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, uint32_t mask,
                                                   QueryTriggerInteraction triggers)
{
    return m_Sim->OverlapSphere(center, radius, FilterFor(*m_Sim, mask, triggers));
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                           float maxDistance, uint32_t mask, QueryTriggerInteraction triggers)
{
    // The last argument is false for the single-hit form and true in RaycastAll.
    auto hits = m_Sim->Raycast(origin, direction, maxDistance, FilterFor(*m_Sim, mask, triggers), false);
    if (hits.empty())
        return false;
    // Written only on success, so after a miss the caller's hit still holds whatever it held
    // before.
    hit = hits.front();
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                                 float maxDistance, uint32_t mask,
                                                 QueryTriggerInteraction triggers)
{
    return m_Sim->Raycast(origin, direction, maxDistance, FilterFor(*m_Sim, mask, triggers), true);
}

bool PhysicsWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                              RaycastHit& hit, float maxDistance, uint32_t mask,
                              QueryTriggerInteraction triggers)
{
    auto hits =
        m_Sim->SphereCast(origin, radius, direction, maxDistance, FilterFor(*m_Sim, mask, triggers), false);
    if (hits.empty())
        return false;
    hit = hits.front();
    return true;
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const glm::vec3& origin, float radius,
                                                    const glm::vec3& direction, float maxDistance,
                                                    uint32_t mask, QueryTriggerInteraction triggers)
{
    return m_Sim->SphereCast(origin, radius, direction, maxDistance, FilterFor(*m_Sim, mask, triggers), true);
}

size_t PhysicsWorld::bodyCount() const
{
    return m_Sim->bodyCount();
}
size_t PhysicsWorld::contactCount() const
{
    return m_Sim->contactCount();
}
size_t PhysicsWorld::colliderCount() const
{
    return m_Sim->colliderCount();
}
} // namespace Engine::Physics
