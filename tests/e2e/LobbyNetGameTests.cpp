// The menu's multiplayer screens on real sockets: this process runs the real menu scene as one
// device, a headless vostrel process is the other, both on a matchmaker process on 127.0.0.1.
#include "NetGameFixture.h"
#include "data/PlayerDataManager.h"
#include "game/ui/MenuWorld.h"
#include "match/GameSettings.h"
#include "networking/NetworkManager.h"
#include "networking/NetworkPlayer.h"
#include "scene/GameObject.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/LobbyInfoPanel.h"
#include "ui/MainMenuUI.h"
#include "ui/lobby/LobbyPlayer.h"
#include "ui/lobby/LobbyServerList.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

using namespace Vostrel;
using Engine::Testing::NetGameFixture;
using VostrelTest::MenuWorld;

namespace
{
const std::string kLobby = "Menu/Panels/Lobby";

class LobbyNetGame : public NetGameFixture
{
protected:
    void SetUp() override
    {
        m_Url = StartMatchmaker();
        menu.Load();
        net().SetNetworkPort(0);
        net().SetServerBindAddress("127.0.0.1");
        net().SetMatchmakerUrl(m_Url);
        menu.RunFor(0.6f); // the loading cover fades out
    }
    void TearDown() override
    {
        if (auto* manager = Networking::NetworkManager::s_Instance())
            manager->Disconnect();
        menu.RunFrames(2);
    }

    Networking::NetworkManager& net() { return *Networking::NetworkManager::s_Instance(); }
    UI::MainMenuUI& ui() { return *UI::MainMenuUI::s_Instance(); }
    // The other device answers in real time: frames go on with a little real time between them.
    bool FramesUntil(const std::function<bool()>& predicate, double seconds = 15)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        while (!predicate())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            menu.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        return true;
    }
    UI::LobbyInfoPanel& popup() { return *ui().m_InfoPanel; }
    bool PopupReads(const std::string& text)
    {
        return popup().gameObject().activeSelf() && popup().m_InfoText->text() == text;
    }
    bool Showing(const std::string& path) { return ui().currentPanel() == menu.world().Find(path); }
    std::vector<UI::LobbyPlayer*> Rows()
    {
        std::vector<UI::LobbyPlayer*> rows;
        if (Engine::GameObject* content = menu.world().Find(kLobby + "/Players/Content"))
            for (int i = 0; i < content->transform().childCount(); ++i)
                if (auto* row = content->transform().GetChild(i).gameObject().GetComponent<UI::LobbyPlayer>())
                    rows.push_back(row);
        return rows;
    }
    UI::LobbyPlayer* OwnRow()
    {
        for (UI::LobbyPlayer* row : Rows())
            if (row->netPlayer() && row->netPlayer()->hasAuthority())
                return row;
        return nullptr;
    }
    UI::LobbyPlayer* OtherRow()
    {
        for (UI::LobbyPlayer* row : Rows())
            if (row->netPlayer() && !row->netPlayer()->hasAuthority())
                return row;
        return nullptr;
    }
    bool CreateMatch(const std::string& name)
    {
        return menu.Play("press Menu/Panels/Home/Buttons/CreateGame\n"
                         "type Menu/Panels/CreateGame/MatchName/Input \"" +
                         name +
                         "\"\n"
                         "press Menu/Panels/CreateGame/Mode/Next\n"
                         "press Menu/Panels/CreateGame/Map/Next\n"
                         "press Menu/Panels/CreateGame/Map/Previous\n"
                         "press Menu/Panels/CreateGame/Create\n");
    }

    MenuWorld menu;
    std::string m_Url;
};

TEST_F(LobbyNetGame, AMatchNeedsANameAndAMatchmakerThatAnswers)
{
    ASSERT_TRUE(menu.Play("press Menu/Panels/Home/Buttons/CreateGame\n"
                          "press Menu/Panels/CreateGame/Create\n"));
    EXPECT_TRUE(PopupReads("Host name should be created."));
    EXPECT_EQ(net().state(), Networking::NetworkState::Inactive) << "nothing is created";
    ASSERT_TRUE(menu.Play("press Menu/InfoPopup/Card/Ok\n"));

    // The service stops: the request fails, as a player without a connection sees it.
    m_Matchmaker->Signal(SIGKILL);
    m_Matchmaker->Wait(5);
    ASSERT_TRUE(menu.Play("type Menu/Panels/CreateGame/MatchName/Input Bob\n"
                          "press Menu/Panels/CreateGame/Create\n"));
    EXPECT_TRUE(PopupReads("Connecting..."));
    ASSERT_TRUE(FramesUntil([&] { return PopupReads("Failed! No internet connection detected :("); }));
    EXPECT_TRUE(Showing("Menu/Panels/CreateGame"));
    EXPECT_EQ(net().state(), Networking::NetworkState::Inactive);
}

// The host is this process; the guest a headless vostrel that joins the first match and readies.
TEST_F(LobbyNetGame, AGuestJoinsTheHostsMatchSeesItsMapAndBothStartIt)
{
    Data::PlayerDataManager::s_Instance()->SetTankUnlocked(1, true); // a second tank to choose
    ASSERT_TRUE(CreateMatch("Bob"));
    EXPECT_TRUE(PopupReads("Connecting..."));
    ASSERT_TRUE(FramesUntil([&] { return Showing(kLobby) && Rows().size() == 1; }));
    EXPECT_FALSE(popup().gameObject().activeSelf());
    GameSettings& settings = *GameSettings::s_Instance();
    EXPECT_EQ(settings.mapIndex(), 0) << "the map stepped there and back on the create panel";
    EXPECT_EQ(settings.modeIndex(), 1) << "the mode stepped on the create panel";
    UI::LobbyPlayer& own = *OwnRow();
    EXPECT_TRUE(own.m_ReadyButton->gameObject().activeSelf());
    EXPECT_FALSE(own.m_ReadyButton->interactable()) << "alone in the lobby";
    EXPECT_TRUE(menu.world().Find(kLobby + "/Details/NextMap")) << "the host picks the map";
    EXPECT_FALSE(menu.world().Find(kLobby + "/Players/Warning")) << "a matchmade host";

    // The row's tank button opens the tank choice; OK sends it to the host.
    ASSERT_TRUE(menu.Play("press Menu/Panels/Lobby/Players/Content/Player0/Tank\n"
                          "press Menu/Panels/Lobby/TankModal/Card/Next\n"
                          "expect-text Menu/Panels/Lobby/TankModal/Card/TankName \"TROOPER\"\n"
                          "press Menu/Panels/Lobby/TankModal/Card/Ok\n"));
    ASSERT_TRUE(FramesUntil([&] { return own.m_TankIndexText->text() == "TROOPER"; }, 5));
    EXPECT_EQ(own.netPlayer()->tankType(), 1);
    EXPECT_FALSE(menu.Active("Menu/Panels/Lobby/TankModal"));

    // A peer's name is outside input: the host keeps it to the name limit.
    const std::string longName = "AVeryLongCommanderName42";
    Start(longName, {"--join", "--matchmaker", m_Url});
    ASSERT_TRUE(FramesUntil([&] { return OtherRow() && !OtherRow()->m_NameInput->text().empty(); }))
        << m_Devices.back()->Output();
    EXPECT_EQ(OtherRow()->m_NameInput->text(),
              longName.substr(0, Networking::NetworkPlayer::NAME_CHARACTER_LIMIT));
    EXPECT_TRUE(own.m_ReadyButton->interactable()) << "the join refreshes the owner's Ready";
    EXPECT_FALSE(OtherRow()->m_NameInput->interactable());
    EXPECT_FALSE(OtherRow()->m_ColorButton->interactable());
    EXPECT_FALSE(OtherRow()->m_ReadyButton->gameObject().activeSelf());
    EXPECT_NE(OtherRow()->netPlayer()->color(), own.netPlayer()->color());

    // The host's map change reaches the guest through the game settings RPC.
    ASSERT_TRUE(FramesUntil([&] { return !Only(Events(longName), "RpcSetGameSettings").empty(); }, 10));
    ASSERT_TRUE(menu.Play("press Menu/Panels/Lobby/Details/NextMap\n"));
    EXPECT_EQ(settings.mapIndex(), 1);
    const auto mapOnGuest = [&]
    {
        for (const auto& e : Only(Events(longName), "RpcSetGameSettings"))
            if (e["mapIndex"] == 1 && e["modeIndex"] == 1)
                return true;
        return false;
    };
    ASSERT_TRUE(FramesUntil(mapOnGuest, 10)) << m_Devices.back()->Output();

    // The guest readies by itself; the host's Ready starts the match on the new map.
    ASSERT_TRUE(own.m_ReadyButton->interactable());
    own.m_ReadyButton->onClick.Invoke();
    const std::string arena = settings.map()->sceneName();
    ASSERT_TRUE(FramesUntil([&] { return menu.world().activeSceneName() == arena; }, 30));
    ASSERT_TRUE(FramesUntil([&] { return menu.world().Find("Tank(Clone)") != nullptr; }, 20));
}

// The guest is this process; the host a headless vostrel that lists a match and waits.
TEST_F(LobbyNetGame, JoiningFromTheListAndLosingTheHost)
{
    Engine::Testing::Process& host =
        Start("host", {"--host", "--matchmaker", m_Url, "--players", "2", "--port", "0"});
    // A tank the library does not hold: the host refuses it (its record keeps -1) and this
    // device's row shows a placeholder instead of failing.
    Data::PlayerDataManager::s_Instance()->SetSelectedTank(99);
    ASSERT_TRUE(menu.Play("press Menu/Panels/Home/Buttons/FindGame\n"));
    const std::string row = "Menu/Panels/ServerList/Online/Rows/ServerEntryRow(Clone)";
    // The host lists its match a moment after it starts: ask again now and then until it shows.
    auto& list = *menu.world().Find("Menu/Panels/ServerList")->GetComponent<UI::LobbyServerList>();
    auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(FramesUntil(
        [&]
        {
            if (menu.world().Find(row))
                return true;
            if (std::chrono::steady_clock::now() - asked > std::chrono::milliseconds(500))
            {
                list.RefreshList();
                asked = std::chrono::steady_clock::now();
            }
            return false;
        },
        20))
        << host.Output();
    ASSERT_TRUE(menu.Play("press " + row + "/Join\n"));
    EXPECT_TRUE(PopupReads("Connecting..."));
    ASSERT_TRUE(FramesUntil([&] { return PopupReads("Entering lobby..."); }));
    EXPECT_FALSE(popup().m_SingleButton->gameObject().activeSelf()) << "no button while entering";
    ASSERT_TRUE(FramesUntil([&] { return Showing(kLobby) && Rows().size() == 2; }))
        << Showing(kLobby) << " " << Rows().size() << " " << host.Output();
    EXPECT_FALSE(popup().gameObject().activeSelf());
    EXPECT_FALSE(menu.world().Find(kLobby + "/Details/NextMap")) << "a guest never picks the map";
    EXPECT_TRUE(menu.world().Find(kLobby + "/Details/MapName"));
    EXPECT_TRUE(OwnRow()->m_ReadyButton->interactable());
    EXPECT_FALSE(OtherRow()->m_NameInput->interactable());
    EXPECT_EQ(OwnRow()->m_TankIndexText->text(), UI::LobbyPlayer::UNKNOWN_TANK) << "a placeholder, no error";
    EXPECT_EQ(OtherRow()->m_TankIndexText->text(), "SCOUT");

    // The host goes away without a word: the guest's lobby notices and leaves.
    EXPECT_TRUE(host.Running()) << "the host's own lobby took the refused tank in its stride";
    host.Signal(SIGKILL);
    ASSERT_TRUE(FramesUntil([&] { return PopupReads("Host left the lobby :("); }, 20));
    EXPECT_TRUE(Showing("Menu/Panels/Home"));
    EXPECT_EQ(net().state(), Networking::NetworkState::Inactive);
    EXPECT_TRUE(FramesUntil([&] { return !net().isNetworkActive(); }, 5));
}

// A client error while the lobby shows ends the game the same way, with its own message.
TEST_F(LobbyNetGame, AConnectionErrorInTheLobbyLeavesForTheMenu)
{
    ASSERT_TRUE(CreateMatch("Err"));
    ASSERT_TRUE(FramesUntil([&] { return Showing(kLobby) && Rows().size() == 1; }));
    ASSERT_NE(net().clientConnection(), nullptr);
    net().OnClientError(*net().clientConnection(), 1);
    EXPECT_TRUE(PopupReads("A connection error occurred"));
    EXPECT_TRUE(Showing("Menu/Panels/Home"));
    EXPECT_EQ(net().state(), Networking::NetworkState::Inactive);
    EXPECT_TRUE(FramesUntil([&] { return !net().isNetworkActive(); }, 5));
}
} // namespace
