// The showcase drawn at 1280x720 (Mesa's software renderer under Xvfb or SDL's offscreen
// driver), frame time including the present, against two anchors drawn in the same run under
// the same driver: a clear-and-present loop and one full-screen quad. The load average and the
// renderer's thread count are recorded with the figure, since a software renderer shares the
// machine's cores. Without a display it uses the offscreen driver; with no GL context at all it
// says so and exits cleanly.
#include "render/RenderSystem.h"
#include "render/backend/GlProgram.h"
#include "render/backend/GlRenderer.h"
#include "render/backend/InstallRenderer.h"
#include "render/backend/Window.h"
#include "scene/World.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <epoxy/gl.h>
#include <filesystem>
#include <memory>
#include <thread>

namespace
{
std::unique_ptr<Engine::World> s_World;

using Clock = std::chrono::steady_clock;
double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double LoadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// The rasterizer threads llvmpipe starts: LP_NUM_THREADS, or one per core.
int RasterThreads()
{
    const char* set = std::getenv("LP_NUM_THREADS");
    return set ? std::atoi(set) : static_cast<int>(std::thread::hardware_concurrency());
}

int ThreadCount()
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// The anchors: the least a frame can cost on this driver, and one full-screen pass of shading.
class Anchors
{
public:
    explicit Anchors(Engine::Render::Window& window) : m_Window(window)
    {
        m_Window.MakeCurrent();
        m_Quad.Build("AnchorQuad", R"(#version 330 core
void main()
{
    vec2 p = vec2((gl_VertexID & 1) * 4 - 1, (gl_VertexID >> 1) * 4 - 1);
    gl_Position = vec4(p, 0.5, 1.0);
})",
                     R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(gl_FragCoord.xy / vec2(1280.0, 720.0), 0.5, 1.0); })");
        glGenVertexArrays(1, &m_Vao);
    }
    ~Anchors() { glDeleteVertexArrays(1, &m_Vao); }

    double ClearAndPresent()
    {
        auto start = Clock::now();
        Begin();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return Present(start);
    }
    double FullScreenQuad()
    {
        auto start = Clock::now();
        Begin();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_Quad.Use();
        glBindVertexArray(m_Vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        return Present(start);
    }

private:
    void Begin()
    {
        m_Window.MakeCurrent();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glm::ivec2 size = m_Window.drawableSize();
        glViewport(0, 0, size.x, size.y);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glClearColor(0.2f, 0.3f, 0.4f, 1);
    }
    double Present(Clock::time_point start)
    {
        m_Window.SwapBuffers();
        glFinish();
        return Milliseconds(start, Clock::now());
    }

    Engine::Render::Window& m_Window;
    Engine::Render::GlProgram m_Quad;
    uint32_t m_Vao = 0;
};

// Arg: the render scale in percent.
void ShowcaseFrame(benchmark::State& state)
{
    Engine::World& world = *s_World;
    Engine::World::Scope scope(world);
    Engine::Render::SetRenderScale(static_cast<float>(state.range(0)) / 100.0f);
    auto* renderer = Engine::Render::FindRenderer(world);
    Anchors anchors(*Engine::Render::FindWindow(world));
    world.Step(1.0f / 60.0f);
    double frameMs = 0, clearMs = 0, quadMs = 0, drawCpuMs = 0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        world.Step(1.0f / 60.0f); // drawing and the present
        glFinish();               // count the renderer's (llvmpipe's) work in the frame
        double ms = Milliseconds(start, Clock::now());
        frameMs += ms;
        drawCpuMs += renderer->lastDrawCpuMilliseconds();
        state.SetIterationTime(ms / 1e3);
        clearMs += anchors.ClearAndPresent();
        quadMs += anchors.FullScreenQuad();
    }
    const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["ms_per_frame"] = frameMs / n;
    state.counters["fps"] = 1000.0 * n / frameMs;
    state.counters["draw_cpu_ms"] = drawCpuMs / n; // main-thread CPU time issuing the drawing
    state.counters["raw_ms_per_frame"] = clearMs / n;
    state.counters["quad_ms_per_frame"] = quadMs / n;
    state.counters["ratio_to_raw"] = frameMs / clearMs;
    state.counters["ratio_to_quad"] = frameMs / quadMs;
    state.counters["load_average"] = LoadAverage();
    state.counters["renderer_threads"] = ThreadCount();
    state.counters["raster_threads"] = RasterThreads();
    Engine::Render::SetRenderScale(1.0f);
}
BENCHMARK(ShowcaseFrame)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--help")
    {
        std::puts("render_bench: draws content/scenes/Showcase.json at 1280x720 (render scale 100% and 50%)\n"
                  "and reports ms per frame including the present, against a clear-and-present loop and a\n"
                  "full-screen quad under the same driver, with the load average and thread count.\n"
                  "Uses $DISPLAY when set, else SDL's offscreen driver; LP_NUM_THREADS sets llvmpipe's\n"
                  "rasterizer threads (one per core by default). Google Benchmark options apply.");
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
