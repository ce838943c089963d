/*
 * Runs alpha fades on a canvas group in a small scene that the fixture writes as JSON and loads
 * for each test. A test starts a fade on the active panel, advances frames or seconds, then
 * compares the alpha, the active flag, the current fade and the completion callback. The
 * parameterised suite reuses the fixture for fades to different targets. The last test loads a
 * second scene, whose fade is set in its data and not started by a call.
 */
#include "scene/Clock.h"
#include "scene/World.h"
#include "support/WorldFixture.h"
#include "ui/CanvasGroup.h"
#include "ui/FadingGroup.h"

#include <gtest/gtest.h>

using namespace Engine;
using Vostrel::UI::Fade;
using Vostrel::UI::FadingGroup;

namespace
{
class FadingGroups : public Testing::WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // The second object is inactive, which gives the visibility test a group that cannot run a
        // fade.
        WriteScene("Menu", R"({"objects": [
            {"name": "Panel", "components": [{"type": "CanvasGroup"}, {"type": "FadingGroup"}]},
            {"name": "Hidden", "active": false, "components": [{"type": "CanvasGroup"}, {"type": "FadingGroup"}]}]})");
        Load("Menu");
        m_Group = world().Find("Panel")->GetComponent<FadingGroup>();
        m_Canvas = world().Find("Panel")->GetComponent<UI::CanvasGroup>();
    }
    FadingGroup* m_Group = nullptr;
    UI::CanvasGroup* m_Canvas = nullptr;
};

struct FadeOutCase
{
    float target;
    bool visibleAfter;
};

class FadeOutTargets : public FadingGroups, public ::testing::WithParamInterface<FadeOutCase>
{
};
} // namespace

TEST_F(FadingGroups, ZeroFadeTimeCompletesInOneFrame)
{
    int finished = 0;
    m_Group->StartFade(
        Fade::In, 0, [&] { ++finished; }, true);
    // A duration of zero must still give a usable step: 1.0 covers the whole alpha range in a
    // single frame.
    EXPECT_FLOAT_EQ(m_Group->fadeStep(), 1.0f);
    RunFrames(1);
    EXPECT_EQ(m_Group->currentFade(), Fade::None);
    EXPECT_FLOAT_EQ(m_Canvas->alpha(), 1.0f);
    EXPECT_EQ(finished, 1);
}

TEST_P(FadeOutTargets, StopsAtItsTargetAndHidesOnlyAtZero)
{
    const FadeOutCase c = GetParam();
    int finished = 0;
    m_Group->FadeOutToValue(1, c.target, [&] { ++finished; });
    // 1.2 seconds outlasts the one-second fade, so the callback count would also show a second
    // call made after the end.
    RunFor(1.2f);
    EXPECT_EQ(m_Group->currentFade(), Fade::None);
    EXPECT_FLOAT_EQ(m_Canvas->alpha(), c.target);
    EXPECT_EQ(m_Group->gameObject().activeSelf(), c.visibleAfter);
    EXPECT_EQ(finished, 1);
}

// Test names come from visibleAfter alone, so another case with the same flag would need a new
// naming rule: GoogleTest rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(Targets, FadeOutTargets,
                         ::testing::Values(FadeOutCase{0.5f, true}, FadeOutCase{0.0f, false}),
                         [](const auto& info) { return info.param.visibleAfter ? "Half" : "Zero"; });

TEST_F(FadingGroups, FadeFromHalfwayTakesHalfTheTimeAndRunsWhilePaused)
{
    Time::SetTimeScale(0);
    m_Canvas->SetAlpha(0.5f);
    bool done = false;
    m_Group->StartFade(
        Fade::In, 1, [&] { done = true; }, false);
    // From 0.5 at one full range per second, 0.5 seconds remain: 0.4 falls short of the end and
    // 0.55 passes it.
    RunFor(0.4f);
    EXPECT_FALSE(done);
    RunFor(0.15f);
    EXPECT_TRUE(done);
    // The time scale is global and would otherwise stay at zero for later code.
    Time::SetTimeScale(1);
}

TEST_F(FadingGroups, CompletionActionStaysForTheNextFade)
{
    int finished = 0;
    m_Group->StartFade(
        Fade::Out, 0, [&] { ++finished; }, true);
    RunFrames(1);
    // The stored callback survives its own call, so it can be handed back in and raises the count
    // to 2. EndFade then calls it once more with no frame run.
    m_Group->StartFade(Fade::In, 0, m_Group->m_FinishFade, true);
    RunFrames(1);
    EXPECT_EQ(finished, 2);
    m_Group->EndFade();
    EXPECT_EQ(finished, 3);
}

TEST_F(FadingGroups, HiddenGroupFiresItsEventAtOnceAndStopFadeSetsVisibility)
{
    auto* hidden = world().FindObjectOfType<FadingGroup>(true);
    // The lookup above may return the active panel, so the loop picks the inactive group
    // explicitly.
    for (auto* g : world().FindObjectsOfType<FadingGroup>(true))
        if (!g->gameObject().activeSelf())
            hidden = g;
    bool fired = false;
    hidden->StartFadeOrFireEvent(Fade::In, 1, [&] { fired = true; });
    // No frame has run since the call, so the callback was made inside it. The active group below
    // starts a real fade instead and leaves its callback waiting.
    EXPECT_TRUE(fired);

    fired = false;
    m_Group->StartFadeOrFireEvent(Fade::Out, 1, [&] { fired = true; });
    EXPECT_FALSE(fired);
    m_Group->StopFade(false);
    EXPECT_FALSE(m_Group->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(m_Canvas->alpha(), 0.0f);
    m_Group->StopFade(true);
    EXPECT_TRUE(m_Group->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(m_Canvas->alpha(), 1.0f);
    EXPECT_EQ(m_Group->currentFade(), Fade::None);
}

TEST_F(FadingGroups, AuthoredStartFadeRunsWhenTheSceneLoads)
{
    WriteScene("Splash", R"({"objects": [{"name": "Cover", "components": [
        {"type": "CanvasGroup", "m_Alpha": 1}, {"type": "FadingGroup", "m_Fade": 2, "m_FadeTime": 0.5}]}]})");
    Load("Splash");
    RunFor(0.6f);
    EXPECT_EQ(world().Find("Cover"), nullptr); // faded out to 0: hidden
}
