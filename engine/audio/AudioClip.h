#pragma once
// A sound: decoded PCM with its rate and channel count.
//
// In content a clip is a data asset, content/assets/sounds/NAME.json =
// {"type": "AudioClip", "m_Sound": "Shot"}, which loads the generated file
// Shot.wav from the sounds folder (see SoundsDirectory). Fields reference it as
// {"asset": "sounds/Shot"}. With "m_Sound" left out the file is named by the
// asset path below "sounds/". Code can also load files or build clips from samples.
#include "audio/ClipData.h"
#include "core/Fields.h"
#include "scene/Asset.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine
{
class AudioClip : public Asset
{
public:
    AudioClip();

    // A clip from interleaved samples in -1..1. ArgumentError on a bad shape.
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> interleaved, int channels,
                                             int frequency);
    // ContentError naming the file when it is missing or malformed.
    static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file);
    // A generated clip by name ("Shot" -> SoundsDirectory()/Shot.wav), loaded once per process.
    static std::shared_ptr<AudioClip> LoadSound(const std::string& sound);

    // The generated sounds: env VOSTREL_SOUNDS_DIR, else the build tree's content/sounds.
    static std::filesystem::path SoundsDirectory();

    const std::string& name() const { return m_Name; }
    int frequency() const { return m_Data->frequency; }
    int channels() const { return m_Data->channels; }
    int samples() const { return m_Data->frames(); } // frames per channel
    float length() const { return static_cast<float>(m_Data->length()); }
    const std::vector<float>& data() const { return m_Data->samples; }
    const std::shared_ptr<const Audio::ClipData>& pcm() const { return m_Data; }

    void OnLoaded() override;

    static void Reflect(Fields<AudioClip>& f) { f.Field("m_Sound", &AudioClip::m_Sound); }

    std::string m_Sound; // generated file name without ".wav"

private:
    std::string m_Name;
    std::shared_ptr<const Audio::ClipData> m_Data;
};
} // namespace Engine
