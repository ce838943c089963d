// Finger phases, stationary synthesis and the mouse standing in for a finger.
#include "core/Errors.h"
#include "input/Input.h"
#include "input/InputSystem.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>
#include <optional>

using namespace Engine;

namespace
{
// Scripted finger and mouse events go into the input system, frames are run, and the results are
// read back through the static Input calls. Each inject call queues an event that shows in the
// state after the next RunFrames, so the order is inject, run, then check. A finger is reported
// from the frame it goes down to the frame it ends or is cancelled, and is gone one frame later.
class TouchTest : public Testing::WorldFixture
{
protected:
    InputSystem& input() { return world().System<InputSystem>(); }
};
} // namespace

TEST_F(TouchTest, PhasesThroughAFingersLife)
{
    struct Step
    {
        // When empty, nothing is injected, so a finger that is down must be reported as Stationary
        // by the frame itself.
        std::optional<TouchAction> action;
        glm::vec2 at;
        std::optional<TouchPhase> phase; // none: no touch this frame
        // Movement since the position reported in the frame before: going from (100, 50) to (130,
        // 10) gives (30, -40).
        glm::vec2 delta;
    } steps[] = {
        {TouchAction::Down, {100, 50}, TouchPhase::Began, {0, 0}},
        {std::nullopt, {}, TouchPhase::Stationary, {0, 0}}, // held, not moved
        {TouchAction::Move, {130, 10}, TouchPhase::Moved, {30, -40}},
        {TouchAction::Move, {130, 10}, TouchPhase::Stationary, {0, 0}}, // a move to the same spot
        {std::nullopt, {}, TouchPhase::Stationary, {0, 0}},
        {TouchAction::Up, {131, 10}, TouchPhase::Ended, {1, 0}},
        {std::nullopt, {}, std::nullopt, {}},
    };
    int frame = 0;
    for (const Step& s : steps)
    {
        SCOPED_TRACE("frame " + std::to_string(frame++));
        if (s.action)
            input().InjectTouch(3, *s.action, s.at);
        RunFrames(1);
        if (!s.phase)
        {
            EXPECT_EQ(Input::touchCount(), 0);
            continue;
        }
        // The assertion leaves the test here, because GetTouch(0) throws when there is no touch.
        ASSERT_EQ(Input::touchCount(), 1);
        Touch t = Input::GetTouch(0);
        EXPECT_EQ(t.fingerId, 3);
        EXPECT_EQ(t.phase, *s.phase);
        EXPECT_EQ(t.deltaPosition, s.delta);
    }
}

TEST_F(TouchTest, TapWithinOneFrameShowsBeganThenEnded)
{
    // Both events arrive before the frame runs. One touch can show just one phase per frame, so
    // the Up is held over to the second frame; otherwise a quick tap would never be seen as Began.
    input().InjectTouch(0, TouchAction::Down, {10, 10});
    input().InjectTouch(0, TouchAction::Up, {12, 10});
    RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::anyKeyDown());
    RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(12, 10));
    RunFrames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(TouchTest, SeveralFingersKeepTheirIdsAndOrder)
{
    input().InjectTouch(1, TouchAction::Down, {10, 10});
    input().InjectTouch(0, TouchAction::Down, {900, 10});
    RunFrames(1);
    // Finger 1 went down first, so it stays at index 0 although its id is higher, even in the
    // frame that cancels it.
    input().InjectTouch(1, TouchAction::Cancel, {10, 10});
    input().InjectTouch(0, TouchAction::Move, {910, 20});
    RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
    // A moving finger counts as a held key, but no finger began in this frame, so anyKeyDown stays
    // false.
    EXPECT_TRUE(Input::anyKey());
    EXPECT_FALSE(Input::anyKeyDown());
    EXPECT_THROW(Input::GetTouch(2), IndexError);
    EXPECT_THROW(Input::GetTouch(-1), IndexError);
    RunFrames(1);
    // The cancelled finger was reported for one frame and has left; finger 0 is still down.
    EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(TouchTest, MouseActsAsOneFingerInTouchMode)
{
    EXPECT_FALSE(Input::touchSupported());
    Input::SetMouseAsTouch(true);
    EXPECT_TRUE(Input::touchSupported());

    input().InjectMousePosition({200, 100});
    input().InjectMouseButton(0, true);
    input().InjectMouseButton(1, true); // other buttons mean nothing in touch mode
    RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, glm::vec2(200, 100));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::mousePresent());

    RunFrames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    input().InjectMousePosition({230, 100});
    RunFrames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(30, 0));
    input().InjectMousePosition({260, 100}); // moving with the button up is no touch
    // The order of these three events matters: 260 comes while the button is held and moves the
    // finger, while 290 comes after the release and is dropped. The touch therefore ends at 260.
    input().InjectMouseButton(0, false);
    input().InjectMousePosition({290, 100});
    RunFrames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(260, 100));
    RunFrames(1);
    EXPECT_EQ(Input::touchCount(), 0);

    input().InjectMouseButton(0, true);
    RunFrames(1);
    Input::SetMouseAsTouch(false); // switching off takes the finger away
    RunFrames(1);
    // The button was never released, so without the cancel the finger would stay down with nothing
    // left to end it.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_TRUE(Input::mousePresent());
}

TEST_F(TouchTest, FingerIdsAreNotNegative)
{
    // Zero is the lowest valid id, as the tap test shows; -1 must throw rather than be stored.
    EXPECT_THROW(input().InjectTouch(-1, TouchAction::Down, {0, 0}), ArgumentError);
}
