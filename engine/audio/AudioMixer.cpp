/*
 * Keeps a tree of volume groups in decibels and turns a group's place in it into one linear gain.
 * m_Groups holds the authored volumes; m_Current holds the live ones and m_ParentIndex the parent
 * links, both parallel to it and rebuilt by Index. SetFloat and ClearFloat change a live volume by
 * way of an exposed parameter that names its group. OnLoaded checks the content before indexing,
 * and the lookups and the gain walk rely on the rules it enforces.
 */
#include "audio/AudioMixer.h"

#include "audio/AudioSystem.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"

#include <algorithm>
#include <cmath>

ENGINE_REGISTER_ASSET(Engine::AudioMixer, "AudioMixer");

namespace Engine
{
AudioMixer::AudioMixer()
{
    m_Groups = {{"Master", "", 0}, {"Music", "Master", 0}, {"SFX", "Master", 0}};
    m_ExposedParameters = {{"MasterVolume", "Master"}, {"MusicVolume", "Music"}, {"SFXVolume", "SFX"}};
    // Must follow the two lists, because the parallel arrays take their size and values from them.
    Index();
}

float AudioMixer::DecibelsToLinear(float decibels)
{
    if (!(decibels > SILENCE_DB)) // NaN included
        return 0.0f;
    // 0 dB gives 1, -20 dB gives 0.1 and 6 dB gives about 2.
    return std::pow(10.0f, decibels / 20.0f);
}

float AudioMixer::LinearToDecibels(float linear)
{
    // Zero, negative numbers and NaN have no usable logarithm and go to the floor.
    if (!(linear > 0.0f))
        return SILENCE_DB;
    // 0.5 gives about -6 dB; very small values would land below the floor and are raised to it.
    return std::max(SILENCE_DB, 20.0f * std::log10(linear));
}

bool AudioMixer::SetFloat(std::string_view name, float decibels)
{
    const AudioMixerParameter* p = FindParameter(name);
    if (!p)
    {
        Log::Warning("[audio] mixer has no exposed parameter '" + std::string(name) + "'");
        return false;
    }
    // std::clamp lets NaN through, so it has to be stopped before it is stored. Infinities are
    // clamped to the limits.
    if (std::isnan(decibels))
    {
        Log::Warning("[audio] mixer parameter '" + std::string(name) + "' cannot be set to NaN");
        return false;
    }
    m_Current[static_cast<size_t>(FindGroup(p->m_Group))] = std::clamp(decibels, SILENCE_DB, MAX_DB);
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& decibels) const
{
    const AudioMixerParameter* p = FindParameter(name);
    // The caller's variable is left untouched when the name is unknown.
    if (!p)
        return false;
    decibels = m_Current[static_cast<size_t>(FindGroup(p->m_Group))];
    return true;
}

bool AudioMixer::ClearFloat(std::string_view name)
{
    const AudioMixerParameter* p = FindParameter(name);
    if (!p)
        return false;
    const auto g = static_cast<size_t>(FindGroup(p->m_Group));
    // Goes back to the authored volume, not to 0 dB.
    m_Current[g] = std::clamp(m_Groups[g].m_Volume, SILENCE_DB, MAX_DB);
    return true;
}

bool AudioMixer::HasGroup(std::string_view group) const
{
    return FindGroup(group) >= 0;
}

float AudioMixer::GroupGain(std::string_view group) const
{
    int g = FindGroup(group);
    // An unknown group is treated as the root, so its sound still follows the root's volume.
    if (g < 0)
        g = 0;
    float gain = 1.0f;
    // Gains multiply from the group up to the root, whose parent index of -1 ends the walk. With
    // SFX at -6 dB and Master at -20 dB the result is about 0.5 * 0.1 = 0.05.
    for (; g >= 0; g = m_ParentIndex[static_cast<size_t>(g)])
        gain *= DecibelsToLinear(m_Current[static_cast<size_t>(g)]);
    return gain;
}

AudioMixer& AudioMixer::Main()
{
    World& world = World::Current();
    return world.System<AudioSystem>().Bind(world).mixer();
}

void AudioMixer::OnLoaded()
{
    const std::string file = "assets/" + path() + ".json";
    if (m_Groups.empty())
        throw ContentError(file, "m_Groups", "a mixer needs at least one group");
    for (size_t i = 0; i < m_Groups.size(); ++i)
    {
        const auto& g = m_Groups[i];
        if (g.m_Name.empty())
            throw ContentError(file, "m_Groups", "group " + std::to_string(i) + " has no name");
        // Names must be unique because FindGroup returns the first match, which would make a
        // second group of that name unreachable.
        for (size_t j = 0; j < i; ++j)
            if (m_Groups[j].m_Name == g.m_Name)
                throw ContentError(file, "m_Groups", "group '" + g.m_Name + "' is listed twice");
    }
    if (!m_Groups[0].m_Parent.empty())
        throw ContentError(file, "m_Groups", "the first group is the root and has no parent");
    // An empty parent is refused here too: names are known to be non-empty, so it matches none of
    // them and there can be only one root.
    for (size_t i = 1; i < m_Groups.size(); ++i)
    {
        // Parents come first, which also rules out cycles.
        bool found = false;
        for (size_t j = 0; j < i; ++j)
            found = found || m_Groups[j].m_Name == m_Groups[i].m_Parent;
        if (!found)
            throw ContentError(file, "m_Groups",
                               "group '" + m_Groups[i].m_Name + "' has parent '" + m_Groups[i].m_Parent +
                                   "', which is not listed before it");
    }
    // SetFloat, GetFloat and ClearFloat use FindGroup's result as an index without testing for -1,
    // so each parameter must name an existing group.
    for (const auto& p : m_ExposedParameters)
    {
        bool found = false;
        for (const auto& g : m_Groups)
            found = found || g.m_Name == p.m_Group;
        if (!found)
            throw ContentError(file, "m_ExposedParameters",
                               "parameter '" + p.m_Name + "' names unknown group '" + p.m_Group + "'");
    }
    Index();
}

void AudioMixer::Index()
{
    m_ParentIndex.assign(m_Groups.size(), -1);
    m_Current.resize(m_Groups.size());
    for (size_t i = 0; i < m_Groups.size(); ++i)
    {
        m_ParentIndex[i] = m_Groups[i].m_Parent.empty() ? -1 : FindGroup(m_Groups[i].m_Parent);
        // Overwrites the live value, so indexing again drops whatever SetFloat had stored.
        m_Current[i] = std::clamp(m_Groups[i].m_Volume, SILENCE_DB, MAX_DB);
    }
}

int AudioMixer::FindGroup(std::string_view name) const
{
    for (size_t i = 0; i < m_Groups.size(); ++i)
        if (m_Groups[i].m_Name == name)
            return static_cast<int>(i);
    return -1;
}

// The result points into m_ExposedParameters and is valid only until that list changes. If a name
// is listed twice, the first entry wins.
const AudioMixerParameter* AudioMixer::FindParameter(std::string_view name) const
{
    for (const auto& p : m_ExposedParameters)
        if (p.m_Name == name)
            return &p;
    return nullptr;
}
} // namespace Engine
