// Two games on one machine with no matchmaking service: a headless Direct host, and a windowed
// game (SDL's offscreen driver) whose menus, driven by a UI script, find the host in the server
// list's local section and join its lobby from there.
#include "NetGameFixture.h"

#include <fstream>

namespace Engine::Testing
{
namespace
{
class LanWindow : public NetGameFixture
{
};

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
} // namespace
} // namespace Engine::Testing
