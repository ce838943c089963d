/*
 * Checks the modal base, the timed modal and the loading cover on small scenes written as JSON.
 * SetUp loads the Menu scene and closes the cover, so each test starts with nothing in front of
 * it. The tests then step time around the cover's fade, which takes between 0.4 and 0.55 s, and
 * read its alpha, its ready state and its callbacks. The modals are reached through static
 * instances, and the loading screen's instance carries over from one scene to the next.
 */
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
// Both scenes contain this screen, so loading Arena over Menu brings in a second copy for the last
// test.
const char* kLoadingScreen = R"({"name": "Loading", "components": [{"type": "Canvas"}], "children": [
    {"name": "Cover", "components": [{"type": "CanvasGroup"}, {"type": "FadingGroup"},
        {"type": "LoadingModal"}]}]})";

class Modals : public Testing::WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // The popup's group starts as not interactable, so Show has to turn that on for its test
        // to pass.
        WriteScene("Menu", std::string(R"({"objects": [)") + kLoadingScreen + R"(,
            {"name": "Popup", "components": [{"type": "CanvasGroup", "m_Interactable": false},
                {"type": "Modal", "m_PanelGroup": {"path": "Popup", "component": "CanvasGroup"}}]},
            {"name": "Error", "components": [{"type": "TimedModal"}]}]})");
        WriteScene("Arena", std::string(R"({"objects": [)") + kLoadingScreen + "]}");
        Load("Menu");
        // The screen comes up covering the scene, as the menu scene opens.
        EXPECT_TRUE(Loading()->readyToTransition());
        // Without this the cover would still be up, and the tests that begin with a hidden one
        // would fail.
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
    // The instance can be found although its object is inactive, so a modal that starts closed has
    // still registered.
    TimedModal* timed = TimedModal::s_Instance();
    ASSERT_NE(timed, nullptr);
    EXPECT_FALSE(timed->gameObject().activeSelf());

    int calls = 0;
    timed->SetupTimer(2, [&] { ++calls; });
    RunFor(3); // hidden: no timing
    EXPECT_EQ(calls, 0);

    timed->Show();
    // With scaled time stopped, the callback can only come from unscaled time.
    Time::SetTimeScale(0);
    RunFor(1.9f);
    EXPECT_EQ(calls, 0);
    // 1.9 s and 0.2 s make 2.1 s, just past the two set. The 3 s spent hidden did not count, or
    // the callback would have come earlier.
    RunFor(0.2f);
    EXPECT_EQ(calls, 1);
    RunFor(3);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(timed->gameObject().activeSelf()); // it does not close itself
    // The scale is global, so it is put back for the tests that follow.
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
    // 0.4 s is too short for the fade and 0.55 s is enough.
    RunFor(0.15f);
    EXPECT_TRUE(loading->readyToTransition());
    EXPECT_FLOAT_EQ(loading->fader()->alpha(), 1.0f);

    int fadedOut = 0;
    loading->fadedOut.Add([&] { ++fadedOut; });
    loading->FadeOut();
    RunFor(0.3f);
    EXPECT_TRUE(loading->gameObject().activeSelf());
    // The cover stops being ready as soon as it starts to leave, although its object is still
    // active.
    EXPECT_FALSE(loading->readyToTransition());
    EXPECT_EQ(fadedOut, 0);
    RunFor(0.3f);
    EXPECT_FALSE(loading->gameObject().activeSelf());
    EXPECT_EQ(fadedOut, 1) << "raised once the scene is uncovered";
}

TEST_F(Modals, FadeOutOrFireWaitsForAShowingCoverAndFiresAtOnceWithoutOne)
{
    LoadingModal* loading = Loading();
    int done = 0, fadedOut = 0;
    loading->fadedOut.Add([&] { ++fadedOut; });
    loading->FadeOutOrFire([&] { ++done; });
    EXPECT_EQ(done, 1) << "nothing covers the scene";
    EXPECT_FALSE(loading->isShowing()) << "a hidden cover is not flashed up";
    // The event belongs to a real fade, so the immediate callback does not raise it.
    EXPECT_EQ(fadedOut, 0);

    loading->FadeIn();
    RunFor(0.6f);
    loading->FadeOutOrFire([&] { ++done; });
    RunFor(0.3f);
    // Still 1 from the first call: halfway through the fade the second callback is waiting.
    EXPECT_EQ(done, 1);
    RunFor(0.3f);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(fadedOut, 1);
    EXPECT_FALSE(loading->isShowing());
}

TEST_F(Modals, CoverLeavesACoverOnItsWayUpAloneAndTurnsOneOnItsWayDown)
{
    LoadingModal* loading = Loading();
    loading->Cover();
    RunFor(0.3f);
    const float rising = loading->fader()->alpha();
    loading->Cover(); // a second request for the same scene change
    // No frame has run since alpha was read, so a fade started again from zero would show here.
    EXPECT_FLOAT_EQ(loading->fader()->alpha(), rising);
    // 0.3 s and 0.25 s make the same 0.55 s as an undisturbed fade, so the second request cost no
    // time.
    RunFor(0.25f);
    EXPECT_TRUE(loading->readyToTransition());
    loading->Cover();
    EXPECT_TRUE(loading->readyToTransition());

    loading->FadeOut();
    RunFor(0.2f);
    loading->Cover();
    EXPECT_EQ(loading->fader()->currentFade(), Fade::In);
    RunFor(0.55f);
    EXPECT_TRUE(loading->readyToTransition());
}

TEST_F(Modals, LoadingScreenOutlivesSceneLoadsAndItsCopiesDestroyThemselves)
{
    LoadingModal* first = Loading();
    first->FadeIn();
    RunFor(0.6f);

    // Capture starts before the load, so that it catches what the second copy logs.
    LogCapture log;
    world().LoadScene("Arena");
    RunFrames(2);
    // The same pointer as before the load: the first screen stays and the new copy goes.
    EXPECT_EQ(Loading(), first);
    EXPECT_TRUE(first->readyToTransition()); // still fully shown over the new scene
    EXPECT_EQ(world().FindObjectsOfType<LoadingModal>(true).size(), 1u);
    EXPECT_TRUE(log.Contains("<color=lightblue>Trying to create a second instance of LoadingModal</color"));
    EXPECT_FALSE(log.Contains("LoadingModal</color>"));

    // In front of every other canvas.
    EXPECT_EQ(first->GetComponentInParent<UI::Canvas>()->sortingOrder(), LoadingModal::SORTING_ORDER);
}
