/*
 * Free functions that forward each call to a PhysicsWorld and keep no state themselves. Overloads
 * that take a World use that one, the collider pair functions use the world of their first
 * collider, and the rest use whichever world is current at the time of the call.
 */
#include "physics/Physics.h"

#include "physics/Collider.h"
#include "scene/GameObject.h"
#include "scene/World.h"

namespace Engine::Physics
{
namespace
{
// Resolved on every call and not cached, so after a change of current world the next call goes to
// the new one.
PhysicsWorld& Current()
{
    return PhysicsWorld::Of(World::Current());
}
} // namespace

std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, uint32_t mask, QTI triggers)
{
    return Current().OverlapSphere(center, radius, mask, triggers);
}
std::vector<Collider*> OverlapSphere(World& world, const glm::vec3& center, float radius, uint32_t mask,
                                     QTI triggers)
{
    return PhysicsWorld::Of(world).OverlapSphere(center, radius, mask, triggers);
}

bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t mask,
             QTI triggers)
{
    // The forwarded overload needs somewhere to write its hit; this local is dropped, and the
    // caller learns only whether there was one.
    RaycastHit hit;
    return Current().Raycast(origin, direction, hit, maxDistance, mask, triggers);
}
// Nothing is cleared here before forwarding, so read hit only when the result is true.
bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
             uint32_t mask, QTI triggers)
{
    return Current().Raycast(origin, direction, hit, maxDistance, mask, triggers);
}
bool Raycast(World& world, const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
             float maxDistance, uint32_t mask, QTI triggers)
{
    return PhysicsWorld::Of(world).Raycast(origin, direction, hit, maxDistance, mask, triggers);
}
// The hits come back in the order PhysicsWorld gives them, with no sorting added here.
std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                   uint32_t mask, QTI triggers)
{
    return Current().RaycastAll(origin, direction, maxDistance, mask, triggers);
}
std::vector<RaycastHit> RaycastAll(World& world, const glm::vec3& origin, const glm::vec3& direction,
                                   float maxDistance, uint32_t mask, QTI triggers)
{
    return PhysicsWorld::Of(world).RaycastAll(origin, direction, maxDistance, mask, triggers);
}

bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                float maxDistance, uint32_t mask, QTI triggers)
{
    return Current().SphereCast(origin, radius, direction, hit, maxDistance, mask, triggers);
}
// Use this form when the world to query may not be the current one; the shorter overload would
// search the wrong world.
bool SphereCast(World& world, const glm::vec3& origin, float radius, const glm::vec3& direction,
                RaycastHit& hit, float maxDistance, uint32_t mask, QTI triggers)
{
    return PhysicsWorld::Of(world).SphereCast(origin, radius, direction, hit, maxDistance, mask, triggers);
}
std::vector<RaycastHit> SphereCastAll(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                      float maxDistance, uint32_t mask, QTI triggers)
{
    return Current().SphereCastAll(origin, radius, direction, maxDistance, mask, triggers);
}
std::vector<RaycastHit> SphereCastAll(World& world, const glm::vec3& origin, float radius,
                                      const glm::vec3& direction, float maxDistance, uint32_t mask,
                                      QTI triggers)
{
    return PhysicsWorld::Of(world).SphereCastAll(origin, radius, direction, maxDistance, mask, triggers);
}

void IgnoreCollision(Collider& a, Collider& b, bool ignore)
{
    // Only the first collider's world is consulted, so both colliders must belong to the same
    // world.
    PhysicsWorld::Of(a.world()).IgnoreCollision(a, b, ignore);
}
bool GetIgnoreCollision(const Collider& a, const Collider& b)
{
    // Finds the world the same way as IgnoreCollision, so for two colliders of one world the order
    // of the arguments does not change which world is asked.
    return PhysicsWorld::Of(a.world()).GetIgnoreCollision(a, b);
}
void IgnoreLayerCollision(int layerA, int layerB, bool ignore)
{
    // No overload takes a World, so the intended world must be current before layers are changed
    // or queried.
    Current().IgnoreLayerCollision(layerA, layerB, ignore);
}
bool GetIgnoreLayerCollision(int layerA, int layerB)
{
    return Current().GetIgnoreLayerCollision(layerA, layerB);
}
glm::vec3 gravity()
{
    return Current().gravity();
}
void SetGravity(const glm::vec3& g)
{
    // Reaches the current world only through this call, so code that handles several worlds has to
    // make each one current in turn.
    Current().SetGravity(g);
}
} // namespace Engine::Physics
