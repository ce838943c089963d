// Keys, axes, buttons and the mouse fed through the injection calls of a headless world.
#include "core/Errors.h"
#include "input/Input.h"
#include "input/InputSystem.h"
#include "scene/Behaviour.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>
#include <initializer_list>

using namespace Engine;

namespace
{
// Injected input becomes visible to Input's queries when the next frame runs, so the tests inject,
// call Frame and then ask.
class InputTest : public Testing::WorldFixture
{
protected:
    InputSystem& input() { return world().System<InputSystem>(); }
    void Hold(std::initializer_list<KeyCode> keys, bool down = true)
    {
        for (KeyCode k : keys)
            input().InjectKey(k, down);
    }
    void Frame() { RunFrames(1); }
};

// Counts the frames in which Update saw the back key go down.
class BackKeyCounter : public Behaviour
{
public:
    void Update() override
    {
        if (Input::GetKeyDown(KeyCode::Escape))
            ++m_Presses;
        // The bool adds 1 for each frame in which the key is held, the frame of the press
        // included.
        m_Held += Input::GetKey(KeyCode::Escape);
    }
    int m_Presses = 0;
    int m_Held = 0;
};
} // namespace

TEST_F(InputTest, RawAxesFromKeys)
{
    struct Case
    {
        std::initializer_list<KeyCode> keys;
        float horizontal, vertical;
    } cases[] = {
        {{}, 0, 0},
        {{KeyCode::D}, 1, 0},
        {{KeyCode::LeftArrow}, -1, 0},
        {{KeyCode::A, KeyCode::D}, 0, 0}, // both ways cancel
        {{KeyCode::LeftArrow, KeyCode::D}, 0, 0},
        {{KeyCode::W}, 0, 1},
        {{KeyCode::S, KeyCode::DownArrow}, 0, -1},
        {{KeyCode::RightArrow, KeyCode::W}, 1, 1},
        {{KeyCode::Q, KeyCode::Space}, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Each case lets go of its keys and runs a frame afterwards, so nothing held leaks into
        // the next one.
        Hold(c.keys);
        Frame();
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), c.horizontal);
        EXPECT_EQ(Input::GetAxisRaw("Vertical"), c.vertical);
        Hold(c.keys, false);
        Frame();
    }
}

TEST_F(InputTest, SmoothedAxisRisesFallsAndSnapsOnReversal)
{
    Hold({KeyCode::D});
    Frame();
    // The axis moves by 3 per second, thus 0.05 in a frame of 1/60 s. Ten frames make 0.5, and
    // after 25 it would be 1.25 but stops at exactly 1.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 3.0f / 60, 1e-5f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    RunFrames(9);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-4f);
    RunFrames(15);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);

    Hold({KeyCode::D}, false);
    Frame();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 1.0f - 3.0f / 60, 1e-5f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    // Falling from 0.95 takes 19 more frames; the rest show that it stops at 0 and does not go
    // negative.
    RunFrames(30);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);

    Hold({KeyCode::W});
    RunFrames(30);
    // Release and opposite press fall in the same frame, so the axis never has a frame with no key
    // held in which to start falling.
    Hold({KeyCode::W}, false);
    Hold({KeyCode::S});
    Frame(); // from +1 straight through zero, not back down from 1
    EXPECT_NEAR(Input::GetAxis("Vertical"), -3.0f / 60, 1e-5f);
}

TEST_F(InputTest, KeyDownAndUpLastOneFrame)
{
    Hold({KeyCode::Escape});
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_TRUE(Input::anyKeyDown());
    // Nothing new is injected, so only the edge passes; the key itself stays held.
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_TRUE(Input::anyKey());
    EXPECT_FALSE(Input::anyKeyDown());
    Hold({KeyCode::Escape}, false);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    Frame();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::anyKey());

    // A tap shorter than a frame still shows both edges.
    Hold({KeyCode::Space});
    // The key is up again by the time the frame runs, so GetKey is false although both edges are
    // reported.
    Hold({KeyCode::Space}, false);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

TEST_F(InputTest, UpdateSeesAPressExactlyOnce)
{
    auto* counter = world().CreateGameObject("Menu").AddComponent<BackKeyCounter>();
    Hold({KeyCode::Escape});
    // One press held over five Updates: the edge is counted once, the hold five times.
    RunFrames(5);
    Hold({KeyCode::Escape}, false);
    RunFrames(2);
    EXPECT_EQ(counter->m_Presses, 1);
    EXPECT_EQ(counter->m_Held, 5);
}

TEST_F(InputTest, ButtonsCollectTheirKeys)
{
    struct Case
    {
        KeyCode key;
        const char* button;
    } cases[] = {{KeyCode::Mouse0, "Fire1"},  {KeyCode::LeftControl, "Fire1"},
                 {KeyCode::Return, "Submit"}, {KeyCode::KeypadEnter, "Submit"},
                 {KeyCode::Escape, "Cancel"}, {KeyCode::Space, "Jump"}};
    for (const Case& c : cases)
    {
        Hold({c.key});
        Frame();
        EXPECT_TRUE(Input::GetButtonDown(c.button)) << c.button;
        EXPECT_TRUE(Input::GetButton(c.button)) << c.button;
        // Released before the next case because two keys share a button: a Mouse0 still held would
        // keep Fire1 down when LeftControl is tried.
        Hold({c.key}, false);
        Frame();
        EXPECT_TRUE(Input::GetButtonUp(c.button)) << c.button;
        EXPECT_FALSE(Input::GetButton(c.button)) << c.button;
    }
    // Unknown button and axis names throw and do not read as idle, so a misspelt name is noticed.
    EXPECT_THROW(Input::GetButton("Fire9"), ArgumentError);
    EXPECT_THROW(Input::GetAxis("Sideways"), ArgumentError);
    EXPECT_THROW(input().InjectKey(KeyCode::None, true), ArgumentError);
}

TEST_F(InputTest, WheelNotchesAddUpWithinAFrameAndLastOneFrame)
{
    EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0.0f));
    input().InjectMouseScroll({0, 1});
    input().InjectMouseScroll({0.5f, 2});
    Frame();
    // Both axes add up separately: 0 + 0.5 and 1 + 2.
    EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0.5f, 3));
    Frame();
    EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0.0f)) << "a turn of the wheel lasts one frame";
}

TEST_F(InputTest, MouseButtonsAndPosition)
{
    EXPECT_FALSE(Input::mousePresent()); // headless, nothing seen yet
    input().InjectMousePosition({320.0f, 40.0f});
    input().InjectMouseButton(1, true);
    Frame();
    EXPECT_TRUE(Input::mousePresent());
    EXPECT_EQ(Input::mousePosition(), glm::vec2(320.0f, 40.0f));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    // Mouse buttons can be read as keys too, with button 1 as Mouse1.
    EXPECT_TRUE(Input::GetKey(KeyCode::Mouse1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(7)); // no such button: simply not held
    input().InjectMouseButton(1, false);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    // Reading a button that does not exist is tolerated, but injecting one is an error.
    EXPECT_THROW(input().InjectMouseButton(5, true), ArgumentError);
}

TEST_F(InputTest, PressesWithinOneFrameAreCounted)
{
    // Down and up before the frame's input step: not held, yet pressed once.
    input().InjectMouseButton(0, true);
    input().InjectMouseButton(0, false);
    Frame();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::GetMouseButtonPresses(0), 1);
    Frame();
    EXPECT_EQ(Input::GetMouseButtonPresses(0), 0) << "a press counts in its own frame only";

    // A double tap within the frame, ending held.
    for (bool down : {true, false, true})
        input().InjectMouseButton(0, down);
    // Down, up, down makes two presses; the held flag follows the last event only.
    Frame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetMouseButtonPresses(0), 2);
    Frame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetMouseButtonPresses(0), 0) << "holding is not pressing again";
    EXPECT_EQ(Input::GetMouseButtonPresses(9), 0);
}

TEST_F(InputTest, ScreenDefaultsWithoutAWindow)
{
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
    EXPECT_EQ(Screen::dpi(), 0.0f);
    // Takes effect at once, with no frame in between, unlike keys and buttons.
    input().InjectScreen(1080, 1920, 320);
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::dpi(), 320.0f);
    EXPECT_THROW(input().InjectScreen(0, 10, 0), ArgumentError);
}

TEST_F(InputTest, EachWorldHasItsOwnInput)
{
    World other(WorldOptions{content().path(), true});
    Hold({KeyCode::D});
    Frame();
    // Both worlds have run a frame, so the zero read below is not just a world that never stepped.
    // Stepping the other one does not make it current either: the next check still reads the
    // fixture's world.
    other.Step(1.0f / 60);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    // While this scope lives, the static Input calls read the other world, where nobody pressed D.
    World::Scope scope(other);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
}
