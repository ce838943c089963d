/*
 * Converts vectors and quaternions between glm and Bullet, and adds Pose, a rigid position and
 * rotation without scale that composes and inverts like a transform.
 */
#pragma once
// Conversions between glm and Bullet types (private to the physics module).
#include <LinearMath/btTransform.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace Engine::Physics::Detail
{
inline btVector3 ToBt(const glm::vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 ToGlm(const btVector3& v)
{
    return glm::vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const glm::quat& q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::quat ToGlm(const btQuaternion& q)
{
    // The glm constructor takes w first while btQuaternion takes it last, so the order must change
    // both ways.
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

struct Pose
{
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Compares exactly, with no tolerance; the simulation uses this to notice any move of a
    // Transform.
    bool operator==(const Pose&) const = default;

    btTransform ToBt() const { return btTransform(Detail::ToBt(rotation), Detail::ToBt(position)); }
    static Pose From(const btTransform& t) { return {ToGlm(t.getOrigin()), ToGlm(t.getRotation())}; }
    Pose Inverse() const
    {
        glm::quat inv = glm::inverse(rotation);
        // Undoes the rotation on the offset as well: for a pose at (1, 0, 0) turned 90 degrees
        // about z, the inverse position is (0, 1, 0).
        return {inv * -position, inv};
    }
    Pose operator*(const Pose& local) const
    {
        // Reads as parent * local: the local pose is given in this pose's frame, and the result is
        // in the frame around it.
        return {position + rotation * local.position, rotation * local.rotation};
    }
    glm::vec3 Apply(const glm::vec3& p) const { return position + rotation * p; }
};
} // namespace Engine::Physics::Detail
