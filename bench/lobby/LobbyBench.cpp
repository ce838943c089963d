// The customisation screen and the match list in a 1280x720 window (Mesa's software renderer
// through SDL's offscreen driver when there is no display):
//   CustomiseFrame     fps and ms per frame of the customisation screen with its live tank
//                      preview (target: at least 60 fps).
//   CustomiseNoPreview the ceiling: the same screen with the preview camera off;
//                      preview_ms_per_frame (wall) and preview_cpu_ms_per_frame (main thread)
//                      are the differences, preview_ratio the quotient.
//   EmptyFrame         clear and present with only the menu camera left.
//   ListAnswerToRows   ms from a six-match answer reaching the list to the frame that draws
//                      its rows, against a frame of the same list already drawn (answer_ratio).
#include "matchmaking/MatchInfoSnapshot.h"
#include "networking/NetworkManager.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "support/WindowBench.h"
#include "ui/MainMenuUI.h"
#include "ui/customization/RenderTextureConsumer.h"
#include "ui/lobby/LobbyServerList.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>

namespace
{
using Clock = std::chrono::steady_clock;

using Bench::Frame;
using Bench::TheWorld;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

Vostrel::UI::MainMenuUI& OpenMenu()
{
    TheWorld().LoadSceneNow("LobbyScene");
    Vostrel::Networking::NetworkManager::s_Instance()->SetNetworkPort(0);
    TheWorld().RunFor(1.0f); // past the cover's fade
    return *Vostrel::UI::MainMenuUI::s_Instance();
}

// CPU milliseconds of this (the main) thread; llvmpipe's drawing threads are not in it.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

struct FrameCost
{
    double wallMs = 0, cpuMs = 0;
};

// Wall and main-thread CPU ms per frame of the current scene.
FrameCost MeasureFrames(benchmark::State& state)
{
    const double cpuStart = ThreadCpuMs();
    const auto start = Clock::now();
    for (auto _ : state)
        Frame(TheWorld());
    const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    const FrameCost cost{Ms(Clock::now() - start) / n, (ThreadCpuMs() - cpuStart) / n};
    state.counters["fps"] = 1000.0 / cost.wallMs;
    state.counters["ms_per_frame"] = cost.wallMs;
    state.counters["cpu_ms_per_frame"] = cost.cpuMs;
    return cost;
}

FrameCost s_WithPreview;

void CustomiseFrame(benchmark::State& state)
{
    Engine::World::Scope scope(TheWorld());
    OpenMenu().ShowCustomizePanel();
    TheWorld().RunFor(2.0f); // the preview camera settles on the tank
    s_WithPreview = MeasureFrames(state);
}
BENCHMARK(CustomiseFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void CustomiseNoPreview(benchmark::State& state)
{
    Engine::World::Scope scope(TheWorld());
    OpenMenu().ShowCustomizePanel();
    TheWorld().RunFor(2.0f);
    // The consumer's camera and texture go; the screen's widgets stay.
    TheWorld().FindObjectOfType<Vostrel::UI::RenderTextureConsumer>()->SetEnabled(false);
    TheWorld().RunFrames(5);
    const FrameCost without = MeasureFrames(state);
    if (without.wallMs > 0 && s_WithPreview.wallMs > 0)
    {
        state.counters["preview_ms_per_frame"] = s_WithPreview.wallMs - without.wallMs;
        state.counters["preview_cpu_ms_per_frame"] = s_WithPreview.cpuMs - without.cpuMs;
        state.counters["preview_ratio"] = s_WithPreview.wallMs / without.wallMs;
    }
}
BENCHMARK(CustomiseNoPreview)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void EmptyFrame(benchmark::State& state)
{
    Engine::World::Scope scope(TheWorld());
    OpenMenu();
    for (Engine::GameObject* root : TheWorld().RootObjects())
        if (root->name() != "Main Camera")
            root->SetActive(false);
    TheWorld().RunFrames(10);
    const FrameCost empty = MeasureFrames(state);
    if (empty.wallMs > 0 && s_WithPreview.wallMs > 0)
        state.counters["customise_ratio_to_empty"] = s_WithPreview.wallMs / empty.wallMs;
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void ListAnswerToRows(benchmark::State& state)
{
    Engine::World::Scope scope(TheWorld());
    OpenMenu().ShowServerListPanel();
    TheWorld().RunFrames(2);
    auto& list = *TheWorld().FindObjectOfType<Vostrel::UI::LobbyServerList>();
    std::vector<Engine::Matchmaking::MatchInfoSnapshot> answer;
    for (int i = 0; i < 6; ++i)
        answer.push_back({"|FFA| Match " + std::to_string(i), 1 + i % 4, 4, static_cast<uint64_t>(100 + i)});
    double answeredMs = 0, drawnMs = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        list.OnGuiMatchList(true, "", answer, 0);
        Frame(TheWorld()); // builds, lays out and draws the six rows
        answeredMs += Ms(Clock::now() - start);
        const auto again = Clock::now();
        Frame(TheWorld()); // the same rows, drawn again
        drawnMs += Ms(Clock::now() - again);
        state.SetIterationTime(Ms(again - start) / 1000.0);
    }
    const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["answer_to_rows_ms"] = answeredMs / n;
    state.counters["drawn_frame_ms"] = drawnMs / n;
    state.counters["answer_ratio"] = drawnMs > 0 ? answeredMs / drawnMs : 0;
}
BENCHMARK(ListAnswerToRows)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();
} // namespace

int main(int argc, char** argv)
{
    return Bench::RunInWindow(
        argc, argv, "lobby_bench",
        "lobby_bench: the customisation screen's frames per second at 1280x720 with and without\n"
        "its live tank preview, against an empty frame, and the ms from a match list answer to\n"
        "its six rows drawn. Uses $DISPLAY when set, else SDL's offscreen driver. Google Benchmark\n"
        "options apply.");
}
