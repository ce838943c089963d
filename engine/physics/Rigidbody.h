#pragma once
// A simulated body. Colliders on its object and below it (down to the next
// Rigidbody) form its shape. The body follows its Transform both ways: code that
// moves the Transform teleports the body before the next step; after the step the
// body's pose is written back to the Transform.
#include "core/Fields.h"
#include "scene/Component.h"

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace Engine
{
namespace Physics
{
class PhysicsWorld;
namespace Detail
{
class Simulation;
struct BodyObject;
} // namespace Detail
} // namespace Physics

// World-axis freezing, as a bit set; values match the authored m_Constraints integers.
enum class RigidbodyConstraints : int
{
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b)
{
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b)
{
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a)
{
    return static_cast<RigidbodyConstraints>(~static_cast<int>(a) &
                                             static_cast<int>(RigidbodyConstraints::FreezeAll));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints bits)
{
    return (static_cast<int>(set) & static_cast<int>(bits)) != 0;
}

enum class ForceMode
{
    Force = 0,          // newtons, over the step
    Impulse = 1,        // newton-seconds, at once
    VelocityChange = 2, // metres per second, at once, mass ignored
    Acceleration = 5,   // metres per second squared, over the step, mass ignored
};

class Rigidbody : public Component
{
public:
    float mass() const { return m_Mass; }
    void SetMass(float mass);
    float drag() const { return m_Drag; }
    void SetDrag(float drag);
    float angularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return m_UseGravity; }
    void SetUseGravity(bool use);
    bool isKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool kinematic);
    RigidbodyConstraints constraints() const { return m_Constraints; }
    void SetConstraints(RigidbodyConstraints constraints);

    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    glm::vec3 angularVelocity() const; // radians per second, world axes
    void SetAngularVelocity(const glm::vec3& velocity);

    // The body's pose; setting it teleports body and Transform at once.
    glm::vec3 position() const;
    glm::quat rotation() const;
    void SetPosition(const glm::vec3& position);
    void SetRotation(const glm::quat& rotation);
    glm::vec3 worldCenterOfMass() const { return position(); }

    // Moves applied during the next step. A kinematic body sweeps there (pushing
    // bodies and passing triggers on the way); a dynamic one is placed there.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);

    // Forces are gathered and applied in the next step.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& position,
                            ForceMode mode = ForceMode::Force);
    // `force` at the centre, falling off linearly to zero at `radius` (no falloff if
    // radius is 0), pushing away from a point `upwardsModifier` below the centre.
    void AddExplosionForce(float force, const glm::vec3& center, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    static void Reflect(Fields<Rigidbody>& f);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics::PhysicsWorld;
    friend class Physics::Detail::Simulation;

    void Changed(); // the settings changed: the world rebuilds the body before its next use
    Physics::Detail::Simulation* Sim() const;

    float m_Mass = 1;
    float m_Drag = 0;
    float m_AngularDrag = 0.05f;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    RigidbodyConstraints m_Constraints = RigidbodyConstraints::None;

    // Set while registered with the physics world.
    Physics::Detail::BodyObject* m_Body = nullptr;
    Physics::Detail::Simulation* m_Sim = nullptr;
    // Kept for a body that is not in a world yet.
    glm::vec3 m_PendingVelocity{0.0f};
    glm::vec3 m_PendingAngularVelocity{0.0f};
    // Gathered until the next step.
    glm::vec3 m_Force{0.0f};   // newtons
    glm::vec3 m_Torque{0.0f};  // newton-metres
    glm::vec3 m_Impulse{0.0f}; // newton-seconds
    glm::vec3 m_AngularImpulse{0.0f};
    bool m_HasMovePosition = false;
    bool m_HasMoveRotation = false;
    glm::vec3 m_MovePosition{0.0f};
    glm::quat m_MoveRotation{1.0f, 0.0f, 0.0f, 0.0f};
};
} // namespace Engine
