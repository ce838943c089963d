#include "ui/FillGeometry.h"

#include <gtest/gtest.h>

namespace
{
using namespace Engine::UI;

TEST(UiFillGeometry, LinearFillsCoverTheirShareFromTheOrigin)
{
    const Rect r{10, 20, 200, 50};
    struct Case
    {
        FillMethod method;
        int origin;
        float amount;
        glm::vec2 inside, outside;
    };
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, {20, 40}, {70, 40}},   // from the left: x < 60
        {FillMethod::Horizontal, 1, 0.25f, {200, 40}, {150, 40}}, // from the right: x > 160
        {FillMethod::Vertical, 0, 0.4f, {100, 25}, {100, 45}},    // from the bottom: y < 40
        {FillMethod::Vertical, 1, 0.4f, {100, 65}, {100, 45}},    // from the top: y > 50
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.method) * 10 + c.origin);
        const auto tris = FillGeometry::Triangles(r, {c.method, c.origin, c.amount, true});
        EXPECT_NEAR(FillGeometry::Area(tris), r.width * r.height * c.amount, 0.01f);
        EXPECT_TRUE(FillGeometry::Contains(tris, c.inside));
        EXPECT_FALSE(FillGeometry::Contains(tris, c.outside));
    }
}

TEST(UiFillGeometry, AmountIsClampedAndZeroDrawsNothing)
{
    const Rect r{0, 0, 10, 10};
    EXPECT_TRUE(FillGeometry::Triangles(r, {FillMethod::Horizontal, 0, 0.0f, true}).empty());
    EXPECT_TRUE(FillGeometry::Triangles(r, {FillMethod::Radial360, 0, -1.0f, true}).empty());
    EXPECT_NEAR(FillGeometry::Area(FillGeometry::Triangles(r, {FillMethod::Horizontal, 0, 3.0f, true})), 100,
                1e-3f);
}

TEST(UiFillGeometry, RadialSweepsClockwiseFromTheOriginEdge)
{
    // Square 0..100: the centre is (50, 50); quarter sweeps cover exact quarters.
    const Rect r{0, 0, 100, 100};
    for (float amount : {0.25f, 0.5f, 0.75f, 1.0f})
    {
        const auto tris = FillGeometry::Triangles(r, {FillMethod::Radial360, 0, amount, true});
        EXPECT_NEAR(FillGeometry::Area(tris), 10000 * amount, 0.5f) << amount;
    }
    // From the bottom, clockwise (seen on screen, y up): the first quarter is the lower-left one.
    const auto quarter = FillGeometry::Triangles(r, {FillMethod::Radial360, 0, 0.25f, true});
    EXPECT_TRUE(FillGeometry::Contains(quarter, {20, 20}));
    EXPECT_FALSE(FillGeometry::Contains(quarter, {80, 20}));
    EXPECT_FALSE(FillGeometry::Contains(quarter, {20, 80}));
    // Counter-clockwise goes the other way round.
    const auto ccw = FillGeometry::Triangles(r, {FillMethod::Radial360, 0, 0.25f, false});
    EXPECT_TRUE(FillGeometry::Contains(ccw, {80, 20}));
    EXPECT_FALSE(FillGeometry::Contains(ccw, {20, 20}));
    // From the top, clockwise: the upper-right quarter.
    const auto top = FillGeometry::Triangles(r, {FillMethod::Radial360, 2, 0.25f, true});
    EXPECT_TRUE(FillGeometry::Contains(top, {80, 80}));
    EXPECT_FALSE(FillGeometry::Contains(top, {20, 80}));
    // An eighth on a wide rectangle stops at the sweep line through the corner direction.
    const auto eighth = FillGeometry::Triangles({0, 0, 200, 100}, {FillMethod::Radial360, 0, 0.125f, true});
    EXPECT_TRUE(FillGeometry::Contains(eighth, {90, 5}));
    EXPECT_FALSE(FillGeometry::Contains(eighth, {40, 45}));
}
} // namespace
