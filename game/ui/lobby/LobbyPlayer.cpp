/*
 * Ties one lobby row to one network player record and keeps the widgets in step with it. Init
 * subscribes to the record and the network manager, adds the row to the list and sets it up as the
 * player's own or as a remote one. Edits go out through the record's Send methods, and its
 * valuesChanged event brings the row back to UpdateValues for redrawing. That ends in
 * RefreshJoinButton, which also runs when players join or leave, because the ready button depends
 * on their number. OnDestroy takes the subscriptions back.
 */
#include "ui/lobby/LobbyPlayer.h"

#include "core/Format.h"
#include "core/Log.h"
#include "data/PlayerDataManager.h"
#include "data/TankLibrary.h"
#include "networking/NetworkManager.h"
#include "networking/NetworkPlayer.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "ui/MainMenuUI.h"
#include "ui/UIEvent.h"
#include "ui/lobby/LobbyPlayerList.h"

#include <algorithm>
#include <cctype>

ENGINE_REGISTER_COMPONENT(Vostrel::UI::LobbyPlayer, "LobbyPlayer");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::LobbyPlayer, OnTankClicked);

namespace Vostrel::UI
{
using Networking::NetworkManager;
using Networking::NetworkPlayer;

namespace
{
// Switches just the Image on the widget's own object, so the widget and its text stay visible. A
// null widget or one without an Image is left alone.
void SetBackground(Engine::Component* widget, bool visible)
{
    if (!widget)
        return;
    if (auto* background = widget->GetComponent<Engine::UI::Image>())
        background->SetEnabled(visible);
}
} // namespace

void LobbyPlayer::Reflect(Engine::Fields<LobbyPlayer>& f)
{
    f.Field("m_ColorButton", &LobbyPlayer::m_ColorButton)
        .Field("m_ColorTag", &LobbyPlayer::m_ColorTag)
        .Field("m_NameInput", &LobbyPlayer::m_NameInput)
        .Field("m_ReadyButton", &LobbyPlayer::m_ReadyButton)
        .Field("m_WaitingLabel", &LobbyPlayer::m_WaitingLabel)
        .Field("m_ReadyLabel", &LobbyPlayer::m_ReadyLabel)
        .Field("m_TankSelectButton", &LobbyPlayer::m_TankSelectButton)
        .Field("m_TankIndexText", &LobbyPlayer::m_TankIndexText)
        .Field("m_ColorButtonImage", &LobbyPlayer::m_ColorButtonImage);
}

// Searches the world for the record whose lobby object is this row. A row that Init has already
// bound returns at once, which keeps the handlers from being added twice.
void LobbyPlayer::Start()
{
    // The record makes this row from its lobby template and keeps it: take the record over.
    if (m_NetPlayer)
        return;
    for (NetworkPlayer* record : world().FindObjectsOfType<NetworkPlayer>())
        if (record->lobbyObject() == &gameObject())
        {
            Init(*record);
            return;
        }
}

// True only with a record bound, so a caller may use m_NetPlayer without another test once this
// has returned true.
bool LobbyPlayer::owned() const
{
    return m_NetPlayer && m_NetPlayer->hasAuthority();
}

// Meant to run once for a row: a second call would overwrite the stored handles, and the first
// handlers could no longer be removed.
void LobbyPlayer::Init(NetworkPlayer& netPlayer)
{
    Engine::Log::Debug(Engine::Format("Initializing lobby player - Ready {0}", netPlayer.ready()));
    m_NetPlayer = &netPlayer;
    m_ValuesHandler = netPlayer.valuesChanged.Add([this](NetworkPlayer&) { UpdateValues(); });
    m_NetManager = NetworkManager::s_Instance();
    if (m_NetManager)
    {
        m_JoinedHandler = m_NetManager->playerJoined.Add([this](NetworkPlayer&) { RefreshJoinButton(); });
        m_LeftHandler = m_NetManager->playerLeft.Add([this](NetworkPlayer&) { RefreshJoinButton(); });
    }
    if (m_ReadyLabel)
        m_ReadyLabel->SetActive(false);
    if (m_WaitingLabel)
        m_WaitingLabel->SetActive(false);
    ShowReadyButton(true);
    if (m_ReadyButton)
        m_ReadyButton->SetInteractable(m_NetManager && m_NetManager->hasSufficientPlayers());
    // A single-player row keeps its subscriptions but is not put in the list and gets no own or
    // remote setup.
    if (m_NetManager && m_NetManager->isSinglePlayer())
        return;

    // Before the lobby panel first shows, its list is asleep: the menu knows it anyway.
    LobbyPlayerList* list = LobbyPlayerList::s_Instance.Get();
    if (MainMenuUI* menu = MainMenuUI::s_Instance(); !list && menu)
        list = menu->playerList();
    if (list)
    {
        list->AddPlayer(*this);
        // The warning is for a host without a matchmaker: a guest gets false, a host with a
        // matchmaker gets false, a host without one gets true.
        list->DisplayDirectServerWarning(NetworkManager::s_IsServer && m_NetManager &&
                                         !m_NetManager->matchMaker());
    }
    if (m_NameInput)
        m_NameInput->SetCharacterLimit(NAME_CHARACTER_LIMIT);
    // Markup in a player's name is shown as typed rather than applied to the row.
    if (m_NameInput && m_NameInput->textComponent())
        m_NameInput->textComponent()->m_RichText = false;
    if (owned())
        SetupLocalPlayer();
    else
        SetupRemotePlayer();
    // This comes after the setup so that the record's state has the last word: for a remote player
    // who is already ready, the setup shows the waiting label and this call replaces it with the
    // ready label.
    UpdateValues();
}

void LobbyPlayer::SetupLocalPlayer()
{
    SetNameInputOpen(true);
    const Data::TankLibrary* library = Data::TankLibrary::s_Instance();
    if (m_TankSelectButton)
    {
        // With one unlocked tank there is nothing to choose, so the button works from two upwards;
        // without a library it stays off.
        m_TankSelectButton->SetInteractable(library && library->GetNumberOfUnlockedTanks() > 1);
        SetBackground(m_TankSelectButton.Get(), true);
    }
    if (m_ColorButton)
        m_ColorButton->SetInteractable(true);
    ShowReadyButton(true);
    if (m_NameInput)
    {
        // Earlier listeners are cleared first, so one edit or press leads to one message; the two
        // buttons below do the same.
        m_NameInput->onEndEdit.RemoveAllListeners();
        m_NameInput->onEndEdit.AddListener([this](const std::string& text) { OnNameChanged(text); });
    }
    if (m_ColorButton)
    {
        m_ColorButton->onClick.RemoveAllListeners();
        m_ColorButton->onClick.AddListener([this] { OnColorClicked(); });
    }
    if (m_ReadyButton)
    {
        m_ReadyButton->onClick.RemoveAllListeners();
        m_ReadyButton->onClick.AddListener([this] { OnReadyClicked(); });
    }
}

// Closes the inputs and hides the ready button, leaving the waiting label until the record says
// the player is ready.
void LobbyPlayer::SetupRemotePlayer()
{
    DeactivateInteractables();
    ShowReadyButton(false);
    if (m_WaitingLabel)
        m_WaitingLabel->SetActive(true);
}

void LobbyPlayer::UpdateValues()
{
    if (!m_NetPlayer)
        return;
    // Each row by its player, so scripts and logs can tell the rows apart.
    gameObject().SetName("Player" + std::to_string(m_NetPlayer->playerId()));
    // Set without notification, so a name that comes from the record is not taken for an edit and
    // sent out again.
    if (m_NameInput)
        m_NameInput->SetTextWithoutNotify(m_NetPlayer->playerName());
    if (m_ColorTag)
        m_ColorTag->SetColor(m_NetPlayer->color());
    if (m_ColorButtonImage)
        m_ColorButtonImage->SetColor(m_NetPlayer->color());
    if (m_TankIndexText)
    {
        const Data::TankLibrary* library = Data::TankLibrary::s_Instance();
        const int tank = m_NetPlayer->tankType();
        // An index outside the library, such as -1, keeps the placeholder, which the upper-casing
        // leaves as it is.
        std::string name = UNKNOWN_TANK;
        if (library && tank >= 0 && tank < library->GetNumberOfDefinitions())
            name = library->GetTankDataForIndex(tank).name;
        // Works byte by byte. The unsigned char parameter matters because toupper is undefined for
        // negative values, which bytes above 127 would give where char is signed.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        m_TankIndexText->SetText(name);
    }
    RefreshJoinButton();
}

// Draws one of two states. A ready row is closed for everyone, its owner included; a row that is
// not ready is open to its owner and shows other players the waiting label.
void LobbyPlayer::RefreshJoinButton()
{
    if (!m_NetPlayer)
        return;
    if (m_NetPlayer->ready())
    {
        if (m_WaitingLabel)
            m_WaitingLabel->SetActive(false);
        ShowReadyButton(false);
        if (m_ReadyLabel)
            m_ReadyLabel->SetActive(true);
        if (m_ColorButton)
            m_ColorButton->SetInteractable(false);
        if (m_ColorButtonImage)
            m_ColorButtonImage->gameObject().SetActive(false);
        SetNameInputOpen(false);
        return;
    }
    const bool mine = owned();
    if (mine)
    {
        ShowReadyButton(true);
        // Checked again at each join and leave, so the button goes off when too few players
        // remain.
        if (m_ReadyButton)
            m_ReadyButton->SetInteractable(m_NetManager && m_NetManager->hasSufficientPlayers());
    }
    else if (m_WaitingLabel)
        m_WaitingLabel->SetActive(true);
    // From here on the ready state's changes are undone, so a row whose record is no longer ready
    // opens again for its owner.
    if (m_ReadyLabel)
        m_ReadyLabel->SetActive(false);
    if (m_ColorButton)
        m_ColorButton->SetInteractable(mine);
    if (m_ColorButtonImage)
        m_ColorButtonImage->gameObject().SetActive(mine);
    SetNameInputOpen(mine);
}

// Serves remote rows and the player's own row after the ready press. The ready button is not
// touched here.
void LobbyPlayer::DeactivateInteractables()
{
    SetNameInputOpen(false);
    if (m_TankSelectButton)
    {
        SetBackground(m_TankSelectButton.Get(), false);
        m_TankSelectButton->SetInteractable(false);
    }
    if (m_ColorButtonImage)
        m_ColorButtonImage->gameObject().SetActive(false);
    if (m_TankIndexText)
        m_TankIndexText->SetColor(Engine::Color::white);
}

void LobbyPlayer::SetNameInputOpen(bool open)
{
    if (!m_NameInput)
        return;
    m_NameInput->SetInteractable(open);
    SetBackground(m_NameInput.Get(), open);
}

void LobbyPlayer::ShowReadyButton(bool shown)
{
    if (m_ReadyButton)
        m_ReadyButton->gameObject().SetActive(shown);
}

void LobbyPlayer::OnColorClicked()
{
    if (m_NetPlayer)
        m_NetPlayer->SendColorChange();
}

void LobbyPlayer::OnReadyClicked()
{
    if (m_NetPlayer)
        m_NetPlayer->SendSetReady();
    // The inputs close at once instead of waiting for the record to change; the ready button and
    // labels follow when RefreshJoinButton sees the record as ready.
    DeactivateInteractables();
}

void LobbyPlayer::OnNameChanged(const std::string& str)
{
    if (m_NetPlayer)
        m_NetPlayer->SendNameChanged(str);
}

// Other players' rows ignore the press, so the tank choice opens for the player's own record
// alone.
void LobbyPlayer::OnTankClicked()
{
    if (!owned())
        return;
    if (MainMenuUI* menu = MainMenuUI::s_Instance())
        menu->ShowTankSelectModal(*m_NetPlayer);
}

void LobbyPlayer::ChangeReadyButtonColor(const Engine::Color& colour)
{
    if (m_ReadyButton)
        if (auto* image = m_ReadyButton->GetComponent<Engine::UI::Image>())
            image->SetColor(colour);
}

// The handlers capture this row, so they must be removed before it goes. The record and the
// manager are tested separately, as either may be null.
void LobbyPlayer::OnDestroy()
{
    if (m_NetPlayer)
        m_NetPlayer->valuesChanged.Remove(m_ValuesHandler);
    if (m_NetManager)
    {
        m_NetManager->playerJoined.Remove(m_JoinedHandler);
        m_NetManager->playerLeft.Remove(m_LeftHandler);
    }
}
} // namespace Vostrel::UI
