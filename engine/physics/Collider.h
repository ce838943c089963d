#pragma once
// Base of every collider: solid or trigger, with a centre in its object's space.
// Sizes are in the object's space and scaled by the Transform's lossy scale.
// A collider belongs to the nearest Rigidbody on its object or above it; with none
// it is static (it may still be moved by code).
#include "core/Bounds.h"
#include "core/GlmFields.h"
#include "scene/Behaviour.h"

#include <glm/vec3.hpp>

namespace Engine
{
class Rigidbody;
namespace Physics
{
class PhysicsWorld;
namespace Detail
{
class Simulation;
struct ColliderProxy;
} // namespace Detail
} // namespace Physics

// What a collider's Bullet shape is made from, before scaling.
struct ColliderShape
{
    enum class Kind
    {
        Box,
        Sphere,
        Capsule,
    };
    Kind kind = Kind::Box;
    glm::vec3 size{1.0f}; // box
    float radius = 0.5f;  // sphere, capsule
    float height = 2.0f;  // capsule, caps included
    int direction = 1;    // capsule axis: 0 x, 1 y, 2 z
};

class Collider : public Behaviour
{
public:
    bool isTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    const glm::vec3& center() const { return m_Center; }
    void SetCenter(const glm::vec3& center);

    // The body this collider is part of, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space bounding box (of the current Transform pose).
    Bounds bounds() const;
    // The shape's centre in world space.
    glm::vec3 worldCenter() const;

    virtual ColliderShape shape() const = 0;

    static void Reflect(Fields<Collider>& f);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    void Changed(); // geometry changed: the world rebuilds the shape before its next use

private:
    friend class Physics::PhysicsWorld;
    friend class Physics::Detail::Simulation;

    bool m_IsTrigger = false;
    glm::vec3 m_Center{0.0f};

    Physics::Detail::ColliderProxy* m_Proxy = nullptr; // set while registered
    Physics::Detail::Simulation* m_Sim = nullptr;
};
} // namespace Engine
