// A label laid out afresh when its rectangle changes and when the HUD shows.
#include "scene/GameObject.h"
#include "scene/World.h"
#include "support/WorldFixture.h"
#include "ui/HUDController.h"
#include "ui/LabelScaling.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/UISystem.h"

#include <gtest/gtest.h>

using namespace Engine;
using Vostrel::UI::HUDController;
using Vostrel::UI::LabelScaling;

namespace
{
class LabelScalings : public Testing::WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        WriteScene("Arena", R"({"objects": [
            {"name": "HUD", "components": [{"type": "Canvas"}, {"type": "HUDController"}]},
            {"name": "Ui", "components": [{"type": "Canvas"}], "children": [
                {"name": "Label", "components": [{"type": "RectTransform", "m_SizeDelta": [200, 40]},
                    {"type": "Text", "m_Text": "SCORE"}, {"type": "LabelScaling"}]}]}]})");
        Load("Arena");
        // Lets the start-up layout settle: the tests read a disabled text as a sign of a new
        // layout, so it must begin enabled.
        RunFrames(2);
        m_Text = world().Find("Ui/Label")->GetComponent<UI::Text>();
        ASSERT_TRUE(m_Text->enabled());
    }
    // Off in the frame of the change, on again after the next frame's updates.
    void ExpectRelaidOut(const char* why)
    {
        // Checked before a frame runs, since the text comes back by itself soon after.
        EXPECT_FALSE(m_Text->enabled()) << why;
        RunFrames(2);
        EXPECT_TRUE(m_Text->enabled()) << why;
    }
    HUDController& hud() { return *HUDController::s_Instance(); }
    UI::Text* m_Text = nullptr;
};
} // namespace

TEST_F(LabelScalings, ALabelIsLaidOutAgainWhenItsSizeChangesAndWhenTheHudShows)
{
    world().Find("Ui/Label")->GetComponent<UI::RectTransform>()->SetSizeDelta({320, 40});
    // Laying out directly applies the new size without running a frame, so the waiting state can
    // still be observed.
    UI::UISystem::Of(world()).Layout();
    EXPECT_TRUE(world().Find("Ui/Label")->GetComponent<LabelScaling>()->m_IsWaitingToBeReEnabled);
    ExpectRelaidOut("the label grew");

    hud().SetHudEnabled(true);
    ExpectRelaidOut("the HUD showed");

    hud().SetHudEnabled(false);
    // No frame has run since the call, so a layout started by hiding would still show as a
    // disabled text.
    EXPECT_TRUE(m_Text->enabled()) << "hiding the HUD leaves the label alone";
}

TEST_F(LabelScalings, ALabelThatIsGoneNoLongerListensToTheHud)
{
    // The label is the sole listener, so the count must fall from 1 to 0.
    ASSERT_EQ(hud().enabledCanvas.Count(), 1u);
    world().Destroy(*world().Find("Ui/Label"));
    // Gives the destruction a frame to take effect before the HUD raises its event.
    RunFrames(1);
    hud().SetHudEnabled(true);
    RunFrames(1);
    EXPECT_EQ(hud().enabledCanvas.Count(), 0u);
}
