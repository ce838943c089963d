#pragma once
// Decoded PCM shared between a clip, the sources playing it and the sound device,
// so a clip that goes away mid-sound never leaves the device reading freed memory.
#include <vector>

namespace Engine::Audio
{
struct ClipData
{
    int frequency = 44100;
    int channels = 1;
    std::vector<float> samples; // interleaved, -1..1

    int frames() const { return channels > 0 ? static_cast<int>(samples.size()) / channels : 0; }
    double length() const { return frequency > 0 ? static_cast<double>(frames()) / frequency : 0.0; }
};
} // namespace Engine::Audio
