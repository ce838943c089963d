// The pause overlay's Leave on a host, across real processes on 127.0.0.1: a headless direct
// host that presses it through a UI script, and a bot guest whose game ends with it.
#include "NetGameFixture.h"

#include <fstream>

namespace
{
using namespace Engine::Testing;

class HostLeaves : public NetGameFixture
{
protected:
    std::filesystem::path WriteScript(const std::string& text)
    {
        std::filesystem::path path = m_Dir.path() / "leave.ui";
        std::ofstream(path) << text;
        return path;
    }
    std::string Analytics(const std::string& device) const
    {
        std::ifstream in(m_Dir.path() / device / "data" / "analytics.jsonl");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(HostLeaves, LeavingThroughThePauseOverlayEndsTheGameForTheGuest)
{
    // Two seconds of play, then the pause button and Leave, as a player would.
    const std::filesystem::path script = WriteScript("wait-for HUD/Canvas/Gauges 30\n"
                                                     "wait 2\n"
                                                     "press HUD/Canvas/PauseButton\n"
                                                     "wait-for MatchOverlay/Canvas/PauseMenu 3\n"
                                                     "press MatchOverlay/Canvas/PauseMenu/Panel/Leave\n");
    Process& host = Start(
        "host", {"--host", "--direct", "--players", "2", "--port", "0", "--ui-script", script.string()}, 60);
    ASSERT_TRUE(WaitForEvent("host", "DirectHosted", 10)) << host.Output();
    const int port = Only(Events("host"), "DirectHosted").at(0)["port"].get<int>();
    Process& guest = Start("guest", {"--join", "127.0.0.1:" + std::to_string(port), "--bot"}, 60);

    ASSERT_EQ(host.Wait(40), 0) << host.Output();
    // Printed only when the host's network game stopped, not when the script ran out.
    EXPECT_TRUE(host.OutputContains("the game has ended; leaving")) << host.Output();
    EXPECT_NE(Analytics("host").find("\"MultiplayerGamePlayerBailed\""), std::string::npos)
        << Analytics("host");

    ASSERT_EQ(guest.Wait(15), 0) << guest.Output();
    EXPECT_TRUE(guest.OutputContains("the host has gone; leaving")) << guest.Output();
    const std::vector<Json> events = Events("guest");
    EXPECT_FALSE(Only(events, "RpcRoundPlaying").empty()) << "the guest was playing";
    EXPECT_FALSE(Only(events, "ClientDisconnected").empty());
    EXPECT_TRUE(Only(events, "MatchResults").empty()) << "the match never reached its end";
}
} // namespace
