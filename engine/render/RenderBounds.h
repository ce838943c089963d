#pragma once
// Helpers on Engine::Bounds for renderer bounds (unions, transformed boxes).
#include "physics/Bounds.h"

#include <glm/common.hpp>
#include <glm/mat4x4.hpp>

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
