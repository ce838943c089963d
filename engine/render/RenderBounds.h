#pragma once
// Helpers on Engine::Bounds for renderer bounds (unions, transformed boxes).
#include "core/Bounds.h"

#include <glm/common.hpp>
#include <glm/mat4x4.hpp>
#include <optional>

namespace Engine::RenderBounds
{
inline Bounds FromMinMax(const glm::vec3& lo, const glm::vec3& hi)
{
    return Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}
// The smallest box holding both.
inline Bounds Union(const Bounds& a, const Bounds& b)
{
    return FromMinMax(glm::min(a.min(), b.min()), glm::max(a.max(), b.max()));
}
inline Bounds Encapsulate(const Bounds& a, const glm::vec3& p)
{
    return FromMinMax(glm::min(a.min(), p), glm::max(a.max(), p));
}
// The axis-aligned box around a local box after a matrix (rotation, scale, translation).
inline Bounds Transformed(const Bounds& local, const glm::mat4& m)
{
    glm::vec3 center = glm::vec3(m * glm::vec4(local.center, 1.0f));
    glm::vec3 extents{0.0f};
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k)
            extents[axis] += std::abs(m[k][axis]) * local.extents[k];
    return Bounds{center, extents};
}
} // namespace Engine::RenderBounds

namespace Engine
{
class GameObject;
namespace RenderBounds
{
// The union of the world bounds of every enabled renderer in an object's active hierarchy;
// with requirePositiveSize, renderers flat on any axis are left out. No value when none qualifies.
std::optional<Bounds> OfHierarchy(const GameObject& root, bool requirePositiveSize = false);
} // namespace RenderBounds
} // namespace Engine
