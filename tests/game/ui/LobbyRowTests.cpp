// Lobby rows on a direct host with local players: the Ready button waits for a second player,
// pressing Ready locks the row at once, the direct-play warning, a record whose tank the host
// refused, and names shown as typed.
#include "game/support/HostMatch.h"
#include "networking/NetworkManager.h"
#include "networking/NetworkPlayer.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/RectTransform.h"
#include "ui/lobby/LobbyPlayer.h"
#include "ui/lobby/LobbyPlayerList.h"

#include <gtest/gtest.h>

namespace
{
using Vostrel::UI::LobbyPlayer;
using Vostrel::UI::LobbyPlayerList;

// The tests build the list and its rows by hand instead of loading a scene. Those that use both
// call StartLobby, then MakeList, then Row, because a row needs a player record to show and is
// expected to end up under the list's content.
class LobbyRows : public ::testing::Test
{
protected:
    // Creates a child of parent with a T on it and returns that T, so that Row can fill the row's
    // fields straight from the result.
    template <typename T> T* Widget(Engine::GameObject& parent, const std::string& name)
    {
        Engine::GameObject& object = host.world().CreateGameObject(name);
        object.transform().SetParent(&parent.transform(), false);
        object.AddComponent<Engine::UI::RectTransform>();
        // When T is itself an Image, this step is skipped, so the object does not get a second
        // one.
        if constexpr (!std::is_same_v<T, Engine::UI::Image>)
            object.AddComponent<Engine::UI::Image>(); // the widget's background
        return object.AddComponent<T>();
    }
    void MakeList()
    {
        Engine::GameObject& list = host.world().CreateGameObject("PlayerList");
        list.AddComponent<Engine::UI::RectTransform>();
        Engine::GameObject& content = host.world().CreateGameObject("Content");
        content.transform().SetParent(&list.transform(), false);
        warning = &host.world().CreateGameObject("Warning");
        auto* component = list.AddComponent<LobbyPlayerList>();
        // The references a scene file would supply are filled in here, right after the component
        // is added.
        component->m_PlayerListContentTransform = &content;
        component->m_WarningDirectPlayServer = warning.Get();
        // Hidden at first, so finding it active later shows that the lobby code turned it on.
        warning->SetActive(false);
    }
    // Fills the row's fields first and calls Init last, so Init already finds its widgets. The row
    // is not parented here; the first test checks that it lands under the list's content.
    LobbyPlayer& Row(Vostrel::Networking::NetworkPlayer& record)
    {
        Engine::GameObject& root = host.world().CreateGameObject("Row");
        root.AddComponent<Engine::UI::RectTransform>();
        auto* row = root.AddComponent<LobbyPlayer>();
        row->m_ColorButton = Widget<Engine::UI::Button>(root, "Colour");
        row->m_ColorTag = Widget<Engine::UI::Image>(root, "Tag");
        row->m_NameInput = Widget<Engine::UI::InputField>(root, "Name");
        row->m_ReadyButton = Widget<Engine::UI::Button>(root, "Ready");
        row->m_TankSelectButton = Widget<Engine::UI::Button>(root, "Tank");
        row->m_TankIndexText = Widget<Engine::UI::Text>(root, "TankName");
        row->m_ColorButtonImage = Widget<Engine::UI::Image>(root, "ColourDecoration");
        row->m_WaitingLabel = &host.world().CreateGameObject("Waiting");
        row->m_ReadyLabel = &host.world().CreateGameObject("ReadyLabel");
        row->Init(record);
        return *row;
    }

    VostrelTest::HostMatch host;
    // Declared after host, so it is destroyed first, while host still exists.
    Engine::Ref<Engine::GameObject> warning;
};

TEST_F(LobbyRows, ReadyWaitsForASecondPlayerAndLocksTheRowAtOnce)
{
    host.StartLobby({"Ann", "Bea"}, "ffa");
    MakeList();
    host.RunFrames(1);
    // Player(0) is Ann, the first name given to StartLobby.
    LobbyPlayer& ann = Row(host.Player(0));
    EXPECT_TRUE(ann.m_ReadyButton->gameObject().activeSelf());
    EXPECT_TRUE(ann.m_ReadyButton->interactable()) << "two players are in";
    EXPECT_TRUE(ann.m_NameInput->interactable());
    EXPECT_TRUE(ann.m_ColorButton->interactable());
    EXPECT_EQ(ann.transform().parent(),
              &LobbyPlayerList::s_Instance->m_PlayerListContentTransform->transform());
    EXPECT_TRUE(warning->activeSelf()) << "a direct host plays without the matchmaker";
    EXPECT_EQ(ann.m_ColorTag->color(), host.Player(0).color());

    ann.OnReadyClicked();
    // No frame has run since the click, so this lock comes from OnReadyClicked itself and not from
    // the record.
    EXPECT_FALSE(ann.m_NameInput->interactable()) << "locked before the ready state arrives";
    EXPECT_FALSE(ann.m_TankSelectButton->interactable());
    // These frames let the ready state reach the record; only then does the label replace the
    // button.
    host.RunFrames(2);
    EXPECT_TRUE(host.Player(0).ready());
    EXPECT_TRUE(ann.m_ReadyLabel->activeSelf());
    EXPECT_FALSE(ann.m_ReadyButton->gameObject().activeSelf());
    EXPECT_FALSE(ann.m_ColorButton->interactable());
}

TEST_F(LobbyRows, ALonePlayerCannotBeReady)
{
    host.StartLobby({"Ann"}, "ffa");
    MakeList();
    LobbyPlayer& ann = Row(host.Player(0));
    // The button stays visible but cannot be pressed: active and interactable are checked apart.
    EXPECT_TRUE(ann.m_ReadyButton->gameObject().activeSelf());
    EXPECT_FALSE(ann.m_ReadyButton->interactable());
}

TEST_F(LobbyRows, ARefusedTankShowsAPlaceholderAndNamesShowAsTyped)
{
    host.StartLobby({"Ann", "Bea"}, "ffa");
    MakeList();
    Vostrel::Networking::NetworkPlayer& bea = host.Player(1);
    LobbyPlayer& row = Row(bea);
    // The record is changed directly, so UpdateValues has to be called by hand to bring the row up
    // to date.
    bea.m_PlayerTankType = -1; // the host refused the initial index
    bea.m_PlayerName = "<b>Bea</b>";
    row.UpdateValues();
    EXPECT_EQ(row.m_TankIndexText->text(), LobbyPlayer::UNKNOWN_TANK);
    EXPECT_EQ(row.m_NameInput->text(), "<b>Bea</b>");
    // The null test comes first, so a field without a text component passes as well.
    EXPECT_FALSE(row.m_NameInput->textComponent() && row.m_NameInput->textComponent()->supportRichText());
    EXPECT_EQ(row.m_NameInput->characterLimit(), LobbyPlayer::NAME_CHARACTER_LIMIT);
    // Commands carry names of any length; the row clips them.
    bea.m_PlayerName = std::string(40, 'x');
    // This index is too high where -1 was too low; both must give the same placeholder.
    bea.m_PlayerTankType = 99;
    row.UpdateValues();
    EXPECT_EQ(row.m_TankIndexText->text(), LobbyPlayer::UNKNOWN_TANK);
    // Of the 40 typed letters only the first NAME_CHARACTER_LIMIT remain.
    EXPECT_EQ(row.m_NameInput->text(), std::string(LobbyPlayer::NAME_CHARACTER_LIMIT, 'x'));
}

TEST_F(LobbyRows, TheListReadsAbsentOnceItsSceneIsGone)
{
    host.StartLobby({"Ann"}, "ffa");
    MakeList();
    ASSERT_TRUE(LobbyPlayerList::s_Instance);
    host.world().Destroy(LobbyPlayerList::s_Instance->gameObject());
    // The frame lets the destruction take effect before the instance is read again.
    host.RunFrames(1);
    EXPECT_FALSE(LobbyPlayerList::s_Instance);
}
} // namespace
