/*
 * Logs the memory figures on every platform, then, on mobile only, lowers the texture quality if
 * either the memory or the screen height is small.
 */
#include "managers/QualitySettingsManager.h"

#include "app/Memory.h"
#include "core/Format.h"
#include "core/Log.h"
#include "input/Input.h"
#include "match/utilities/MobileUtilities.h"
#include "render/RenderSystem.h"
#include "scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(Vostrel::Managers::QualitySettingsManager, "QualitySettingsManager");

namespace Vostrel::Managers
{
bool QualitySettingsManager::IsLowDevice(int systemMemoryMB, int screenHeight) const
{
    // One limit is enough, and both are inclusive: with the defaults, 512 MB with a 1080-pixel
    // screen is low, and so is 4096 MB with 768 pixels.
    return systemMemoryMB <= m_LowDeviceMaxRam || screenHeight <= m_LowDeviceMaxHeight;
}

void QualitySettingsManager::Awake()
{
    const int memory = Engine::App::SystemMemoryMB();
    Engine::Log::Debug(
        Engine::Format("System memory: {0}\nGraphics memory: {1}", memory, Engine::App::GraphicsMemoryMB()));
    if (!Utilities::MobileUtilities::IsOnMobile())
        return;
    if (IsLowDevice(memory, Engine::Screen::height()))
    {
        Engine::Render::SetTextureQuality(1);
        Engine::Log::Debug("Setting max mip level to 1");
    }
}
} // namespace Vostrel::Managers
