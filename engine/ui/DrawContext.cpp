/*
 * Takes local points to world, to screen pixels with y up, then to ImGui pixels with y down, and
 * casts screen points back onto a plane.
 */
#include "ui/DrawContext.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace Engine::UI
{
glm::vec3 ScreenMapping::WorldToScreen(const glm::vec3& world) const
{
    if (!projected)
        return {world.x, world.y, 1.0f};
    return camera.WorldToScreenPoint(world);
}

bool ScreenMapping::ScreenToPlane(glm::vec2 screen, const glm::vec3& planePoint, const glm::vec3& planeNormal,
                                  glm::vec3& world) const
{
    glm::vec3 origin, direction;
    if (projected)
        camera.ScreenRay(screen, origin, direction);
    else
    {
        // Unprojected x and y are already pixels, so the ray runs straight along z from far back.
        origin = {screen.x, screen.y, -1e6f};
        direction = {0, 0, 1};
    }
    const float denom = glm::dot(direction, planeNormal);
    if (std::fabs(denom) < 1e-9f)
        return false;
    const float t = glm::dot(planePoint - origin, planeNormal) / denom;
    if (projected && t < 0)
        return false;
    world = origin + direction * t;
    return true;
}

glm::vec2 DrawContext::ToImGui(glm::vec2 local) const
{
    const glm::vec4 world = localToWorld * glm::vec4(local.x, local.y, 0.0f, 1.0f);
    const glm::vec3 screen = mapping->WorldToScreen(glm::vec3(world));
    // Flips y: on a screen 720 high, 700 becomes 20.
    return {screen.x, mapping->screenSize.y - screen.y};
}

float DrawContext::PixelScale() const
{
    const glm::vec2 a = ToImGui({0, 0});
    const glm::vec2 b = ToImGui({1, 0});
    const glm::vec2 c = ToImGui({0, 1});
    // The geometric mean of both unit axes: 2 and 8 pixels give 4. The floor keeps a collapsed
    // axis from giving zero.
    return std::sqrt(std::max(glm::length(b - a), 1e-6f) * std::max(glm::length(c - a), 1e-6f));
}

bool DrawContext::AxisAligned() const
{
    if (mapping->projected)
        return false;
    // These terms mix x and y; scaling and mirroring leave them zero.
    return std::fabs(localToWorld[0][1]) < 1e-5f && std::fabs(localToWorld[1][0]) < 1e-5f;
}
} // namespace Engine::UI
