#pragma once
// Mixer groups in a tree (Music and SFX under Master by default), each with a volume
// in decibels; exposed parameters ("MasterVolume", "MusicVolume", "SFXVolume") name
// group volumes for game code. -80 dB and below is silence.
//
// A world uses content/assets/audio/Mixer.json when it exists ({"type": "AudioMixer",
// "m_Groups": [...], "m_ExposedParameters": [...]}), else the default tree below.
// Reference it from fields as {"asset": "audio/Mixer"}.
#include "core/Fields.h"
#include "scene/Asset.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine
{
struct AudioMixerGroup
{
    std::string m_Name;
    std::string m_Parent; // empty for the root
    float m_Volume = 0;   // decibels, as authored

    static void Reflect(Fields<AudioMixerGroup>& f)
    {
        f.Field("m_Name", &AudioMixerGroup::m_Name)
            .Field("m_Parent", &AudioMixerGroup::m_Parent)
            .Field("m_Volume", &AudioMixerGroup::m_Volume);
    }
};

struct AudioMixerParameter
{
    std::string m_Name;  // "MusicVolume"
    std::string m_Group; // the group whose volume it sets

    static void Reflect(Fields<AudioMixerParameter>& f)
    {
        f.Field("m_Name", &AudioMixerParameter::m_Name).Field("m_Group", &AudioMixerParameter::m_Group);
    }
};

class AudioMixer : public Asset
{
public:
    static constexpr float SILENCE_DB = -80.0f;
    static constexpr float MAX_DB = 20.0f;
    static constexpr const char* ASSET_PATH = "audio/Mixer";

    AudioMixer(); // Master <- Music, SFX with MasterVolume, MusicVolume, SFXVolume

    // 10^(dB/20); SILENCE_DB or below (and NaN) gives 0.
    static float DecibelsToLinear(float decibels);
    // 20 log10(gain); 0 or below gives SILENCE_DB.
    static float LinearToDecibels(float linear);

    // Values are clamped to SILENCE_DB..MAX_DB (minus infinity is silence).
    // False, with a warning, for an unknown name or NaN.
    bool SetFloat(std::string_view name, float decibels);
    bool GetFloat(std::string_view name, float& decibels) const;
    // Back to the authored level.
    bool ClearFloat(std::string_view name);

    bool HasGroup(std::string_view group) const;
    // The product of the group's and its ancestors' linear gains. Empty or unknown
    // names mean the root group.
    float GroupGain(std::string_view group) const;
    const std::vector<AudioMixerGroup>& groups() const { return m_Groups; }

    // The mixer of the current world.
    static AudioMixer& Main();

    void OnLoaded() override; // checks the tree; ContentError on a broken one

    static void Reflect(Fields<AudioMixer>& f)
    {
        f.Field("m_Groups", &AudioMixer::m_Groups)
            .Field("m_ExposedParameters", &AudioMixer::m_ExposedParameters);
    }

    std::vector<AudioMixerGroup> m_Groups;
    std::vector<AudioMixerParameter> m_ExposedParameters;

private:
    int FindGroup(std::string_view name) const;
    const AudioMixerParameter* FindParameter(std::string_view name) const;
    void Index();

    std::vector<int> m_ParentIndex;
    std::vector<float> m_Current; // live volumes in decibels, by group
};
} // namespace Engine
