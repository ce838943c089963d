// The network player on a host: the tank request that waits for the spawn manager, the game
// details it sends once, and the host's own copy of them.
#include "game/support/HostMatch.h"
#include "map/SpawnManager.h"
#include "match/GameSettings.h"
#include "net/NetworkServer.h"
#include "networking/MatchEventLog.h"
#include "networking/NetworkManager.h"
#include "networking/NetworkPlayer.h"
#include "scene/GameObject.h"
#include "scene/World.h"

#include <gtest/gtest.h>

namespace
{
using namespace Vostrel::Networking;

class NetworkPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        seen = MatchEventLog::reported().Add([this](const nlohmann::ordered_json& line)
                                             { events.push_back(line["event"].get<std::string>()); });
    }
    void TearDown() override { MatchEventLog::reported().Remove(seen); }
    int Count(const std::string& event) const
    {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }

    VostrelTest::HostMatch host;
    std::vector<std::string> events;
    Engine::EventHandle seen = 0;
};

TEST_F(NetworkPlayerTest, TankRequestBeforeTheSpawnManagerWaitsForItAndRunsOnce)
{
    host.StartLobby({"Ann", "Bea"}, "ffa");
    NetworkPlayer& player = host.Player(1);
    ASSERT_FALSE(Vostrel::Map::SpawnManager::s_InstanceExists());
    player.CmdClientReadyInGameScene();
    player.CmdClientReadyInGameScene();
    EXPECT_TRUE(player.lateSetupOfClientPlayer());
    EXPECT_EQ(player.tank(), nullptr);

    Engine::GameObject& spawns = host.world().CreateGameObject("Spawns");
    spawns.AddComponent<Vostrel::Map::SpawnManager>();
    EXPECT_FALSE(player.lateSetupOfClientPlayer());
    ASSERT_NE(player.tank(), nullptr);
    auto* first = player.tank();

    // A second spawn manager registering later asks for nothing more.
    host.world().Destroy(spawns);
    host.RunFrames(1);
    host.world().CreateGameObject("Spawns again").AddComponent<Vostrel::Map::SpawnManager>();
    EXPECT_EQ(player.tank(), first);
}

TEST_F(NetworkPlayerTest, GameDetailsGoOutOncePerPlayerAndChangeNothingOnTheHost)
{
    host.StartLobby({"Ann", "Bea"}, "ffa");
    EXPECT_EQ(Count("RpcSetGameSettings"), 2) << "one per player that completed its initial values";

    NetworkPlayer& player = host.Player(1);
    player.CmdSetInitialValues(0, 0, 0, "Bea again");
    host.RunFrames(2);
    EXPECT_EQ(Count("RpcSetGameSettings"), 2) << "initialised twice sends the details once";
    EXPECT_EQ(player.playerName(), "Bea again");

    // The host already has the values: the RPC leaves its settings alone, but its own record
    // still tells the menu that the details are there.
    Vostrel::GameSettings& settings = host.settings();
    settings.SetMapIndex(1);
    int detailsReady = 0;
    NetworkPlayer* own = NetworkPlayer::s_LocalPlayer();
    ASSERT_NE(own, nullptr);
    own->gameDetailsReady.Add([&] { ++detailsReady; });
    int modeUpdated = 0;
    host.net().gameModeUpdated.Add([&] { ++modeUpdated; });
    own->RpcSetGameSettings(0, 2);
    EXPECT_EQ(settings.mapIndex(), 1);
    EXPECT_EQ(settings.modeIndex(), 0);
    EXPECT_EQ(detailsReady, 1);
    EXPECT_EQ(modeUpdated, 1);
}

TEST_F(NetworkPlayerTest, IdsStayDenseWhenAPlayerLeaves)
{
    host.StartLobby({"Ann", "Bea", "Cid"}, "ffa");
    NetworkPlayer& cid = host.Player(2);
    // Bea's controller leaves the host's connection: the layer removes her player over the network.
    ASSERT_TRUE(Engine::Net::ClientScene::RemovePlayer(1));
    ASSERT_TRUE(host.RunUntil([&] { return host.net().connectedPlayers().size() == 2; }));
    EXPECT_EQ(cid.playerId(), 1);
    EXPECT_EQ(host.net().GetPlayerById(1), &cid);
    EXPECT_EQ(host.Player(0).playerId(), 0);
}
} // namespace
