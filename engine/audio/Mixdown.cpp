/*
 * Holds one playing voice per id and adds them all into an output buffer. Update is a mark and
 * sweep over one publisher's voices, while Render moves each voice's own read position, so
 * published positions matter only for new ids. Nothing here locks, so the caller must keep Update,
 * Remove and Render from overlapping.
 */
#include "audio/Mixdown.h"

#include <algorithm>
#include <cmath>

namespace Engine::Audio
{
Mixdown::Mixdown(int frequency, int channels) : m_Frequency(frequency), m_Channels(std::clamp(channels, 1, 2))
{
}

void Mixdown::Update(uint64_t publisher, const std::vector<VoiceState>& voices)
{
    for (auto& [id, v] : m_Voices)
        if (v.publisher == publisher)
            v.seen = false;
    for (const VoiceState& s : voices)
    {
        if (!s.clip || s.clip->frames() == 0)
            continue;
        auto [it, added] = m_Voices.try_emplace(s.id);
        Voice& v = it->second;
        if (added)
        {
            v.publisher = publisher;
            // Seconds become clip frames: 0.5 s at 44100 Hz is frame 22050. Gain starts at its
            // target, so a new voice doesn't fade in.
            v.frame = s.position * s.clip->frequency;
            v.appliedGain = s.gain;
        }
        // Gain, pitch, loop and pause follow the source on every update; the read position is left
        // alone.
        v.state = s;
        v.seen = true;
    }
    // Finished voices stay until they are unlisted; dropping them earlier would let the next
    // update add the same id again and replay it.
    std::erase_if(m_Voices, [publisher](const auto& kv)
                  { return kv.second.publisher == publisher && !kv.second.seen; });
}

void Mixdown::Remove(uint64_t publisher)
{
    std::erase_if(m_Voices, [publisher](const auto& kv) { return kv.second.publisher == publisher; });
}

void Mixdown::Render(float* out, int frames)
{
    std::fill(out, out + static_cast<size_t>(frames) * m_Channels, 0.0f);
    for (auto& [id, v] : m_Voices)
        if (!v.finished && !v.state.paused)
            RenderVoice(v, out, frames);
}

void Mixdown::RenderVoice(Voice& v, float* out, int frames)
{
    const ClipData& clip = *v.state.clip;
    const int length = clip.frames();
    const int inChannels = clip.channels;
    // Clip frames per output frame: a 22050 Hz clip at 44100 Hz output and pitch 1 steps by 0.5; a
    // negative pitch reads backwards.
    const double step = static_cast<double>(clip.frequency) / m_Frequency * v.state.pitch;
    const float startGain = v.appliedGain;
    const float endGain = v.state.gain;
    const float* data = clip.samples.data();

    for (int i = 0; i < frames; ++i)
    {
        if (v.frame >= length || v.frame < 0)
        {
            if (!v.state.loop)
            {
                v.finished = true;
                break;
            }
            v.frame = std::fmod(v.frame, static_cast<double>(length));
            if (v.frame < 0)
                v.frame += length;
        }
        const int a = static_cast<int>(v.frame);
        int b = a + 1;
        // The last frame blends into the first when looping, otherwise into itself, which avoids
        // reading past the samples.
        if (b >= length)
            b = v.state.loop ? 0 : a;
        const float t = static_cast<float>(v.frame - a);
        // The gain moves linearly across the buffer; the next one starts from the end value stored
        // below.
        const float gain = startGain + (endGain - startGain) * (static_cast<float>(i) / frames);
        float left = data[a * inChannels] + (data[b * inChannels] - data[a * inChannels]) * t;
        float right = left;
        if (inChannels == 2)
            right = data[a * 2 + 1] + (data[b * 2 + 1] - data[a * 2 + 1]) * t;
        if (m_Channels == 2)
        {
            out[i * 2] += left * gain;
            out[i * 2 + 1] += right * gain;
        }
        else
            out[i] += 0.5f * (left + right) * gain;
        v.frame += step;
    }
    v.appliedGain = endGain;
}
} // namespace Engine::Audio
