#pragma once
// Installs the engine services a running game needs into a world.
#include <filesystem>
#include <string>

namespace Engine
{
class World;
}

namespace Engine::Runtime
{
struct Options
{
    bool display = false; // open a window with the renderer and widget drawing
    std::string title;    // empty: the application's name (App::SetApplicationName)
    int width = 1280;
    int height = 720;
    bool vsync = true;
    bool mouseAsTouch = false;            // the left mouse button acts as one finger
    std::filesystem::path exitScreenshot; // the last frame drawn, written at shutdown
};

// Input, sound and widgets always; the window when asked and one can be opened.
// Returns whether a window is open (false means the world runs headless).
bool Install(World& world, const Options& options);
} // namespace Engine::Runtime
