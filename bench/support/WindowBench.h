#pragma once
// Benchmarks drawn in a real 1280x720 window: $DISPLAY when set, else Mesa's software renderer
// through SDL's offscreen driver. One world serves every benchmark of the program; the profile
// and other saved data go to a throwaway folder.
#include "app/DataDirectory.h"
#include "render/backend/GlRenderer.h"
#include "render/backend/InstallRenderer.h"
#include "runtime/Runtime.h"
#include "scene/World.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <epoxy/gl.h>
#include <memory>
#include <string>

namespace Bench
{
inline std::unique_ptr<Engine::World>& WindowWorld()
{
    static std::unique_ptr<Engine::World> world;
    return world;
}

// The world drawn in the window, while RunInWindow runs the benchmarks.
inline Engine::World& TheWorld()
{
    return *WindowWorld();
}

// One frame at 60 per second, llvmpipe's drawing counted in it.
inline void Frame(Engine::World& world)
{
    world.Step(1.0f / 60.0f);
    glFinish();
}

// main() of a window benchmark: `--help` prints `help`; without a window the run is skipped
// (status 0) with a line saying so.
inline int RunInWindow(int argc, char** argv, const char* name, const char* help)
{
    if (argc > 1 && std::string(argv[1]) == "--help")
    {
        std::puts(help);
        return 0;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    Engine::Testing::TempDir data;
    Engine::App::SetDataDirectory(data.path());
    std::unique_ptr<Engine::World>& world = WindowWorld();
    world = std::make_unique<Engine::World>(Engine::WorldOptions{{}, false});
    {
        Engine::World::Scope scope(*world);
        Engine::Runtime::Options options;
        options.display = true;
        options.vsync = false;
        options.width = 1280;
        options.height = 720;
        if (!Engine::Runtime::Install(*world, options))
        {
            std::printf("%s: skipped, no window could be opened (no display and no offscreen driver)\n",
                        name);
            world.reset();
            return 0;
        }
        std::printf("%s: %s\n", name, Engine::Render::FindWindow(*world)->rendererName().c_str());
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    {
        Engine::World::Scope scope(*world);
        world->Shutdown();
    }
    world.reset();
    Engine::App::SetDataDirectory({});
    return 0;
}
} // namespace Bench
