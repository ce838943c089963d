// The match list against a real matchmaking service on 127.0.0.1: paging and its empty pages,
// rows built from whatever names clients listed, full matches, joining and its popups, and a
// refresh racing a page change.
#include "ProfileWorld.h"
#include "matchmaking/InMemoryMatchStore.h"
#include "matchmaking/MatchServer.h"
#include "matchmaking/MatchService.h"
#include "matchmaking/MatchmakerClient.h"
#include "networking/NetworkManager.h"
#include "scene/GameObject.h"
#include "ui/Image.h"
#include "ui/LobbyInfoPanel.h"
#include "ui/lobby/LobbyServerEntry.h"
#include "ui/lobby/LobbyServerList.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <thread>

using namespace Vostrel;
using namespace Vostrel::Testing;
using Engine::Matchmaking::MatchInfo;

namespace
{
// Two clients talk to one service: the network manager in the scene, which the list and the join
// button use, and m_Hosts, which plays the other players. Mind the names: List() adds a match to
// the service, while list() returns the screen under test.
class ServerList : public ProfileWorld
{
protected:
    // The order matters. The service must be bound before m_Url exists, the menu must be written
    // before Boot loads it, and net() has an instance only once the menu's NetworkManager is up.
    void SetUp() override
    {
        ProfileWorld::SetUp();
        CopyGameContent();
        StartService();
        // Popup, Row and List start inactive, so the list sends no request until a test shows it.
        // Canvas/Row is the template for the entries and stands outside Canvas/List/Rows, which
        // keeps it out of what Rows() counts.
        WriteMenu(std::string(MENU_LIBRARIES) + R"(, {"type": "PlayerDataManager"})", R"(
            {"name": "GameSettings", "components": [{"type": "GameSettings",
                "m_MapList": {"asset": "match/MapList"}, "m_SinglePlayerMapList": {"asset": "match/SinglePlayerMapList"},
                "m_ModeList": {"asset": "match/ModeList"}}]},
            {"name": "NetworkManager", "components": [{"type": "NetworkManager",
                "m_NetworkPlayerTemplate": {"template": "networking/NetworkPlayer"}}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "Popup", "active": false, "components": [{"type": "RectTransform"}, {"type": "LobbyInfoPanel",
                    "m_InfoText": {"path": "Canvas/Popup/Text", "component": "Text"},
                    "m_SingleButton": {"path": "Canvas/Popup/Close", "component": "Button"}}],
                 "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                              {"name": "Close", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]},
                {"name": "Row", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"},
                    {"type": "LobbyServerEntry",
                     "m_ServerInfoText": {"path": "Canvas/Row/Name", "component": "Text"},
                     "m_ModeText": {"path": "Canvas/Row/Mode", "component": "Text"},
                     "m_SlotInfo": {"path": "Canvas/Row/Slots", "component": "Text"},
                     "m_JoinButton": {"path": "Canvas/Row/Join", "component": "Button"}}],
                 "children": [{"name": "Name", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                              {"name": "Mode", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                              {"name": "Slots", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                              {"name": "Join", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]},
                {"name": "List", "active": false, "components": [{"type": "RectTransform"}, {"type": "LobbyServerList",
                    "m_NextButton": {"path": "Canvas/List/Next", "component": "Button"},
                    "m_PreviousButton": {"path": "Canvas/List/Previous", "component": "Button"},
                    "m_PageNumber": {"path": "Canvas/List/Page", "component": "Text"},
                    "m_ServerListRect": "Canvas/List/Rows", "m_ServerEntryTemplate": "Canvas/Row",
                    "m_NoServerFound": "Canvas/List/None"}],
                 "children": [{"name": "Next", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
                              {"name": "Previous", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
                              {"name": "Page", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                              {"name": "Rows", "components": [{"type": "RectTransform"}, {"type": "VerticalLayoutGroup"}]},
                              {"name": "None", "active": false, "components": [{"type": "RectTransform"}]}]}]})");
        Boot();
        net().SetNetworkPort(0);
        net().SetServerBindAddress("127.0.0.1");
        // Set before the client is started on the next line, as the URL holds a port that is only
        // known at run time.
        net().SetMatchmakerUrl(m_Url);
        net().StartMatchingmakingClient();
        m_Hosts = std::make_unique<Engine::Matchmaking::MatchmakerClient>(m_Url);
    }
    // Clients go before the server. The network manager disconnects and gets two frames to finish,
    // m_Hosts is dropped, the world is torn down, and only then does the service stop answering.
    void TearDown() override
    {
        net().Disconnect();
        RunFrames(2);
        m_Hosts.reset();
        ProfileWorld::TearDown();
        m_Server->Stop();
    }

    void StartService()
    {
        // Matches are kept in memory and the service belongs to the fixture, so each test starts
        // with no matches and can count rows exactly.
        m_Service = std::make_unique<Engine::Matchmaking::MatchService>(
            std::make_unique<Engine::Matchmaking::InMemoryMatchStore>());
        m_Server = std::make_unique<Engine::Matchmaking::MatchServer>(*m_Service);
        // Port 0 lets the system pick a free one, so parallel runs do not collide. Bind returns
        // the port that was chosen, and the URL is built from it.
        const int port = m_Server->Bind("127.0.0.1", 0);
        m_Server->Start();
        m_Url = "http://127.0.0.1:" + std::to_string(port);
    }

    // Answers come from worker threads in real time, so frames wait a little.
    bool FramesUntil(const std::function<bool()>& predicate, double seconds = 5.0)
    {
        // The steady clock keeps a change of the system time from shortening or stretching the
        // wait. The default of 5.0 seconds becomes 5000 milliseconds.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        // The condition is tested before anything else, so one that already holds returns true
        // without running a frame. On a timeout the result is false and nothing fails here; the
        // caller has to assert on it.
        while (!predicate())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            RunFrames(1);
            // Answers for m_Hosts are picked up here, apart from the frames that drive the world.
            // Without this call the callbacks in List() would not run, and its waits would time
            // out.
            m_Hosts->Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Listed by another client, filled with `guests` more players.
    MatchInfo List(const std::string& name, int size = 4, int guests = 0)
    {
        std::optional<MatchInfo> made;
        // The callback writes to a local variable by reference, so the wait below has to come
        // before the function goes on to use the result.
        m_Hosts->CreateMatch(name, size, true, 7777,
                             [&](bool ok, const std::string&, const MatchInfo& info)
                             {
                                 // A failed ASSERT leaves only the callback, not List() itself.
                                 // The variable then stays empty, and the wait below reports the
                                 // failure too.
                                 ASSERT_TRUE(ok) << name;
                                 made = info;
                             });
        EXPECT_TRUE(FramesUntil([&] { return made.has_value(); }));
        // Guests join one after another, each waiting for its answer. The host already takes a
        // place, so a size of 4 with 3 guests is full and shows "4/4". A refused join leaves the
        // flag false and fails the check once the time is up.
        for (int i = 0; i < guests; ++i)
        {
            bool joined = false;
            m_Hosts->JoinMatch(made->networkId,
                               [&](bool ok, const std::string&, const MatchInfo&) { joined = ok; });
            EXPECT_TRUE(FramesUntil([&] { return joined; }));
        }
        return *made;
    }

    Networking::NetworkManager& net() { return *Networking::NetworkManager::s_Instance(); }
    // The search includes inactive objects, because the list is hidden at the start and while a
    // test reopens it.
    UI::LobbyServerList& list() { return *world().FindObjectOfType<UI::LobbyServerList>(true); }
    std::vector<UI::LobbyServerEntry*> Rows()
    {
        std::vector<UI::LobbyServerEntry*> rows;
        Engine::Transform& parent = list().m_ServerListRect->transform();
        // Goes through the children in order, so the index matches the position on screen.
        // Children already marked as destroyed are skipped, or old rows could be counted together
        // with the ones replacing them.
        for (int i = 0; i < parent.childCount(); ++i)
            if (auto* entry = parent.GetChild(i).gameObject().GetComponent<UI::LobbyServerEntry>())
                if (!parent.GetChild(i).gameObject().isDestroyed())
                    rows.push_back(entry);
        return rows;
    }
    // Waits for the list's answer: the page buttons come back once it arrives.
    bool Answered()
    {
        RunFrames(1); // a shown list sends its first request on its next frame
        // Callers check this result before they look at rows. It says only that no request is out,
        // not that the page changed, since an empty answer leaves the old page in place.
        return FramesUntil([&] { return !list().waitingForAnswer(); });
    }
    std::string Page() { return list().m_PageNumber->text(); }
    std::string Popup() { return world().FindObjectOfType<UI::LobbyInfoPanel>(true)->m_InfoText->text(); }
    bool PopupShowing()
    {
        return world().FindObjectOfType<UI::LobbyInfoPanel>(true)->gameObject().activeSelf();
    }

    // Declared before m_Server, which is built on a reference to it. Members are destroyed in
    // reverse order, so the service outlives its server.
    std::unique_ptr<Engine::Matchmaking::MatchService> m_Service;
    std::unique_ptr<Engine::Matchmaking::MatchServer> m_Server;
    std::unique_ptr<Engine::Matchmaking::MatchmakerClient> m_Hosts;
    std::string m_Url;
};

TEST_F(ServerList, PagesOfSixWithEmptyPagesLeavingTheShownPageAlone)
{
    // Exactly one full page. The list cannot tell from six rows whether more follow, which is why
    // the next button stays on and page 1 can turn out empty.
    for (int i = 0; i < 6; ++i)
        List("|FFA| Game " + std::to_string(i));
    list().gameObject().SetActive(true);
    ASSERT_TRUE(Answered());
    RunFrames(1);
    ASSERT_EQ(Rows().size(), 6u);
    EXPECT_EQ(Page(), "1");
    EXPECT_TRUE(list().m_NextButton->interactable()) << "a full page may have a next one";
    EXPECT_FALSE(list().m_PreviousButton->interactable());
    // Rows are counted from one for their colour, so index 0 is the first, odd row and gets
    // s_OddServerColor.
    for (size_t i = 0; i < Rows().size(); ++i)
        EXPECT_EQ(Rows()[i]->GetComponent<Engine::UI::Image>()->color(),
                  i % 2 == 0 ? UI::LobbyServerList::s_OddServerColor
                             : UI::LobbyServerList::s_EvenServerColor);

    // Page 1 is empty: page 0's rows and number stay, and both buttons come back.
    list().ChangePage(1);
    EXPECT_FALSE(list().m_NextButton->interactable()) << "disabled while the request is out";
    ASSERT_TRUE(Answered());
    RunFrames(1);
    EXPECT_EQ(Rows().size(), 6u);
    EXPECT_EQ(Page(), "1");
    // Pages are counted from zero inside and from one on screen: index 0 is shown as "1". Both are
    // checked, as the request for index 1 must change neither.
    EXPECT_EQ(list().currentPage(), 0);
    EXPECT_TRUE(list().m_NextButton->interactable());
    EXPECT_TRUE(list().m_PreviousButton->interactable());

    // A seventh match makes page 1 a short page: next is off there.
    List("|TDM| Late");
    // The same call that found nothing before now finds the seventh match, because the empty
    // answer left the list on index 0.
    list().ChangePage(1);
    ASSERT_TRUE(Answered());
    RunFrames(1);
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Page(), "2");
    EXPECT_FALSE(list().m_NextButton->interactable());
    EXPECT_TRUE(list().m_PreviousButton->interactable());

    // Reopening starts again at the first page.
    list().gameObject().SetActive(false);
    list().gameObject().SetActive(true);
    ASSERT_TRUE(Answered());
    RunFrames(1);
    // The list was hidden while showing "2", so a "1" here means that reopening went back to the
    // start instead of repeating the last request.
    EXPECT_EQ(Page(), "1");
    EXPECT_EQ(Rows().size(), 6u);
}

TEST_F(ServerList, RowsShowAnyListedNameAndFullMatchesCannotBeJoined)
{
    struct Case
    {
        const char* listed;
        const char* name;
        const char* mode;
    };
    // Text between two bars at the front is the mode, and the rest is the name with its spaces
    // removed, so "|FFA| My Game" gives "FFA" and "MyGame". When the mode or the name would be
    // empty, as in "||" and "|A|", the whole text is kept as the name.
    const Case cases[] = {
        {"|FFA| My Game", "MyGame", "FFA"},
        {"solo", "solo", ""},
        {"||", "||", ""},
        {"|A|", "|A|", ""},
        {"|<b>X</b>| <color=red>Bob</color>", "<color=red>Bob</color>", "<b>X</b>"},
    };
    for (const Case& c : cases)
        List(c.listed);
    // With the five cases above this makes six matches, which just fit on one page. Another case
    // would push a row onto the second page and break the count below.
    List("|LMS| Full", 4, 3);
    list().gameObject().SetActive(true);
    ASSERT_TRUE(Answered());
    RunFrames(1);
    std::map<std::string, UI::LobbyServerEntry*> byName;
    for (UI::LobbyServerEntry* row : Rows())
        byName[row->m_ServerInfoText->text()] = row;
    // Looking rows up by name avoids relying on the order in which the service lists them. Two
    // rows with the same name would fall together in the map, and this count would show it.
    ASSERT_EQ(byName.size(), 6u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.listed);
        // Checked first, because operator[] on a missing key would insert a null pointer, which
        // the next line would dereference.
        ASSERT_TRUE(byName.count(c.name));
        UI::LobbyServerEntry& row = *byName[c.name];
        EXPECT_EQ(row.m_ModeText->text(), c.mode);
        EXPECT_FALSE(row.m_ServerInfoText->supportRichText()) << "listed names are never markup";
        EXPECT_EQ(row.m_SlotInfo->text(), "1/4");
        EXPECT_TRUE(row.m_JoinButton->interactable());
    }
    ASSERT_TRUE(byName.count("Full"));
    EXPECT_EQ(byName["Full"]->m_SlotInfo->text(), "4/4");
    EXPECT_FALSE(byName["Full"]->m_JoinButton->interactable());
}

TEST_F(ServerList, ARefreshRacingAPageChangeShowsOnePagesRowsUnderItsOwnNumber)
{
    // Seven matches give pages of six and one, so the number of rows alone tells which page is on
    // screen.
    for (int i = 0; i < 7; ++i)
        List("|FFA| Game" + std::to_string(i));
    list().gameObject().SetActive(true);
    ASSERT_TRUE(Answered());
    RunFrames(1);
    // A page change and a refresh out together, in both orders: on every frame the rows shown
    // belong to the page number shown, and the later request decides.
    const size_t rowsOfPage[] = {6, 1};
    for (auto [first, second] : {std::pair{1, 0}, std::pair{0, 1}})
    {
        SCOPED_TRACE(second);
        // Both requests go out before any frame runs, so neither answer can be handled before the
        // second request exists.
        list().RequestPage(first);
        list().RequestPage(second);
        // FramesUntil would look only at the end state, but here each frame has to be checked.
        // With at least 0.5 milliseconds of sleep per frame, 400 frames leave 0.2 seconds or more
        // for both answers.
        for (int frame = 0; frame < 400; ++frame)
        {
            RunFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            if (!Rows().empty())
            {
                // The page number is turned back into an index: "2" gives 1, where one row is
                // expected. Frames without rows are passed over.
                ASSERT_EQ(Rows().size(), rowsOfPage[std::stoi(Page()) - 1]) << "page " << Page();
            }
        }
        EXPECT_EQ(list().currentPage(), second);
        EXPECT_EQ(Page(), std::to_string(second + 1));
        EXPECT_EQ(Rows().size(), rowsOfPage[second]);
    }
}

TEST_F(ServerList, JoiningReportsEachStep)
{
    // Kept for its network id and access token, which are needed below to remove the match as its
    // host.
    const MatchInfo gone = List("|FFA| Gone");
    list().gameObject().SetActive(true);
    ASSERT_TRUE(Answered());
    RunFrames(1);
    ASSERT_EQ(Rows().size(), 1u);
    // The host leaves between listing and joining.
    bool destroyed = false;
    // The removal goes through m_Hosts and the list is not refreshed, so its row still offers a
    // match that the service no longer has.
    m_Hosts->DestroyMatch(gone.networkId, gone.accessToken,
                          [&](bool ok, const std::string&) { destroyed = ok; });
    ASSERT_TRUE(FramesUntil([&] { return destroyed; }));
    Rows()[0]->m_JoinButton->onClick.Invoke();
    EXPECT_TRUE(PopupShowing());
    // Read straight after the click with no frame in between, so the popup has to open before the
    // answer is known. The wait below then sees its text replaced by the failure.
    EXPECT_EQ(Popup(), "Connecting...");
    ASSERT_TRUE(FramesUntil([&] { return Popup() == "Failed to join game."; }));
    EXPECT_TRUE(list().isActiveAndEnabled()) << "the list keeps working";

    // Without a matchmaker the list asks nothing and keeps its rows.
    net().Disconnect();
    RunFrames(2);
    list().RefreshList();
    RunFrames(2);
    // The match behind this row was destroyed earlier in the test, so the row still standing is
    // the one from the first answer.
    EXPECT_EQ(Rows().size(), 1u);
}
} // namespace
