/*
 * Checks the noise function from three sides: its spread over a wide grid, its repeatability and
 * smoothness at chosen points, and its range for extreme input. The tests share no state and call
 * the function directly.
 */
#include "core/Perlin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Engine::Mathf::PerlinNoise;

TEST(PerlinNoise, StaysInUnitRangeAndVaries)
{
    // Both start at the far end of the range, so the first sample replaces them.
    float lowest = 1.0f, highest = 0.0f;
    double sum = 0.0;
    int count = 0;
    for (float y = -40.0f; y < 40.0f; y += 0.37f)
        for (float x = -40.0f; x < 40.0f; x += 0.29f)
        {
            const float n = PerlinNoise(x, y);
            ASSERT_GE(n, 0.0f);
            ASSERT_LE(n, 1.0f);
            lowest = std::min(lowest, n);
            highest = std::max(highest, n);
            sum += n;
            ++count;
        }
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(highest, 0.8f);
    EXPECT_NEAR(sum / count, 0.5, 0.05);
}

TEST(PerlinNoise, DeterministicAndSmooth)
{
    // At 1e6 neighbouring floats lie 0.0625 apart, so x + 0.001f rounds back to x and only the y
    // step moves there.
    const std::vector<std::pair<float, float>> points = {
        {0.3f, 0.7f}, {12.25f, -3.5f}, {-100.1f, 55.9f}, {1e6f, 2.5f}};
    for (const auto& [x, y] : points)
    {
        const float n = PerlinNoise(x, y);
        EXPECT_EQ(PerlinNoise(x, y), n);
        // A tiny step moves the value only a little.
        EXPECT_NEAR(PerlinNoise(x + 0.001f, y), n, 0.01f);
        EXPECT_NEAR(PerlinNoise(x, y + 0.001f), n, 0.01f);
    }
    // Lattice points carry no gradient contribution.
    EXPECT_EQ(PerlinNoise(3.0f, -7.0f), 0.5f);
}

TEST(PerlinNoise, OddInputGivesAValueInRange)
{
    for (const auto& [x, y] :
         std::vector<std::pair<float, float>>{{1e30f, -1e30f}, {INFINITY, 0.0f}, {NAN, 1.0f}, {-0.0f, 0.0f}})
    {
        const float n = PerlinNoise(x, y);
        // A NaN result fails here too, as comparisons with NaN are false.
        EXPECT_GE(n, 0.0f);
        EXPECT_LE(n, 1.0f);
    }
}
