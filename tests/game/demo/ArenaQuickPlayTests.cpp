// Quick play: an arena straight from the command line, the player against three computer tanks.
#include "camera/CameraFollow.h"
#include "demo/ArenaQuickPlay.h"
#include "game/support/HostMatch.h"
#include "input/InputSystem.h"
#include "match/GameManager.h"
#include "scene/Transform.h"
#include "shells/Shell.h"
#include "tank/TankBotInput.h"
#include "tank/TankGamepadInput.h"
#include "tank/TankKeyboardInput.h"
#include "tank/TankManager.h"
#include "tank/TankTouchInput.h"
#include "ui/BackButton.h"
#include "ui/InGameOptionsMenu.h"

#include <gtest/gtest.h>

using namespace Vostrel;

namespace
{
// Brings the tests that need a running fight to the same point: installs quick play on Dunes, then
// runs the host until the system reports Fighting, with 20 as the limit handed to RunUntil. The
// checks are EXPECT because ASSERT returns void from the function and cannot be used where a value
// is returned.
ArenaQuickPlay* Start(VostrelTest::HostMatch& host, bool autopilot)
{
    EXPECT_TRUE(ArenaQuickPlay::Install(host.world(), "Dunes", autopilot));
    auto* play = host.world().FindSystem<ArenaQuickPlay>();
    EXPECT_NE(play, nullptr);
    EXPECT_TRUE(host.RunUntil([&] { return play->step() == ArenaQuickPlay::Step::Fighting; }, 20));
    return play;
}
} // namespace

TEST(ArenaQuickPlay, ThePlayerDrivesOneTankAndThreeComputerTanksFight)
{
    VostrelTest::HostMatch host;
    Start(host, false);
    EXPECT_EQ(host.world().activeSceneName(), "Dunes");
    ASSERT_EQ(GameManager::Tanks().size(), 4u);
    for (TankControllers::TankManager* tank : GameManager::Tanks())
    {
        // Player number 0 is the one at the controls. The tanks all carry a bot input, so the
        // enabled flag decides who drives: on tank 0 the bot is off and keyboard and gamepad are
        // on, on tanks 1 to 3 it is the other way round.
        const bool player = tank->playerNumber() == 0;
        ASSERT_NE(tank->GetComponent<TankControllers::TankBotInput>(), nullptr);
        EXPECT_EQ(tank->GetComponent<TankControllers::TankBotInput>()->enabled(), !player)
            << tank->playerNumber();
        EXPECT_EQ(tank->GetComponent<TankControllers::TankKeyboardInput>()->enabled(), player);
        EXPECT_EQ(tank->GetComponent<TankControllers::TankGamepadInput>()->enabled(), player)
            << "a pad must not drive the computer's tanks";
    }
    host.RunFrames(2);
    ASSERT_TRUE(CameraControl::CameraFollow::s_InstanceExists());
    EXPECT_EQ(CameraControl::CameraFollow::s_Instance()->followed(), &host.Tank(0).transform())
        << "the camera follows the player, not a computer tank";
    // This test injects no input, so a shell turning up here is the computer tanks' doing.
    EXPECT_TRUE(host.RunUntil([&] { return !host.world().FindObjectsOfType<Shells::Shell>().empty(); }, 30))
        << "the computer tanks open fire";
}

TEST(ArenaQuickPlay, AFingerOnThePadDrivesThePlayersTank)
{
    VostrelTest::HostMatch host;
    Start(host, false);
    // Start only waits for the quick play's own step; driving is tested once the match itself is
    // in Playing.
    ASSERT_TRUE(host.RunUntil([&] { return host.Match().state() == GameState::Playing; }, 10));
    for (TankControllers::TankManager* tank : GameManager::Tanks())
        EXPECT_EQ(tank->GetComponent<TankControllers::TankTouchInput>()->enabled(), tank->playerNumber() == 0)
            << "the computer tanks leave the player's fingers alone";
    // A finger down in the lower-left movement area and dragged up and right, held for a second.
    Engine::InputSystem& input = host.world().System<Engine::InputSystem>();
    // A copy taken before the touch, so that the distance at the end covers the whole drive.
    const glm::vec3 before = host.Tank(0).transform().position();
    // The three events share finger id 3, which makes them one gesture. The frame after Down lets
    // the game take (150, 140) as the starting point before the finger moves by 100 in both
    // directions.
    input.InjectTouch(3, Engine::TouchAction::Down, {150, 140});
    host.RunFrames(1);
    input.InjectTouch(3, Engine::TouchAction::Move, {250, 240});
    host.RunFor(1.0f);
    input.InjectTouch(3, Engine::TouchAction::Up, {250, 240});
    host.RunFrames(1);
    EXPECT_GT(glm::distance(host.Tank(0).transform().position(), before), 1.0f) << "the player's tank drove";
}

TEST(ArenaQuickPlay, EscapePausesInPlayAndQuitsOnlyWithNoBackButtonListening)
{
    VostrelTest::HostMatch host;
    Start(host, false);
    ASSERT_TRUE(host.RunUntil([&] { return host.Match().state() == GameState::Playing; }, 10));
    Engine::InputSystem& input = host.world().System<Engine::InputSystem>();
    // Press and release get a frame each, so that the next call counts as a fresh press and not as
    // a key still held down.
    auto escape = [&]
    {
        input.InjectKey(Engine::KeyCode::Escape, true);
        host.RunFrames(1);
        input.InjectKey(Engine::KeyCode::Escape, false);
        host.RunFrames(1);
    };
    // The first press opens the pause overlay and the second closes it; neither may request a
    // quit.
    escape();
    EXPECT_FALSE(host.world().quitRequested());
    ASSERT_NE(UI::InGameOptionsMenu::s_Instance(), nullptr);
    EXPECT_TRUE(UI::InGameOptionsMenu::s_Instance()->gameObject().activeSelf()) << "the pause overlay";
    escape();
    EXPECT_FALSE(UI::InGameOptionsMenu::s_Instance()->gameObject().activeSelf());
    EXPECT_FALSE(host.world().quitRequested());
    // Nothing to go back from: Escape ends the quick play.
    for (const auto& button : UI::BackButton::s_buttonStack)
        if (button)
            button->gameObject().SetActive(false);
    // The last press proves something only with an empty stack, since quitting is tied to no back
    // button listening.
    ASSERT_TRUE(UI::BackButton::s_buttonStack.empty());
    escape();
    EXPECT_TRUE(host.world().quitRequested());
}

TEST(ArenaQuickPlay, OnAutopilotEveryTankFightsAndTheCameraFollowsOne)
{
    VostrelTest::HostMatch host;
    // With autopilot on, tank 0 has its bot input enabled too, unlike in the tests above.
    Start(host, true);
    for (TankControllers::TankManager* tank : GameManager::Tanks())
        EXPECT_TRUE(tank->GetComponent<TankControllers::TankBotInput>()->enabled());
    host.RunFrames(2);
    // Which tank is followed is left open, as no tank belongs to a player here; it only has to be
    // one.
    EXPECT_NE(CameraControl::CameraFollow::s_Instance()->followed(), nullptr);
}

TEST(ArenaQuickPlay, OnlyAnArenaOfTheMapListStartsIt)
{
    VostrelTest::HostMatch host;
    EXPECT_FALSE(ArenaQuickPlay::Install(host.world(), "Showcase"));
    EXPECT_FALSE(ArenaQuickPlay::Install(host.world(), "NoSuchArena"));
    // A refused install must leave nothing behind: after two failures the world still holds no
    // quick play system.
    EXPECT_EQ(host.world().FindSystem<ArenaQuickPlay>(), nullptr);
}
