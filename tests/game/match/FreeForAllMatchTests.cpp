/*
 * Plays whole free-for-all matches on a local host, frame by frame, and checks the states a match
 * passes through: StartUp, a timed transition, Playing and PostGame. Lobby players become tanks
 * once the arena has loaded, and kills change the scores, start respawns and end the match at the
 * kill limit. The limit is set on the mode template before the match starts, and tests that kill
 * or remove tanks wait for Playing first. Other tests cover the respawn timing, players leaving
 * and the way back to the lobby.
 */
#include "core/Log.h"
#include "game/support/HostMatch.h"
#include "map/SpawnManager.h"
#include "match/GameManager.h"
#include "match/GameSettings.h"
#include "match/RespawningTank.h"
#include "match/rules/FreeForAll.h"
#include "net/NetworkServer.h"
#include "networking/NetworkManager.h"
#include "networking/NetworkPlayer.h"
#include "tank/TankDisplay.h"
#include "tank/TankHealth.h"
#include "tank/TankManager.h"
#include "tank/TankMovement.h"
#include "tank/TankShooting.h"
#include "ui/MainMenuUI.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using VostrelTest::HostMatch;

namespace
{
// Works once an arena is loaded, and the index must be that of an existing point, since the
// transform is read without a check.
glm::vec3 SpawnPosition(int index)
{
    return Map::SpawnManager::s_Instance()->GetSpawnPointTransformByIndex(index)->position();
}
} // namespace

TEST(FreeForAllMatch, AWholeMatchFromStartUpToPostGame)
{
    HostMatch host;
    host.StartLobby({"Ann", "Bea", "Cid"}, "ffa");
    // The lobby was opened with "ffa", so the template really is a FreeForAll; the cast itself
    // does not check this.
    static_cast<Rules::FreeForAll&>(host.modeTemplate()).m_KillLimit = 3;
    host.StartMatch("Dunes");
    GameManager& match = host.Match();

    // Every tank reaches the host, initialises and reports ready; then the match leaves StartUp.
    // The tanks are under control at once; the host waits 2 s before it tests for the end.
    ASSERT_TRUE(host.RunUntil([&] { return match.round() == 1; }));
    // The round number changes before the state does, so one more frame is run before the state is
    // read.
    host.RunFrames(1);
    EXPECT_EQ(match.state(), GameState::TimedTransition);
    for (int p = 0; p < 3; ++p)
    {
        EXPECT_TRUE(host.Tank(p).shooting()->canShoot()) << p;
        EXPECT_GT(host.Tank(p).movement()->speed(), 0) << p;
    }
    // Together with the next wait this brackets the 2 s delay: still in transition after 1.9 s,
    // playing at most 0.2 s later.
    host.RunFor(1.9f);
    EXPECT_EQ(match.state(), GameState::TimedTransition);
    ASSERT_TRUE(host.RunUntil([&] { return match.state() == GameState::Playing; }, 0.2f));
    EXPECT_EQ(match.round(), 1);
    for (int p = 0; p < 3; ++p)
    {
        TankControllers::TankManager& tank = host.Tank(p);
        // The positions are compared exactly: a tank is put right on the point with its own index
        // and has not moved since.
        EXPECT_EQ(tank.transform().position(), SpawnPosition(p))
            << "tank " << p << " starts on its own point";
        EXPECT_TRUE(tank.initialized());
        EXPECT_EQ(tank.playerName(), std::vector<std::string>({"Ann", "Bea", "Cid"})[static_cast<size_t>(p)]);
        EXPECT_FALSE(tank.player()->ready()) << "the match clears the ready flags once it starts";
    }

    // Ann kills Bea twice and Cid once; Cid destroys himself.
    host.Kill(0, host.Tank(1));
    // Two frames let the kill pass through the rules before the score is read.
    host.RunFrames(2);
    EXPECT_EQ(host.Tank(0).score(), 1);
    // The killer and the victim are the same player, which takes a point from Cid instead of
    // giving one.
    host.Kill(2, host.Tank(2));
    host.RunFrames(2);
    EXPECT_EQ(host.Tank(2).score(), -1) << "a suicide costs a point";
    // A respawn takes 5 s, so after 6 s both Bea and Cid are alive and can be killed again.
    host.RunFor(6); // everybody is back
    host.Kill(0, host.Tank(1));
    host.RunFrames(2);
    // Ann now has two of the three kills, so the match must go on.
    EXPECT_EQ(match.state(), GameState::Playing);
    host.Kill(0, host.Tank(2));
    host.RunFrames(2);
    EXPECT_TRUE(match.rulesProcessor()->matchOver()) << "the third kill reaches the limit";

    // The match is over for the rules at once, but the state reaches PostGame later.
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
    // The winner is named by the id of the tank type, not by a player index.
    EXPECT_EQ(match.rulesProcessor()->winnerId(), host.Tank(0).playerTankType().id);
    // The template's leaderboard, as every device's end screen reads it.
    std::vector<UI::LeaderboardElement> board = host.modeTemplate().GetLeaderboardElements();
    // The board is sorted by score, so Ann with 3 comes first and Cid with -1 last, after Bea with
    // 0.
    ASSERT_EQ(board.size(), 3u);
    EXPECT_EQ(board[0].description, "Ann");
    EXPECT_EQ(board[0].score, 3);
    EXPECT_TRUE(board[0].color == host.Tank(0).playerColor());
    EXPECT_EQ(board[2].description, "Cid");
    EXPECT_EQ(board[2].score, -1);
}

namespace
{
// One way to start a match. The name becomes part of the test's name, so it holds letters only,
// and the player list is not used for a single-player start.
struct StartUpCase
{
    const char* name;
    std::vector<std::string> players;
    bool singlePlayer;
    bool leavesStartUp;
};
} // namespace

class StartUpWaits : public ::testing::TestWithParam<StartUpCase>
{
};

// Starts a match in either of two ways and sees whether it gets to Playing. Multiplayer goes
// through the usual lobby helpers; single player sets up the level and takes each network step by
// hand.
TEST_P(StartUpWaits, ForEnoughReadyPlayers)
{
    const StartUpCase& c = GetParam();
    HostMatch host;
    if (c.singlePlayer)
    {
        host.settings().SetMapIndex(0);
        const Rules::ModeDetails& ffa = (*host.settings().m_ModeList)[0];
        // The level borrows the rules processor of the first mode in the list, so no mission rules
        // are needed to get the match going.
        host.settings().SetupSinglePlayer(0, Rules::ModeDetails("Patrol", "A level", ffa.rulesProcessor()));
        // A free port on the loopback address keeps the test independent of the machine's network.
        host.net().SetNetworkPort(0);
        host.net().SetServerBindAddress("127.0.0.1");
        host.net().StartSinglePlayerMode(nullptr);
        // The scene change must wait for the local player to be initialised, because the tank is
        // made for that player.
        ASSERT_TRUE(
            host.RunUntil([&] { return host.Players().size() == 1 && host.Players()[0]->m_Initialized; }));
        host.net().ProgressToGameScene();
        // There is no game manager until the arena has loaded, so its presence is tested before
        // its tanks are counted.
        ASSERT_TRUE(
            host.RunUntil([&] { return GameManager::s_Instance() && GameManager::Tanks().size() == 1; }));
    }
    else
    {
        host.StartLobby(c.players, "ffa");
        host.StartMatch("Dunes");
    }
    GameManager& match = host.Match();
    if (c.singlePlayer)
    {
        host.RunFrames(2);
        EXPECT_EQ(match.state(), GameState::Inactive) << "while the loading screen fades out";
    }
    // Three seconds cover the 2 s delay before Playing. For the lone multiplayer player the wait
    // has to run out, which gives false and is the expected result.
    bool left = host.RunUntil([&] { return match.state() == GameState::Playing; }, 3);
    EXPECT_EQ(left, c.leavesStartUp);
    if (!c.leavesStartUp)
    {
        EXPECT_EQ(match.state(), GameState::StartUp);
        EXPECT_FALSE(host.Player(0).ready()) << "a lone multiplayer player can never be ready";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StartUpWaits,
                         ::testing::Values(StartUpCase{"LoneMultiplayerPlayer", {"Ann"}, false, false},
                                           StartUpCase{"TwoPlayers", {"Ann", "Bea"}, false, true},
                                           StartUpCase{"SinglePlayerLevel", {"Ann"}, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace
{
// Seconds from the respawn order to each visible step of one tank's respawn, sampled every frame.
struct RespawnSteps
{
    // -1 means not seen yet. It keeps the first time of each step from being overwritten, and a
    // step that never comes fails the comparison.
    float leaderboard = -1, repositioned = -1, reappeared = -1;
};

// Runs 8 s of the match after a kill and notes when each step is first seen. The caller must read
// the death position and start the log capture before the kill, or the first changes would be
// missed.
RespawnSteps WatchRespawn(HostMatch& host, TankControllers::TankManager& tank, const glm::vec3& deathPosition,
                          Engine::LogCapture& log)
{
    RespawnSteps steps;
    float t = 0;
    bool hidden = false;
    for (; t < 8; t += HostMatch::kFrame)
    {
        host.RunFrames(1);
        // The first pass is the frame right after the kill, when the tank must already be hidden.
        if (t == 0)
        {
            EXPECT_FALSE(tank.display()->visibleObjectsActive()) << "the dead tank is hidden at once";
        }
        // The leaderboard is recognised by the line it writes to the log, not by looking at the
        // screen.
        if (steps.leaderboard < 0 && log.Contains("leaderboard: YOU DIED!"))
            steps.leaderboard = t;
        if (steps.repositioned < 0 && tank.transform().position() != deathPosition)
            steps.repositioned = t;
        // Remembers that the tank has been hidden once. Without it, a tank that was never hidden
        // would count as having reappeared in the first frame.
        hidden = hidden || !tank.display()->visibleObjectsActive();
        if (steps.reappeared < 0 && hidden && tank.display()->visibleObjectsActive())
            steps.reappeared = t;
    }
    return steps;
}
} // namespace

TEST(FreeForAllMatch, ARespawnShowsTheLeaderboardAfter1sMovesAfter4_5sAndReappearsAfter5s)
{
    HostMatch host;
    host.StartLobby({"Ann", "Bea"}, "ffa");
    host.StartMatch("Dunes");
    ASSERT_TRUE(host.RunUntil([&] { return host.Match().state() == GameState::Playing; }));
    TankControllers::TankManager& bea = host.Tank(1);
    const glm::vec3 death = bea.transform().position();
    Engine::LogCapture log;
    host.Kill(0, bea);
    RespawnSteps steps = WatchRespawn(host, bea, death, log);
    EXPECT_TRUE(log.Contains("Destroyed by playerNumber = 0"));
    // A step is noticed at the end of a frame but noted with the time at its start, and the timers
    // themselves advance in whole frames, so one and a half frames of error are allowed.
    const float frame = HostMatch::kFrame * 1.5f;
    EXPECT_NEAR(steps.leaderboard, 1.0f, frame);
    EXPECT_NEAR(steps.repositioned, 4.5f, frame);
    EXPECT_NEAR(steps.reappeared, 5.0f, frame);
    EXPECT_TRUE(bea.health()->isAlive());
    EXPECT_TRUE(host.world().FindObjectsOfType<RespawningTank>(true).empty()) << "the cycle removes itself";
}

TEST(FreeForAllMatch, TwoDeathsInOneFrameGetDifferentSpawnPoints)
{
    HostMatch host;
    host.StartLobby({"Ann", "Bea", "Cid"}, "ffa");
    host.StartMatch("Dunes");
    ASSERT_TRUE(host.RunUntil([&] { return host.Match().state() == GameState::Playing; }));
    Map::SpawnManager& spawns = *Map::SpawnManager::s_Instance();
    EXPECT_FALSE(spawns.spawnPoints[0]->isEmptyZone()) << "Ann stands in her zone";
    // No frame runs between the two kills, so both respawns look for a point at the same time.
    // Neither tank has arrived yet, and it is the mark on a chosen point that keeps the second
    // from getting it too.
    host.Kill(0, host.Tank(1));
    host.Kill(0, host.Tank(2));
    // Half a second more than a respawn takes, so both tanks are back on their points.
    host.RunFor(5.5f);
    const glm::vec3 bea = host.Tank(1).transform().position(), cid = host.Tank(2).transform().position();
    EXPECT_NE(bea, cid);
    int matched = 0;
    // Point 0 is left out because Ann stands there. Each tank found on another point adds 1, so 2
    // means both; a tank sent to Ann's point would leave the sum at 1.
    for (size_t i = 1; i < spawns.spawnPoints.size(); ++i)
    {
        const glm::vec3 p = spawns.spawnPoints[i]->spawnPointTransform().position();
        matched += (p == bea) + (p == cid);
    }
    EXPECT_EQ(matched, 2) << "both came back on empty points, never on Ann's";
}

TEST(FreeForAllMatch, TheLastButOneTankLeavingStartsTheBailOut)
{
    HostMatch host;
    host.StartLobby({"Ann", "Bea"}, "ffa");
    host.StartMatch("Dunes");
    GameManager& match = host.Match();
    ASSERT_TRUE(host.RunUntil([&] { return match.state() == GameState::Playing; }));
    Engine::LogCapture log;
    host.Kill(0, host.Tank(1)); // a respawn is under way when Bea leaves
    host.RunFor(0.5f);
    // Destroying the tank on the server is how a player's leaving looks to the match. With Bea
    // gone one tank is left, which is not enough to play on, and her unfinished respawn must not
    // get in the way.
    Engine::Net::NetworkServer::Destroy(host.Tank(1).gameObject());
    host.RunFrames(2);
    EXPECT_TRUE(match.hasEveryoneBailed());
    EXPECT_TRUE(log.Contains("GAME OVER"));
    EXPECT_EQ(match.state(), GameState::TimedTransition);
    // The host stays up for 3 s after the bail-out: still active after 2.8 s, and shut down within
    // the second that follows.
    host.RunFor(2.8f);
    EXPECT_NE(host.net().state(), Networking::NetworkState::Inactive) << "the host waits 3 s";
    ASSERT_TRUE(host.RunUntil([&] { return host.net().state() == Networking::NetworkState::Inactive; }, 1));
    // The menu loads once the loading screen has covered the arena.
    EXPECT_TRUE(host.RunUntil([&] { return host.world().activeSceneName() == "LobbyScene"; }, 1));
}

TEST(FreeForAllMatch, NoBailOutOnceTheMatchIsFinished)
{
    HostMatch host;
    host.StartLobby({"Ann", "Bea"}, "ffa");
    // With a limit of 1 the single kill below ends the match.
    static_cast<Rules::FreeForAll&>(host.modeTemplate()).m_KillLimit = 1;
    host.StartMatch("Dunes");
    GameManager& match = host.Match();
    ASSERT_TRUE(host.RunUntil([&] { return match.state() == GameState::Playing; }));
    host.Kill(0, host.Tank(1));
    ASSERT_TRUE(host.RunUntil([&] { return match.state() == GameState::PostGame; }));
    // The same departure as in the test above, but after the match has ended: the results stay up
    // and no bail-out starts.
    Engine::Net::NetworkServer::Destroy(host.Tank(1).gameObject());
    host.RunFrames(2);
    EXPECT_FALSE(match.hasEveryoneBailed());
    EXPECT_EQ(match.state(), GameState::PostGame);
}

TEST(FreeForAllMatch, CompletingTheGameReturnsEveryoneToTheLobbyForAnotherMatch)
{
    HostMatch host;
    host.StartLobby({"Ann", "Bea"}, "ffa");
    static_cast<Rules::FreeForAll&>(host.modeTemplate()).m_KillLimit = 1;
    host.StartMatch("Dunes");
    ASSERT_TRUE(host.RunUntil([&] { return host.Match().state() == GameState::Playing; }));
    host.Kill(1, host.Tank(0));
    ASSERT_TRUE(host.RunUntil([&] { return host.Match().state() == GameState::PostGame; }));
    // The end of the match has already set this page to Lobby. Writing Home here makes sure that
    // the check further down sees the value set by the return itself.
    UI::MainMenuUI::s_ReturnPage = UI::MenuPage::Home;
    // Ends the game as the rules do. The tank list and the players' links to their tanks are
    // cleared at once, while the scene change takes a while.
    host.Match().rulesProcessor()->CompleteGame();
    EXPECT_TRUE(GameManager::Tanks().empty());
    EXPECT_EQ(host.Player(0).tank(), nullptr) << "the players are unlinked from their tanks";
    ASSERT_TRUE(host.RunUntil([&] { return host.world().activeSceneName() == "LobbyScene"; }, 2));
    // A few frames let the menu scene settle, so that its duplicate settings object is gone before
    // the count below.
    host.RunFrames(3);
    EXPECT_EQ(host.net().state(), Networking::NetworkState::InLobby);
    EXPECT_EQ(UI::MainMenuUI::s_ReturnPage, UI::MenuPage::Lobby);
    ASSERT_EQ(host.Players().size(), 2u) << "the player records live through the scene changes";
    EXPECT_EQ(host.Player(1).playerName(), "Bea");
    EXPECT_EQ(host.world().FindObjectsOfType<GameSettings>().size(), 1u) << "the menu's copies went";

    // A second match on another arena starts afresh.
    host.StartMatch("Glacier");
    // The new arena has its own manager, so it is fetched again instead of using the one from the
    // first match.
    GameManager& rematch = host.Match();
    ASSERT_TRUE(host.RunUntil([&] { return rematch.state() == GameState::Playing; }));
    // Round, score and spawn point all start over, although the player records are the same as in
    // the first match.
    EXPECT_EQ(rematch.round(), 1);
    EXPECT_EQ(host.Tank(0).score(), 0);
    EXPECT_EQ(host.Tank(1).transform().position(), SpawnPosition(1));
}
