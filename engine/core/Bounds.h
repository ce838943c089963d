/*
 * Holds a box as centre and half-size, deriving its corners on demand for closed-interval
 * containment and overlap tests.
 */
#pragma once
// An axis-aligned box in world space.
#include <glm/vec3.hpp>

namespace Engine
{
struct Bounds
{
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f}; // half the size

    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    glm::vec3 size() const { return extents * 2.0f; }
    // Faces count as inside, and a negative extent makes lo exceed hi, so no point matches.
    bool Contains(const glm::vec3& p) const
    {
        glm::vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
    }
    bool Intersects(const Bounds& other) const
    {
        glm::vec3 a = min(), b = max(), c = other.min(), d = other.max();
        return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
    }
};
} // namespace Engine
