// CPU cost of one UI frame on a busy screen: 200 widgets (panels, gauges, labels with
// colour runs, buttons) in layout groups, laid out and turned into ImGui draw lists
// without a window. One iteration is one frame; the time column is milliseconds per frame.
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

#include <benchmark/benchmark.h>
#include <imgui.h>

namespace
{
using namespace Engine;
using namespace Engine::UI;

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
    canvasObject.AddComponent<CanvasScaler>()->m_ReferenceResolution = {1280, 720};
    GameObject& grid = Child(world, canvasObject, "Grid", {1240, 700});
    auto* layout = grid.AddComponent<GridLayoutGroup>();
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
        fill->SetFillAmount((i % 10) / 10.0f + 0.05f);
        GameObject& label = Child(world, card, "Label", {150, 30});
        Text* text = label.AddComponent<Text>();
        text->SetFontSize(18);
        text->SetText("<color=#FFD700>Player " + std::to_string(i) + "</color> <b>" + std::to_string(i * 37) +
                      "</b>");
        GameObject& button = Child(world, card, "Button", {70, 40});
        button.GetComponent<RectTransform>()->m_AnchoredPosition = {110, 0};
        button.AddComponent<Image>()->SetColor({0.2f, 0.5f, 0.9f, 1});
        button.AddComponent<Button>();
        Text* buttonText = Child(world, button, "Text", {70, 40}).AddComponent<Text>();
        buttonText->SetText("JOIN");
        buttonText->SetAlignment(TextAnchor::MiddleCenter);
        widgets += 5;
    }
    if (widgets != 200)
        throw std::logic_error("the screen should hold 200 widgets");
}

void BM_UiFrame(benchmark::State& state)
{
    World world;
    World::Scope scope(world);
    UISystem& ui = UISystem::Of(world);
    ui.SetScreenSize({1920, 1080});
    BuildScreen(world);
    ui.BuildFrame(1.0f / 60); // font atlas and first layout outside the timing
    for (auto _ : state)
    {
        ImDrawData* data = ui.BuildFrame(1.0f / 60);
        benchmark::DoNotOptimize(data);
    }
    state.counters["graphics"] = ui.stats().graphics;
    state.counters["vertices"] = ui.stats().vertices;
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMillisecond);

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
