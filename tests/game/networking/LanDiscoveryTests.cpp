// Local-network discovery in the game, on real sockets (loopback multicast) and a discovery
// port of the test's own: a host's lobby answers with its details and stops once its match
// starts; the server list's local section shows what hosts tell and drops the silent; the
// address field takes only addresses; "Host on this network" hosts a Direct game that answers.
#include "game/support/HostMatch.h"
#include "game/ui/MenuWorld.h"
#include "map/MapDetails.h"
#include "match/GameSettings.h"
#include "net/LanBrowser.h"
#include "net/LanResponder.h"
#include "networking/LanDiscovery.h"
#include "networking/LanSessionAnnouncer.h"
#include "networking/NetworkManager.h"
#include "support/FreePort.h"
#include "ui/Text.h"
#include "ui/lobby/LobbyServerEntry.h"
#include "ui/lobby/LobbyServerListLocalSection.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using Engine::Net::Lan::FoundSession;

namespace
{
// Gives a test its own discovery port and a browser loop driven by counted frames.
class GameLanDiscovery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SOCK_DGRAM asks for a port that is free for UDP, which multicast discovery uses.
        m_Port = Engine::Testing::FreePort(SOCK_DGRAM);
        Networking::LanDiscovery::SetPort(m_Port);
    }
    // The port is a static setting that outlives the fixture, so it is put back or later tests in
    // the same process would inherit it.
    void TearDown() override { Networking::LanDiscovery::SetPort(Networking::LanDiscovery::DEFAULT_PORT); }

    // Polls a browser while `frame` runs the device under test, until `done` holds.
    bool Browse(Engine::Net::Lan::LanBrowser& browser, const std::function<void()>& frame,
                const std::function<bool()>& done, double seconds = 6)
    {
        // The limit counts frames, not wall-clock time: the default 6 seconds means 360 rounds of
        // one frame and one poll.
        for (int i = 0; i < seconds * 60; ++i)
        {
            frame();
            // The browser's clock moves 1/60 s per round, so it ages sessions by simulated time.
            m_Now += 1.0 / 60;
            browser.Poll(m_Now);
            if (done())
                return true;
        }
        return false;
    }

    uint16_t m_Port = 0;
    // Kept across Browse calls, so a second call with the same browser goes on from the time the
    // first one reached and never steps back.
    double m_Now = 0;
};

TEST_F(GameLanDiscovery, AHostsLobbyAnswersWithItsDetailsUntilItsMatchStarts)
{
    VostrelTest::HostMatch host;
    auto* announcer = Networking::LanSessionAnnouncer::s_Instance();
    ASSERT_NE(announcer, nullptr) << "the menu scene's network manager carries one";
    // Name and map are chosen before the lobby opens, so the first answer already carries them.
    announcer->SetSessionName("|FFA| Ann's game");
    host.settings().SetMapIndex(0); // as the create-game panel does
    ASSERT_NE(host.settings().map(), nullptr);
    host.StartLobby({"Ann", "Bea"}, "ffa");

    Engine::Net::Lan::LanBrowser browser;
    browser.Start(Networking::LanDiscovery::Config());
    auto frame = [&] { host.RunFrames(1); };
    ASSERT_TRUE(Browse(browser, frame, [&] { return !browser.sessions().empty(); }));
    // Refers into the browser's own list, so it is used up before the second Browse call empties
    // that list.
    const FoundSession& found = browser.sessions().front();
    EXPECT_EQ(found.info.name, "|FFA| Ann's game");
    EXPECT_EQ(found.info.mode, "ffa");
    EXPECT_EQ(found.info.map, host.settings().map()->id());
    EXPECT_EQ(found.info.players, 2);
    EXPECT_EQ(found.info.maxPlayers, host.net().m_MultiplayerMaxPlayers);
    EXPECT_EQ(found.info.gamePort, host.net().serverPort());
    EXPECT_EQ(found.info.networkId, 0u) << "a direct game";
    EXPECT_EQ(found.address, "127.0.0.1");

    // A match under way cannot be joined: it is no longer told of.
    host.StartMatch("Dunes");
    // Answering stops at once, but the browser only notices the silence over time, hence the
    // further polling below.
    EXPECT_FALSE(announcer->answering());
    EXPECT_TRUE(Browse(browser, frame, [&] { return browser.sessions().empty(); }));
}

TEST_F(GameLanDiscovery, TheServerListShowsLocalMatchesAndDropsTheSilentOnes)
{
    Engine::Net::Lan::LanResponder other;
    // Plays a foreign host on the same port. It is first polled in the loop further down, so the
    // menu can show its empty notice before any session is heard.
    other.Start(Networking::LanDiscovery::Config());
    Engine::Net::Lan::SessionInfo info;
    // The angle brackets test a name that looks like markup. The row is expected to drop the mode
    // prefix and the space, and to keep the tags as plain characters.
    info.name = "|LMS| Kim <b>here</b>";
    info.mode = "lms";
    info.map = "dunes";
    info.players = 1;
    info.maxPlayers = 4;
    info.gamePort = 40123;
    other.SetSession(info);

    VostrelTest::MenuWorld menu;
    menu.Load();
    Networking::NetworkManager::s_Instance()->SetMatchmakerUrl("http://127.0.0.1:1"); // nobody answers
    menu.RunFor(0.6f);
    ASSERT_TRUE(menu.Play("press Menu/Panels/Home/Buttons/FindGame\n"
                          "wait-for Menu/Panels/ServerList/Local/NoLocal\n"));
    auto* section = menu.world().FindObjectOfType<UI::LobbyServerListLocalSection>();
    ASSERT_NE(section, nullptr);
    double now = 0;
    // Looks the list up again on each call, so the count is always the current one.
    auto rows = [&]
    { return menu.world().Find("Menu/Panels/ServerList/Local/Rows")->transform().childCount(); };
    // Menu and foreign host advance in turn, one frame and one poll, for at most 240 rounds or 4 s
    // of the responder's clock. The loop ends early once a row appears.
    for (int i = 0; i < 240 && rows() == 0; ++i)
    {
        menu.RunFrames(1);
        other.Poll(now += 1.0 / 60);
    }
    ASSERT_EQ(rows(), 1) << "heard with the matchmaking service silent";
    EXPECT_FALSE(menu.Active("Menu/Panels/ServerList/Local/NoLocal"));
    auto* row = menu.world()
                    .Find("Menu/Panels/ServerList/Local/Rows")
                    ->GetComponentInChildren<UI::LobbyServerEntry>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->m_ServerInfoText->text(), "Kim<b>here</b>") << "shown as typed, never as markup";
    EXPECT_FALSE(row->m_ServerInfoText->m_RichText);
    EXPECT_EQ(row->m_ModeText->text(), "LMS");
    EXPECT_EQ(row->m_SlotInfo->text(), "1/4");
    EXPECT_TRUE(row->m_JoinButton->IsInteractable());
    EXPECT_EQ(section->found().front().info.gamePort, 40123);

    other.Stop(); // the host went away
    // Waits one second beyond the section's own expiry, so the test follows if that value is
    // changed.
    menu.RunFor(section->m_Expiry + 1.0f);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(menu.Active("Menu/Panels/ServerList/Local/NoLocal"));
}

// Without a colon the port defaults to 7777, and surrounding blanks are trimmed. A port must be
// all digits and from 1 to 65535, so 0, 65536, 12ab and an empty port give no address. Inner
// spaces, other symbols and bracketed IPv6 forms are refused too.
TEST(LanAddress, OnlyHostNamesAndAddressesWithAPortInRangeAreJoined)
{
    const struct
    {
        const char* typed;
        std::optional<std::pair<std::string, int>> expected;
    } cases[] = {
        {"192.168.1.20", std::make_pair(std::string("192.168.1.20"), 7777)},
        {" 10.0.0.5:7000 ", std::make_pair(std::string("10.0.0.5"), 7000)},
        {"tanks-box.local:65535", std::make_pair(std::string("tanks-box.local"), 65535)},
        {"", std::nullopt},
        {"10.0.0.5:", std::nullopt},
        {"10.0.0.5:0", std::nullopt},
        {"10.0.0.5:65536", std::nullopt},
        {"10.0.0.5:12ab", std::nullopt},
        {"a;rm -rf /", std::nullopt},
        {"host name", std::nullopt},
        {"[::1]:7777", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UI::LobbyServerListLocalSection::ParseAddress(c.typed), c.expected)
            << '"' << c.typed << '"';
}

TEST_F(GameLanDiscovery, HostOnThisNetworkHostsADirectGameThatAnswers)
{
    VostrelTest::MenuWorld menu;
    menu.Load();
    auto& net = *Networking::NetworkManager::s_Instance();
    // Port 0 lets the system pick a free one, so the real number is read from serverPort() when
    // the answer is compared.
    net.SetNetworkPort(0);
    net.SetServerBindAddress("127.0.0.1");
    menu.RunFor(0.6f);
    // The first press comes with no name typed, and the popup has to be closed before the panel is
    // used again.
    ASSERT_TRUE(menu.Play("press Menu/Panels/Home/Buttons/CreateGame\n"
                          "wait-for Menu/Panels/CreateGame/HostOnNetwork\n"
                          "press Menu/Panels/CreateGame/HostOnNetwork\n"
                          "expect-text Menu/InfoPopup/Card/Text \"Host name should be created.\"\n"
                          "press Menu/InfoPopup/Card/Ok\n"));
    EXPECT_EQ(net.state(), Networking::NetworkState::Inactive) << "nothing hosted without a name";
    // The same button now succeeds, so the name was the only thing holding it back.
    ASSERT_TRUE(menu.Play("type Menu/Panels/CreateGame/MatchName/Input Ada\n"
                          "press Menu/Panels/CreateGame/HostOnNetwork\n"
                          "wait-for Menu/Panels/Lobby\n"));
    EXPECT_EQ(net.state(), Networking::NetworkState::InLobby);
    EXPECT_EQ(net.gameType(), Networking::NetworkGameType::Direct);
    EXPECT_TRUE(net.isNetworkActive());

    Engine::Net::Lan::LanBrowser browser;
    browser.Start(Networking::LanDiscovery::Config());
    // The menu keeps running while the browser polls, because the host under test lives in the
    // menu's world.
    ASSERT_TRUE(Browse(
        browser, [&] { menu.RunFrames(1); }, [&] { return !browser.sessions().empty(); }));
    // The announced name is the typed one with the mode tag put in front.
    EXPECT_EQ(browser.sessions().front().info.name, "|FFA| Ada");
    EXPECT_EQ(browser.sessions().front().info.gamePort, net.serverPort());
    // Ends the hosted game and runs two more frames while the menu world still exists, before it
    // is torn down at the end of the test.
    net.Disconnect();
    menu.RunFrames(2);
}
} // namespace
