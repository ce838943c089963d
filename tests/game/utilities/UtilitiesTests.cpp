/*
 * Checks small helpers for curves, coloured name tags, vector rotation and platform detection.
 * Most tests walk a table of inputs with results worked out by hand and compare floats within a
 * tolerance. The curve's derivative is checked twice, against known values and against the slope
 * measured on the curve itself. Only the platform test touches shared state, and it restores the
 * flag.
 */
#include "match/utilities/MathUtilities.h"
#include "match/utilities/MobileUtilities.h"
#include "match/utilities/StringBuilding.h"
#include "match/utilities/Vector2Extensions.h"

#include "core/Platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Engine::Color;
using Engine::Vector2;
using Engine::Vector3;
namespace MathUtilities = Vostrel::Utilities::MathUtilities;

namespace
{
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Only kNext leaves the z = 0 plane, so any z in a result comes from the fourth point alone.
const Vector3 kPrevious(0, 0, 0), kStart(1, 0, 0), kEnd(2, 1, 0), kNext(3, 1, 2);
} // namespace

TEST(CatmullRom, PassesThroughItsEndsWithNeighbourSlopes)
{
    struct Case
    {
        float t;
        Vector3 point;
        Vector3 derivative;
    };
    // At t = 0.5 the point is (-previous + 9 * start + 9 * end - next) / 16. For x that is (0 + 9
    // + 18 - 3) / 16 = 1.5, and for z it is -2 / 16 = -0.125.
    const std::vector<Case> cases = {
        // Slope at each end is half the chord between that end's neighbours.
        {0.0f, kStart, 0.5f * (kEnd - kPrevious)},
        {1.0f, kEnd, 0.5f * (kNext - kStart)},
        {0.5f, Vector3(1.5f, 0.5f, -0.125f), Vector3(1.0f, 1.25f, -0.25f)},
    };
    for (const Case& c : cases)
    {
        ExpectNear(MathUtilities::CatmullRom(kPrevious, kStart, kEnd, kNext, c.t), c.point);
        ExpectNear(MathUtilities::CatmullRomDerivative(kPrevious, kStart, kEnd, kNext, c.t), c.derivative);
    }
}

TEST(CatmullRom, DerivativeMatchesTheCurvesSlope)
{
    // A central difference over 2h. A much smaller step would let float rounding swamp the result,
    // which is also why the tolerance below is looser than the default.
    const float h = 1e-3f;
    // t runs from 0.1 to about 0.9, so t - h and t + h both stay inside the segment.
    for (float t = 0.1f; t < 1.0f; t += 0.2f)
    {
        const Vector3 numeric = (MathUtilities::CatmullRom(kPrevious, kStart, kEnd, kNext, t + h) -
                                 MathUtilities::CatmullRom(kPrevious, kStart, kEnd, kNext, t - h)) /
                                (2.0f * h);
        ExpectNear(MathUtilities::CatmullRomDerivative(kPrevious, kStart, kEnd, kNext, t), numeric, 2e-3f);
    }
}

TEST(StringBuilding, ColourTagWrapsTheName)
{
    using Vostrel::Utilities::StringBuilding::GetColorisedPlayerName;
    // Each channel is scaled by 255 and rounded: 0.5 gives 127.5, then 128, or 80 in hex, and 0.25
    // gives 63.75, then 64, or 40. Alpha does not appear in the tag, and braces or markup in a
    // name are copied as they are.
    const std::vector<std::tuple<std::string, Color, std::string>> cases = {
        {"Ann", Color::red, "<color=#FF0000>Ann</color>"},
        {"Bob", Color(0.5f, 0.25f, 1.0f, 0.0f), "<color=#8040FF>Bob</color>"},
        {"", Color::black, "<color=#000000></color>"},
        {"{0} <b>", Color::cyan, "<color=#00FFFF>{0} <b></color>"},
        {"Zed", Color(0.1f, 0.9f, 0.6f), "<color=#1AE699>Zed</color>"},
    };
    for (const auto& [name, colour, expected] : cases)
        EXPECT_EQ(GetColorisedPlayerName(name, colour), expected);
}

TEST(Vector2Extensions, RotateIsCounterClockwise)
{
    // Angles are in degrees, and a negative one turns clockwise. The row with {0, 2} shows that
    // the length is kept, and the zero angle must return its input.
    const std::vector<std::tuple<Vector2, float, Vector2>> cases = {
        {{1, 0}, 90.0f, {0, 1}},
        {{1, 0}, 180.0f, {-1, 0}},
        {{1, 0}, -90.0f, {0, -1}},
        {{0, 2}, 90.0f, {-2, 0}},
        {{1, 0}, 45.0f, {0.70710678f, 0.70710678f}},
        {{3, 4}, 0.0f, {3, 4}},
    };
    for (const auto& [v, degrees, expected] : cases)
    {
        const Vector2 rotated = Vostrel::Vector2Extensions::Rotate(v, degrees);
        EXPECT_NEAR(rotated.x, expected.x, 1e-5f) << degrees;
        EXPECT_NEAR(rotated.y, expected.y, 1e-5f) << degrees;
    }
}

// "Inside the editor" is the desktop build; --mobile (SetMobile) makes it a device.
TEST(MobileUtilities, OnMobileOnlyWhenNotTheDesktopBuild)
{
    using Vostrel::Utilities::MobileUtilities::IsOnMobile;
    // Checked before the flag is touched, so this covers the default state.
    EXPECT_FALSE(IsOnMobile());
    Engine::Platform::SetMobile(true);
    EXPECT_TRUE(IsOnMobile());
    // The flag is shared by the whole process; left on, it would turn later tests into mobile
    // ones.
    Engine::Platform::SetMobile(false);
    EXPECT_FALSE(IsOnMobile());
}
