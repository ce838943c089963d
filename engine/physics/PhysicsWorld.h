#pragma once
// The physics of one World: a Bullet world stepped once per fixed step
// (FixedUpdate, then the simulation, then trigger and collision callbacks).
// Created on first use: PhysicsWorld::Of(world) or world.System<PhysicsWorld>().
//
// Queries see colliders as of the last step plus colliders added or changed
// through their setters since; Transforms moved by code are picked up by the
// next step (Rigidbody::SetPosition takes effect at once).
#include "core/Fields.h"
#include "physics/RaycastHit.h"
#include "scene/WorldSystem.h"

#include <glm/vec3.hpp>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Engine
{
class Collider;
class World;
} // namespace Engine

namespace Engine::Physics
{
namespace Detail
{
class Simulation;
}

class PhysicsWorld final : public WorldSystem
{
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The world's physics, created and bound (collision matrix loaded) on first use.
    static PhysicsWorld& Of(World& world);

    int Order() const override { return -100; }
    void OnFixedStep(World& world, float dt) override;

    glm::vec3 gravity() const;
    void SetGravity(const glm::vec3& gravity);
    // Whether queries with QueryTriggerInteraction::UseGlobal see triggers (default true).
    bool queriesHitTriggers() const;
    void SetQueriesHitTriggers(bool hit);

    // The layer collision matrix; loaded from "collisions" in content/layers.json.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    // {"collisions": {"ignore": [["LayerA", "LayerB"], ...]}}; ContentError on a bad entry.
    void LoadCollisionMatrix(const Json& document, const std::string& file);

    // Stops (or restarts) contacts and trigger events between two colliders.
    void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool GetIgnoreCollision(const Collider& a, const Collider& b) const;

    std::vector<Collider*>
    OverlapSphere(const glm::vec3& center, float radius, uint32_t mask = kAllLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The nearest hit along the ray; false when nothing is hit.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity(),
                 uint32_t mask = kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider along the ray, nearest first, one hit each.
    std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                       float maxDistance = std::numeric_limits<float>::infinity(),
                                       uint32_t mask = kDefaultRaycastLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                    float maxDistance = std::numeric_limits<float>::infinity(),
                    uint32_t mask = kDefaultRaycastLayers,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    std::vector<RaycastHit>
    SphereCastAll(const glm::vec3& origin, float radius, const glm::vec3& direction,
                  float maxDistance = std::numeric_limits<float>::infinity(),
                  uint32_t mask = kDefaultRaycastLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    size_t bodyCount() const;
    size_t colliderCount() const;
    // Contact points touching after the last step (benchmarks, diagnostics).
    size_t contactCount() const;

    Detail::Simulation& simulation() { return *m_Sim; }

private:
    std::unique_ptr<Detail::Simulation> m_Sim;
    bool m_Bound = false;
};
} // namespace Engine::Physics
