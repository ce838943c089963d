#pragma once
// What a collision callback receives. Pointers are valid for the callback only;
// keep Refs if something must outlive it.
#include <glm/vec3.hpp>
#include <vector>

namespace Engine
{
class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint
{
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f}; // from the other collider toward the receiver
    float separation = 0;               // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision
{
    Collider* collider = nullptr;     // the other collider
    Rigidbody* rigidbody = nullptr;   // its body, if any
    GameObject* gameObject = nullptr; // the other collider's object
    Transform* transform = nullptr;   // the body's transform, else the collider's
    glm::vec3 relativeVelocity{0.0f}; // other body's velocity minus the receiver's, at impact
    glm::vec3 impulse{0.0f};          // total impulse the solver applied to the receiver this step
    std::vector<ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};
} // namespace Engine
