// The front end in a 1280x720 window (Mesa's software renderer through SDL's offscreen driver
// when there is no display):
//   MenuFrame        frames per second and CPU milliseconds per frame of "LobbyScene"'s home
//                    panel (target: at least 60 fps).
//   EmptyFrame       the ceiling: the same window clearing and presenting with only the camera
//                    left; menu_ratio_to_empty is the menu's frame time over it.
//   StartToPlayable  seconds from pressing START on the first level to the first frame the
//                    match plays (the loading screen's two fades alone take 1 s), less the time
//                    the mission briefing waits for its own START.
#include "game/support/Briefing.h"
#include "match/GameManager.h"
#include "match/GameState.h"
#include "networking/NetworkManager.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "support/WindowBench.h"
#include "ui/LoadingModal.h"
#include "ui/UIScript.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>

namespace
{
using Clock = std::chrono::steady_clock;

using Bench::Frame;
using Bench::TheWorld;

// Frames of the current scene: wall ms, CPU ms per frame.
void MeasureFrames(benchmark::State& state, double& wallMs)
{
    Engine::World& world = TheWorld();
    Engine::World::Scope scope(world);
    const std::clock_t cpuStart = std::clock();
    const auto start = Clock::now();
    for (auto _ : state)
        Frame(world);
    const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / n;
    state.counters["fps"] = 1000.0 / wallMs;
    // All threads of the process (llvmpipe draws on several); the CPU column is the main thread.
    state.counters["process_cpu_ms"] =
        1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC / n;
}

double s_MenuFrameMs = 0;

void MenuFrame(benchmark::State& state)
{
    {
        Engine::World::Scope scope(TheWorld());
        TheWorld().LoadSceneNow("LobbyScene");
        TheWorld().RunFor(1.0f); // past the cover's fade
    }
    MeasureFrames(state, s_MenuFrameMs);
}
BENCHMARK(MenuFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void StartToPlayable(benchmark::State& state)
{
    Engine::World& world = TheWorld();
    Engine::World::Scope scope(world);
    for (auto _ : state)
    {
        world.LoadSceneNow("LobbyScene");
        Vostrel::Networking::NetworkManager::s_Instance()->SetNetworkPort(0);
        auto& script = world.System<Vostrel::UI::UIScript>();
        script.SetSteps(Vostrel::UI::UIScript::Parse("wait 1\n"
                                                     "press Menu/Panels/Home/Buttons/SinglePlayer\n"
                                                     "wait-for Menu/Panels/SinglePlayer/Card/Start\n",
                                                     "bench"),
                        "bench");
        while (!script.finished())
            Frame(world);
        script.SetSteps(Vostrel::UI::UIScript::Parse("press Menu/Panels/SinglePlayer/Card/Start\n", "bench"),
                        "bench");
        const auto pressed = Clock::now();
        // Loaded: the briefing shows and the cover has lifted off it.
        auto* cover = Vostrel::UI::LoadingModal::s_Instance();
        int frames = 0;
        for (; frames < 3000 && !(world.Find(VostrelTest::BRIEFING_START) && cover && !cover->isShowing());
             ++frames)
            Frame(world);
        const double toBriefing = std::chrono::duration<double>(Clock::now() - pressed).count();
        // The player's reading time is not counted: START at once.
        script.SetSteps(Vostrel::UI::UIScript::Parse("press " + VostrelTest::BRIEFING_START + "\n", "bench"),
                        "bench");
        const auto started = Clock::now();
        bool playing = false;
        for (; frames < 3000 && !playing; ++frames)
        {
            Frame(world);
            auto* match = world.FindObjectOfType<Vostrel::GameManager>();
            playing = match && match->state() == Vostrel::GameState::Playing;
        }
        state.counters["seconds_to_briefing"] = toBriefing;
        const double toPlay = std::chrono::duration<double>(Clock::now() - started).count();
        state.counters["briefing_start_to_play"] = toPlay;
        const double seconds = toBriefing + toPlay;
        state.SetIterationTime(seconds);
        state.counters["seconds"] = seconds;
        // At 60 frames a second, as a player sees it.
        state.counters["game_seconds"] = frames / 60.0;
        state.counters["reached_play"] = playing ? 1 : 0;
        if (auto* net = Vostrel::Networking::NetworkManager::s_Instance())
            net->Disconnect();
        world.RunFrames(5);
    }
}
BENCHMARK(StartToPlayable)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

// The same window with nothing but the camera left: clear and present.
void EmptyFrame(benchmark::State& state)
{
    {
        Engine::World::Scope scope(TheWorld());
        TheWorld().LoadSceneNow("LobbyScene");
        for (Engine::GameObject* root : TheWorld().RootObjects())
            if (root->name() != "Main Camera")
                root->SetActive(false);
        TheWorld().RunFrames(10);
    }
    double emptyMs = 0;
    MeasureFrames(state, emptyMs);
    if (emptyMs > 0 && s_MenuFrameMs > 0)
        state.counters["menu_ratio_to_empty"] = s_MenuFrameMs / emptyMs;
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return Bench::RunInWindow(
        argc, argv, "menu_bench",
        "menu_bench: the main menu's frames per second and CPU ms per frame at 1280x720 against an\n"
        "empty scene in the same window, and the seconds from START to a playable level.\n"
        "Uses $DISPLAY when set, else SDL's offscreen driver. Google Benchmark options apply.");
}
