// Real SDL events under the dummy video driver: coordinates, fingers, keys, listeners,
// and a game controller attached as SDL's virtual joystick.
#include "input/Input.h"
#include "input/InputSystem.h"
#include "input/SdlEvents.h"
#include "input/VirtualController.h"
#include "scene/World.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

using namespace Engine;

namespace
{
// The expected positions below are worked out from this size, such as 160 for a quarter of the
// width.
constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;

// Stands in for the window module: SDL video with a window, and a world that has one.
class SdlInputTest : public ::testing::Test
{
protected:
    // The order matters: driver and hints are set before SDL_Init reads them, and the window is
    // attached before the world runs its first frame. A failed ASSERT here skips the test body,
    // but TearDown still runs.
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1); // no display needed, and none disturbs the test
        SdlEvents::ConfigureHints();
        // The dummy driver's window never has focus; controllers must still report.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        m_Window = SDL_CreateWindow("input test", 0, 0, WIDTH, HEIGHT, SDL_WINDOW_HIDDEN);
        ASSERT_NE(m_Window, nullptr) << SDL_GetError();
        SdlEvents::AttachWindow(m_Window);
        // The second option is the headless flag; false lets this world pump SDL's queue by
        // itself.
        m_World = std::make_unique<World>(WorldOptions{m_Content.path(), false});
        // Makes this world the one that the static Input and Screen calls refer to.
        m_Scope = std::make_unique<World::Scope>(*m_World);
        input(); // the app creates the system at start; game code may only read it later
        Frame();
        ASSERT_TRUE(input().pumpsSdl());
    }
    // Undoes SetUp in reverse. The scope goes before the world it refers to, and the window is
    // detached before it is destroyed, so the input code is not left with a dead pointer. The
    // window may still be null if SetUp stopped early.
    void TearDown() override
    {
        m_Scope.reset();
        m_World.reset();
        SdlEvents::AttachWindow(nullptr);
        if (m_Window)
            SDL_DestroyWindow(m_Window);
        SDL_Quit();
    }

    InputSystem& input() { return m_World->System<InputSystem>(); }
    void Frame() { m_World->Step(1.0f / 60); }
    void Push(SDL_Event e)
    {
        e.common.timestamp = SDL_GetTicks();
        // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative value
        // on error. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Fills in the scancode and leaves the key symbol at zero, so a key can be recognised only by
    // its position on the keyboard.
    void PushKey(SDL_Scancode code, bool down, bool repeat = false)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(m_Window);
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = code;
        Push(e);
    }
    // SDL gives finger positions as fractions of the window, 0 to 1 with y growing downward, so x
    // and y here are not pixels.
    void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.windowID = SDL_GetWindowID(m_Window);
        Push(e);
    }

    // Declared first and so destroyed last: the folder outlives the world that was given its path.
    Testing::TempDir m_Content;
    SDL_Window* m_Window = nullptr;
    std::unique_ptr<World> m_World;
    std::unique_ptr<World::Scope> m_Scope;
};
} // namespace

TEST_F(SdlInputTest, PositionsCountFromTheBottomLeft)
{
    EXPECT_EQ(Screen::width(), WIDTH);
    EXPECT_EQ(Screen::height(), HEIGHT);

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(m_Window);
    motion.motion.x = 100;
    motion.motion.y = 30;
    Push(motion);
    Frame();
    // SDL counts y from the top, so 30 becomes 480 - 30 = 450.
    EXPECT_EQ(Input::mousePosition(), glm::vec2(100, HEIGHT - 30));
    EXPECT_TRUE(Input::mousePresent());

    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = SDL_GetWindowID(m_Window);
    press.button.button = SDL_BUTTON_RIGHT;
    press.button.x = 0;
    press.button.y = HEIGHT; // the bottom edge
    // No motion event comes before this press; the position must be taken from the button event
    // itself.
    Push(press);
    Frame();
    EXPECT_EQ(Input::mousePosition(), glm::vec2(0, 0));
    EXPECT_TRUE(Input::GetMouseButtonDown(1)); // SDL's right button is our 1

    PushFinger(SDL_FINGERDOWN, 42, 0.25f, 0.25f);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    // x is 0.25 * 640 = 160, and y is 480 - 0.25 * 480 = 360.
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(160, 360));
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0); // SDL's finger ids are mapped to small ones
}

TEST_F(SdlInputTest, FingerEventsBecomeTouchesWithoutMouseEmulation)
{
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_TOUCH_MOUSE_EVENTS), "0");
    PushFinger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
    PushFinger(SDL_FINGERDOWN, 9, 0.1f, 0.9f);
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    // The second finger down gets id 1, although SDL calls it 9.
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_TRUE(Input::touchSupported());
    // A frame without finger events turns the new touches into stationary ones.
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    PushFinger(SDL_FINGERMOTION, 7, 0.75f, 0.5f);
    PushFinger(SDL_FINGERUP, 9, 0.1f, 0.9f);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // From 0.5 to 0.75 of the width is 0.25 * 640 = 160 pixels; y did not change.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(160, 0));
    // A lifted finger stays in the list for one more frame, so game code can see it end.
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(SdlInputTest, KeysByPositionIgnoringRepeats)
{
    PushKey(SDL_SCANCODE_W, true);
    PushKey(SDL_SCANCODE_ESCAPE, true);
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    PushKey(SDL_SCANCODE_ESCAPE, true, true); // auto-repeat is not a new press
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    focus.window.windowID = SDL_GetWindowID(m_Window);
    Push(focus);
    Frame(); // keys let go of elsewhere would otherwise stay stuck
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    // Losing the focus counts as a real release: the key-up edge is reported, not just a key that
    // is no longer held.
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
}

TEST_F(SdlInputTest, ListenersSeeEveryRawEventAndQuitIsHonoured)
{
    int keys = 0, all = 0;
    // The lambda holds references to the two local counters, so it has to be removed before this
    // test returns.
    EventHandle handle = SdlEvents::AddListener(
        [&](const SDL_Event& e)
        {
            ++all;
            keys += e.type == SDL_KEYDOWN;
        });
    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_F13, true); // no KeyCode, still passed on
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Frame();
    EXPECT_EQ(keys, 2);
    // A lower bound only, because SDL may queue events of its own beside the three pushed here.
    EXPECT_GE(all, 3);
    // Quitting is only a request on the world, which can still be stepped below.
    EXPECT_TRUE(m_World->quitRequested());
    SdlEvents::RemoveListener(handle);
    PushKey(SDL_SCANCODE_B, true);
    Frame();
    EXPECT_EQ(keys, 2);
}

TEST_F(SdlInputTest, VirtualControllerReportsBothSticksAndTriggersAndIsPluggedWhilePlaying)
{
    Frame();
    // The counts below start from zero, so a real controller plugged into the machine stops the
    // test here.
    ASSERT_EQ(Input::controllerCount(), 0);
    // Returns a device index, or a negative value on failure. The index serves for opening and
    // detaching, while the axes are set through the opened joystick.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr);
    Frame();
    ASSERT_EQ(Input::controllerCount(), 1) << "picked up without a restart";

    // SDL's y grows downward and GetStick's upward, so -32768 reads as +1. A stick pushed into the
    // corner is scaled back to length 1, about 0.7071 on each axis. The small push of 3000 / 32767
    // = 0.0916 comes through, as GetStick applies no dead zone.
    struct Case
    {
        SDL_GameControllerAxis x, y;
        Sint16 sx, sy;
        Input::Stick stick;
        glm::vec2 expected;
    } cases[] = {
        {SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY, 32767, 0, Input::Stick::Right, {1, 0}},
        {SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY, 0, -32768, Input::Stick::Right, {0, 1}},
        {SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY, 3000, 0, Input::Stick::Right, {0.0916f, 0}},
        {SDL_CONTROLLER_AXIS_LEFTX,
         SDL_CONTROLLER_AXIS_LEFTY,
         -32768,
         32767,
         Input::Stick::Left,
         {-0.7071f, -0.7071f}},
    };
    for (const Case& c : cases)
    {
        // Both axes are set in each case, so no value stays behind from an earlier case on the
        // same stick.
        SDL_JoystickSetVirtualAxis(pad, c.x, c.sx);
        SDL_JoystickSetVirtualAxis(pad, c.y, c.sy);
        Frame();
        glm::vec2 got = Input::GetStick(c.stick);
        EXPECT_NEAR(got.x, c.expected.x, 2e-3f) << c.sx << "," << c.sy;
        EXPECT_NEAR(got.y, c.expected.y, 2e-3f) << c.sx << "," << c.sy;
    }
    // The last case moved only the left stick, so the right one must still show the 3000 set
    // before it.
    EXPECT_NEAR(Input::GetStick(Input::Stick::Right).x, 0.0916f, 2e-3f) << "one stick leaves the other alone";

    // The virtual device's trigger axes span the whole joystick range: its bottom is released.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    Frame();
    EXPECT_EQ(Input::GetTrigger(Input::Trigger::Right), 0.0f);
    // Zero is the middle of -32768 to 32767, so the trigger reads as half pulled.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    Frame();
    EXPECT_NEAR(Input::GetTrigger(Input::Trigger::Right), 0.5f, 2e-3f);
    EXPECT_EQ(Input::GetTrigger(Input::Trigger::Left), 0.0f);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    Frame();
    EXPECT_NEAR(Input::GetTrigger(Input::Trigger::Left), 1.0f, 2e-3f);

    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    Frame();
    EXPECT_EQ(Input::controllerCount(), 0) << "released without a restart";
    // The left trigger was fully pulled and the left stick in its corner when the device went, so
    // both must be reset, not keep their last value.
    EXPECT_EQ(Input::GetTrigger(Input::Trigger::Left), 0.0f);
    EXPECT_EQ(Input::GetStick(Input::Stick::Left), glm::vec2(0.0f));
}

TEST_F(SdlInputTest, VirtualControllerDrivesAxesAndButtons)
{
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr);
    Frame();
    ASSERT_EQ(Input::controllerCount(), 1);

    // The shared axes, unlike GetStick, have a dead zone of 0.19, and what lies beyond is
    // stretched back to 0..1. So 19661 / 32767 = 0.6 gives (0.6 - 0.19) / 0.81, about 0.506, while
    // 3000 both ways has a length of about 0.13 and gives 0.
    struct Case
    {
        Sint16 x, y; // SDL's y grows downward
        float horizontal, vertical;
    } cases[] = {
        {32767, 0, 1.0f, 0.0f},
        {0, -32768, 0.0f, 1.0f},
        {-32768, 32767, -0.7071f, -0.7071f}, // a corner is clipped to the unit circle's reach
        {3000, -3000, 0.0f, 0.0f},           // inside the dead zone
        {19661, 0, (0.6f - 0.19f) / 0.81f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, c.x);
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, c.y);
        Frame();
        EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), c.horizontal, 2e-3f) << c.x << "," << c.y;
        EXPECT_NEAR(Input::GetAxisRaw("Vertical"), c.vertical, 2e-3f) << c.x << "," << c.y;
        // The stick's value arrives in full in its first frame, whereas a key moves this axis by
        // only 0.05 per frame.
        EXPECT_NEAR(Input::GetAxis("Horizontal"), c.horizontal, 2e-3f) << "sticks are not smoothed again";
    }

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, 1);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::JoystickButton0));
    EXPECT_TRUE(Input::GetButtonDown("Submit"));
    EXPECT_TRUE(Input::GetButton("Fire1"));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape)); // B is the back key
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, 0);
    // B goes up and Back goes down in the same frame. Escape is held as long as either is, so
    // there is no key-up edge between them.
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_BACK, 1);
    Frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape)); // still held, through Back
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
    // The stick still stands at 19661 to the right from the last case, so -1 can come only from
    // the d-pad.
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f); // the d-pad wins over the stick

    // Button A, Back and the d-pad are still pressed at this point, so the checks below show that
    // removal releases them.
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    Frame();
    EXPECT_EQ(Input::controllerCount(), 0);
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape)); // a pulled controller lets go of everything
    EXPECT_FALSE(Input::GetKey(KeyCode::JoystickButton0));
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
}

// A headless world (a test's or a tool's) reads a controller once asked to, with no video at
// all; the software controller drives it as a pad in the hand would.
TEST(HeadlessSdlInput, ReadsAVirtualControllerWhenAskedAndKeepsKeyboardAxesApart)
{
    // Comes before the world so that the folder is destroyed after it.
    Testing::TempDir content;
    World world(WorldOptions{content.path(), true});
    World::Scope scope(world);
    InputSystem& input = world.System<InputSystem>();
    auto frame = [&] { world.Step(1.0f / 60); };
    Input::VirtualController pad;
    // Attached before the world reads SDL at all, to show later that a pad already present is
    // found.
    ASSERT_TRUE(pad.Attach()) << pad.error();
    frame();
    EXPECT_FALSE(input.pumpsSdl()) << "headless worlds leave SDL's queue alone by default";
    EXPECT_EQ(Input::controllerCount(), 0);

    // Switches SDL reading on for this world; the pad appears with the next frame.
    input.ReadSdlEvents();
    frame();
    ASSERT_TRUE(input.pumpsSdl());
    EXPECT_EQ(Input::controllerCount(), 1) << "a pad plugged in before is picked up";

    pad.SetStick(Input::Stick::Left, {1, 0});
    // The software pad takes values in the game's direction, with up positive, so -0.5 set here
    // reads back as -0.5.
    pad.SetStick(Input::Stick::Right, {0, -0.5f});
    pad.SetTrigger(Input::Trigger::Right, 0.75f);
    pad.SetButton(KeyCode::JoystickButton11, true); // d-pad up
    // Pulls left while the stick is pushed fully right, so the sign of the shared axis shows which
    // of them wins.
    input.InjectKey(KeyCode::A, true);
    frame();
    EXPECT_NEAR(Input::GetStick(Input::Stick::Left).x, 1.0f, 2e-3f);
    EXPECT_NEAR(Input::GetStick(Input::Stick::Right).y, -0.5f, 2e-3f) << "up is positive both ways";
    EXPECT_NEAR(Input::GetTrigger(Input::Trigger::Right), 0.75f, 2e-3f);
    EXPECT_EQ(Input::GetTrigger(Input::Trigger::Left), 0.0f);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.0f) << "the d-pad counts for the shared axis";
    EXPECT_EQ(Input::GetKeyboardAxisRaw("Vertical"), 0.0f) << "but not for the keyboard's";
    EXPECT_EQ(Input::GetKeyboardAxisRaw("Horizontal"), -1.0f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f) << "a key wins over the stick";
    input.InjectKey(KeyCode::A, false);
    frame();
    EXPECT_EQ(Input::GetKeyboardAxisRaw("Horizontal"), 0.0f);
    // With the key gone the stick, never let go, shows through again.
    EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), 1.0f, 2e-3f);

    // The d-pad button and the trigger are left pressed on purpose: detaching has to clear them.
    pad.Detach();
    frame();
    EXPECT_EQ(Input::controllerCount(), 0) << "pulled out while running";
    EXPECT_FALSE(Input::GetKey(KeyCode::JoystickButton11));
    EXPECT_EQ(Input::GetTrigger(Input::Trigger::Right), 0.0f);
    // The same object can be attached again after Detach.
    ASSERT_TRUE(pad.Attach()) << pad.error();
    frame();
    EXPECT_EQ(Input::controllerCount(), 1) << "and plugged in again";
    // Called by hand while the pad still exists. Locals are destroyed in reverse order, so
    // otherwise the pad would go before the world closes down.
    world.Shutdown();
}
