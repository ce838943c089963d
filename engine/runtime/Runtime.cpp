#include "runtime/Runtime.h"

#include "app/DataDirectory.h"
#include "app/Memory.h"
#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "core/Platform.h"
#include "input/InputSystem.h"
#include "input/SdlEvents.h"
#include "render/RenderSystem.h"
#include "render/backend/InstallRenderer.h"
#include "render/backend/Window.h"
#include "scene/World.h"
#include "ui/UISystem.h"
#include "ui/backend/ImGuiBackend.h"

#include <SDL.h>

namespace Engine::Runtime
{
bool Install(World& world, const Options& options)
{
    InputSystem& input = world.System<InputSystem>();
    world.System<AudioSystem>().Bind(world);
    UI::UISystem::Of(world);

    bool windowOpen = false;
    if (options.display)
    {
        SdlEvents::ConfigureHints();
        Render::WindowOptions window;
        window.title = options.title.empty() ? App::ApplicationName() : options.title;
        window.width = options.width;
        window.height = options.height;
        window.vsync = options.vsync;
        if (Render::InstallRenderer(world, window))
        {
            Render::Window* w = Render::FindWindow(world);
            SdlEvents::AttachWindow(w->NativeWindow());
            // Software renderers and shared-memory GPUs draw from system memory.
            int graphics = w->graphicsMemoryMB();
            App::SetGraphicsMemoryMB(graphics > 0 ? graphics : App::SystemMemoryMB());
            // The input pump owns SDL's queue; the window hears its own events through it.
            SdlEvents::AddListener([w](const SDL_Event& e) { w->DispatchEvent(e); });
            // A touch screen means a phone or tablet: the game then shows its touch pad, no quit button.
            if (SDL_GetNumTouchDevices() > 0 && !Platform::IsMobile())
            {
                Log::Debug("[runtime] a touch screen is present; running as on a touch device");
                Platform::SetMobile(true);
            }
            if (!UI::ImGuiBackend::Install(world))
                Log::Error("[runtime] the window opened but widgets cannot be drawn into it");
            windowOpen = true;
        }
    }
    if (options.mouseAsTouch)
        input.SetMouseAsTouch(true);
    if (!options.exitScreenshot.empty())
        Render::RenderSystem::Of(world).SetExitScreenshot(options.exitScreenshot);
    return windowOpen;
}
} // namespace Engine::Runtime
