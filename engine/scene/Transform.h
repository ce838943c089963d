#pragma once
// Position, rotation and scale in a parent's space, and the ordered children.
// Axes: x right, y up, z forward; rotation * (0, 0, 1) is forward.
#include "scene/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string_view>

namespace Engine
{
class Transform final : public Component
{
public:
    Transform* parent() const { return m_Parent; }
    // worldPositionStays keeps the world pose; otherwise the local pose is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    int childCount() const { return static_cast<int>(m_Children.size()); }
    Transform& GetChild(int index) const; // IndexError when out of range
    const std::vector<Transform*>& children() const { return m_Children; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index); // clamped to the sibling range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& other) const; // true for itself too
    Transform* Find(std::string_view path) const; // "Child/Grandchild" below this transform
    std::string Path() const;                     // names from the root, '/'-separated

    const glm::vec3& localPosition() const { return m_LocalPosition; }
    const glm::quat& localRotation() const { return m_LocalRotation; }
    const glm::vec3& localScale() const { return m_LocalScale; }
    void SetLocalPosition(const glm::vec3& p)
    {
        m_LocalPosition = p;
        Touch();
    }
    void SetLocalRotation(const glm::quat& q)
    {
        m_LocalRotation = glm::normalize(q);
        Touch();
    }
    void SetLocalScale(const glm::vec3& s)
    {
        m_LocalScale = s;
        Touch();
    }
    // Changes whenever this transform's world pose or scale may have changed (its own setters, a
    // parent's, a new parent): systems that mirror poses skip what kept its revision.
    uint64_t revision() const { return m_Revision; }

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);

    glm::vec3 eulerAngles() const;      // degrees, 0..360
    glm::vec3 localEulerAngles() const; // degrees, 0..360
    void SetEulerAngles(const glm::vec3& degrees);
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;
    void SetForward(const glm::vec3& direction);

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const; // rotation only
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const;
    glm::vec3 TransformVector(const glm::vec3& v) const; // rotation and scale

    void Translate(const glm::vec3& delta, bool inWorldSpace = false);
    void Rotate(const glm::vec3& eulerDegrees, bool inWorldSpace = false);
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
    void LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

private:
    friend class GameObject;
    friend class World;
    friend class DocumentLoader;
    // A transform is destroyed only with its object, so it shares the object's life.
    explicit Transform(std::shared_ptr<LifeToken> life) : Component(std::move(life)) {}
    void DetachFromParent();
    void Touch(); // a new revision here and below

    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;
    glm::vec3 m_LocalPosition{0.0f};
    glm::quat m_LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_LocalScale{1.0f};
    uint64_t m_Revision = 0;
    // The world matrix as of m_WorldRevision: every change here or above bumps the revision, so
    // a widget's corners or a mesh's pose cost one product instead of a walk to the root.
    mutable glm::mat4 m_World{1.0f};
    mutable uint64_t m_WorldRevision = ~uint64_t{0};
};
} // namespace Engine
