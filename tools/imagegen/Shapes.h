#pragma once
// Signed-distance shapes and edge helpers shared by the image sets (negative inside).
#include "Images.h"

#include <algorithm>
#include <cmath>

namespace ImageGen::Shapes
{
constexpr float kPi = 3.14159265358979f;

inline float Smooth(float edge0, float edge1, float x)
{
    float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}
// Coverage of a shape whose signed distance is d, with a soft edge of w.
inline float Fill(float d, float w = 0.02f)
{
    return 1.0f - Smooth(-w, w, d);
}
inline float Box(float x, float y, float hx, float hy)
{
    float dx = std::abs(x) - hx, dy = std::abs(y) - hy;
    return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f);
}
inline float Circle(float x, float y, float r)
{
    return std::hypot(x, y) - r;
}
// A star with `points` tips of outer radius r1 and inner r0 (approximate).
inline float Star(float x, float y, int points, float r0, float r1)
{
    float angle = std::atan2(y, x), radius = std::hypot(x, y);
    float sector = 2 * kPi / points;
    float t = std::abs(std::fmod(angle + kPi * 2 + kPi / 2, sector) / sector * 2 - 1); // 0 at a tip
    return radius - (r1 + (r0 - r1) * t);
}
// Distance to the segment a-b.
inline float Segment(float x, float y, float ax, float ay, float bx, float by)
{
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float h = Clamp01((px * dx + py * dy) / (dx * dx + dy * dy));
    return std::hypot(px - dx * h, py - dy * h);
}
inline Rgba White(float a)
{
    return {1, 1, 1, Clamp01(a)};
}
inline Rgba Grey(float v, float a)
{
    return {v, v, v, Clamp01(a)};
}
} // namespace ImageGen::Shapes
