#pragma once
// Results and options of physics queries.
#include <cstdint>
#include <glm/vec3.hpp>

namespace Engine
{
class Collider;
class Rigidbody;
class Transform;

// Whether a query sees trigger colliders; UseGlobal follows PhysicsWorld::queriesHitTriggers().
enum class QueryTriggerInteraction
{
    UseGlobal = 0,
    Ignore = 1,
    Collide = 2,
};

struct RaycastHit
{
    Collider* collider = nullptr; // valid until the world changes; take a Ref to keep it
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr; // the body's transform, else the collider's
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0;
    int layer = 0; // the hit collider's object layer
};

namespace Physics
{
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr uint32_t kIgnoreRaycastLayer = 2;
constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
} // namespace Physics
} // namespace Engine
