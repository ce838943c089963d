// Frames per second drawing the showcase at 1280x720 (Mesa's software renderer under
// Xvfb or SDL's offscreen driver), and the CPU milliseconds per frame spent drawing.
// Without a display it uses the offscreen driver; with no GL context at all it says so
// and exits cleanly.
#include "render/RenderSystem.h"
#include "render/backend/GlRenderer.h"
#include "render/backend/InstallRenderer.h"
#include "scene/World.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <epoxy/gl.h>
#include <memory>

namespace
{
std::unique_ptr<Engine::World> s_World;

void ShowcaseFrame(benchmark::State& state)
{
    Engine::World& world = *s_World;
    Engine::World::Scope scope(world);
    auto* renderer = Engine::Render::FindRenderer(world);
    double drawMs = 0, drawCpuMs = 0;
    for (auto _ : state)
    {
        world.Step(1.0f / 60.0f);
        glFinish(); // count the GPU's (llvmpipe's) work in the frame
        drawMs += renderer->lastDrawMilliseconds();
        drawCpuMs += renderer->lastDrawCpuMilliseconds();
    }
    const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Main-thread CPU time spent issuing the frame's drawing, and the wall time of the draw step.
    state.counters["draw_cpu_ms"] = drawCpuMs / n;
    state.counters["draw_wall_ms"] = drawMs / n;
}
BENCHMARK(ShowcaseFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--help")
    {
        std::puts("render_bench: draws content/scenes/Showcase.json at 1280x720 and reports fps and CPU ms "
                  "per frame\n"
                  "spent drawing. Uses $DISPLAY when set, else SDL's offscreen driver. Google Benchmark "
                  "options apply.");
        return 0;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    s_World = std::make_unique<Engine::World>(Engine::WorldOptions{{}, false});
    {
        Engine::World::Scope scope(*s_World);
        Engine::Render::WindowOptions options;
        options.width = 1280;
        options.height = 720;
        options.vsync = false;
        options.hidden = true;
        if (!Engine::Render::InstallRenderer(*s_World, options))
        {
            std::puts("render_bench: skipped, no GL 3.3 context could be created (no display and no "
                      "offscreen driver)");
            return 0;
        }
        s_World->LoadSceneNow("Showcase");
        s_World->RunFrames(30); // fill the particle systems and trails first
        std::printf("render_bench: %s\n", Engine::Render::FindWindow(*s_World)->rendererName().c_str());
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_World.reset();
    return 0;
}
