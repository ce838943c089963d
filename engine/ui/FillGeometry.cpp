/*
 * Turns a rectangle and a fill description into a list of triangles, three points to each, and
 * measures or probes such lists. Linear fills become one quad cut from the rect; a radial fill
 * becomes a fan of triangles around the centre, split where its edge turns a corner. The area and
 * point tests need only the list, so they work without the rect or the fill that made it, and no
 * state is kept between calls.
 */
#include "ui/FillGeometry.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI::FillGeometry
{
namespace
{
constexpr float kPi = 3.14159265358979f;

void Quad(std::vector<glm::vec2>& out, glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d)
{
    out.insert(out.end(), {a, b, c, a, c, d});
}

// Where the ray from the centre at `angle` (radians, 0 = +x, counter-clockwise) leaves the rect.
glm::vec2 EdgePoint(const Rect& r, float angle)
{
    const glm::vec2 c = r.center();
    const glm::vec2 half = r.size() * 0.5f;
    const glm::vec2 dir(std::cos(angle), std::sin(angle));
    float t = 1e30f;
    // A direction nearly parallel to an axis never reaches the edges across it, so that axis sets
    // no limit and the division by almost zero is avoided. The smaller of the remaining distances
    // is the edge met first.
    if (std::fabs(dir.x) > 1e-7f)
        t = std::min(t, half.x / std::fabs(dir.x));
    if (std::fabs(dir.y) > 1e-7f)
        t = std::min(t, half.y / std::fabs(dir.y));
    return c + dir * t;
}
} // namespace

std::vector<glm::vec2> Triangles(const Rect& rect, const FillSpec& fill)
{
    std::vector<glm::vec2> out;
    const float amount = std::clamp(fill.amount, 0.0f, 1.0f);
    // Returning here for a zero amount also keeps the radial sweep away from zero, which is
    // divided by further down.
    if (amount <= 0 || rect.width <= 0 || rect.height <= 0)
        return out;
    const glm::vec2 lo = rect.min(), hi = rect.max();
    switch (fill.method)
    {
    case FillMethod::Horizontal:
    {
        const float w = rect.width * amount;
        // With x 0, width 200 and amount 0.25, origin 1 fills 150..200; other origins fill 0..50.
        const float x0 = fill.origin == 1 ? hi.x - w : lo.x;
        Quad(out, {x0, lo.y}, {x0 + w, lo.y}, {x0 + w, hi.y}, {x0, hi.y});
        break;
    }
    case FillMethod::Vertical:
    {
        const float h = rect.height * amount;
        const float y0 = fill.origin == 1 ? hi.y - h : lo.y;
        Quad(out, {lo.x, y0}, {hi.x, y0}, {hi.x, y0 + h}, {lo.x, y0 + h});
        break;
    }
    case FillMethod::Radial360:
    {
        // Start at the middle of the origin edge and sweep around the centre.
        static const float kStart[4] = {-kPi / 2, 0, kPi / 2, kPi};
        const float start = kStart[std::clamp(fill.origin, 0, 3)];
        const float sweep = 2 * kPi * amount * (fill.clockwise ? -1.0f : 1.0f);
        const glm::vec2 c = rect.center();
        // Split at every corner the sweep passes so each triangle lies on one edge.
        std::vector<float> angles{start};
        const float cornerAngles[4] = {std::atan2(hi.y - c.y, hi.x - c.x), std::atan2(hi.y - c.y, lo.x - c.x),
                                       std::atan2(lo.y - c.y, lo.x - c.x),
                                       std::atan2(lo.y - c.y, hi.x - c.x)};
        std::vector<float> cuts;
        for (float corner : cornerAngles)
            for (int turn = -2; turn <= 2; ++turn)
            {
                // atan2 gives corners within one turn around zero, while a sweep can run past it
                // (from pi to 3 pi, for example), so each corner is also tried whole turns away.
                const float a = corner + turn * 2 * kPi;
                // The position along the sweep as a fraction; dividing by the signed sweep makes
                // it positive in both directions. Starting at -pi/2 with a sweep of pi, the corner
                // of a square at -pi/4 lies at 0.25. Corners exactly at either end are left out,
                // as those angles are added anyway.
                const float rel = (a - start) / sweep;
                if (rel > 0 && rel < 1)
                    cuts.push_back(rel);
            }
        std::sort(cuts.begin(), cuts.end());
        for (float rel : cuts)
            angles.push_back(start + sweep * rel);
        angles.push_back(start + sweep);
        for (size_t i = 0; i + 1 < angles.size(); ++i)
            out.insert(out.end(), {c, EdgePoint(rect, angles[i]), EdgePoint(rect, angles[i + 1])});
        break;
    }
    }
    return out;
}

float Area(const std::vector<glm::vec2>& tris)
{
    float area = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
    {
        const glm::vec2 a = tris[i], b = tris[i + 1], c = tris[i + 2];
        // The absolute value makes the winding irrelevant, which matters because clockwise and
        // counter-clockwise fans wind differently. Overlapping triangles would count twice.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

bool Contains(const std::vector<glm::vec2>& tris, glm::vec2 p)
{
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
    {
        const glm::vec2 a = tris[i], b = tris[i + 1], c = tris[i + 2];
        auto side = [&](glm::vec2 u, glm::vec2 v)
        { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
        const float d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
        const bool neg = d1 < 0 || d2 < 0 || d3 < 0;
        const bool pos = d1 > 0 || d2 > 0 || d3 > 0;
        // Mixed signs put the point outside this triangle. A zero means it lies on an edge's line
        // and does not exclude it, so shared edges leave no gaps.
        if (!(neg && pos))
            return true;
    }
    return false;
}
} // namespace Engine::UI::FillGeometry
