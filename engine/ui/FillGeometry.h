#pragma once
// The filled part of an image's rectangle for gauges: a triangle list in the rect's
// own space, plus the fraction of it, so a textured image can take matching UVs.
#include <glm/vec2.hpp>
#include <vector>

namespace Engine::UI
{
enum class FillMethod : int
{
    Horizontal = 0,
    Vertical = 1,
    Radial360 = 4,
};

// Horizontal: 0 = from the left, 1 = from the right. Vertical: 0 = from the bottom, 1 = from the top.
// Radial360: the edge the sweep starts from: 0 = bottom, 1 = right, 2 = top, 3 = left.
struct FillSpec
{
    FillMethod method = FillMethod::Horizontal;
    int origin = 0;
    float amount = 1;      // clamped to 0..1
    bool clockwise = true; // radial only
};

struct Rect
{
    float x = 0, y = 0, width = 0, height = 0; // y up: (x, y) is the lower-left corner

    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

namespace FillGeometry
{
// Triangles (three points each) covering the filled part of rect; empty when nothing is filled.
std::vector<glm::vec2> Triangles(const Rect& rect, const FillSpec& fill);
// Area of a triangle list (tests and hit checks).
float Area(const std::vector<glm::vec2>& triangles);
bool Contains(const std::vector<glm::vec2>& triangles, glm::vec2 point);
} // namespace FillGeometry
} // namespace Engine::UI
