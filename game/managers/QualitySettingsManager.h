#pragma once
// Halves texture sizes at start-up on phones and tablets with little memory or a low screen.
#include "core/Fields.h"
#include "scene/Behaviour.h"

namespace Vostrel::Managers
{
class QualitySettingsManager : public Engine::Behaviour
{
public:
    int m_LowDeviceMaxRam = 512;    // megabytes
    int m_LowDeviceMaxHeight = 768; // pixels

    static void Reflect(Engine::Fields<QualitySettingsManager>& f)
    {
        f.Field("m_LowDeviceMaxRam", &QualitySettingsManager::m_LowDeviceMaxRam)
            .Field("m_LowDeviceMaxHeight", &QualitySettingsManager::m_LowDeviceMaxHeight);
    }

    // Whether a device with this memory and screen height gets the half-size textures.
    bool IsLowDevice(int systemMemoryMB, int screenHeight) const;

protected:
    void Awake() override;
};
} // namespace Vostrel::Managers
