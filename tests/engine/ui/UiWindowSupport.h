#pragma once
// A hidden window without vsync, with the renderer on it, for the tests that draw for real.
#include "render/backend/InstallRenderer.h"
#include "scene/World.h"

namespace UiWindowTest
{
constexpr const char* kNoWindow = "no GL window here (run with SDL_VIDEODRIVER=offscreen or under xvfb-run)";

// False where no GL window can be made.
inline bool OpenWindow(Engine::World& world, int width, int height)
{
    Engine::Render::WindowOptions options;
    options.width = width;
    options.height = height;
    options.hidden = true;
    options.vsync = false;
    return Engine::Render::InstallRenderer(world, options);
}
} // namespace UiWindowTest
