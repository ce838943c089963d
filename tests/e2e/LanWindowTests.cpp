// Games on one machine with no matchmaking service, their menus in real windows (SDL's
// offscreen driver) played by UI scripts: a windowed game finds a host in the server list's
// local section and joins its lobby, and two windowed games play a whole match that way.
#include "NetGameFixture.h"

#include <fstream>

namespace Engine::Testing
{
namespace
{
class LanWindow : public NetGameFixture
{
protected:
    // A windowed vostrel under the UI script, with its own data folder and event log; the
    // matchmaking service it is given never answers.
    Process& StartWindow(const std::string& name, const std::string& script, std::vector<std::string> args)
    {
        const std::filesystem::path dir = m_Dir.path() / name;
        m_Dir.Write(name + "/play.ui", script);
        std::vector<std::string> argv{VostrelExe(),
                                      "--window",
                                      "1024x768",
                                      "--data-dir",
                                      (dir / "data").string(),
                                      "--events",
                                      EventsOf(name).string(),
                                      "--ui-script",
                                      (dir / "play.ui").string(),
                                      "--matchmaker",
                                      UnansweredMatchmaker(),
                                      "--verbose"};
        argv.insert(argv.end(), args.begin(), args.end());
        m_Devices.push_back(std::make_unique<Process>(argv, dir));
        return *m_Devices.back();
    }
};

// From the title screen to the home panel's buttons.
const std::string TO_HOME = "wait-for Splash/Content/Title\n"
                            "wait 2.2\n"
                            "key escape\n"
                            "wait-for Menu/Panels/Home/Buttons/FindGame 20\n"
                            "wait 0.8\n";
const std::string LOBBY_ROWS = "Menu/Panels/Lobby/Players/Content/";

TEST_F(LanWindow, TheServerListsLocalSectionFindsADirectHostAndJoinsItsLobby)
{
    const std::string lan = std::to_string(FreePort(SOCK_DGRAM));
    Process& host =
        Start("host", {"--host", "--direct", "--players", "3", "--port", "0", "--lan-port", lan}, 60);
    ASSERT_TRUE(WaitForEvent("host", "DirectHosted", 10)) << host.Output();

    const std::filesystem::path dir = m_Dir.path() / "window";
    std::filesystem::create_directories(dir);
    const std::string row = "Menu/Panels/ServerList/Local/Rows/LocalEntryRow(Clone)";
    std::ofstream(dir / "join.script") << "wait-for Splash/Content/Title\n"
                                          "wait 2.2\n"
                                          "key escape\n"
                                          "wait-for Menu/Panels/Home/Buttons/FindGame 20\n"
                                          "wait 0.8\n"
                                          "press Menu/Panels/Home/Buttons/FindGame\n"
                                          "wait-for "
                                       << row
                                       << "/Join 15\n"
                                          "expect-text "
                                       << row
                                       << "/Name \"host\"\n"
                                          "expect-text "
                                       << row
                                       << "/Slots \"1/3\"\n"
                                          "press "
                                       << row
                                       << "/Join\n"
                                          "wait-for Menu/Panels/Lobby 15\n"
                                          "wait 60\n"; // in the lobby until the test ends
    Process window({VostrelExe(), "--data-dir", (dir / "data").string(), "--lan-port", lan, "--window",
                    "1024x768", "--ui-script", (dir / "join.script").string(), "--seconds", "80",
                    "--verbose"},
                   dir);

    // Once the windowed guest sits in the host's lobby, a device listing the network hears of
    // two players there.
    ASSERT_TRUE(WaitUntil([&] { return window.OutputContains("Player joined") || !window.Running(); }, 40))
        << window.Output();
    Process& lister =
        Start("lister", {"--join", "--lan", "--lan-port", lan, "--matchmaker", UnansweredMatchmaker()});
    EXPECT_TRUE(lister.WaitForOutput("(ffa on dunes, 2/3 players)", 20))
        << lister.Output() << window.Output();
    EXPECT_TRUE(window.Running()) << "the script failed: " << window.Output();
}

TEST_F(LanWindow, TwoWindowedGamesFindEachOtherOnTheNetworkAndPlayAMatchToItsEnd)
{
    const std::string lan = std::to_string(FreePort(SOCK_DGRAM));
    const std::string port = std::to_string(FreePort(SOCK_DGRAM));
    // Bots drive both tanks; each game presses its own row's Ready, plays the match and is
    // back in the lobby once the end screen has counted down. Last man standing to one round
    // ends at the first death: a free-for-all to one kill is a walk of kills and the bots'
    // suicides (a point back each) that can last minutes.
    const std::string afterTheMatch = "wait-for Tank(Clone) 40\n"
                                      "wait-for " +
                                      LOBBY_ROWS +
                                      "Player0 200\n"
                                      "wait 1\n";
    Process& host = StartWindow("host",
                                TO_HOME +
                                    "press Menu/Panels/Home/Buttons/CreateGame\n"
                                    "wait 0.3\n"
                                    "type Menu/Panels/CreateGame/MatchName/Input Ann\n"
                                    "press Menu/Panels/CreateGame/Mode/Next\n"
                                    "expect-text Menu/Panels/CreateGame/Mode/Name \"Last man standing\"\n"
                                    "press Menu/Panels/CreateGame/HostOnNetwork\n"
                                    "wait-for " +
                                    LOBBY_ROWS + "Player1 40\nwait 0.5\npress " + LOBBY_ROWS +
                                    "Player0/Ready\n" + afterTheMatch,
                                {"--port", port, "--lan-port", lan, "--bot", "--kill-limit", "1"});
    const std::string row = "Menu/Panels/ServerList/Local/Rows/LocalEntryRow(Clone)";
    Process& guest = StartWindow("guest",
                                 TO_HOME +
                                     "press Menu/Panels/Home/Buttons/FindGame\n"
                                     "wait-for " +
                                     row + "/Join 30\nexpect-text " + row + "/Name \"Ann\"\npress " + row +
                                     "/Join\nwait-for " + LOBBY_ROWS + "Player1/Ready 15\nwait 0.5\npress " +
                                     LOBBY_ROWS + "Player1/Ready\n" + afterTheMatch,
                                 {"--lan-port", lan, "--bot"});

    ASSERT_EQ(host.Wait(260), 0) << host.Output() << "\n--- guest ---\n" << guest.Output();
    ASSERT_EQ(guest.Wait(20), 0) << guest.Output();
    const std::vector<Json> hostResults = Only(Events("host"), "MatchResults");
    const std::vector<Json> guestResults = Only(Events("guest"), "MatchResults");
    ASSERT_EQ(hostResults.size(), 1u) << "the host saw the match end once";
    ASSERT_EQ(guestResults.size(), 1u) << "the guest saw the match end once";
    const Json& table = hostResults[0]["players"];
    ASSERT_EQ(table.size(), 2u) << table.dump();
    EXPECT_EQ(table[0]["rank"], 1) << table.dump();
    EXPECT_FALSE(Only(Events("host"), "RpcAnnounceKill").empty()) << "the round ended on a death";
    EXPECT_EQ(guestResults[0]["players"], table) << "both devices agree on the final scores";
    EXPECT_EQ(Only(Events("guest"), "RpcUpdateHudScore").back()["scores"],
              Only(Events("host"), "RpcUpdateHudScore").back()["scores"]);
}
} // namespace
} // namespace Engine::Testing
