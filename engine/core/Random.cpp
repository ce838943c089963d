/*
 * Turns four 32-bit state words into raw bits, integers, floats and points. Seed or SetState fills
 * the state, NextUInt advances it, and the other draws are built on NextUInt, so each one moves
 * the same sequence on. Range and the point functions may take several raw draws for one result,
 * so the number consumed is not fixed.
 */
#include "core/Random.h"

#include <chrono>
#include <cmath>
#include <random>

namespace Engine
{
namespace
{
uint32_t RotateLeft(uint32_t x, int k)
{
    return (x << k) | (x >> (32 - k));
}

// splitmix32: spreads a small seed over the four state words.
uint32_t SplitMix(uint32_t& x)
{
    uint32_t z = (x += 0x9E3779B9u);
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
}

uint32_t StartupSeed()
{
    // std::random_device may be deterministic on some implementations, so both halves of the clock
    // count are mixed in.
    std::random_device device;
    auto ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return device() ^ static_cast<uint32_t>(ticks) ^ static_cast<uint32_t>(ticks >> 32);
}
} // namespace

// Default-constructed generators all start from seed 0 and therefore give identical sequences.
RandomGenerator::RandomGenerator() : RandomGenerator(0) {}

RandomGenerator::RandomGenerator(uint32_t seed)
{
    Seed(seed);
}

void RandomGenerator::Seed(uint32_t seed)
{
    uint32_t x = seed;
    for (uint32_t& word : m_State.s)
        word = SplitMix(x);
}

void RandomGenerator::SetState(const State& state)
{
    if (state == State{})
        Seed(0);
    else
        m_State = state;
}

uint32_t RandomGenerator::NextUInt()
{
    std::array<uint32_t, 4>& s = m_State.s;
    // The result is taken from s[1] before the state is stirred; the order of the steps below is
    // part of the sequence.
    const uint32_t result = RotateLeft(s[1] * 5u, 7) * 9u;
    const uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = RotateLeft(s[3], 11);
    return result;
}

int32_t RandomGenerator::NextInt()
{
    return static_cast<int32_t>(NextUInt());
}

int RandomGenerator::Range(int min, int maxExclusive)
{
    if (maxExclusive <= min)
        return min;
    // Widening to 64 bits keeps the subtraction from overflowing; even the full int range gives
    // 2^32 - 1, which fits.
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - min);
    // Reject the low values that would make some results more likely than others.
    const uint32_t threshold = (0u - span) % span;
    // The threshold equals 2^32 mod span. For span 6 it is 4, so bits 0..3 are redrawn and the
    // 4294967292 values left divide evenly by 6.
    uint32_t bits = NextUInt();
    while (bits < threshold)
        bits = NextUInt();
    return static_cast<int>(static_cast<int64_t>(min) + bits % span);
}

float RandomGenerator::Value()
{
    // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 reaches 1.
    return static_cast<float>(NextUInt() >> 8) * (1.0f / 16777215.0f);
}

float RandomGenerator::Range(float min, float maxInclusive)
{
    const float v = Value();
    // At v = 1 the formula below could round to just beside maxInclusive, so the bound is returned
    // exactly.
    if (v >= 1.0f)
        return maxInclusive;
    const float r = min + (maxInclusive - min) * v;
    // Rounding must never step outside the bounds.
    const float lo = min < maxInclusive ? min : maxInclusive;
    const float hi = min < maxInclusive ? maxInclusive : min;
    return r < lo ? lo : (r > hi ? hi : r);
}

// Rejection sampling uses only exactly rounded operations, so every device agrees.
Vector3 RandomGenerator::InsideUnitSphere()
{
    // Points are drawn in the enclosing cube until one falls in the ball, about 52% of tries.
    for (;;)
    {
        Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f)
            return p;
    }
}

Vector2 RandomGenerator::InsideUnitCircle()
{
    for (;;)
    {
        Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f)
            return p;
    }
}

Vector3 RandomGenerator::OnUnitSphere()
{
    for (;;)
    {
        Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        const float lengthSquared = glm::dot(p, p);
        // The lower limit rejects points near the centre, where dividing by a tiny or zero length
        // would ruin the direction.
        if (lengthSquared <= 1.0f && lengthSquared > 1e-6f)
            return p / std::sqrt(lengthSquared);
    }
}

RandomGenerator& Random::Shared()
{
    // Built and seeded on first use, so a caller that needs a repeatable run must call Seed or
    // SetState before drawing.
    static RandomGenerator s_Shared(StartupSeed());
    return s_Shared;
}
} // namespace Engine
