#include "core/Log.h"
#include "scene/Clock.h"
#include "scene/World.h"
#include "support/WorldFixture.h"
#include "ui/Canvas.h"
#include "ui/LoadingModal.h"
#include "ui/Modal.h"
#include "ui/TimedModal.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Vostrel::UI;

namespace
{
const char* kLoadingScreen = R"({"name": "Loading", "components": [{"type": "Canvas"}], "children": [
    {"name": "Cover", "components": [{"type": "CanvasGroup"}, {"type": "FadingGroup"},
        {"type": "LoadingModal"}]}]})";

class Modals : public Testing::WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        WriteScene("Menu", std::string(R"({"objects": [)") + kLoadingScreen + R"(,
            {"name": "Popup", "components": [{"type": "CanvasGroup", "m_Interactable": false},
                {"type": "Modal", "m_PanelGroup": {"path": "Popup", "component": "CanvasGroup"}}]},
            {"name": "Error", "components": [{"type": "TimedModal"}]}]})");
        WriteScene("Arena", std::string(R"({"objects": [)") + kLoadingScreen + "]}");
        Load("Menu");
        // The screen comes up covering the scene, as the menu scene opens.
        EXPECT_TRUE(Loading()->readyToTransition());
        Loading()->CloseModal();
    }
    LoadingModal* Loading() { return LoadingModal::s_Instance(); }
};
} // namespace

TEST_F(Modals, ShowMakesInteractableAndCloseHides)
{
    auto* popup = world().Find("Popup");
    auto* modal = popup->GetComponent<Modal>();
    modal->CloseModal();
    EXPECT_FALSE(popup->activeSelf());
    modal->Show();
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_TRUE(popup->GetComponent<UI::CanvasGroup>()->interactable());
    modal->DisableInteractivity();
    EXPECT_FALSE(popup->GetComponent<UI::CanvasGroup>()->interactable());
}

TEST_F(Modals, TimedModalRegistersClosedAndRunsItsCallbackOnceOnUnscaledTime)
{
    TimedModal* timed = TimedModal::s_Instance();
    ASSERT_NE(timed, nullptr);
    EXPECT_FALSE(timed->gameObject().activeSelf());

    int calls = 0;
    timed->SetupTimer(2, [&] { ++calls; });
    RunFor(3); // hidden: no timing
    EXPECT_EQ(calls, 0);

    timed->Show();
    Time::SetTimeScale(0);
    RunFor(1.9f);
    EXPECT_EQ(calls, 0);
    RunFor(0.2f);
    EXPECT_EQ(calls, 1);
    RunFor(3);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(timed->gameObject().activeSelf()); // it does not close itself
    Time::SetTimeScale(1);
}

TEST_F(Modals, LoadingScreenFadesInToReadyAndOutToClosed)
{
    LoadingModal* loading = Loading();
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(loading->readyToTransition()); // hidden

    loading->FadeIn();
    EXPECT_FLOAT_EQ(loading->fader()->alpha(), 0.0f);
    RunFor(0.4f);
    EXPECT_FALSE(loading->readyToTransition());
    RunFor(0.15f);
    EXPECT_TRUE(loading->readyToTransition());
    EXPECT_FLOAT_EQ(loading->fader()->alpha(), 1.0f);

    loading->FadeOut();
    RunFor(0.3f);
    EXPECT_TRUE(loading->gameObject().activeSelf());
    EXPECT_FALSE(loading->readyToTransition());
    RunFor(0.3f);
    EXPECT_FALSE(loading->gameObject().activeSelf());
}

TEST_F(Modals, LoadingScreenOutlivesSceneLoadsAndItsCopiesDestroyThemselves)
{
    LoadingModal* first = Loading();
    first->FadeIn();
    RunFor(0.6f);

    LogCapture log;
    world().LoadScene("Arena");
    RunFrames(2);
    EXPECT_EQ(Loading(), first);
    EXPECT_TRUE(first->readyToTransition()); // still fully shown over the new scene
    EXPECT_EQ(world().FindObjectsOfType<LoadingModal>(true).size(), 1u);
    EXPECT_TRUE(log.Contains("<color=lightblue>Trying to create a second instance of LoadingModal</color"));
    EXPECT_FALSE(log.Contains("LoadingModal</color>"));

    // In front of every other canvas.
    EXPECT_EQ(first->GetComponentInParent<UI::Canvas>()->sortingOrder(), LoadingModal::SORTING_ORDER);
}
