#pragma once
// A headless world with one screen canvas of 800 x 600 pixels and helpers to hang widgets on it.
#include "scene/GameObject.h"
#include "scene/World.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"
#include "ui/RectTransform.h"
#include "ui/UISystem.h"

#include <gtest/gtest.h>

namespace UiTest
{
using namespace Engine;
using namespace Engine::UI;

class UiFixture : public ::testing::Test
{
protected:
    World world;
    World::Scope scope{world};
    UISystem& ui = UISystem::Of(world);
    EventSystem& events = EventSystem::Of(world);
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;

    void SetUp() override
    {
        ui.SetScreenSize({800, 600});
        canvasObject = &world.CreateGameObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }

    // A child rectangle anchored at its parent's centre.
    GameObject& Widget(const std::string& name, GameObject* parent = nullptr, glm::vec2 position = {0, 0},
                       glm::vec2 size = {100, 100})
    {
        GameObject& go = world.CreateGameObject(name, &(parent ? parent : canvasObject)->transform());
        RectTransform* rt = go.AddComponent<RectTransform>();
        rt->m_AnchoredPosition = position;
        rt->m_SizeDelta = size;
        return go;
    }

    RectTransform& Rect(GameObject& go) { return *go.GetComponent<RectTransform>(); }

    // Lower-left and upper-right corners on the screen after a layout.
    std::pair<glm::vec2, glm::vec2> ScreenBounds(GameObject& go)
    {
        ui.Layout();
        auto corners = Rect(go).GetWorldCorners();
        return {glm::vec2(corners[0]), glm::vec2(corners[2])};
    }
};
} // namespace UiTest
