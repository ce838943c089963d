/*
 * Tests a seedable generator and the static facade that draws from one shared instance of it. Some
 * tests compare exact values from a fixed seed or state, so they break when the algorithm changes;
 * others draw many values and check bounds and spread. Each draw advances the generator's state,
 * so the order of calls is part of the exact expectations. Saving and restoring that state is what
 * lets one caller draw without disturbing another.
 */
#include "core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <vector>

using Engine::Random;
using Engine::RandomGenerator;

// Pinned once from seed 12345: any change to the generator or to the bit mapping changes what
// every device draws, so it must show up here.
TEST(RandomGenerator, FixedSeedDrawsPinnedSequence)
{
    // The four kinds of draw use one state in turn, so moving or adding a draw changes the values
    // expected after it.
    RandomGenerator generator(12345);
    std::vector<uint32_t> raw;
    for (int i = 0; i < 4; ++i)
        raw.push_back(generator.NextUInt());
    std::vector<int> ints;
    for (int i = 0; i < 6; ++i)
        ints.push_back(generator.Range(0, 100));
    std::vector<float> floats;
    for (int i = 0; i < 3; ++i)
        floats.push_back(generator.Value());
    const float ranged = generator.Range(-2.0f, 3.0f);
    const int32_t full = generator.NextInt();

    EXPECT_EQ(raw, (std::vector<uint32_t>{518667457u, 440444462u, 4232892992u, 3757857622u}));
    EXPECT_EQ(ints, (std::vector<int>{13, 35, 15, 10, 57, 83}));
    // Compared bit for bit, with no tolerance, since devices must agree exactly.
    EXPECT_EQ(floats, (std::vector<float>{0.248774678f, 0.745712578f, 0.243174464f}));
    EXPECT_EQ(ranged, 1.37483835f);
    EXPECT_EQ(full, 1772173500);
}

TEST(RandomGenerator, RawBitsFollowTheXoshiro128StarStarReference)
{
    RandomGenerator generator;
    // The first two results can be followed by hand. The second word, 2, times 5 is 10, rotated
    // left by 7 is 1280, times 9 is 11520. The step then turns that word into 2 ^ (3 ^ 1) = 0, so
    // the next draw is 0.
    generator.SetState({{1, 2, 3, 4}});
    std::vector<uint32_t> raw;
    for (int i = 0; i < 6; ++i)
        raw.push_back(generator.NextUInt());
    EXPECT_EQ(raw, (std::vector<uint32_t>{11520u, 0u, 5927040u, 70819200u, 2031721883u, 1637235492u}));
}

TEST(RandomGenerator, SameSeedSameDrawsDifferentSeedDifferentDraws)
{
    RandomGenerator a(7), b(7), c(8);
    bool anyDifferent = false;
    for (int i = 0; i < 100; ++i)
    {
        const uint32_t va = a.NextUInt();
        EXPECT_EQ(va, b.NextUInt());
        // The compound assignment does not short-circuit, so c draws on each pass and stays level
        // with a.
        anyDifferent |= va != c.NextUInt();
    }
    EXPECT_TRUE(anyDifferent);

    // Re-seeding restarts the sequence.
    a.Seed(7);
    RandomGenerator fresh(7);
    EXPECT_EQ(a.GetState(), fresh.GetState());
}

TEST(RandomGenerator, RestoredStateReplaysDraws)
{
    RandomGenerator generator(99);
    // One draw before saving, so the saved state is not simply the one the seed gives.
    generator.Range(0, 10);
    const RandomGenerator::State saved = generator.GetState();
    std::vector<float> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(generator.Range(-5.0f, 5.0f));
    generator.SetState(saved);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(generator.Range(-5.0f, 5.0f), first[i]) << "draw " << i;
}

TEST(RandomGenerator, AllZeroStateDoesNotLockUp)
{
    RandomGenerator generator;
    // The xoshiro step only shifts, rotates and xors, so a state of zeros would stay zero and
    // yield 0 for ever.
    generator.SetState(RandomGenerator::State{});
    bool nonZero = false;
    for (int i = 0; i < 8; ++i)
        nonZero |= generator.NextUInt() != 0;
    EXPECT_TRUE(nonZero);
}

TEST(SharedRandom, FacadeDrawsFromTheSharedGeneratorAndRestores)
{
    Random::Seed(2024);
    // Seeded alike and drawn in step with the shared generator, so it tells what the facade must
    // return next.
    RandomGenerator twin(2024);
    EXPECT_EQ(Random::Range(0, 1000), twin.Range(0, 1000));
    EXPECT_EQ(Random::Value(), twin.Value());

    // A caller that seeds, draws and puts the state back leaves others' sequence untouched.
    const RandomGenerator::State before = Random::GetState();
    Random::Seed(5);
    Random::InsideUnitSphere();
    Random::SetState(before);
    // Matches only if neither the new seed nor the sphere draw left a trace in the shared state.
    EXPECT_EQ(Random::Range(0, 1000), twin.Range(0, 1000));
    EXPECT_EQ(&Random::Shared(), &Random::Shared());
}

struct IntRangeCase
{
    int min;
    int maxExclusive;
};

class RandomIntRange : public ::testing::TestWithParam<IntRangeCase>
{
};

TEST_P(RandomIntRange, StaysInsideHalfOpenRangeAndReachesBothEnds)
{
    const IntRangeCase c = GetParam();
    RandomGenerator generator(31);
    bool sawMin = false, sawTop = false;
    // For the widest case here, ten values, missing one end in 20000 draws is practically
    // impossible, and the fixed seed makes each run the same.
    for (int i = 0; i < 20000; ++i)
    {
        const int v = generator.Range(c.min, c.maxExclusive);
        ASSERT_GE(v, c.min);
        ASSERT_LT(v, c.maxExclusive);
        sawMin |= v == c.min;
        sawTop |= v == c.maxExclusive - 1;
    }
    EXPECT_TRUE(sawMin);
    EXPECT_TRUE(sawTop);
}

// {0, 1} holds a single value, so its minimum and top are both 0; the others cover negative
// bounds, a range across zero and a large offset.
INSTANTIATE_TEST_SUITE_P(Ranges, RandomIntRange,
                         ::testing::Values(IntRangeCase{0, 1}, IntRangeCase{0, 2}, IntRangeCase{0, 10},
                                           IntRangeCase{-5, 5}, IntRangeCase{-100, -90},
                                           IntRangeCase{1000000, 1000003}));

TEST(RandomGenerator, EmptyIntRangeGivesMin)
{
    RandomGenerator generator(1);
    EXPECT_EQ(generator.Range(5, 5), 5);
    // Reversed int bounds give the minimum and are not swapped, unlike the float overload.
    EXPECT_EQ(generator.Range(5, 2), 5);
    EXPECT_EQ(generator.Range(INT_MIN, INT_MIN), INT_MIN);
}

TEST(RandomGenerator, FullIntRangesCoverBothSigns)
{
    RandomGenerator generator(3);
    bool negative = false, positive = false, rangedNegative = false, rangedPositive = false;
    for (int i = 0; i < 200; ++i)
    {
        const int32_t v = generator.NextInt();
        negative |= v < 0;
        positive |= v > 0;
        // The width here is 2^32 - 1, which does not fit a signed int, so computing it as max -
        // min in int would overflow.
        const int r = generator.Range(INT_MIN, INT_MAX);
        ASSERT_LT(r, INT_MAX);
        rangedNegative |= r < 0;
        rangedPositive |= r > 0;
    }
    EXPECT_TRUE(negative && positive && rangedNegative && rangedPositive);
}

TEST(RandomGenerator, IntDrawsAreEvenlySpread)
{
    // Three buckets: a biased modulo of 2^32 would still pass, so this guards gross errors only,
    // such as an off-by-one that starves a bucket.
    RandomGenerator generator(77);
    std::map<int, int> counts;
    const int draws = 30000;
    for (int i = 0; i < draws; ++i)
        ++counts[generator.Range(0, 3)];
    // A value that was never drawn has no entry in the map, so the loop below would not notice it.
    // With three entries, each must hold 10000 draws, give or take 500.
    ASSERT_EQ(counts.size(), 3u);
    for (const auto& [value, count] : counts)
        EXPECT_NEAR(count, draws / 3, draws / 3 * 0.05) << "value " << value;
}

TEST(RandomGenerator, FloatRangeIsInclusiveAndOrderFree)
{
    RandomGenerator generator(11);
    float lowest = 10.0f, highest = -10.0f;
    for (int i = 0; i < 20000; ++i)
    {
        const float v = generator.Range(-2.0f, 3.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 3.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        const float swapped = generator.Range(4.0f, 1.0f);
        ASSERT_GE(swapped, 1.0f);
        ASSERT_LE(swapped, 4.0f);
        const float unit = generator.Value();
        ASSERT_GE(unit, 0.0f);
        ASSERT_LE(unit, 1.0f);
    }
    // The lowest 0.01 of a range 5 wide should get about 40 of the 20000 draws.
    EXPECT_LT(lowest, -1.99f);
    EXPECT_GT(highest, 2.99f);
    EXPECT_EQ(generator.Range(2.5f, 2.5f), 2.5f);
}

TEST(RandomGenerator, PointsInsideAndOnTheUnitShapes)
{
    RandomGenerator generator(5);
    float longestInside = 0.0f;
    Engine::Vector3 sum(0.0f);
    for (int i = 0; i < 5000; ++i)
    {
        const Engine::Vector3 inside = generator.InsideUnitSphere();
        ASSERT_LE(glm::length(inside), 1.0f);
        longestInside = std::max(longestInside, glm::length(inside));
        // Summed to find the mean point. Points spread evenly over one octant would average about
        // 3/8 on each axis, a length near 0.65, far above the limit of 0.05.
        sum += inside;
        ASSERT_LE(glm::length(generator.InsideUnitCircle()), 1.0f);
        ASSERT_NEAR(glm::length(generator.OnUnitSphere()), 1.0f, 1e-5f);
    }
    // A ball of radius 0.95 holds about 86% of the unit ball's volume, so an even spread puts some
    // 700 of the 5000 points beyond it.
    EXPECT_GT(longestInside, 0.95f);
    // Centred on the origin, not packed into one octant.
    EXPECT_LT(glm::length(sum / 5000.0f), 0.05f);
}
