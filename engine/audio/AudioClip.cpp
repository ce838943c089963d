/*
 * Builds clips from samples in memory, from a WAV file or from a content asset that names a sound.
 * A clip holds its PCM as shared const data, so other holders can keep it without a copy, and
 * loading swaps the pointer instead of editing samples. LoadSound keeps its clips for the life of
 * the process, while OnLoaded reads a separate copy for its asset.
 */
#include "audio/AudioClip.h"

#include "audio/WavFile.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "scene/ComponentRegistry.h"

#include <cstdlib>
#include <map>
#include <mutex>

ENGINE_REGISTER_ASSET(Engine::AudioClip, "AudioClip");

namespace Engine
{
// Starts with an empty ClipData because the accessors dereference m_Data without a null check.
AudioClip::AudioClip() : m_Data(std::make_shared<Audio::ClipData>()) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> interleaved, int channels,
                                             int frequency)
{
    if (channels != 1 && channels != 2)
        throw ArgumentError("channels",
                            "[audio] a clip has 1 or 2 channels, not " + std::to_string(channels));
    if (frequency < 1000 || frequency > 384000)
        throw ArgumentError("frequency",
                            "[audio] sample rate " + std::to_string(frequency) + " Hz is out of range");
    // The channel count is 1 or 2 by now, so the modulo cannot divide by zero. Five samples in
    // stereo leave one over and are refused.
    if (interleaved.size() % static_cast<size_t>(channels) != 0)
        throw ArgumentError("interleaved", "[audio] " + std::to_string(interleaved.size()) +
                                               " samples do not divide into " + std::to_string(channels) +
                                               " channels");
    auto data = std::make_shared<Audio::ClipData>();
    data->frequency = frequency;
    data->channels = channels;
    data->samples = std::move(interleaved);
    auto clip = std::make_shared<AudioClip>();
    clip->m_Name = std::move(name);
    clip->m_Data = std::move(data);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file)
{
    auto clip = std::make_shared<AudioClip>();
    clip->m_Name = file.stem().string();
    clip->m_Data = std::make_shared<Audio::ClipData>(Audio::ReadWav(file));
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadSound(const std::string& sound)
{
    static std::mutex s_Lock;
    static std::map<std::string, std::shared_ptr<AudioClip>> s_Loaded;
    // Held during the file read too, so threads asking for the same sound load it once.
    std::lock_guard lock(s_Lock);
    // A new name gets a null slot. If LoadWav throws, the slot stays null and the next call tries
    // again.
    auto& slot = s_Loaded[sound];
    if (!slot)
        slot = LoadWav(SoundsDirectory() / (sound + ".wav"));
    return slot;
}

std::filesystem::path AudioClip::SoundsDirectory()
{
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("VOSTREL_SOUNDS_DIR"); env && *env)
        return env;
    return VOSTREL_BUILD_SOUNDS_DIR;
}

void AudioClip::OnLoaded()
{
    std::string sound = m_Sound;
    if (sound.empty())
    {
        const std::string& p = path();
        // "sounds/ui/Click" gives "ui/Click", while "music/Theme" lies outside that folder and
        // gives "Theme".
        sound = p.rfind("sounds/", 0) == 0 ? p.substr(7) : std::filesystem::path(p).filename().string();
    }
    m_Name = std::filesystem::path(sound).filename().string();
    try
    {
        // Assigned only after ReadWav returns, so a failed read leaves the earlier data in place.
        m_Data = std::make_shared<Audio::ClipData>(Audio::ReadWav(SoundsDirectory() / (sound + ".wav")));
    }
    catch (const ContentError& e)
    {
        // A missing sound must not stop a scene from loading; the clip stays silent.
        Log::Error(std::string("[audio] clip asset '") + path() + "': " + e.what());
    }
}
} // namespace Engine
