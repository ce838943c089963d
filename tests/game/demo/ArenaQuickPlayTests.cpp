// Quick play: an arena straight from the command line, the player against three computer tanks.
#include "camera/CameraFollow.h"
#include "demo/ArenaQuickPlay.h"
#include "game/support/HostMatch.h"
#include "match/GameManager.h"
#include "shells/Shell.h"
#include "tank/TankBotInput.h"
#include "tank/TankGamepadInput.h"
#include "tank/TankKeyboardInput.h"
#include "tank/TankManager.h"

#include <gtest/gtest.h>

using namespace Vostrel;

namespace
{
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
    EXPECT_TRUE(host.RunUntil([&] { return !host.world().FindObjectsOfType<Shells::Shell>().empty(); }, 30))
        << "the computer tanks open fire";
}

TEST(ArenaQuickPlay, OnAutopilotEveryTankFightsAndTheCameraFollowsOne)
{
    VostrelTest::HostMatch host;
    Start(host, true);
    for (TankControllers::TankManager* tank : GameManager::Tanks())
        EXPECT_TRUE(tank->GetComponent<TankControllers::TankBotInput>()->enabled());
    host.RunFrames(2);
    EXPECT_NE(CameraControl::CameraFollow::s_Instance()->followed(), nullptr);
}

TEST(ArenaQuickPlay, OnlyAnArenaOfTheMapListStartsIt)
{
    VostrelTest::HostMatch host;
    EXPECT_FALSE(ArenaQuickPlay::Install(host.world(), "Showcase"));
    EXPECT_FALSE(ArenaQuickPlay::Install(host.world(), "NoSuchArena"));
    EXPECT_EQ(host.world().FindSystem<ArenaQuickPlay>(), nullptr);
}
