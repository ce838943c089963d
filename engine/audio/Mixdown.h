#pragma once
// Mixes the voices the sources publish into an output buffer. The device calls it from
// its audio thread; tests call it directly. Playback state stays with the sources: a
// voice first seen starts at the published position and then runs at its own rate
// until the sources stop publishing it.
#include "audio/ClipData.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Engine::Audio
{
struct VoiceState
{
    uint64_t id = 0; // a new id restarts (or seeks) the voice
    std::shared_ptr<const ClipData> clip;
    double position = 0; // seconds into the clip when first published
    float gain = 1;      // linear: source volume x mixer groups x one-shot scale
    float pitch = 1;     // playback rate
    bool loop = false;
    bool paused = false;
};

class Mixdown
{
public:
    Mixdown(int frequency, int channels);

    int frequency() const { return m_Frequency; }
    int channels() const { return m_Channels; }

    // Replaces the voices of one publisher (a world); voices it no longer lists stop.
    void Update(uint64_t publisher, const std::vector<VoiceState>& voices);
    void Remove(uint64_t publisher);
    size_t voiceCount() const { return m_Voices.size(); }

    // Overwrites `out` with frames x channels samples.
    void Render(float* out, int frames);

private:
    struct Voice
    {
        VoiceState state;
        uint64_t publisher = 0;
        double frame = 0;      // read position in clip frames
        float appliedGain = 0; // ramps toward state.gain to avoid zipper clicks
        bool finished = false;
        bool seen = false;
    };
    void RenderVoice(Voice& v, float* out, int frames);

    int m_Frequency;
    int m_Channels;
    std::unordered_map<uint64_t, Voice> m_Voices;
};
} // namespace Engine::Audio
