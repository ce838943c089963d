#pragma once
// The idle wobble and bob shared by tank models and user-interface elements: Perlin noise
// sideways and forwards, a noisy bounce upwards.
#include <glm/vec3.hpp>

namespace Vostrel::Effects
{
struct Wobble
{
    float magnitude = 0;
    float noiseScale = 1; // how fast the sideways and forward noise varies
    float bobFrequency = 0;
    float bobNoiseScale = 1;

    // The offset at real time t with the engine's smoothed frame time s, scaled axis by axis.
    glm::vec3 At(float t, float s, const glm::vec3& directions) const;
};
} // namespace Vostrel::Effects
