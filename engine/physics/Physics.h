/*
 * Declares free functions that query and tune physics without the caller fetching a PhysicsWorld
 * first. Queries filter by a layer mask and a trigger option; the cast functions come in a
 * first-hit form that reports one RaycastHit and an All form that returns a vector. The Ray
 * overload only unpacks the ray and passes its parts to the origin and direction form. The ignore
 * and gravity functions have no World overload here, so another world has to be tuned through its
 * PhysicsWorld.
 */
#pragma once
// Static-style physics helpers on the current World (World::Current()), with
// overloads taking a World. See PhysicsWorld for what each does.
#include "core/Ray.h"
#include "physics/PhysicsWorld.h"
#include "physics/RaycastHit.h"

#include <glm/vec3.hpp>
#include <limits>
#include <vector>

namespace Engine::Physics
{
// A true IEEE infinity, not a large number. Code that turns a reach into an end point has to cap
// it first, because 0 * infinity on an unused axis gives NaN.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
using QTI = QueryTriggerInteraction;

// The mask defaults to kAllLayers here, while the casts default to kDefaultRaycastLayers, which is
// ~(1u << 2) or 0xFFFFFFFB. An overlap can therefore return colliders on layer 2 that a default
// ray ignores.
std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, uint32_t mask = kAllLayers,
                                     QTI triggers = QTI::UseGlobal);
std::vector<Collider*> OverlapSphere(World& world, const glm::vec3& center, float radius,
                                     uint32_t mask = kAllLayers, QTI triggers = QTI::UseGlobal);

// Answers only whether something is hit. The third argument picks the overload: a float selects
// this one, a RaycastHit the next.
bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = kInfinity,
             uint32_t mask = kDefaultRaycastLayers, QTI triggers = QTI::UseGlobal);
bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
             float maxDistance = kInfinity, uint32_t mask = kDefaultRaycastLayers,
             QTI triggers = QTI::UseGlobal);
bool Raycast(World& world, const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
             float maxDistance = kInfinity, uint32_t mask = kDefaultRaycastLayers,
             QTI triggers = QTI::UseGlobal);
// The same along a ray (a camera's screen ray, for instance).
inline bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                    uint32_t mask = kDefaultRaycastLayers, QTI triggers = QTI::UseGlobal)
{
    return Raycast(ray.origin, ray.direction, hit, maxDistance, mask, triggers);
}
std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                   float maxDistance = kInfinity, uint32_t mask = kDefaultRaycastLayers,
                                   QTI triggers = QTI::UseGlobal);
std::vector<RaycastHit> RaycastAll(World& world, const glm::vec3& origin, const glm::vec3& direction,
                                   float maxDistance = kInfinity, uint32_t mask = kDefaultRaycastLayers,
                                   QTI triggers = QTI::UseGlobal);

bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                float maxDistance = kInfinity, uint32_t mask = kDefaultRaycastLayers,
                QTI triggers = QTI::UseGlobal);
bool SphereCast(World& world, const glm::vec3& origin, float radius, const glm::vec3& direction,
                RaycastHit& hit, float maxDistance = kInfinity, uint32_t mask = kDefaultRaycastLayers,
                QTI triggers = QTI::UseGlobal);
std::vector<RaycastHit> SphereCastAll(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                      float maxDistance = kInfinity, uint32_t mask = kDefaultRaycastLayers,
                                      QTI triggers = QTI::UseGlobal);
std::vector<RaycastHit> SphereCastAll(World& world, const glm::vec3& origin, float radius,
                                      const glm::vec3& direction, float maxDistance = kInfinity,
                                      uint32_t mask = kDefaultRaycastLayers, QTI triggers = QTI::UseGlobal);

// Passing false for ignore undoes an earlier call for the same pair.
void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
bool GetIgnoreCollision(const Collider& a, const Collider& b);
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);
glm::vec3 gravity();
void SetGravity(const glm::vec3& gravity);
} // namespace Engine::Physics
