// Whole network games across real processes on 127.0.0.1: the matchmaker, a headless host
// and headless guests, compared through the event logs every device writes.
#include "NetGameFixture.h"
#include "networking/MatchEventLog.h"
#include "support/FreePort.h"
#include "support/Processes.h"
#include "support/TempDir.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <limits>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

namespace
{
using namespace Engine::Testing;
using Json = nlohmann::ordered_json;
using Vostrel::Networking::MatchEventLog;

class NetGame : public NetGameFixture
{
protected:
    static int FreeTcpPort() { return FreePort(SOCK_STREAM); }
    // A discovery port of this test's own.
    static int FreeUdpPort() { return FreePort(SOCK_DGRAM, INADDR_ANY); }
};
} // namespace

namespace
{
// A whole match to one kill takes 15-30 s on an idle machine, but a suicide costs a point, so
// bots that keep blowing themselves up can stretch it to minutes (84 s and over 190 s were seen
// under load). Each device's own run limit stays above the test's wait, so a slow match fails
// here and not by a device quitting; the whole test stays inside ctest's 300 s.
constexpr double MATCH_SECONDS = 250;

constexpr const char* BAIL_TEXT =
    "Everyone left the arena, press the pause / escape button to exit the game :O";

TEST_F(NetGame, OnePlayerHostStartsItsMatchAlone)
{
    Process& host =
        Start("solo", {"--host", "--players", "1", "--port", "0", "--matchmaker", UnansweredMatchmaker()}, 4);
    ASSERT_TRUE(WaitForEvent("solo", "RpcRoundPlaying", 10)) << host.Output();
    EXPECT_EQ(host.Wait(10), 0) << host.Output();
    EXPECT_TRUE(host.OutputContains("hosting a one-player game")) << host.Output();

    std::vector<Json> events = Events("solo");
    std::vector<Json> scenes = Only(events, "SceneChanged");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]["onServer"], true);
    EXPECT_EQ(scenes[0]["sceneName"], "Dunes");
    EXPECT_EQ(scenes[1]["onServer"], false) << "the host's own client hands over too";
    ASSERT_EQ(Only(events, "RpcRoundStarting").size(), 1u);
    EXPECT_EQ(Only(events, "RpcRoundStarting")[0]["isSinglePlayer"], true);
    EXPECT_TRUE(Only(events, "MatchCreated").empty()) << "a one-player game needs no matchmaker";
}

TEST_F(NetGame, GuestIsRefusedInGameAndAKilledGuestIsNoticedWithinTwoSeconds)
{
    std::string url = StartMatchmaker();
    Process& host = Start("host", {"--host", "--matchmaker", url, "--players", "2", "--port", "0"});
    ASSERT_TRUE(WaitForEvent("host", "MatchCreated", 10)) << host.Output();
    const std::string id = Only(Events("host"), "MatchCreated").at(0)["networkId"];
    Process& guest = Start("guest", {"--join", "--matchmaker", url});
    ASSERT_TRUE(WaitForEvent("guest", "RpcRoundPlaying", 15)) << guest.Output() << host.Output();

    // Matches cannot be joined once started: the host closes the connection at once.
    Process& late = Start("late", {"--join", "--matchmaker", url, "--match", id});
    EXPECT_EQ(late.Wait(10), 3) << late.Output();
    EXPECT_TRUE(late.OutputContains("the host closed the connection")) << late.Output();
    EXPECT_TRUE(Only(Events("late"), "SceneChanged").empty());

    guest.KillGroup();
    auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitForEvent("host", "ServerClientDisconnected", 5)) << host.Output();
    double noticed = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
    EXPECT_LT(noticed, 2.6) << "silence noticed after " << noticed << " s";

    ASSERT_TRUE(WaitForEvent("host", "RpcDisplayEveryoneBailed", 5)) << host.Output();
    EXPECT_EQ(Only(Events("host"), "RpcDisplayEveryoneBailed")[0]["text"], BAIL_TEXT);
    EXPECT_TRUE(host.WaitForOutput(std::string("GAME OVER: ") + BAIL_TEXT, 2)) << host.Output();
    // Three seconds later the host leaves the arena on its own.
    EXPECT_EQ(host.Wait(10), 0) << host.Output();
}

TEST_F(NetGame, MatchmakerKilledMidLobbyIsReportedAndEveryoneKeepsRunning)
{
    std::string url = StartMatchmaker();
    Process& host = Start("host", {"--host", "--matchmaker", url, "--players", "3", "--port", "0"});
    ASSERT_TRUE(WaitForEvent("host", "MatchCreated", 10)) << host.Output();
    Process& guest = Start("guest", {"--join", "--matchmaker", url});
    ASSERT_TRUE(WaitForEvent("guest", "RpcSetGameSettings", 10)) << guest.Output();

    m_Matchmaker->KillGroup();
    Process& newcomer = Start("newcomer", {"--join", "--matchmaker", url});
    EXPECT_TRUE(newcomer.WaitForOutput("the matchmaker did not answer", 10)) << newcomer.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(host.Running()) << host.Output();
    EXPECT_TRUE(guest.Running()) << guest.Output();
    EXPECT_TRUE(newcomer.Running()) << newcomer.Output();

    // Leaving still works: the host cannot destroy its match at the service, says so and stops.
    host.Signal(SIGTERM);
    EXPECT_EQ(host.Wait(15), 0) << host.Output();
    EXPECT_TRUE(host.OutputContains("Failed to terminate matchmaking game.")) << host.Output();
    EXPECT_EQ(guest.Wait(10), 0) << guest.Output();
    EXPECT_TRUE(guest.OutputContains("the host has gone")) << guest.Output();
}

TEST_F(NetGame, LoneHostServesItsOwnMatchmakerAndFillsTheMatchWithBotGuests)
{
    // Nothing answers at this URL, so the host serves matches itself, on that same port.
    std::string url = UnansweredMatchmaker();
    Process& host = Start("host", {"--host", "--matchmaker", url, "--bots", "2", "--port", "0"});
    EXPECT_TRUE(host.WaitForOutput("started one in this process on " + url, 10)) << host.Output();
    ASSERT_TRUE(WaitForEvent("host", "RpcRoundPlaying", 20)) << host.Output();
    std::filesystem::path botEvents = m_Dir.path() / "host" / "events-bot2.jsonl";
    ASSERT_TRUE(
        WaitUntil([&] { return !Only(MatchEventLog::Read(botEvents), "RpcRoundPlaying").empty(); }, 10))
        << "bot 2 did not reach the arena";
    EXPECT_EQ(Only(Events("host"), "RpcPrepareForLoad").size(), 3u) << "host and two bots";

    // A host killed outright takes its bots with it.
    host.Signal(SIGKILL);
    EXPECT_TRUE(WaitUntil([&] { return !host.GroupAlive(); }, 10)) << "a bot guest outlived its host";
}

// The best score any update showed: the match ends the moment one reaches the kill limit, and the
// blast that scored it can take its shooter too (a suicide, one point back), so the final table may
// show the winner below the limit.
int BestScoreShown(const std::vector<Json>& scoreUpdates)
{
    int best = std::numeric_limits<int>::min();
    for (const Json& update : scoreUpdates)
        for (const Json& score : update["scores"])
            best = std::max(best, score.get<int>());
    return best;
}

std::vector<std::string> Texts(const std::vector<Json>& events, const std::string& key)
{
    std::vector<std::string> texts;
    for (const Json& e : events)
        texts.push_back(e[key].dump());
    return texts;
}

TEST_F(NetGame, HostAndTwoBotGuestsPlayAFreeForAllAndEveryDeviceAgreesOnIt)
{
    std::string url = StartMatchmaker();
    Process& host =
        Start("host",
              {"--host", "--matchmaker", url, "--players", "3", "--kill-limit", "1", "--bot", "--port", "0"},
              MATCH_SECONDS);
    ASSERT_TRUE(WaitForEvent("host", "MatchCreated", 10)) << host.Output();
    const std::string name = Only(Events("host"), "MatchCreated").at(0)["name"];
    EXPECT_EQ(name, "|FFA| host");
    Process& first =
        Start("guest1", {"--join", "--matchmaker", url, "--match", name, "--bot"}, MATCH_SECONDS);
    Process& second = Start("guest2", {"--join", "--matchmaker", url, "--bot"}, MATCH_SECONDS);

    // Played, ranked, back in the lobby and listed again; then everyone leaves on their own.
    ASSERT_EQ(host.Wait(MATCH_SECONDS - 10), 0) << host.Output();
    EXPECT_EQ(first.Wait(20), 0) << first.Output();
    EXPECT_EQ(second.Wait(20), 0) << second.Output();
    EXPECT_TRUE(host.OutputContains("-- match over --")) << host.Output();

    const std::vector<Json> hostEvents = Events("host");
    const std::vector<std::string> kills = Texts(Only(hostEvents, "RpcAnnounceKill"), "msg");
    ASSERT_FALSE(kills.empty());
    const std::vector<Json> results = Only(hostEvents, "MatchResults");
    ASSERT_EQ(results.size(), 1u);
    const Json table = results[0]["players"];
    ASSERT_EQ(table.size(), 3u) << "every device's tank was known to the host";
    EXPECT_EQ(table[0]["rank"], 1);
    EXPECT_GE(BestScoreShown(Only(hostEvents, "RpcUpdateHudScore")), 1) << "a player reached the kill limit";
    EXPECT_EQ(Only(hostEvents, "RankSet").size(), 3u);
    EXPECT_EQ(Only(hostEvents, "AwardSet").size(), 3u);
    for (const char* guest : {"guest1", "guest2"})
    {
        SCOPED_TRACE(guest);
        const std::vector<Json> events = Events(guest);
        EXPECT_EQ(Only(events, "RpcRoundStarting").size(), 1u);
        EXPECT_EQ(Texts(Only(events, "RpcAnnounceKill"), "msg"), kills) << "the same kills in the same order";
        EXPECT_EQ(Only(events, "RpcUpdateHudScore").back()["scores"],
                  Only(hostEvents, "RpcUpdateHudScore").back()["scores"]);
        ASSERT_EQ(Only(events, "MatchResults").size(), 1u);
        EXPECT_EQ(Only(events, "MatchResults")[0]["players"], table) << "the same final table";
        EXPECT_EQ(Only(events, "SceneChanged").back()["sceneName"], "LobbyScene");
    }
    // The match was hidden while played and shown again back in the lobby.
    const std::vector<Json> listings = Only(hostEvents, "MatchListed");
    ASSERT_EQ(listings.size(), 2u);
    EXPECT_EQ(listings[0]["listed"], false);
    EXPECT_EQ(listings[1]["listed"], true);
    const std::vector<Json> scenes = Only(hostEvents, "SceneChanged");
    ASSERT_GE(scenes.size(), 3u);
    EXPECT_EQ(scenes.front()["sceneName"], "Dunes");
    EXPECT_EQ(scenes.back()["sceneName"], "LobbyScene");
}

TEST_F(NetGame, DirectHostAndTwoBotGuestsPlayAFreeForAllWithoutAMatchmaker)
{
    // A direct game asks no matchmaker: none is started or given.
    Process& host =
        Start("host", {"--host", "--direct", "--players", "3", "--kill-limit", "1", "--bot", "--port", "0"},
              MATCH_SECONDS);
    ASSERT_TRUE(WaitForEvent("host", "DirectHosted", 10)) << host.Output();
    const Json hosted = Only(Events("host"), "DirectHosted").at(0);
    const std::string address = "127.0.0.1:" + std::to_string(hosted["port"].get<int>());
    Process& first = Start("guest1", {"--join", address, "--bot"}, MATCH_SECONDS);
    Process& second = Start("guest2", {"--join", address, "--bot"}, MATCH_SECONDS);

    ASSERT_EQ(host.Wait(MATCH_SECONDS - 10), 0) << host.Output();
    EXPECT_EQ(first.Wait(20), 0) << first.Output();
    EXPECT_EQ(second.Wait(20), 0) << second.Output();
    EXPECT_FALSE(host.OutputContains("matchmaker")) << host.Output();

    const std::vector<Json> hostEvents = Events("host");
    EXPECT_TRUE(Only(hostEvents, "MatchCreated").empty());
    EXPECT_TRUE(Only(hostEvents, "MatchListed").empty()) << "a direct game is never listed";
    const std::vector<Json> results = Only(hostEvents, "MatchResults");
    ASSERT_EQ(results.size(), 1u);
    const Json table = results[0]["players"];
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0]["rank"], 1);
    EXPECT_GE(BestScoreShown(Only(hostEvents, "RpcUpdateHudScore")), 1) << "a player reached the kill limit";
    const std::vector<std::string> kills = Texts(Only(hostEvents, "RpcAnnounceKill"), "msg");
    ASSERT_FALSE(kills.empty());
    for (const char* guest : {"guest1", "guest2"})
    {
        SCOPED_TRACE(guest);
        const std::vector<Json> events = Events(guest);
        EXPECT_EQ(Texts(Only(events, "RpcAnnounceKill"), "msg"), kills);
        ASSERT_EQ(Only(events, "MatchResults").size(), 1u);
        EXPECT_EQ(Only(events, "MatchResults")[0]["players"], table) << "the same final scores";
        EXPECT_EQ(Only(events, "SceneChanged").back()["sceneName"], "LobbyScene");
    }
}

TEST_F(NetGame, DirectGuestWithNoHostSaysSoAndEnds)
{
    Process& guest = Start("guest", {"--join", "127.0.0.1:" + std::to_string(FreeTcpPort())}, 20);
    EXPECT_EQ(guest.Wait(15), 3) << guest.Output();
    EXPECT_TRUE(guest.OutputContains("no host answered at 127.0.0.1:")) << guest.Output();
}

TEST_F(NetGame, LanGuestFindsADirectHostOnTheLocalNetworkAndJoinsItsLobby)
{
    const std::string lan = std::to_string(FreeUdpPort());
    Process& host = Start("host", {"--host", "--direct", "--players", "3", "--port", "0", "--lan-port", lan});
    ASSERT_TRUE(WaitForEvent("host", "DirectHosted", 10)) << host.Output();
    const int port = Only(Events("host"), "DirectHosted").at(0)["port"];
    Process& guest =
        Start("guest", {"--join", "--lan", "--lan-port", lan, "--matchmaker", UnansweredMatchmaker()});
    EXPECT_TRUE(guest.WaitForOutput("found '|FFA| host' (ffa on dunes, 1/3 players) on the local network at "
                                    "127.0.0.1:" +
                                        std::to_string(port),
                                    10))
        << guest.Output();
    ASSERT_TRUE(WaitForEvent("guest", "RpcSetGameSettings", 10)) << guest.Output() << host.Output();
    EXPECT_EQ(Only(Events("guest"), "LanMatchFound").at(0)["port"], port);
    // A second listing device now hears of two players in the lobby.
    Process& second =
        Start("second", {"--join", "--lan", "--lan-port", lan, "--matchmaker", UnansweredMatchmaker()});
    EXPECT_TRUE(second.WaitForOutput("(ffa on dunes, 2/3 players)", 10)) << second.Output();
}

TEST_F(NetGame, LanGuestJoinsAMatchmadeHostItHeardOfThroughTheService)
{
    std::string url = StartMatchmaker();
    const std::string lan = std::to_string(FreeUdpPort());
    Process& host =
        Start("host", {"--host", "--matchmaker", url, "--players", "3", "--port", "0", "--lan-port", lan});
    ASSERT_TRUE(WaitForEvent("host", "MatchCreated", 10)) << host.Output();
    const std::string id = Only(Events("host"), "MatchCreated").at(0)["networkId"];
    Process& guest = Start("guest", {"--join", "--lan", "--lan-port", lan, "--matchmaker", url});
    ASSERT_TRUE(WaitForEvent("guest", "MatchJoined", 10)) << guest.Output();
    EXPECT_EQ(Only(Events("guest"), "MatchJoined").at(0)["networkId"], id);
    EXPECT_TRUE(WaitForEvent("guest", "RpcSetGameSettings", 10)) << guest.Output();
}
} // namespace
