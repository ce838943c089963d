// Frames per second of a desert arena at 1280x720 with four computer tanks fighting (shells in
// flight, explosions, dust) on Mesa's software renderer, and the milliseconds per frame spent in
// the game's update and in drawing, reported apart. The ceiling is the renderer drawing the same
// frame again and again with no game step in between: what drawing alone allows.
#include "demo/ArenaQuickPlay.h"
#include "render/RenderSystem.h"
#include "render/backend/GlRenderer.h"
#include "render/backend/InstallRenderer.h"
#include "render/backend/Window.h"
#include "scene/World.h"
#include "scene/WorldSystem.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <epoxy/gl.h>
#include <memory>
#include <typeindex>

namespace
{
using Clock = std::chrono::steady_clock;
// Benchmark functions receive nothing but their state, so the world reaches them through this
// global. main() fills it before the benchmarks run and empties it after them.
std::unique_ptr<Engine::World> s_World;
// Handed from ArenaFrame to ArenaDrawOnlyCeiling; stays 0 when a benchmark filter leaves
// ArenaFrame out.
double s_ArenaFps = 0;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// CPU time of this thread: what the game itself spends, whatever else the machine runs.
double ThreadCpuMs()
{
    // Counts the calling thread alone, so work done on the renderer's worker threads is not in it.
    // A reading of 2 s and 500,000,000 ns gives 2500 ms.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Brackets the render system's end of frame (present, screenshots), which is drawing too.
class PresentTimer : public Engine::WorldSystem
{
public:
    // The two timers use the orders 99 and 101, and the render system has to run between them.
    // Whatever else ends its frame there is counted as presenting too.
    explicit PresentTimer(int order) : m_Order(order) {}
    int Order() const override { return m_Order; }
    void OnEndOfFrame(Engine::World&) override { at = Clock::now(); }
    // Overwritten on every frame, so it has to be read before the next Step().
    Clock::time_point at;

private:
    int m_Order;
};
// Systems are added under a type id, so the second timer needs a type of its own.
class AfterPresent : public PresentTimer
{
public:
    AfterPresent() : PresentTimer(101) {}
};
// Not owned: the world holds both timers, and these pointers are dead once s_World is reset.
PresentTimer* s_BeforePresent = nullptr;
PresentTimer* s_AfterPresent = nullptr;

// Splits the wall time of a frame in two. If Step() takes 20 ms, of which 9 are drawing and 3
// presenting, and glFinish() takes another 4, then drawing gets 9 + 3 + 4 = 16 ms and the update
// 20 - 9 - 3 = 8 ms. Together they make up the 24 ms of the frame.
void ArenaFrame(benchmark::State& state)
{
    Engine::World& world = *s_World;
    Engine::World::Scope scope(world);
    auto* renderer = Engine::Render::FindRenderer(world);
    double updateMs = 0, updateCpuMs = 0, drawMs = 0, drawCpuMs = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        const double cpuStart = ThreadCpuMs();
        world.Step(1.0f / 60.0f);
        // Read before glFinish(), so waiting for the rasteriser does not count as the game's CPU
        // time.
        const double cpuSpent = ThreadCpuMs() - cpuStart;
        const auto stepped = Clock::now();
        glFinish(); // llvmpipe's work on the frame counts as drawing
        const double presentMs = Ms(s_AfterPresent->at - s_BeforePresent->at);
        const double frameDrawMs = renderer->lastDrawMilliseconds() + presentMs + Ms(Clock::now() - stepped);
        drawMs += frameDrawMs;
        drawCpuMs += renderer->lastDrawCpuMilliseconds();
        updateMs += Ms(stepped - start) - renderer->lastDrawMilliseconds() - presentMs;
        updateCpuMs += cpuSpent - renderer->lastDrawCpuMilliseconds();
    }
    const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    // A rate counter is divided by the elapsed time, which UseRealTime below makes wall time.
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["update_ms"] = updateMs / n; // everything in the frame but drawing
    state.counters["update_cpu_ms"] = updateCpuMs / n;
    state.counters["draw_ms"] = drawMs / n;
    state.counters["draw_cpu_ms"] = drawCpuMs / n;
    // Both sums together are the whole time in milliseconds: 300 frames in 6000 ms give 50 fps.
    s_ArenaFps = n / (updateMs + drawMs) * 1000.0;
}
// Registered ahead of ArenaDrawOnlyCeiling, which needs s_ArenaFps; benchmarks run in the order of
// registration by default.
BENCHMARK(ArenaFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void ArenaDrawOnlyCeiling(benchmark::State& state)
{
    Engine::World& world = *s_World;
    Engine::World::Scope scope(world);
    auto& system = Engine::Render::RenderSystem::Of(world);
    double ms = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        // Calls the backend directly without Step(), so the world stands still and nothing is
        // presented.
        system.backend()->Draw(world, system);
        // Without this the time would cover handing over the commands, not the finished picture.
        glFinish();
        ms += Ms(Clock::now() - start);
    }
    const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["draw_ms"] = ms / n;
    const double ceilingFps = n / ms * 1000.0;
    // With 50 fps in the arena and a ceiling of 80 the counter reads 0.625; the closer to 1, the
    // less the game adds to drawing. It is left out when there is no arena result.
    if (s_ArenaFps > 0)
        state.counters["arena_over_ceiling"] = s_ArenaFps / ceilingFps;
}
BENCHMARK(ArenaDrawOnlyCeiling)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--help")
    {
        std::puts(
            "arena_bench: four computer tanks fight in the Dunes arena at 1280x720; reports fps and the\n"
            "milliseconds per frame spent in the game's update and in drawing, then the renderer alone\n"
            "drawing the same frame (the ceiling). Uses $DISPLAY when set, else SDL's offscreen driver.\n"
            "Google Benchmark options apply.");
        return 0;
    }
    // SDL reads these variables when it starts, so they are set before the renderer is installed.
    // A driver chosen by the user is kept.
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!std::getenv("SDL_AUDIODRIVER"))
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    benchmark::Initialize(&argc, argv);
    // The world is set up once, after the benchmark library has taken its own options out of argv,
    // and both benchmarks share it.
    s_World = std::make_unique<Engine::World>(Engine::WorldOptions{{}, false});
    {
        Engine::World::Scope scope(*s_World);
        Engine::Render::WindowOptions options;
        // Waiting for the display's refresh would cap the frame rate and count as drawing.
        options.vsync = false;
        options.hidden = true;
        if (!Engine::Render::InstallRenderer(*s_World, options))
        {
            std::puts("arena_bench: skipped, no GL 3.3 context could be created");
            // No window is a skipped run with status 0, whereas a missing arena further down is a
            // failure with status 1.
            return 0;
        }
        auto before = std::make_unique<PresentTimer>(99);
        auto after = std::make_unique<AfterPresent>();
        // Taken before the moves below, which leave both unique_ptrs empty.
        s_BeforePresent = before.get();
        s_AfterPresent = after.get();
        s_World->AddSystem(typeid(PresentTimer), std::move(before));
        s_World->AddSystem(typeid(AfterPresent), std::move(after));
        s_World->LoadSceneNow("LobbyScene");
        if (!Vostrel::ArenaQuickPlay::Install(*s_World, "Dunes", true))
        {
            std::puts("arena_bench: the Dunes arena is not in the map list");
            return 1;
        }
        std::printf("arena_bench: %s; starting the fight\n",
                    Engine::Render::FindWindow(*s_World)->rendererName().c_str());
        auto* play = s_World->FindSystem<Vostrel::ArenaQuickPlay>();
        // At most 1200 steps, 20 seconds of game time, so a match that does not get going cannot
        // hang the program.
        for (int i = 0; i < 1200 && play->step() != Vostrel::ArenaQuickPlay::Step::Fighting; ++i)
            s_World->Step(1.0f / 60.0f);
        s_World->RunFrames(300, 1.0f / 60.0f); // five seconds in: shells, blasts and dust about
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Destroys the world while main() still runs; left to the end of the program, it would go down
    // among the other static objects.
    s_World.reset();
    return 0;
}
