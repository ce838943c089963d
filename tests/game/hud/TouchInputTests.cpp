// Touch controls on the host's first tank in the game's own arena, with injected fingers.
#include "data/PlayerDataManager.h"
#include "game/support/HostMatch.h"
#include "input/InputSystem.h"
#include "match/GameManager.h"
#include "tank/TankManager.h"
#include "tank/TankShooting.h"
#include "tank/TankTouchInput.h"
#include "ui/CanvasGroup.h"
#include "ui/HUDController.h"
#include "ui/UIScript.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using TankControllers::TankTouchInput;
using VostrelTest::HostMatch;

namespace
{
// Runs a two-player match on the host and feeds finger events straight into the input system, so
// the same touch code that steers a real tank reads them. Positions are in pixels of a 1280 x 720
// screen at 320 dpi, and the expected values below follow from these numbers.
class TouchInArena : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The match has to be playing first: the helpers below look up the first tank and its
        // touch component, and a tank must be under control to drive or shoot.
        m_Host.StartLobby({"Ann", "Bea"}, "ffa");
        m_Host.StartMatch("Dunes");
        ASSERT_TRUE(m_Host.RunUntil([&] { return m_Host.Match().state() == GameState::Playing; }));
        // Every tank on this host answers to its fingers; only Ann's listens here.
        m_Host.Tank(1).GetComponent<TankTouchInput>()->SetEnabled(false);
        input().InjectScreen(1280, 720, 320);
        SetProfile(false, 1.0f);
    }
    Engine::InputSystem& input() { return m_Host.world().System<Engine::InputSystem>(); }
    TankTouchInput& touch() { return *m_Host.Tank(0).GetComponent<TankTouchInput>(); }
    // The profile is written first and the pad set up again afterwards, so that its areas are
    // worked out from the new values.
    void SetProfile(bool lefty, float thumbstick)
    {
        Data::PlayerDataManager::s_Instance()->SetLeftyMode(lefty);
        Data::PlayerDataManager::s_Instance()->SetThumbstickSize(thumbstick);
        touch().InitDirectionAndSize();
    }
    // Queues one finger event and then runs frames so that the touch component reads it before the
    // caller checks anything. More frames hold the finger where it is, which is how a drag drives
    // for a while or a shot charges.
    void Finger(int id, Engine::TouchAction action, glm::vec2 at, int frames = 1)
    {
        input().InjectTouch(id, action, at);
        m_Host.RunFrames(frames);
    }
    HostMatch m_Host;
};
} // namespace

TEST_F(TouchInArena, DragStrengthOnA320DpiScreenAndWithoutDpi)
{
    struct Case
    {
        float distance, dpi, strength;
    };
    // Strength is 0 up to 0.05 inch and grows evenly to 1 over the next 0.75 inch. At 320 dpi that
    // is 16 px and 240 px, so 136 px gives (136 - 16) / 240 = 0.5, and 400 px stays at 1. A dpi of
    // 0 counts as 72, so the range starts at 3.6 px and is 54 px long.
    for (Case c : {Case{16, 320, 0}, Case{256, 320, 1}, Case{400, 320, 1}, Case{136, 320, 0.5f},
                   Case{3.6f, 0, 0}, Case{3.6f + 0.6f * 72 * 0.75f, 0, 0.6f}})
        EXPECT_NEAR(touch().StrengthFor(c.distance, c.dpi), c.strength, 1e-4f)
            << c.distance << " at " << c.dpi;
}

TEST_F(TouchInArena, ThePadCentreFollowsAFingerDraggedTooFar)
{
    Finger(0, Engine::TouchAction::Down, {100, 100});
    EXPECT_EQ(touch().movementTouchId(), 0);
    EXPECT_EQ(touch().padCenter(), glm::vec2(100, 100));
    // The finger is now 400 px from the centre, more than the 288 px (0.9 inch at 320 dpi) the pad
    // allows, so the centre is pulled after it to 500 - 288 = 212.
    Finger(0, Engine::TouchAction::Move, {500, 100});
    EXPECT_NEAR(glm::length(glm::vec2(500, 100) - touch().padCenter()), 288.0f, 1e-3f);
    EXPECT_NEAR(touch().padCenter().x, 212.0f, 1e-3f);
    Finger(0, Engine::TouchAction::Up, {500, 100});
    // -1 means that no finger holds the pad.
    EXPECT_EQ(touch().movementTouchId(), -1);
}

TEST_F(TouchInArena, TheMovementAreaFollowsHandednessAndThumbstickSize)
{
    struct Case
    {
        bool lefty;
        float thumbstick, horizontal, vertical;
        bool steers; // a touch at 80 % x 10 %
    };
    // A thumbstick size of 0.5 gives three quarters of the full area, 0.225 x 0.3 instead of 0.3 x
    // 0.4. A size of 7 gives the same area as 1.
    for (Case c : {Case{true, 1, 0.3f, 0.4f, true}, Case{false, 1, 0.3f, 0.4f, false},
                   Case{false, 0.5f, 0.225f, 0.3f, false}, Case{false, 7.0f, 0.3f, 0.4f, false}})
    {
        SetProfile(c.lefty, c.thumbstick);
        EXPECT_NEAR(touch().horizontalArea(), c.horizontal, 1e-5f) << c.thumbstick;
        EXPECT_NEAR(touch().verticalArea(), c.vertical, 1e-5f) << c.thumbstick;
        // The touch lands at (1024, 72). The left-handed area starts at 70 % of the width, 896 px,
        // so the finger steers there; the right-handed one ends at 384 px, so the same finger aims
        // instead.
        Finger(3, Engine::TouchAction::Down, {0.8f * 1280, 0.1f * 720});
        EXPECT_EQ(touch().movementTouchId() == 3, c.steers) << c.lefty;
        EXPECT_EQ(touch().firingTouchId() == 3, !c.steers) << c.lefty;
        // Lifting the finger frees its role, so the next case starts with no finger held.
        Finger(3, Engine::TouchAction::Up, {0.8f * 1280, 0.1f * 720});
    }
    EXPECT_FLOAT_EQ(Data::PlayerDataManager::s_Instance()->thumbstickSize(), 7.0f)
        << "the saved value is kept";
}

TEST_F(TouchInArena, OneFingerSteersTheTankAnotherAimsAndFiresWhenLifted)
{
    TankControllers::TankShooting& gun = *m_Host.Tank(0).shooting();
    int shots = 0;
    gun.fired.Add([&] { ++shots; });
    const glm::vec3 start = m_Host.Tank(0).transform().position();
    UI::HUDController& hud = *UI::HUDController::s_Instance();

    Finger(0, Engine::TouchAction::Down, {150, 150});
    // Both positions are in the lower left, but the drag leaves the movement area upwards: a
    // finger keeps the role it got when it went down.
    Finger(0, Engine::TouchAction::Move, {150, 450}, 30);
    EXPECT_GT(glm::length(m_Host.Tank(0).transform().position() - start), 0.5f) << "the drag drives the tank";
    EXPECT_NEAR(hud.m_VPadGroup->alpha(), 0.65f, 1e-5f) << "the held pad shows at its held opacity";

    Finger(1, Engine::TouchAction::Down, {900, 500});
    EXPECT_EQ(touch().firingTouchId(), 1);
    // Held still for 20 frames, the finger charges the shot without firing it.
    Finger(1, Engine::TouchAction::Move, {900, 500}, 20);
    EXPECT_TRUE(gun.isCharging());
    EXPECT_EQ(shots, 0);
    Finger(1, Engine::TouchAction::Up, {900, 500}, 2);
    EXPECT_EQ(shots, 1) << "lifting the aiming finger fires while the other steers";
    EXPECT_EQ(touch().movementTouchId(), 0);

    // The opacity falls from 0.65 at 2 per second: 0.45 after 0.1 s, and the floor of 0.3 after
    // 0.175 s. The tolerance leaves room for the frame that the lift itself takes.
    Finger(0, Engine::TouchAction::Up, {150, 450});
    m_Host.RunFor(0.1f);
    EXPECT_NEAR(hud.m_VPadGroup->alpha(), 0.45f, 0.04f) << "back to 0.3 at 2 per second";
    m_Host.RunFor(0.15f);
    EXPECT_FLOAT_EQ(hud.m_VPadGroup->alpha(), 0.3f);
}

TEST_F(TouchInArena, TheUiScriptsFingerSteersThroughThePad)
{
    auto& script = m_Host.world().System<UI::UIScript>();
    // The script gives positions as fractions of the screen, so the finger goes down at (128,
    // 144), inside the right-handed movement area, and is dragged up to 432 px.
    script.SetSteps(UI::UIScript::Parse("finger-down 0.1 0.2\n"
                                        "finger-move 0.1 0.6\n"
                                        "wait 0.5\n"
                                        "finger-up\n",
                                        "pad.ui"),
                    "pad.ui");
    const glm::vec3 start = m_Host.Tank(0).transform().position();
    // A few frames are enough for the script to put its finger down, and the 0.5 s wait keeps it
    // there while the next line looks.
    m_Host.RunFrames(3);
    EXPECT_GE(touch().movementTouchId(), 0) << "the script's finger is the movement finger";
    ASSERT_TRUE(m_Host.RunUntil([&] { return script.finished(); }, 2));
    EXPECT_FALSE(script.failed()) << script.failure();
    // The script can finish in the frame that lifts the finger; one more frame lets the pad read
    // the lift.
    m_Host.RunFrames(1);
    EXPECT_EQ(touch().movementTouchId(), -1) << "lifted";
    EXPECT_GT(glm::length(m_Host.Tank(0).transform().position() - start), 0.3f);
}
