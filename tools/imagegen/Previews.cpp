// Top-down pictures of the arenas for the level and map selectors, and the placeholder.
#include "Images.h"

#include <algorithm>
#include <cmath>

namespace ImageGen
{
namespace
{
Rgba Mix(Rgba a, Rgba b, float t)
{
    // Callers pass weights beyond 0..1 and rely on this clamp. The result is always opaque.
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}
float Coverage(float d, float w = 0.015f)
{
    // A linear ramp: 1 at d = -w, 0.5 on the outline and 0 at d = w. The default band of 0.03 is
    // about four pixels of a 256-pixel picture.
    return Clamp01(0.5f - d / (2 * w));
}
float BoxDistance(float x, float y, float cx, float cy, float hx, float hy)
{
    float dx = std::abs(x - cx) - hx, dy = std::abs(y - cy) - hy;
    // Outside, the first term is the distance to the nearest edge or corner; inside it is 0 and
    // the second gives the negative depth.
    return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f);
}
// A frame of walls and four spawn pads common to every arena picture.
Rgba ArenaFrame(Rgba ground, float x, float y, Rgba wall, Rgba pad)
{
    float edge = std::max(std::abs(x), std::abs(y));
    // The larger of |x| and |y| forms a square, so everything beyond 0.9 on any side turns into
    // wall.
    Rgba c = Mix(ground, wall, Coverage(0.9f - edge));
    const float pads[4][2] = {{-0.7f, -0.7f}, {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}};
    for (const auto& p : pads)
    {
        float ring = std::abs(std::hypot(x - p[0], y - p[1]) - 0.08f) - 0.015f;
        c = Mix(c, pad, Coverage(ring) * 0.9f);
    }
    return c;
}

Rgba Dunes(float x, float y)
{
    float n = Fbm(x * 3 + 11, y * 3 + 5);
    // The noise shifts the phase of the sine, which bends the otherwise straight stripes.
    float band = 0.5f + 0.5f * std::sin((x * 0.6f + y) * 9 + n * 5);
    Rgba c = Mix({0.86f, 0.70f, 0.45f, 1}, {0.96f, 0.83f, 0.58f, 1}, band * 0.7f + n * 0.3f);
    // Each row holds the centre x and y, then the half width and half height.
    const float rocks[3][4] = {
        {-0.3f, 0.2f, 0.12f, 0.06f}, {0.35f, -0.25f, 0.06f, 0.14f}, {0.1f, 0.55f, 0.1f, 0.05f}};
    for (const auto& r : rocks)
    {
        float d = BoxDistance(x, y, r[0], r[1], r[2], r[3]) - 0.02f;
        c = Mix(c, {0.45f, 0.33f, 0.22f, 1}, Coverage(d + 0.03f) * 0.5f); // shadow
        c = Mix(c, {0.62f, 0.48f, 0.33f, 1}, Coverage(d));
    }
    return ArenaFrame(c, x, y, {0.55f, 0.40f, 0.26f, 1}, {1.0f, 0.95f, 0.75f, 1});
}

Rgba Glacier(float x, float y)
{
    float n = Fbm(x * 4 + 2, y * 4 + 9);
    // Stretches the contrast: noise below about 0.14 gives the first colour and above about 0.86
    // the second, through the clamp in Mix.
    Rgba c = Mix({0.70f, 0.82f, 0.92f, 1}, {0.93f, 0.97f, 1.0f, 1}, n * 1.4f - 0.2f);
    // Small only where the noise is close to 0.5. Those contour lines are thin and winding, which
    // makes them pass for cracks.
    float crack = std::abs(Fbm(x * 2.5f + 7, y * 2.5f + 3) - 0.5f);
    c = Mix(c, {0.38f, 0.56f, 0.72f, 1}, Coverage(crack - 0.015f, 0.01f) * 0.8f);
    const float blocks[3][4] = {
        {-0.35f, -0.1f, 0.08f, 0.16f}, {0.3f, 0.3f, 0.15f, 0.07f}, {0.2f, -0.5f, 0.1f, 0.1f}};
    for (const auto& b : blocks)
    {
        float d = BoxDistance(x, y, b[0], b[1], b[2], b[3]) - 0.03f;
        c = Mix(c, {0.52f, 0.68f, 0.82f, 1}, Coverage(d + 0.03f) * 0.5f);
        c = Mix(c, {0.85f, 0.93f, 1.0f, 1}, Coverage(d));
    }
    // The frame goes on last, so walls and pads cover whatever the ground has drawn there.
    return ArenaFrame(c, x, y, {0.42f, 0.55f, 0.68f, 1}, {0.2f, 0.45f, 0.9f, 1});
}

Rgba Oasis(float x, float y)
{
    float n = Fbm(x * 3 + 4, y * 3 + 1);
    Rgba c = Mix({0.88f, 0.74f, 0.48f, 1}, {0.95f, 0.84f, 0.60f, 1}, n);
    // The radius swings by 0.05 around 0.32, five times per turn, and the factor 1.3 on y flattens
    // the pool.
    float pool = std::hypot(x * 1.0f, y * 1.3f) - 0.32f - 0.05f * std::sin(std::atan2(y, x) * 5);
    // The layers are painted from the largest to the smallest: grass reaches 0.08 past the water,
    // and the lighter middle starts 0.12 inside it. Another order would hide the smaller ones.
    c = Mix(c, {0.55f, 0.70f, 0.35f, 1}, Coverage(pool - 0.08f)); // grass rim
    c = Mix(c, {0.15f, 0.50f, 0.70f, 1}, Coverage(pool));
    c = Mix(c, {0.35f, 0.72f, 0.88f, 1}, Coverage(pool + 0.12f) * 0.6f);
    const float palms[4][2] = {{-0.42f, 0.2f}, {0.45f, -0.1f}, {0.05f, 0.48f}, {-0.1f, -0.5f}};
    for (const auto& p : palms)
    {
        float r = std::hypot(x - p[0], y - p[1]);
        // Six leaves: the radius varies between 0.06 and 0.12 around the palm's centre.
        float leaves = r - 0.09f - 0.03f * std::cos(std::atan2(y - p[1], x - p[0]) * 6);
        c = Mix(c, {0.12f, 0.45f, 0.18f, 1}, Coverage(leaves));
    }
    return ArenaFrame(c, x, y, {0.60f, 0.46f, 0.30f, 1}, {1.0f, 0.9f, 0.6f, 1});
}

// "No picture": a grey card with a mountain and a sun.
Rgba Placeholder(float x, float y)
{
    Rgba c = Mix({0.22f, 0.25f, 0.30f, 1}, {0.30f, 0.34f, 0.40f, 1}, (y + 1) / 2);
    float sun = std::hypot(x - 0.35f, y - 0.35f) - 0.15f;
    c = Mix(c, {0.75f, 0.78f, 0.82f, 1}, Coverage(sun));
    // The peak is at x = -0.1, y = 0.1; the slopes meet the flat base at y = -0.45, 0.5 to either
    // side.
    float mountain = std::max(y + 0.45f - (0.55f - std::abs(x + 0.1f) * 1.1f), -(y + 0.45f));
    c = Mix(c, {0.55f, 0.58f, 0.64f, 1}, Coverage(mountain));
    return c;
}
} // namespace

std::vector<ImageSpec> PreviewImages()
{
    return {
        {"PreviewDunes", 256, Dunes, "arena picture: Dunes"},
        {"PreviewGlacier", 256, Glacier, "arena picture: Glacier"},
        {"PreviewOasis", 256, Oasis, "arena picture: Oasis"},
        {"PreviewMissing", 256, Placeholder, "placeholder for a level without a picture"},
    };
}
} // namespace ImageGen
