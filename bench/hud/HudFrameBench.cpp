// CPU cost of the in-game UI of a four-tank free-for-all on the game's own arena, headless:
// the HUD's every-frame steps and a gauge change, a score update, ten kill notifications and
// the standings, laid out and turned into ImGui draw lists. The ceiling is ImGui drawing the
// same rectangles and texts straight into a draw list; ratio_to_raw is the frame over it.
#include "game/support/HostMatch.h"
#include "match/GameManager.h"
#include "scene/Content.h"
#include "scene/GameObject.h"
#include "tank/TankManager.h"
#include "tank/TankShooting.h"
#include "ui/Graphic.h"
#include "ui/HUDController.h"
#include "ui/HUDMultiplayerScore.h"
#include "ui/Image.h"
#include "ui/InGameLeaderboardModal.h"
#include "ui/InGameNotificationManager.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/UISystem.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <imgui.h>
#include <imgui_internal.h>
#include <memory>

namespace
{
using namespace Vostrel;
using Clock = std::chrono::steady_clock;

struct Arena
{
    std::unique_ptr<VostrelTest::HostMatch> host;
    std::vector<Engine::UI::Graphic*> graphics;

    Arena()
    {
        setenv("VOSTREL_CONTENT_DIR", Engine::Content::DefaultRoot().c_str(), 0);
        host = std::make_unique<VostrelTest::HostMatch>();
        host->StartLobby({"Ann", "Bea", "Cid", "Dan"}, "ffa");
        host->StartMatch("Dunes");
        if (!host->RunUntil([&] { return host->Match().state() == GameState::Playing; }))
            throw std::runtime_error("the match did not start");
        for (int i = 0; i < 10; ++i)
            UI::InGameNotificationManager::s_Instance()->Notify(
                "<color=#FF0000>Bea</color> blew <color=#00FF00>Cid</color> to bits");
        UI::InGameLeaderboardModal::s_Instance()->Show("YOU DIED!");
        Engine::UI::UISystem::Of(host->world()).BuildFrame(VostrelTest::HostMatch::kFrame);
        for (auto* g : CollectGraphics())
            graphics.push_back(g);
    }

    std::vector<Engine::UI::Graphic*> CollectGraphics()
    {
        std::vector<Engine::UI::Graphic*> all;
        for (Engine::GameObject* root : host->world().RootObjects())
            for (auto* g : root->GetComponentsInChildren<Engine::UI::Graphic>())
                all.push_back(g);
        return all;
    }

    // One frame of the game's UI: the HUD's steps with a change to show, the scores, the draw lists.
    void GameFrame(int frame)
    {
        UI::HUDController& hud = *UI::HUDController::s_Instance();
        hud.UpdateHealth(frame % 2 ? 0.7f : 1.0f);
        hud.UpdateAmmo(frame % 5 + 1);
        hud.Update();
        host->Match().RpcUpdateHudScore(
            {Engine::Color::red, Engine::Color::blue, Engine::Color::green, Engine::Color::yellow},
            {frame % 20, 3, 2, 1});
        benchmark::DoNotOptimize(
            Engine::UI::UISystem::Of(host->world()).BuildFrame(VostrelTest::HostMatch::kFrame));
    }

    // The same rectangles and texts straight into an ImGui draw list, at their laid-out places.
    void RawFrame(ImDrawList& list)
    {
        list._ResetForNewFrame();
        list.PushClipRectFullScreen();
        list.PushTextureID(ImGui::GetIO().Fonts->TexID);
        for (Engine::UI::Graphic* g : graphics)
        {
            if (!g->isActiveAndEnabled())
                continue;
            auto corners = g->rectTransform()->GetWorldCorners();
            const ImVec2 a(corners[1].x, 720 - corners[1].y), b(corners[3].x, 720 - corners[3].y);
            if (auto* text = dynamic_cast<Engine::UI::Text*>(g))
                list.AddText(nullptr, static_cast<float>(text->fontSize()), a,
                             Engine::UI::PackColor(text->color()), text->text().c_str());
            else
                list.AddRectFilled(a, b, Engine::UI::PackColor(g->color()));
        }
        list.PopTextureID();
        list.PopClipRect();
        benchmark::DoNotOptimize(list.VtxBuffer.Size);
    }
};

void BM_InGameUiFrame(benchmark::State& state)
{
    Arena arena;
    ImDrawList list(ImGui::GetDrawListSharedData());
    double game = 0, raw = 0;
    int frames = 0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        arena.GameFrame(frames);
        const auto t1 = Clock::now();
        arena.RawFrame(list);
        const auto t2 = Clock::now();
        game += std::chrono::duration<double>(t1 - t0).count();
        raw += std::chrono::duration<double>(t2 - t1).count();
        ++frames;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const auto& stats = Engine::UI::UISystem::Of(arena.host->world()).stats();
    state.counters["ms_per_frame"] = game / frames * 1e3;
    state.counters["raw_ms_per_frame"] = raw / frames * 1e3;
    state.counters["ratio_to_raw"] = raw > 0 ? game / raw : 0;
    state.counters["graphics"] = stats.graphics;
    state.counters["vertices"] = stats.vertices;
}
BENCHMARK(BM_InGameUiFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
} // namespace

BENCHMARK_MAIN();
