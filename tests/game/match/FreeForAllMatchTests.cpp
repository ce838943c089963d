#include "game/support/HostMatch.h"
#include "map/SpawnManager.h"
#include "match/GameManager.h"
#include "match/GameSettings.h"
#include "match/rules/FreeForAll.h"
#include "networking/NetworkManager.h"
#include "networking/NetworkPlayer.h"
#include "tank/TankDisplay.h"
#include "tank/TankHealth.h"
#include "tank/TankManager.h"
#include "ui/MainMenuUI.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using VostrelTest::HostMatch;

namespace
{
glm::vec3 SpawnPosition(int index)
{
    return Map::SpawnManager::s_Instance()->GetSpawnPointTransformByIndex(index)->position();
}
} // namespace

TEST(FreeForAllMatch, AWholeMatchFromStartUpToPostGame)
{
    HostMatch host;
    host.StartLobby({"Ann", "Bea", "Cid"}, "ffa");
    static_cast<Rules::FreeForAll&>(host.modeTemplate()).m_KillLimit = 3;
    host.StartMatch("Dunes");
    GameManager& match = host.Match();

    // Every tank reaches the host, initialises and reports ready; then the match leaves StartUp.
    ASSERT_TRUE(host.RunUntil([&] { return match.state() == GameState::Playing; }));
    EXPECT_EQ(match.round(), 1);
    for (int p = 0; p < 3; ++p)
    {
        TankControllers::TankManager& tank = host.Tank(p);
        EXPECT_EQ(tank.transform().position(), SpawnPosition(p))
            << "tank " << p << " starts on its own point";
        EXPECT_TRUE(tank.initialized());
        EXPECT_EQ(tank.playerName(), std::vector<std::string>({"Ann", "Bea", "Cid"})[static_cast<size_t>(p)]);
        EXPECT_FALSE(tank.player()->ready()) << "the match clears the ready flags once it starts";
    }

    // Ann kills Bea twice and Cid once; Cid destroys himself.
    host.Kill(0, host.Tank(1));
    host.RunFrames(2);
    EXPECT_EQ(host.Tank(0).score(), 1);
    host.Kill(2, host.Tank(2));
    host.RunFrames(2);
    EXPECT_EQ(host.Tank(2).score(), -1) << "a suicide costs a point";
    host.RunFor(6); // everybody is back
    host.Kill(0, host.Tank(1));
    host.RunFrames(2);
    EXPECT_EQ(match.state(), GameState::Playing);
    host.Kill(0, host.Tank(2));
    host.RunFrames(2);
    EXPECT_TRUE(match.rulesProcessor()->matchOver()) << "the third kill reaches the limit";

    ASSERT_TRUE(host.RunUntil([&] { return match.state() == GameState::PostGame; }, 5));
    EXPECT_TRUE(match.gameIsFinished()) << "RpcGameEnd reached the local client";
    EXPECT_EQ(UI::MainMenuUI::s_ReturnPage, UI::MenuPage::Lobby);
    // Ann 3, Bea 0, Cid -1: ranks and awards in order of score.
    EXPECT_EQ(host.Tank(0).rank(), 1);
    EXPECT_EQ(host.Tank(0).awardCurrency(), 100);
    EXPECT_EQ(host.Tank(1).rank(), 2);
    EXPECT_EQ(host.Tank(1).awardCurrency(), 50);
    EXPECT_EQ(host.Tank(2).rank(), 3);
    EXPECT_EQ(host.Tank(2).awardCurrency(), 25);
    EXPECT_EQ(match.rulesProcessor()->winnerId(), host.Tank(0).playerTankType().id);
}
