#pragma once
// Clips built from samples for the audio tests.
#include "audio/AudioClip.h"

#include <memory>
#include <vector>

namespace Engine::Testing
{
// `seconds` of a constant level: playback time is then easy to read off the mix.
inline std::shared_ptr<AudioClip> ConstantClip(float seconds, float level = 0.5f, int frequency = 8000)
{
    std::vector<float> samples(static_cast<size_t>(seconds * frequency), level);
    return AudioClip::Create("Constant", std::move(samples), 1, frequency);
}

// Sample i holds i / frames: the mixed value tells where the playhead is.
inline std::shared_ptr<AudioClip> RampClip(int frames, int frequency)
{
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] = static_cast<float>(i) / frames;
    return AudioClip::Create("Ramp", std::move(samples), 1, frequency);
}
} // namespace Engine::Testing
