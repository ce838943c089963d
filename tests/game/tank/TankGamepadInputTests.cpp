// The gamepad module on a real SDL device (SDL's virtual joystick) read by the host's world:
// stick headings, the dead zone, aim along the right stick, trigger charge and release, the
// horn, the switch of the active module between keyboard and pad, and a pad pulled out and
// plugged in again mid-match.
#include "CombatMatch.h"
#include "audio/AudioSource.h"
#include "camera/ScreenShakeController.h"
#include "core/Maths.h"
#include "input/InputSystem.h"
#include "input/VirtualController.h"
#include "match/GameManager.h"
#include "match/GameState.h"
#include "render/Camera.h"
#include "tank/TankGamepadInput.h"
#include "tank/TankKeyboardInput.h"
#include "ui/EventSystem.h"
#include "ui/SelectionNavigator.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace VostrelTest
{
namespace
{
using Engine::Input::Stick;
using Engine::Input::Trigger;
using Vostrel::TankControllers::TankGamepadInput;
using Vostrel::TankControllers::TankInputModule;
using Vostrel::TankControllers::TankKeyboardInput;
using Vostrel::TankControllers::TankMovement;

// Two tanks 30 apart on the field, with a virtual pad that drives Ann's. The camera is fixed
// overhead so that stick directions can be checked against world axes.
class TankGamepadTest : public CombatMatch
{
protected:
    // High enough that stray kills do not end the match. SetUp asks for it through the virtual
    // call, so a derived fixture can play to another limit.
    virtual int KillLimit() const { return 20; }
    void SetUp() override
    {
        StartMatch({"Ann", "Bea"}, KillLimit());
        // This host drives both tanks; only Ann's modules answer, as on a player's device.
        Tank(1).GetComponent<TankKeyboardInput>()->SetEnabled(false);
        Tank(1).GetComponent<TankGamepadInput>()->SetEnabled(false);
        LookStraightDown();
        Place(Tank(0), {0, 0, 0}, 180);
        Place(Tank(1), {0, 0, 30});
        // Takes in the SDL events already waiting before the pad is attached, so the count checked
        // below starts from a settled state.
        input().ReadSdlEvents();
        ASSERT_TRUE(m_Pad.Attach()) << m_Pad.error();
        // The input system needs frames to notice the new device before it can be counted.
        host().RunFrames(2);
        ASSERT_EQ(input().controllerCount(), 1);
    }
    // In the test that pulls the pad out itself this is a second Detach on the same controller.
    void TearDown() override { m_Pad.Detach(); }

    // Screen up is world +z and screen right world +x.
    void LookStraightDown()
    {
        Engine::Camera* camera = Engine::Camera::main();
        ASSERT_NE(camera, nullptr);
        // Cut loose from its parent, and with the shake switched off below, the camera stays where
        // it is put; otherwise the stick's directions could shift during a test.
        camera->transform().SetParent(nullptr);
        if (auto* shake = camera->GetComponent<Vostrel::CameraControl::ScreenShakeController>())
            shake->SetEnabled(false);
        camera->transform().SetPosition(kField + glm::vec3(0, 40, 0));
        camera->transform().SetEulerAngles({90, 0, 0});
    }
    Engine::InputSystem& input() { return host().world().System<Engine::InputSystem>(); }
    TankGamepadInput& pad() { return *Tank(0).GetComponent<TankGamepadInput>(); }
    glm::vec3 Position() { return Tank(0).transform().position(); }

    Engine::Input::VirtualController m_Pad;
};

// Each case gives a stick position and the world heading it should produce, checked first on the
// wish passed to the movement and then on the way the tank really went.
TEST_F(TankGamepadTest, TheLeftStickDrivesAlongTheDesignHeadingsAndTheDeadZoneHoldsTheTank)
{
    const struct
    {
        const char* name;
        glm::vec2 stick;
        bool moves;
        float heading; // 0 faces +z, 90 faces +x
    } cases[] = {
        {"up", {0, 1}, true, 0},
        {"right", {1, 0}, true, 90},
        {"down", {0, -1}, true, 180},
        {"left", {-1, 0}, true, -90},
        {"up and right", {0.7071f, 0.7071f}, true, 45},
        {"inside the dead zone", {0.12f, 0.1f}, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from the same spot, facing -z, so "up" needs a full half turn and no
        // case gains from the one before.
        Place(Tank(0), {0, 0, 0}, 180);
        m_Pad.SetStick(Stick::Left, c.stick);
        host().RunFor(1.2f); // time to turn round
        const glm::vec2 wanted = Tank(0).movement()->desiredDirection();
        // Measured after the turning time, so the curve of the turn does not bend the measured
        // direction.
        const glm::vec3 start = Position();
        host().RunFor(0.3f);
        const glm::vec3 travelled = Position() - start;
        // The stick is centred before the checks, so a moving case can also show that the tank
        // stops; the wish and the distance were taken beforehand.
        m_Pad.SetStick(Stick::Left, {0, 0});
        host().RunFrames(2);
        if (!c.moves)
        {
            EXPECT_FALSE(Tank(0).movement()->isMoving());
            EXPECT_LT(glm::length(travelled), 0.05f) << "the tank holds still";
            continue;
        }
        EXPECT_NEAR(glm::length(wanted), 1.0f, 0.01f) << "full tilt is full speed";
        // DeltaAngle compares round the circle, so a heading of -180 matches the expected 180 for
        // "down".
        EXPECT_NEAR(Engine::Mathf::DeltaAngle(TankMovement::Heading(wanted), c.heading), 0.0f, 0.5f);
        // A heading taken from a tiny movement would mean nothing, so the distance is required
        // first.
        ASSERT_GT(glm::length(travelled), 1.0f);
        EXPECT_NEAR(Engine::Mathf::DeltaAngle(TankMovement::Heading({travelled.x, travelled.z}), c.heading),
                    0.0f, 3.0f)
            << "and the tank goes that way";
        EXPECT_FALSE(Tank(0).movement()->isMoving()) << "a centred stick stops it";
    }
    EXPECT_TRUE(pad().isActiveModule());
}

// The table tests the mapping from stick to offset directly, and the second half tests that the
// tank's aim point uses it.
TEST_F(TankGamepadTest, TheRightStickAimsAlongItsDirectionAtADistanceThatGrowsWithTilt)
{
    const struct
    {
        glm::vec2 stick;
        // No value means the stick gives no aim at all, which differs from an offset of zero.
        std::optional<glm::vec3> offset;
    } cases[] = {
        {{1, 0}, glm::vec3(pad().m_MaxAimDistance, 0, 0)},
        {{0, -1}, glm::vec3(0, 0, -pad().m_MaxAimDistance)},
        {{0, pad().m_AimDeadZone + 0.001f}, glm::vec3(0, 0, pad().m_MinAimDistance)},
        {{0.2f, 0.1f}, std::nullopt}, // inside the dead zone
    };
    for (const auto& c : cases)
    {
        std::optional<glm::vec3> got = pad().AimOffsetFromStick(c.stick);
        // Once both sides agree on having a value, got being set means c.offset may be read as
        // well.
        ASSERT_EQ(got.has_value(), c.offset.has_value()) << c.stick.x << "," << c.stick.y;
        if (got)
        {
            EXPECT_LT(glm::length(*got - *c.offset), 0.05f) << c.stick.x << "," << c.stick.y;
        }
    }

    // On the tank: the aim point follows the stick, and stays when the stick is let go.
    m_Pad.SetStick(Stick::Right, {-1, 0});
    host().RunFrames(3);
    glm::vec3 aim = Tank(0).shooting()->targetFirePosition() - Position();
    EXPECT_NEAR(aim.x, -pad().m_MaxAimDistance, 0.1f);
    EXPECT_NEAR(aim.z, 0.0f, 0.1f);
    // A resting stick gives no new offset, so the old aim has to remain rather than fall back onto
    // the tank.
    m_Pad.SetStick(Stick::Right, {0, 0});
    host().RunFrames(3);
    aim = Tank(0).shooting()->targetFirePosition() - Position();
    EXPECT_NEAR(aim.x, -pad().m_MaxAimDistance, 0.1f) << "kept while the stick rests";
}

TEST_F(TankGamepadTest, TheTriggerChargesWhileHeldAndFiresOnReleaseAndYSoundsTheHorn)
{
    // A short push to the right sets the aim, which then stays put while the trigger is tested.
    m_Pad.SetStick(Stick::Right, {1, 0});
    host().RunFrames(3);
    m_Pad.SetStick(Stick::Right, {0, 0});
    auto& gun = *Tank(0).shooting();
    const size_t before = Shells().size();
    m_Pad.SetTrigger(Trigger::Right, 1.0f);
    host().RunFor(0.4f);
    EXPECT_TRUE(gun.isCharging());
    EXPECT_TRUE(pad().fireHeld());
    EXPECT_EQ(Shells().size(), before) << "nothing leaves while the trigger is held";
    const float angleHeld = gun.currentLaunchAngle();
    // The launch angle falls from its maximum as the charge grows, so an angle below the maximum
    // shows that charging has begun.
    EXPECT_LT(angleHeld, gun.m_MaxLaunchAngle) << "the charge rises";
    m_Pad.SetTrigger(Trigger::Right, 0.4f); // past the release point is still held
    host().RunFrames(2);
    EXPECT_TRUE(gun.isCharging());
    m_Pad.SetTrigger(Trigger::Right, 0.0f);
    // Only one frame passes before the shell is read, so gravity has hardly bent its path.
    host().RunFrames(1);
    EXPECT_FALSE(gun.isCharging());
    std::vector<Vostrel::Shells::Shell*> shells = Shells();
    ASSERT_EQ(shells.size(), before + 1);
    // The shell leaves at the launch angle the charge had come down to, not the resting one.
    const glm::vec3 v = shells.back()->GetComponent<Engine::Rigidbody>()->velocity();
    // The angle of the velocity above the ground: equal rise and ground speed would give 45
    // degrees.
    const float elevation = glm::degrees(std::atan2(v.y, glm::length(glm::vec2(v.x, v.z))));
    EXPECT_LT(elevation, angleHeld + 1.0f);
    // The margin is wider downwards because the charge ran on for two more frames after angleHeld
    // was read, which lowers the angle, and gravity may take a little more.
    EXPECT_GT(elevation, angleHeld - 8.0f);

    // The horn: a press of Y asks the host to sound it on every device.
    Engine::AudioSource* horn = gun.m_HooterAudio.Get();
    ASSERT_NE(horn, nullptr);
    EXPECT_FALSE(horn->isPlaying());
    m_Pad.SetButton(Engine::KeyCode::JoystickButton3, true);
    host().RunFrames(3);
    m_Pad.SetButton(Engine::KeyCode::JoystickButton3, false);
    EXPECT_TRUE(horn->isPlaying());
    // The horn button must not fire: the count is still the one shot from the trigger.
    EXPECT_EQ(Shells().size(), before + 1);
}

// No stick is touched in this test, so the aim has to come from the tank's own facing.
TEST_F(TankGamepadTest, ATriggerPulledBeforeAnyStickFiresAheadOfTheTank)
{
    const size_t before = Shells().size();
    m_Pad.SetTrigger(Trigger::Right, 1.0f);
    host().RunFor(0.3f);
    m_Pad.SetTrigger(Trigger::Right, 0.0f);
    host().RunFrames(2);
    std::vector<Vostrel::Shells::Shell*> shells = Shells();
    ASSERT_EQ(shells.size(), before + 1) << "a shot, not the horn of a tank aiming at itself";
    const glm::vec3 v = shells.back()->GetComponent<Engine::Rigidbody>()->velocity();
    const glm::vec3 ahead = Tank(0).transform().forward();
    // Height is dropped from both vectors, leaving the ground directions. A dot product above 0.95
    // means they lie within about 18 degrees of each other.
    EXPECT_GT(glm::dot(glm::normalize(glm::vec2(v.x, v.z)), glm::normalize(glm::vec2(ahead.x, ahead.z))),
              0.95f)
        << "the way the tank faces";
}

TEST_F(TankGamepadTest, TheActiveModuleFollowsTheDeviceUsedLast)
{
    auto* keyboard = Tank(0).GetComponent<TankKeyboardInput>();
    std::vector<std::string> changes;
    // The event is static and the handler refers to the local changes, so it has to be removed
    // before the test ends. The checks in between are EXPECTs, which let a failing run reach the
    // Remove.
    auto handle = TankInputModule::s_InputMethodChanged.Add(
        [&](bool isTouch) { changes.push_back(isTouch ? "touch" : "not touch"); });
    auto active = [&]() -> std::string
    {
        TankInputModule* m = TankInputModule::s_CurrentInputModule();
        return m == keyboard ? "keyboard" : m == &pad() ? "pad" : "other";
    };

    input().InjectKey(Engine::KeyCode::UpArrow, true);
    host().RunFrames(2);
    input().InjectKey(Engine::KeyCode::UpArrow, false);
    host().RunFrames(2);
    EXPECT_EQ(active(), "keyboard");
    m_Pad.SetStick(Stick::Left, {0, 1});
    host().RunFrames(2);
    EXPECT_EQ(active(), "pad") << "the stick takes over";
    // The stick is centred in the same step as the d-pad goes down, so the movement seen next
    // comes from the d-pad alone.
    m_Pad.SetStick(Stick::Left, {0, 0});
    m_Pad.SetButton(Engine::KeyCode::JoystickButton11, true); // the d-pad steers too,
    host().RunFrames(2);
    EXPECT_EQ(active(), "pad") << "and does not hand the tank to the keyboard module";
    EXPECT_TRUE(Tank(0).movement()->isMoving());
    m_Pad.SetButton(Engine::KeyCode::JoystickButton11, false);
    host().RunFrames(2);
    input().InjectKey(Engine::KeyCode::A, true);
    host().RunFrames(2);
    input().InjectKey(Engine::KeyCode::A, false);
    host().RunFrames(2);
    EXPECT_EQ(active(), "keyboard") << "and back";
    TankInputModule::s_InputMethodChanged.Remove(handle);
    // Three notices: to the keyboard, to the pad and back to the keyboard. Going from stick to
    // d-pad stays on the same module and adds none.
    EXPECT_EQ(changes, (std::vector<std::string>{"not touch", "not touch", "not touch"}))
        << "one notice per change of device";
}

// The stick is still pushed over when the pad goes, so nothing but the loss of the device can
// release it.
TEST_F(TankGamepadTest, APadPulledOutMidMatchStopsTheTankAndOnePluggedInDrivesIt)
{
    m_Pad.SetStick(Stick::Left, {1, 0});
    host().RunFor(0.3f);
    ASSERT_TRUE(Tank(0).movement()->isMoving());
    m_Pad.Detach();
    host().RunFrames(3);
    EXPECT_EQ(input().controllerCount(), 0);
    EXPECT_FALSE(Tank(0).movement()->isMoving()) << "released with the pad";
    const glm::vec3 stopped = Position();
    host().RunFor(0.5f);
    // Some distance is allowed for the tank to roll out after the input ends.
    EXPECT_LT(glm::length(Position() - stopped), 0.5f);

    // A separate controller object stands for the newly plugged pad, while m_Pad stays detached.
    Engine::Input::VirtualController another;
    ASSERT_TRUE(another.Attach()) << another.error();
    host().RunFrames(2);
    EXPECT_EQ(input().controllerCount(), 1) << "picked up without a restart";
    another.SetStick(Stick::Left, {0, 1});
    host().RunFor(0.6f);
    EXPECT_TRUE(Tank(0).movement()->isMoving());
    // Stick up is world +z, so the gain in z since the stop shows that the new pad is driving.
    EXPECT_GT(Position().z - stopped.z, 1.0f);
}
// The same set-up with a limit of one kill, so the first kill ends the match.
class GamepadMatchTest : public TankGamepadTest
{
protected:
    int KillLimit() const override { return 1; }
    // Press and release each get two frames, so that both are seen as separate events and one Tap
    // costs four frames.
    void Tap(Engine::KeyCode button)
    {
        m_Pad.SetButton(button, true);
        host().RunFrames(2);
        m_Pad.SetButton(button, false);
        host().RunFrames(2);
    }
};

// The whole match on the pad: aim with the right stick, charge and fire with the trigger until
// the kill ends it, then the end screen's Continue by d-pad and A, back to the menu.
TEST_F(GamepadMatchTest, AMatchIsPlayedToItsEndAndLeftWithThePad)
{
    Engine::UI::EventSystem::Of(host().world()); // a window's widget drawing makes it each frame
    // Ann faces +z, straight at Bea 14 away.
    Place(Tank(0), {0, 0, 0}, 0);
    Place(Tank(1), {0, 0, 14});
    Vostrel::GameManager& match = host().Match();
    auto playing = [&] { return match.state() == Vostrel::GameState::Playing; };
    int shots = 0;
    // Each round takes 0.25 s of charge and 1.05 s of waiting, the 1.3 added to t, so at most 31
    // shots are fired in the 40 s.
    for (float t = 0; t < 40 && playing(); t += 1.3f)
    {
        // The stick toward Bea, tilted as far as her distance asks.
        const glm::vec3 to = Tank(1).transform().position() - Position();
        const float distance = glm::length(glm::vec2(to.x, to.z));
        // The inverse of the pad's own aiming: the least distance gives the dead zone's edge and
        // the greatest gives 1. With a dead zone of 0.25 and distances from 4 to 24, say, 14 lies
        // halfway and gives 0.25 + 0.75 * 0.5 = 0.625.
        const float tilt = pad().m_AimDeadZone + (1 - pad().m_AimDeadZone) *
                                                     (distance - pad().m_MinAimDistance) /
                                                     (pad().m_MaxAimDistance - pad().m_MinAimDistance);
        // The lower bound of 0.35 keeps the stick out of the dead zone when Bea is very near, and
        // the upper one keeps it within full tilt.
        m_Pad.SetStick(Stick::Right, glm::normalize(glm::vec2(to.x, to.z)) * std::clamp(tilt, 0.35f, 1.0f));
        m_Pad.SetTrigger(Trigger::Right, 1.0f);
        host().RunFor(0.25f);
        m_Pad.SetTrigger(Trigger::Right, 0.0f);
        // Leaves the shell time to fly and land before the loop asks again whether the match goes
        // on.
        host().RunFor(1.05f);
        ++shots;
    }
    ASSERT_FALSE(playing()) << "Bea survived " << shots << " shots";
    EXPECT_EQ(Tank(0).score(), 1);
    m_Pad.SetStick(Stick::Right, {0, 0});
    ASSERT_TRUE(host().RunUntil([&] { return match.state() == Vostrel::GameState::PostGame; }, 20));

    // The end screen: the selection lands on Continue, A presses it.
    auto& nav = Engine::UI::EventSystem::Of(host().world()).navigator();
    std::string selected;
    // The predicate itself taps the d-pad and so runs four frames each time it is asked; the 20 s
    // counts only RunUntil's own frames. It taps on until the selection, which may be empty at
    // first, reaches Continue.
    ASSERT_TRUE(host().RunUntil(
        [&]
        {
            Tap(Engine::KeyCode::JoystickButton12);
            selected = nav.selected() ? nav.selected()->gameObject().name() : "";
            return selected == "Continue";
        },
        20))
        << "selected: " << selected;
    Tap(Engine::KeyCode::JoystickButton0);
    // The scene change takes frames after the press, so the menu is waited for by its scene name.
    EXPECT_TRUE(host().RunUntil([&] { return host().world().activeSceneName() == "LobbyScene"; }, 20))
        << "still in " << host().world().activeSceneName();
}
} // namespace
} // namespace VostrelTest
