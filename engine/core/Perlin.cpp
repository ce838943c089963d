/*
 * Computes repeatable 2-D gradient noise by blending the four corners of the lattice cell around a
 * point. PerlinNoise splits each coordinate into a whole part, which LatticeIndex folds into the
 * permutation table, and a fraction, which Fade turns into a blend weight. The table hashes each
 * corner to one of Gradient's four directions, and the blended sum is mapped from -1..1 to 0..1.
 */
#include "core/Perlin.h"

#include "core/Random.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace Engine::Mathf
{
namespace
{
// 0..255 shuffled by our own generator from a fixed seed, doubled so lookups need no wrap.
const std::array<uint8_t, 512>& Permutation()
{
    static const std::array<uint8_t, 512> s_Table = []
    {
        std::array<uint8_t, 256> base{};
        for (int i = 0; i < 256; ++i)
            base[i] = static_cast<uint8_t>(i);
        // The seed and the order of draws fix the table, so changing either, or how Range maps
        // bits, changes the noise everywhere.
        RandomGenerator generator(0x5EED1234u);
        for (int i = 255; i > 0; --i)
        {
            const int j = generator.Range(0, i + 1);
            const uint8_t t = base[i];
            base[i] = base[j];
            base[j] = t;
        }
        std::array<uint8_t, 512> table{};
        for (int i = 0; i < 512; ++i)
            table[i] = base[i & 255];
        return table;
    }();
    return s_Table;
}

// A whole-number coordinate to 0..255 without overflowing for huge values.
int LatticeIndex(float whole)
{
    double wrapped = std::fmod(static_cast<double>(whole), 256.0);
    // fmod keeps the sign: -3 stays -3 and becomes 253 here, so cells continue unbroken through
    // zero.
    if (wrapped < 0.0)
        wrapped += 256.0;
    return static_cast<int>(wrapped) & 255;
}

float Fade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// Dot product with one of four diagonal gradients (±1, ±1).
float Gradient(uint8_t hash, float x, float y)
{
    return ((hash & 1) ? -x : x) + ((hash & 2) ? -y : y);
}
} // namespace

float PerlinNoise(float x, float y)
{
    // An infinity or NaN would reach the integer cast in LatticeIndex as NaN, so the midpoint is
    // returned instead.
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0.5f;
    const std::array<uint8_t, 512>& p = Permutation();
    const float floorX = std::floor(x);
    const float floorY = std::floor(y);
    const int xi = LatticeIndex(floorX);
    const int yi = LatticeIndex(floorY);
    const float fx = x - floorX;
    const float fy = y - floorY;
    const float u = Fade(fx);
    const float v = Fade(fy);

    // The largest index is 255 + 255 + 1 = 511, the last entry. At xi = 255, p[256] repeats p[0],
    // which makes the noise tile.
    const uint8_t aa = p[p[xi] + yi];
    const uint8_t ab = p[p[xi] + yi + 1];
    const uint8_t ba = p[p[xi + 1] + yi];
    const uint8_t bb = p[p[xi + 1] + yi + 1];

    const float bottom = Gradient(aa, fx, fy) + u * (Gradient(ba, fx - 1.0f, fy) - Gradient(aa, fx, fy));
    const float top =
        Gradient(ab, fx, fy - 1.0f) + u * (Gradient(bb, fx - 1.0f, fy - 1.0f) - Gradient(ab, fx, fy - 1.0f));
    // Diagonal gradients keep the sum within [-1, 1].
    const float n = bottom + v * (top - bottom);
    const float result = 0.5f + 0.5f * n;
    return result < 0.0f ? 0.0f : (result > 1.0f ? 1.0f : result);
}
} // namespace Engine::Mathf
