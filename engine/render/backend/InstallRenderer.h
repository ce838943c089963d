#pragma once
// Opens the window and installs the GL renderer on a world (the app calls this when a
// display is available). False, logged, when no window or GL context can be made; the
// world then keeps running headless.
#include "render/backend/Window.h"

#include <cstdint>
#include <string>

namespace Engine
{
class World;
}

namespace Engine::Render
{
class GlRenderer;

bool InstallRenderer(World& world, const WindowOptions& options = {});
// The world's window and renderer, or null when headless.
Window* FindWindow(World& world);
GlRenderer* FindRenderer(World& world);
// The GL texture of a content image ("images/Name", see RenderAssets::LoadTexture), uploaded on
// first use, for widgets' sprites; 0 headless or when the image is missing (logged).
uint32_t GlTextureForImage(World& world, const std::string& path);
} // namespace Engine::Render
