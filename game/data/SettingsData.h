#pragma once
// The player's audio and touch settings. Volumes are mixer levels in decibels (0 is full level).
#include "core/Fields.h"

namespace Vostrel::Data
{
struct SettingsData
{
    float musicVolume = 0;
    float sfxVolume = 0;
    float masterVolume = 0;
    float thumbstickSize = 0.6f;
    bool isLeftyMode = false;

    static void Reflect(Engine::Fields<SettingsData>& f)
    {
        f.Field("musicVolume", &SettingsData::musicVolume)
            .Field("sfxVolume", &SettingsData::sfxVolume)
            .Field("masterVolume", &SettingsData::masterVolume)
            .Field("thumbstickSize", &SettingsData::thumbstickSize)
            .Field("isLeftyMode", &SettingsData::isLeftyMode);
    }
};
} // namespace Vostrel::Data
