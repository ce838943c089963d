// The scroll view: content moved by drag and wheel, kept within its own edges, clipped by the
// viewport's mask, and the wheel reaching the view through the rows over it.
#include "UiTestSupport.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RectMask2D.h"
#include "ui/ScrollRect.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Engine::UI;

namespace
{
class ScrollView : public UiTest::UiFixture
{
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // A 200 x 100 viewport in the screen's centre, holding ten rows of 40: 300 units to travel.
        viewport = &Widget("Viewport", nullptr, {0, 0}, {200, 100});
        viewport->AddComponent<Image>();
        viewport->AddComponent<RectMask2D>();
        GameObject& content = Widget("Content", viewport, {0, 0}, {200, 400});
        Rect(content).m_AnchorMin = Rect(content).m_AnchorMax = {0, 1};
        Rect(content).m_Pivot = {0, 1};
        for (int i = 0; i < 10; ++i)
        {
            GameObject& row =
                Widget("Row" + std::to_string(i), &content, {100, -20.0f - 40.0f * i}, {200, 40});
            Rect(row).m_AnchorMin = Rect(row).m_AnchorMax = {0, 1};
            row.AddComponent<Image>();
            row.AddComponent<Button>();
        }
        scroll = viewport->AddComponent<ScrollRect>();
        scroll->m_Content = &Rect(content);
        ui.Layout();
    }
    float Offset() { return scroll->m_Content->anchoredPosition().y; }

    GameObject* viewport = nullptr;
    ScrollRect* scroll = nullptr;
};

TEST_F(ScrollView, WheelMovesTheContentWithinItsTravel)
{
    EXPECT_EQ(scroll->travel(), glm::vec2(0, 300));
    struct Step
    {
        float notches, expected;
    };
    // Towards the player shows later rows; the content stops at either end.
    for (Step step : {Step{-2, 60}, Step{-20, 300}, Step{1, 270}, Step{50, 0}})
    {
        SCOPED_TRACE(step.notches);
        events.Scroll({400, 300}, {0, step.notches}); // over a row, which takes no wheel itself
        EXPECT_FLOAT_EQ(Offset(), step.expected);
    }
    events.Scroll({10, 10}, {0, -5}); // outside the view
    EXPECT_FLOAT_EQ(Offset(), 0);
}

TEST_F(ScrollView, DragMovesTheContentAndTheMaskHidesRowsOutsideTheViewport)
{
    events.PointerDown(-1, {400, 300});
    events.PointerMove(-1, {400, 330});
    events.PointerMove(-1, {400, 380});
    events.PointerUp(-1, {400, 380});
    EXPECT_FLOAT_EQ(Offset(), 80) << "the content follows the pointer up";
    ui.Layout();
    // The first row has moved out above the viewport: the mask takes it out of the hit test.
    auto [lo, hi] = ScreenBounds(*viewport);
    const glm::vec2 aboveTheView{400, hi.y + 10};
    for (Graphic* hit : ui.RaycastAll(aboveTheView))
        EXPECT_NE(hit->gameObject().transform().parent(), &scroll->m_Content->transform());
    // A content smaller than the viewport cannot move.
    scroll->m_Content->m_SizeDelta = {200, 60};
    ui.Layout();
    scroll->ScrollBy({0, 100});
    EXPECT_FLOAT_EQ(Offset(), 0);
}
} // namespace
