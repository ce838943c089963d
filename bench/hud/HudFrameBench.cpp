// CPU cost of the in-game UI of a four-tank free-for-all on the game's own arena: the HUD's
// every-frame steps and a gauge change, a score update, ten kill notifications and the
// standings, laid out and turned into ImGui draw lists.
//   InGameUiFrame    headless; the ceiling is ImGui putting the same rectangles and texts
//                    (and the copies of shadows and outlines) straight into a draw list.
//   InGameUiFrameGl  the same frame drawn through the game's OpenGL widget backend in a
//                    1280x720 window (Mesa's software renderer through SDL's offscreen driver
//                    when there is no display); the ceiling is that same backend drawing the
//                    raw draw list.
// ms_per_frame is the main thread's CPU time (with a window, up to the last draw call issued);
// wall_ms_per_frame adds the renderer finishing; ratio_to_raw is the frame over its ceiling.
#include "game/support/HostMatch.h"
#include "match/GameManager.h"
#include "render/backend/InstallRenderer.h"
#include "render/backend/Window.h"
#include "runtime/Runtime.h"
#include "scene/Content.h"
#include "scene/GameObject.h"
#include "tank/TankManager.h"
#include "ui/Graphic.h"
#include "ui/HUDController.h"
#include "ui/Image.h"
#include "ui/InGameLeaderboardModal.h"
#include "ui/InGameNotificationManager.h"
#include "ui/RectTransform.h"
#include "ui/RichText.h"
#include "ui/Shadow.h"
#include "ui/Text.h"
#include "ui/UIBackend.h"
#include "ui/UISystem.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <memory>
#include <string>

namespace
{
using namespace Vostrel;
using Clock = std::chrono::steady_clock;

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Arena
{
    std::unique_ptr<VostrelTest::HostMatch> host;
    // What the raw frame draws of each graphic, looked up once: it should cost no more than
    // the drawing itself.
    struct Drawn
    {
        Engine::UI::Graphic* graphic;
        Engine::UI::Text* text;
        Engine::UI::Shadow* shadow; // or an Outline
    };
    std::vector<Drawn> graphics;
    Engine::UI::UIBackend* backend = nullptr;

    explicit Arena(bool window)
    {
        setenv("VOSTREL_CONTENT_DIR", Engine::Content::DefaultRoot().c_str(), 0);
        host = std::make_unique<VostrelTest::HostMatch>();
        if (window && !OpenWindow())
            return;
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
            graphics.push_back(
                {g, dynamic_cast<Engine::UI::Text*>(g), g->GetComponent<Engine::UI::Shadow>()});
    }

    bool OpenWindow()
    {
        Engine::Runtime::Options options;
        options.display = true;
        options.vsync = false;
        options.width = 1280;
        options.height = 720;
        if (!Engine::Runtime::Install(host->world(), options))
            return false;
        backend = Engine::UI::UISystem::Of(host->world()).backend();
        static bool s_Named = false;
        if (Engine::Render::Window* w = Engine::Render::FindWindow(host->world()); w && !s_Named)
            std::printf("hud_bench: %s\n", w->rendererName().c_str());
        s_Named = true;
        return backend != nullptr;
    }

    bool ready() const { return !graphics.empty(); }

    std::vector<Engine::UI::Graphic*> CollectGraphics()
    {
        std::vector<Engine::UI::Graphic*> all;
        for (Engine::GameObject* root : host->world().RootObjects())
            for (auto* g : root->GetComponentsInChildren<Engine::UI::Graphic>())
                all.push_back(g);
        return all;
    }

    // One frame of the game's UI: the HUD's steps with a change to show, the scores, the draw
    // lists, and with a window their drawing.
    void GameFrame(int frame)
    {
        UI::HUDController& hud = *UI::HUDController::s_Instance();
        hud.UpdateHealth(frame % 2 ? 0.7f : 1.0f);
        hud.UpdateAmmo(frame % 5 + 1);
        hud.Update();
        host->Match().RpcUpdateHudScore(
            {Engine::Color::red, Engine::Color::blue, Engine::Color::green, Engine::Color::yellow},
            {frame % 20, 3, 2, 1});
        ImDrawData* data = Engine::UI::UISystem::Of(host->world()).BuildFrame(VostrelTest::HostMatch::kFrame);
        benchmark::DoNotOptimize(data);
        if (backend)
            Draw(data);
    }

    // The glyphs the player sees: colour tags are not drawn.
    static std::string Shown(const Engine::UI::Text& text)
    {
        const std::string& markup = text.text();
        return markup.find('<') == std::string::npos ? markup : Engine::UI::RichText::StripTags(markup);
    }

    // The same rectangles and texts straight into an ImGui draw list, at their laid-out places,
    // with a shadow's offset copy or an outline's four drawn first as the game draws them.
    void RawFrame(ImDrawList& list)
    {
        list._ResetForNewFrame();
        list.PushClipRectFullScreen();
        list.PushTextureID(ImGui::GetIO().Fonts->TexID);
        for (const Drawn& d : graphics)
        {
            Engine::UI::Graphic* g = d.graphic;
            if (!g->isActiveAndEnabled())
                continue;
            auto corners = g->rectTransform()->GetWorldCorners();
            const ImVec2 a(corners[1].x, 720 - corners[1].y), b(corners[3].x, 720 - corners[3].y);
            const std::string shown = d.text ? Shown(*d.text) : std::string();
            auto shape = [&](ImVec2 offset, ImU32 colour)
            {
                const ImVec2 from(a.x + offset.x, a.y + offset.y), to(b.x + offset.x, b.y + offset.y);
                if (d.text)
                    list.AddText(nullptr, static_cast<float>(d.text->fontSize()), from, colour,
                                 shown.c_str());
                else
                    list.AddRectFilled(from, to, colour);
            };
            if (d.shadow && d.shadow->enabled())
            {
                const ImU32 colour = Engine::UI::PackColor(d.shadow->effectColor());
                const Engine::UI::Shadow::Copies copies = d.shadow->copies();
                for (int i = 0; i < copies.count; ++i)
                    shape(ImVec2(copies.offsets[i].x, -copies.offsets[i].y), colour); // ImGui's y runs down
            }
            shape(ImVec2(0, 0), Engine::UI::PackColor(g->color()));
        }
        list.PopTextureID();
        list.PopClipRect();
        benchmark::DoNotOptimize(list.VtxBuffer.Size);
        if (!backend)
            return;
        ImDrawList* lists[] = {&list};
        ImDrawData data;
        data.Valid = true;
        data.CmdLists = lists;
        data.CmdListsCount = 1;
        data.TotalVtxCount = list.VtxBuffer.Size;
        data.TotalIdxCount = list.IdxBuffer.Size;
        data.DisplayPos = ImVec2(0, 0);
        data.DisplaySize = ImVec2(1280, 720);
        data.FramebufferScale = ImVec2(1, 1);
        Draw(&data);
    }

    // The CPU time stops once the draw calls are issued; the renderer finishing them (on a GPU,
    // or on llvmpipe's threads) is counted in the wall time only.
    void Draw(ImDrawData* data)
    {
        backend->Render(data);
        submitted = ThreadCpuSeconds();
        glFinish();
    }
    double submitted = 0;
};

void Measure(benchmark::State& state, bool window)
{
    Arena arena(window);
    if (!arena.ready())
    {
        state.SkipWithError("no window could be opened (no display and no offscreen driver)");
        return;
    }
    Engine::World::Scope scope(arena.host->world());
    ImGui::SetCurrentContext(Engine::UI::UISystem::Of(arena.host->world()).context());
    ImDrawList list(ImGui::GetDrawListSharedData());
    double game = 0, raw = 0, gameWall = 0, rawWall = 0;
    int frames = 0;
    // One frame's CPU time and wall time; with a window the CPU time stops at the last draw call.
    auto timed = [&](auto&& frame, double& cpu, double& wall)
    {
        const auto w0 = Clock::now();
        const double t0 = ThreadCpuSeconds();
        frame();
        const double t1 = window ? arena.submitted : ThreadCpuSeconds();
        cpu += t1 - t0;
        wall += std::chrono::duration<double>(Clock::now() - w0).count();
        return t1 - t0;
    };
    for (auto _ : state)
    {
        // The two take turns at going first: the second finds the caches warmed by the first
        // (after a draw, the renderer's threads have been through them).
        double spent = 0;
        auto gameFrame = [&] { spent = timed([&] { arena.GameFrame(frames); }, game, gameWall); };
        auto rawFrame = [&] { timed([&] { arena.RawFrame(list); }, raw, rawWall); };
        if (frames % 2)
        {
            rawFrame();
            gameFrame();
        }
        else
        {
            gameFrame();
            rawFrame();
        }
        ++frames;
        state.SetIterationTime(spent);
    }
    const auto& stats = Engine::UI::UISystem::Of(arena.host->world()).stats();
    state.counters["ms_per_frame"] = game / frames * 1e3;
    state.counters["raw_ms_per_frame"] = raw / frames * 1e3;
    state.counters["ratio_to_raw"] = raw > 0 ? game / raw : 0;
    state.counters["wall_ms_per_frame"] = gameWall / frames * 1e3;
    state.counters["raw_wall_ms_per_frame"] = rawWall / frames * 1e3;
    state.counters["graphics"] = stats.graphics;
    state.counters["vertices"] = stats.vertices;
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["raw_vertices"] = list.VtxBuffer.Size;
}

void BM_InGameUiFrame(benchmark::State& state)
{
    Measure(state, false);
}
BENCHMARK(BM_InGameUiFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_InGameUiFrameGl(benchmark::State& state)
{
    Measure(state, true);
}
BENCHMARK(BM_InGameUiFrameGl)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--help")
    {
        std::puts("hud_bench: CPU ms per frame of the in-game UI (HUD, score panel, ten kill notifications,\n"
                  "the standings) of a four-tank free-for-all, headless and drawn through OpenGL at\n"
                  "1280x720, each beside ImGui doing the same drawing raw (target: under 0.5 ms).\n"
                  "Uses $DISPLAY when set, else SDL's offscreen driver. Google Benchmark options apply.");
        return 0;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
