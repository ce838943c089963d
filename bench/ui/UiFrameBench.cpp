// CPU cost of one UI frame on a busy screen: 200 widgets (panels, gauges, labels with
// colour runs, buttons) in layout groups, laid out and turned into ImGui draw lists
// without a window. One iteration is one frame; the time column is milliseconds per frame.
// The ceiling, measured in the same run: ImGui alone drawing the same shapes and texts at
// fixed places (no layout, no components).
#include "scene/GameObject.h"
#include "scene/World.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/CanvasScaler.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/Text.h"
#include "ui/UISystem.h"

#include "ui/UIFonts.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <imgui.h>

namespace
{
using namespace Engine;
using namespace Engine::UI;

// Parents the new object under `parent` and gives it a RectTransform that has just its size set.
// Callers that need another place fetch that RectTransform again and set m_AnchoredPosition, as
// the gauge and the button do.
GameObject& Child(World& world, GameObject& parent, const std::string& name, glm::vec2 size)
{
    GameObject& go = world.CreateGameObject(name, &parent.transform());
    go.AddComponent<RectTransform>()->m_SizeDelta = size;
    return go;
}

// 200 widgets: 10 rows of 4 cards; each card is a panel, a gauge, a label and a button with its label.
void BuildScreen(World& world)
{
    GameObject& canvasObject = world.CreateGameObject("Canvas");
    canvasObject.AddComponent<Canvas>();
    // BM_UiFrame and BM_UiLayoutOnly set a 1920x1080 screen, 1.5 times this reference both ways.
    // RawScreen has that factor worked into its numbers: a 300x66 card becomes 450x99 there.
    canvasObject.AddComponent<CanvasScaler>()->m_ReferenceResolution = {1280, 720};
    GameObject& grid = Child(world, canvasObject, "Grid", {1240, 700});
    auto* layout = grid.AddComponent<GridLayoutGroup>();
    // Four columns need 4 * 300 + 3 * 10 = 1230 of the grid's 1240 units, and a fifth would not
    // fit. Ten rows need 10 * 66 + 9 * 4 = 696 of 700. Changing the cell, the spacing or the grid
    // size can change the number of columns, and RawScreen would then no longer match.
    layout->m_CellSize = {300, 66};
    layout->m_Spacing = {10, 4};
    int widgets = 0;
    for (int i = 0; i < 40; ++i)
    {
        GameObject& card = Child(world, grid, "Card" + std::to_string(i), {300, 66});
        card.AddComponent<Image>()->SetColor({0.1f, 0.1f, 0.15f, 0.9f});
        card.AddComponent<CanvasGroup>()->SetAlpha(0.95f);
        GameObject& gauge = Child(world, card, "Gauge", {60, 60});
        gauge.GetComponent<RectTransform>()->m_AnchoredPosition = {-110, 0};
        Image* fill = gauge.AddComponent<Image>();
        fill->SetType(ImageType::Filled);
        fill->SetFillMethod(i % 2 ? FillMethod::Radial360 : FillMethod::Horizontal);
        // Runs from 0.05 to 0.95, so no gauge is empty or full: card 7 gets 0.75, card 10 gets
        // 0.05 again. Odd cards are radial, even ones horizontal.
        fill->SetFillAmount((i % 10) / 10.0f + 0.05f);
        GameObject& label = Child(world, card, "Label", {150, 30});
        Text* text = label.AddComponent<Text>();
        text->SetFontSize(18);
        // Two styled runs in one text: card 7 shows "Player 7" in gold and "259" in bold.
        text->SetText("<color=#FFD700>Player " + std::to_string(i) + "</color> <b>" + std::to_string(i * 37) +
                      "</b>");
        GameObject& button = Child(world, card, "Button", {70, 40});
        button.GetComponent<RectTransform>()->m_AnchoredPosition = {110, 0};
        button.AddComponent<Image>()->SetColor({0.2f, 0.5f, 0.9f, 1});
        button.AddComponent<Button>();
        Text* buttonText = Child(world, button, "Text", {70, 40}).AddComponent<Text>();
        buttonText->SetText("JOIN");
        buttonText->SetAlignment(TextAnchor::MiddleCenter);
        // The card itself, gauge, label, button and the button's text; the canvas and the grid are
        // not counted.
        widgets += 5;
    }
    // Stops the benchmark when an edit to the loop changes the load, since the results would no
    // longer compare with earlier ones.
    if (widgets != 200)
        throw std::logic_error("the screen should hold 200 widgets");
}

// The same 40 cards drawn straight into an ImGui draw list of a context of its own.
class RawScreen
{
public:
    // Borrows the atlas of the UI's own fonts, so both sides draw from the same glyphs. A context
    // does not free an atlas handed to it, so the atlas has to outlive this object.
    RawScreen() : m_Context(ImGui::CreateContext(&UIFonts::Atlas())) {}
    ~RawScreen() { ImGui::DestroyContext(m_Context); }
    // Draws one frame and returns ImGui's draw data, which belongs to m_Context and holds until
    // the next call of Frame().
    ImDrawData* Frame()
    {
        // ImGui works on one current context at a time. The caller's is put back before returning,
        // so the UI code measured next does not find this one in its place.
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(m_Context);
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1920, 1080);
        io.DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        // The background list takes shapes without an ImGui window, so no window cost enters the
        // ceiling.
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        ImFont* font = ImGui::GetFont();
        for (int i = 0; i < 40; ++i)
        {
            // Column i % 4 and row i / 4, with steps of (300 + 10) * 1.5 = 465 and (66 + 4) * 1.5
            // = 105. Card 7 is in column 3, row 1, at (1415, 125). The last row ends at 20 + 9 *
            // 105 + 99 = 1064, still on the 1080 high screen.
            ImVec2 at(20 + (i % 4) * 465.0f, 20 + (i / 4) * 105.0f);
            // The card's colour from BuildScreen in bytes; the alpha is about 0.9 * 0.95 * 255,
            // the image's alpha times the group's.
            list->AddRectFilled(at, ImVec2(at.x + 450, at.y + 99), IM_COL32(26, 26, 38, 219));
            ImVec2 gauge(at.x + 50, at.y + 50);
            float fill = (i % 10) / 10.0f + 0.05f;
            if (i % 2)
            {
                // The centre has to be in the path, otherwise the arc would close along its chord
                // and not form a slice. The arc starts straight up (-1.5708) and runs clockwise: a
                // fill of 0.75 sweeps 270 degrees and ends pointing left.
                list->PathLineTo(gauge);
                list->PathArcTo(gauge, 45, -1.5708f, -1.5708f + fill * 6.2832f, 32);
                list->PathFillConvex(IM_COL32(255, 255, 255, 255));
            }
            else
                list->AddRectFilled(ImVec2(gauge.x - 45, gauge.y - 45),
                                    ImVec2(gauge.x - 45 + 90 * fill, gauge.y + 45),
                                    IM_COL32(255, 255, 255, 255));
            // These strings are built anew on every frame and count in the raw time, whereas
            // BuildScreen sets the UI's texts once.
            std::string name = "Player " + std::to_string(i), score = std::to_string(i * 37);
            list->AddText(font, 27, ImVec2(at.x + 110, at.y + 35), IM_COL32(255, 215, 0, 255), name.c_str());
            list->AddText(font, 27, ImVec2(at.x + 250, at.y + 35), IM_COL32(255, 255, 255, 255),
                          score.c_str());
            list->AddRectFilled(ImVec2(at.x + 330, at.y + 20), ImVec2(at.x + 435, at.y + 80),
                                IM_COL32(51, 128, 230, 255));
            list->AddText(font, 21, ImVec2(at.x + 357, at.y + 40), IM_COL32(255, 255, 255, 255), "JOIN");
        }
        // Render() closes the frame; GetDrawData() has nothing to return for it before that.
        ImGui::Render();
        ImDrawData* data = ImGui::GetDrawData();
        ImGui::SetCurrentContext(previous);
        return data;
    }

private:
    ImGuiContext* m_Context;
};

using Clock = std::chrono::steady_clock;

// Runs the UI and the raw screen by turns in one loop, so both meet the same state of the machine.
// Just the UI's part is reported as the iteration time; the raw part shows up in the counters.
void BM_UiFrame(benchmark::State& state)
{
    World world;
    World::Scope scope(world);
    UISystem& ui = UISystem::Of(world);
    ui.SetScreenSize({1920, 1080});
    BuildScreen(world);
    ui.BuildFrame(1.0f / 60); // font atlas and first layout outside the timing
    // Created after the first BuildFrame, so the shared font atlas has already been used by the
    // UI. The extra Frame() keeps the context's first-frame work out of the sums.
    RawScreen raw;
    raw.Frame();
    double ours = 0, anchor = 0;
    int rawVertices = 0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        ImDrawData* data = ui.BuildFrame(1.0f / 60);
        benchmark::DoNotOptimize(data);
        // Ends the UI's share and starts the raw one, so no time falls between the two.
        auto middle = Clock::now();
        ImDrawData* rawData = raw.Frame();
        benchmark::DoNotOptimize(rawData);
        rawVertices = rawData ? rawData->TotalVtxCount : 0;
        auto end = Clock::now();
        ours += std::chrono::duration<double, std::milli>(middle - start).count();
        anchor += std::chrono::duration<double, std::milli>(end - middle).count();
        // SetIterationTime takes seconds, while the two sums above are in milliseconds for the
        // counters.
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    // The lower bound of 1 keeps the divisions below defined if no iteration ran.
    const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["ms_per_frame"] = ours / n;
    state.counters["raw_ms_per_frame"] = anchor / n;
    // A value of 3 means that layout and components make the frame three times as dear as the bare
    // ImGui calls.
    state.counters["ratio_to_raw"] = ours / anchor;
    state.counters["graphics"] = ui.stats().graphics;
    state.counters["vertices"] = ui.stats().vertices;
    state.counters["raw_vertices"] = rawVertices;
}
// UseManualTime makes the library use the times given to SetIterationTime; without it the raw
// screen would count in the result too.
BENCHMARK(BM_UiFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first Layout() stays outside the timing, and nothing in the loop changes a widget, so this
// times the repeated layout of an unchanged screen with no draw lists built.
void BM_UiLayoutOnly(benchmark::State& state)
{
    World world;
    World::Scope scope(world);
    UISystem& ui = UISystem::Of(world);
    ui.SetScreenSize({1920, 1080});
    BuildScreen(world);
    ui.Layout();
    for (auto _ : state)
        ui.Layout();
}
BENCHMARK(BM_UiLayoutOnly)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
