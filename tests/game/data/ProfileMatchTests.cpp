// One headless host world on the game's content plays a free-for-all to a small kill limit with a
// data directory of its own: the gears won reach the save file, the next start of the game loads
// them, and "analytics.jsonl" tells the match as it went. The kills go through the host-side
// damage path (no computer-driven tanks yet).
#include "app/Analytics.h"
#include "app/Files.h"
#include "data/DataStore.h"
#include "data/EncryptedJsonSaver.h"
#include "data/PlayerDataManager.h"
#include "game/support/HostMatch.h"
#include "match/GameManager.h"
#include "match/GameSettings.h"
#include "match/rules/FreeForAll.h"
#include "match/rules/ModeList.h"
#include "networking/NetworkManager.h"
#include "networking/NetworkPlayer.h"
#include "support/TempDir.h"
#include "tank/TankManager.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace Vostrel;
using VostrelTest::HostMatch;
using Json = Engine::Json;

namespace
{
// Splits the log at line ends and parses each line as a JSON document of its own, so the vector
// keeps the order in which the events stand in the file.
std::vector<Json> AnalyticsLines(const std::filesystem::path& dataDirectory)
{
    std::vector<Json> lines;
    std::istringstream in(Engine::Files::ReadAllText(dataDirectory / "analytics.jsonl"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(Json::parse(line));
    return lines;
}

// Drops everything but the event names, in file order, so a whole run can be compared with one
// expected list.
std::vector<std::string> Names(const std::vector<Json>& lines)
{
    std::vector<std::string> names;
    for (const Json& line : lines)
        names.push_back(line["name"]);
    return names;
}
} // namespace

TEST(ProfileMatch, GearsWonReachTheSaveAndTheAnalyticsTellTheMatch)
{
    Engine::Testing::TempDir root;
    const std::filesystem::path data = root.path() / "data";
    // Filled while the first host runs and read after it is gone, when its tanks can no longer be
    // asked.
    std::vector<std::string> tankIds;
    {
        // The host has a block of its own: its destruction ends the first run before a second host
        // opens the same directory, and the event log is read after both have gone.
        HostMatch host(data);
        host.StartLobby({"Ann", "Bea", "Cid"}, "ffa");
        // The limit goes onto the mode's template before the match starts, so three kills by one
        // player end it. The cast is unchecked and relies on the lobby having been opened with
        // "ffa".
        static_cast<Rules::FreeForAll&>(host.modeTemplate()).m_KillLimit = 3;
        host.StartMatch("Dunes");
        GameManager& match = host.Match();
        ASSERT_TRUE(host.RunUntil([&] { return match.state() == GameState::Playing; }));
        // The test does not choose the tanks, so their ids are taken from the live match for the
        // comparisons with the log below.
        for (int p = 0; p < 3; ++p)
            tankIds.push_back(host.Tank(p).playerTankType().id);

        // Player 0 makes all three kills: player 1, player 2, then player 1 again once it has come
        // back. That reaches the limit of 3 without a fourth player.
        host.Kill(0, host.Tank(1));
        host.RunFrames(2);
        host.Kill(0, host.Tank(2));
        host.RunFrames(2);
        // The wait also gives the match its length, which the log must report as more than 5
        // seconds.
        host.RunFor(6); // both are back
        host.Kill(0, host.Tank(1));
        ASSERT_TRUE(host.RunUntil([&] { return match.state() == GameState::PostGame; }, 5));

        // The result screen banks the gears once the awards are known.
        // All three players are local players of this one device: 100 + 50 + 25.
        EXPECT_EQ(Data::PlayerDataManager::s_Instance()->currency(), 175);
        // The file is read into a separate record while the host is still running, so the 175 can
        // come neither from the manager's memory nor from a save made at shutdown.
        Data::DataStore saved;
        ASSERT_TRUE(Data::EncryptedJsonSaver().Load(saved));
        EXPECT_EQ(saved.currency, 175) << "the gears reach the file at once";
    }
    {
        HostMatch next(data); // the next start of the game on the same device
        ASSERT_NE(Data::PlayerDataManager::s_Instance(), nullptr);
        EXPECT_EQ(Data::PlayerDataManager::s_Instance()->currency(), 175);
    }

    const std::vector<Json> lines = AnalyticsLines(data);
    std::vector<std::string> match;
    // A search that may only match at position 0 is a "starts with" test. The PlayerUsed events
    // are left out of the ordered list, and those for tanks are counted separately below.
    for (const std::string& name : Names(lines))
        if (name.rfind("PlayerUsed", 0) != 0)
            match.push_back(name);
    // Each kill writes these three events in this order, so the expected list has 1 + 3 * 3 + 1 =
    // 11 names. The comparison is exact, so the second start must add no match events.
    const std::vector<std::string> kill = {"MultiplayerTankKilled", "MultiplayerDeath", "MultiplayerKill"};
    std::vector<std::string> expected = {"MultiplayerGameStarted"};
    for (int k = 0; k < 3; ++k)
        expected.insert(expected.end(), kill.begin(), kill.end());
    expected.push_back("MultiplayerGameCompleted");
    EXPECT_EQ(match, expected);

    int tanksReported = 0;
    for (const Json& line : lines)
    {
        const Json& p = line["parameters"];
        if (line["name"] == "PlayerUsedTankInGame")
        {
            ++tanksReported;
            EXPECT_EQ(p["isSinglePlayer"], false);
        }
        if (line["name"] == "MultiplayerGameStarted")
        {
            EXPECT_EQ(p["mapId"], "dunes");
            EXPECT_EQ(p["modeId"], "ffa");
            EXPECT_EQ(p["numberOfPlayers"], 3);
        }
        if (line["name"] == "MultiplayerTankKilled")
        {
            // Player 0 fired every shot, so its tank is the killer in all three events, whoever
            // was hit.
            EXPECT_EQ(p["killerTankId"], tankIds[0]);
            EXPECT_EQ(p["weaponId"], "test");
        }
        if (line["name"] == "MultiplayerKill")
        {
            EXPECT_EQ(line["type"], "heatmap");
        }
        if (line["name"] == "MultiplayerGameCompleted")
        {
            EXPECT_EQ(p["numberOfPlayers"], 3) << "the players who finished the match";
            EXPECT_EQ(p["winningTankId"], tankIds[0]);
            EXPECT_GT(p["timeInSeconds"].get<int>(), 5);
        }
    }
    // One event per player, not per tank put into the world: players 1 and 2 came back after being
    // destroyed, yet the count stays at three.
    EXPECT_EQ(tanksReported, 3);
}

TEST(ProfileMatch, ASinglePlayerLevelReportsItsStartAndSuicidesWithoutMatchEvents)
{
    Engine::Testing::TempDir root;
    const std::filesystem::path data = root.path() / "data";
    {
        HostMatch host(data);
        const Rules::ModeDetails& ffa = (*host.settings().m_ModeList)[0];
        // The level borrows the rules of the first listed mode under a name of its own.
        host.settings().SetupSinglePlayer(0, Rules::ModeDetails("Patrol", "A level", ffa.rulesProcessor()));
        // Port 0 lets the system pick a free port and the loopback address keeps the server on
        // this machine, so runs side by side do not collide.
        host.net().SetNetworkPort(0);
        host.net().SetServerBindAddress("127.0.0.1");
        host.net().StartSinglePlayerMode(nullptr);
        // The size is tested first, so the list is not indexed while it is empty. The game scene
        // is asked for only after the local player is initialized.
        ASSERT_TRUE(
            host.RunUntil([&] { return host.Players().size() == 1 && host.Players()[0]->m_Initialized; }));
        host.net().ProgressToGameScene();
        // The instance is tested before the tanks are counted, because the match manager appears
        // only with the game scene.
        ASSERT_TRUE(
            host.RunUntil([&] { return GameManager::s_Instance() && GameManager::Tanks().size() == 1; }));
        ASSERT_TRUE(host.RunUntil([&] { return host.Match().state() == GameState::Playing; }, 5));
        host.Kill(0, host.Tank(0)); // destroyed by its own fire
        host.RunFrames(2);
    }
    const std::vector<Json> lines = AnalyticsLines(data);
    // The exact list also shows what is absent: a tank destroyed by its own player gives neither a
    // kill nor a death event.
    EXPECT_EQ(Names(lines), (std::vector<std::string>{"PlayerUsedTankInGame", "SinglePlayerLevelStarted",
                                                      "SinglePlayerSuicide"}));
    // The comparison above does not stop the test when it fails, so the size is asserted before
    // the lines are indexed.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["parameters"]["isSinglePlayer"], true);
    EXPECT_EQ(lines[1]["parameters"]["mapId"], "sp_desert_patrol");
    EXPECT_EQ(lines[2]["parameters"]["weaponId"], "test");
}
