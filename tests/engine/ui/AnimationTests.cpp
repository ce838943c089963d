/*
 * Plays clips on a UIAnimator and checks the sampled properties, the times of events, looping,
 * switching clips and unknown names. Events arrive by two routes that the tests compare: methods
 * of AnimationListener found by name, and the animator's own animationEvent signal. Some tests
 * step the world so that the clock gives real firing times, while others call Advance to move the
 * clip by an exact amount.
 */
#include "UiTestSupport.h"

#include "core/Log.h"
#include "scene/ComponentRegistry.h"
#include "ui/CanvasGroup.h"
#include "ui/UIAnimator.h"
#include "ui/UIEvent.h"

namespace UiTest
{
// Receives animation events by name, as game components do.
struct AnimationListener : Behaviour
{
    // Each call is stored with the world clock's time, so a test can check when it came as well as
    // its order.
    std::vector<std::pair<std::string, double>> calls;
    void StartCurrencyLerp() { calls.emplace_back("StartCurrencyLerp", world().clock().time); }
    void AchievementAnimComplete() { calls.emplace_back("AchievementAnimComplete", world().clock().time); }
};
} // namespace UiTest

// The clips name these methods as strings, so the registered names must match the event names in
// SetUp.
ENGINE_REGISTER_UI_METHOD(UiTest::AnimationListener, StartCurrencyLerp);
ENGINE_REGISTER_UI_METHOD(UiTest::AnimationListener, AchievementAnimComplete);

namespace UiTest
{
namespace
{
class UiAnimation : public UiFixture
{
protected:
    GameObject* row = nullptr;
    UIAnimator* animator = nullptr;
    AnimationListener* listener = nullptr;

    void SetUp() override
    {
        UiFixture::SetUp();
        row = &Widget("Row");
        row->AddComponent<CanvasGroup>();
        Widget("Coin", row, {0, 0}, {10, 10});
        listener = row->AddComponent<AnimationListener>();
        animator = row->AddComponent<UIAnimator>();
        UIAnimationClip achieve;
        achieve.m_Name = "Achieve";
        achieve.m_Length = 1.0f;
        // The last key sits at 0.5 s although the clip lasts 1 s; the value then holds, which is
        // why alpha is 1 at the end.
        achieve.m_Tracks.push_back({"", AnimatedProperty::Alpha, {{0, {0, 0, 0, 0}}, {0.5f, {1, 0, 0, 0}}}});
        achieve.m_Tracks.push_back(
            {"Coin", AnimatedProperty::AnchoredPosition, {{0, {0, 0, 0, 0}}, {1, {100, 50, 0, 0}}}});
        achieve.m_Tracks.push_back({"Coin", AnimatedProperty::Scale, {{0, {0, 0, 1, 0}}, {1, {2, 2, 1, 0}}}});
        achieve.m_Events = {{0.25f, "StartCurrencyLerp"}, {1.0f, "AchievementAnimComplete"}};
        animator->m_Clips.push_back(achieve);
        UIAnimationClip pulse;
        pulse.m_Name = "Pulse";
        pulse.m_Length = 0.5f;
        pulse.m_Loop = true;
        // An event at time 0 sits right on the loop point, so it tests that each turn fires it
        // once, neither skipped nor doubled.
        pulse.m_Events = {{0.0f, "StartCurrencyLerp"}};
        animator->m_Clips.push_back(pulse);
    }
};

TEST_F(UiAnimation, TweensPropertiesAndFiresEventsAtTheirTimes)
{
    std::vector<std::string> raised;
    animator->animationEvent.Add([&](const std::string& n) { raised.push_back(n); });
    int finished = 0;
    animator->clipFinished.Add([&](const std::string&) { ++finished; });
    world.Step(0.1f); // let the clock start
    const double start = world.clock().time;
    animator->Play("Achieve");
    EXPECT_FLOAT_EQ(row->GetComponent<CanvasGroup>()->alpha(), 0.0f); // sampled at once

    // Twelve steps make 1.2 s, past the clip's 1 s, so a repeated event or a second finish would
    // show up in the counts below.
    for (int i = 0; i < 12; ++i)
        world.Step(0.1f);

    ASSERT_EQ(listener->calls.size(), 2u);
    EXPECT_EQ(listener->calls[0].first, "StartCurrencyLerp");
    // Due at 0.25 s: fires in the frame that passes it (0.3 s after the start).
    EXPECT_NEAR(listener->calls[0].second - start, 0.3, 1e-4);
    EXPECT_EQ(listener->calls[1].first, "AchievementAnimComplete");
    EXPECT_NEAR(listener->calls[1].second - start, 1.0, 1e-4);
    EXPECT_EQ(raised, (std::vector<std::string>{"StartCurrencyLerp", "AchievementAnimComplete"}));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(animator->isPlaying());
    EXPECT_FLOAT_EQ(row->GetComponent<CanvasGroup>()->alpha(), 1.0f);
    RectTransform& coin = *row->transform().Find("Coin")->gameObject().GetComponent<RectTransform>();
    // Exact equality holds because the end of the clip lands on the last key's values, with no
    // interpolation left over.
    EXPECT_EQ(coin.anchoredPosition(), glm::vec2(100, 50));
    EXPECT_EQ(coin.transform().localScale(), glm::vec3(2, 2, 1));
}

TEST_F(UiAnimation, HalfwayValuesInterpolate)
{
    animator->Play("Achieve");
    animator->Advance(0.25f);
    // Alpha rises from 0 to 1 over 0.5 s, so 0.25 s gives 0.5; the coin takes a full second to
    // reach 100, so it is at 25.
    EXPECT_NEAR(row->GetComponent<CanvasGroup>()->alpha(), 0.5f, 1e-5f);
    RectTransform& coin = *row->transform().Find("Coin")->gameObject().GetComponent<RectTransform>();
    EXPECT_NEAR(coin.anchoredPosition().x, 25, 1e-4f);
}

TEST_F(UiAnimation, LoopsFireEachTurnAndReplayingRestarts)
{
    std::vector<std::string> raised;
    animator->animationEvent.Add([&](const std::string& n) { raised.push_back(n); });
    animator->Play("Pulse");
    animator->Advance(0.1f);  // the event at 0 fires on the first advance
    animator->Advance(0.45f); // wraps once
    animator->Advance(1.0f);  // two more turns
    // Time 0.1 fires the first event. 0.55 wraps to 0.05 and fires the second, then 1.05 wraps
    // twice for the third and fourth and leaves 0.05 again.
    EXPECT_EQ(raised.size(), 4u);
    EXPECT_TRUE(animator->isPlaying());
    EXPECT_NEAR(animator->time(), 0.05f, 1e-4f);
}

TEST_F(UiAnimation, AHandlerThatPlaysAnotherClipStopsTheRestOfTheFirst)
{
    animator->animationEvent.Add(
        [&](const std::string& n)
        {
            // "Pulse" raises the same event name at its own start, so without the clip check this
            // handler would restart it each time.
            if (n == "StartCurrencyLerp" && animator->currentClip() == "Achieve")
                animator->Play("Pulse");
        });
    animator->Play("Achieve");
    animator->Advance(2.0f); // would pass both events of "Achieve"
    EXPECT_EQ(animator->currentClip(), "Pulse");
    // The single call also shows that the time left of the 2 s was not spent on "Pulse", whose
    // event at 0 has not fired yet.
    ASSERT_EQ(listener->calls.size(), 1u); // "AchievementAnimComplete" never ran
}

TEST_F(UiAnimation, UnknownClipWarnsAndKeepsPlaying)
{
    animator->Play("Achieve");
    LogCapture log;
    animator->Play("Nope");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Nope"));
    // A failed Play must not stop or replace the clip that is already running.
    EXPECT_EQ(animator->currentClip(), "Achieve");
}
} // namespace
} // namespace UiTest
