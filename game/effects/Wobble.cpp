/*
 * Turns Perlin noise and a folded sine into an offset for one moment, keeping no state between
 * calls.
 */
#include "effects/Wobble.h"

#include "core/Perlin.h"

#include <cmath>
#include <numbers>

namespace Vostrel::Effects
{
glm::vec3 Wobble::At(float t, float s, const glm::vec3& directions) const
{
    using Engine::Mathf::PerlinNoise;
    const float m = magnitude;
    // Stretches noise from 0..1 to -1..1: with magnitude 2, a noise of 0.75 gives 1.
    const float x = m * (2 * PerlinNoise(noiseScale * t, s) - 1);
    // abs folds the sine's lower half upwards, so it bounces instead of swinging.
    const float y = m * std::abs(std::sin(t * std::numbers::pi_v<float> * bobFrequency)) *
                    PerlinNoise((t + 50) * bobNoiseScale, s);
    // The shift by 100 samples another stretch of noise, so z does not copy x.
    const float z = m * (2 * PerlinNoise(noiseScale * (t + 100), s) - 1);
    return glm::vec3(x, y, z) * directions;
}
} // namespace Vostrel::Effects
