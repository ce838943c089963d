/*
 * Two buttons lead from a typed name to the lobby. Both refuse an empty name, then let
 * PrepareMatch copy the chosen map and mode into the game settings and give the listed name to
 * local-network discovery. The matchmaking route waits behind a connecting popup for a callback
 * that ends in OnMatchCreated, while the local route reads its outcome from the network manager
 * straight after the start. Start looks up the menu and the network manager, and a press looks up
 * the network manager again if it is still null.
 */
#include "ui/lobby/CreateGame.h"

#include "core/Errors.h"
#include "core/Format.h"
#include "core/Log.h"
#include "match/GameSettings.h"
#include "match/rules/ModeDetails.h"
#include "networking/LanSessionAnnouncer.h"
#include "networking/NetworkManager.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/MainMenuUI.h"
#include "ui/MapSelect.h"
#include "ui/ModeSelect.h"
#include "ui/UIEvent.h"
#include "ui/lobby/MenuPopup.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::CreateGame, "CreateGame");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::CreateGame, OnCreateClicked);
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::CreateGame, OnBackClicked);
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::CreateGame, OnHostOnNetworkClicked);

namespace Vostrel::UI
{
using Networking::NetworkManager;

void CreateGame::Reflect(Engine::Fields<CreateGame>& f)
{
    f.Field("m_MatchNameInput", &CreateGame::m_MatchNameInput)
        .Field("m_MapSelect", &CreateGame::m_MapSelect)
        .Field("m_ModeSelect", &CreateGame::m_ModeSelect);
}

void CreateGame::Start()
{
    m_MenuUi = MainMenuUI::s_Instance();
    m_NetManager = NetworkManager::s_Instance();
    if (m_MatchNameInput)
    {
        m_MatchNameInput->SetCharacterLimit(MATCH_NAME_CHARACTER_LIMIT);
        // With rich text off, markup typed into the name shows as plain characters instead of
        // styling the text.
        if (auto* text = m_MatchNameInput->textComponent())
            text->m_RichText = false;
    }
}

std::string CreateGame::ListedName() const
{
    // With abbreviation "AB" and typed text "Bob" the result is "|AB| Bob"; with no mode selected
    // it is "|| Bob", so the bars are there in both cases.
    const Rules::ModeDetails* mode = m_ModeSelect ? m_ModeSelect->selectedMode() : nullptr;
    return Engine::Format("|{0}| {1}", mode ? mode->abbreviation() : std::string(),
                          m_MatchNameInput ? m_MatchNameInput->text() : std::string());
}

void CreateGame::OnCreateClicked()
{
    // A missing input field counts as an empty name, so nothing is started or stored without one.
    if (!m_MatchNameInput || m_MatchNameInput->text().empty())
    {
        MenuPopup::Show(world(), NO_NAME_TEXT, true);
        return;
    }
    StartMatchmakingGame();
}

void CreateGame::StartMatchmakingGame()
{
    if (!m_NetManager)
        m_NetManager = NetworkManager::s_Instance();
    if (!m_NetManager)
        return;
    // The settings and the announcer are filled before the request goes out, so they are in place
    // whenever the answer comes.
    PrepareMatch();
    MenuPopup::ShowConnecting(world(), false);
    const std::string name = ListedName();
    Engine::Log::Debug(name);
    // The answer can come after this panel is gone, so the callback holds a Ref and tests it
    // before the call.
    Engine::Ref<CreateGame> self(this);
    try
    {
        // The service answers on a later frame; the frame goes on meanwhile.
        m_NetManager->StartMatchmakingGame(name,
                                           [self](bool success, const NetworkManager::MatchInfo&)
                                           {
                                               if (self)
                                                   self->OnMatchCreated(success);
                                           });
    }
    catch (const Engine::InvalidOperationError& error)
    {
        // A game still running (a second press while the first request is out).
        Engine::Log::Warning(Engine::Format("[ui] cannot create a match now: {0}", error.what()));
        // The connecting popup is already up at this point, so the exception takes the same way
        // out as a negative answer and ends with the failure text.
        OnMatchCreated(false);
    }
}

void CreateGame::PrepareMatch()
{
    if (GameSettings* settings = GameSettings::s_Instance())
    {
        // A missing selector leaves its setting as it was; map and mode are handled independently.
        if (m_MapSelect)
            settings->SetMapIndex(m_MapSelect->currentIndex());
        if (m_ModeSelect)
            settings->SetModeIndex(m_ModeSelect->currentIndex());
    }
    // Devices on this network hear of the match under the name it is listed under.
    if (auto* announcer = Networking::LanSessionAnnouncer::s_Instance())
        announcer->SetSessionName(ListedName());
}

void CreateGame::OnHostOnNetworkClicked()
{
    if (!m_MatchNameInput || m_MatchNameInput->text().empty())
    {
        MenuPopup::Show(world(), NO_NAME_TEXT, true);
        return;
    }
    if (!m_NetManager)
        m_NetManager = NetworkManager::s_Instance();
    if (!m_NetManager)
        return;
    PrepareMatch();
    Engine::Log::Debug(ListedName());
    try
    {
        m_NetManager->StartMultiplayerServer(nullptr);
    }
    catch (const Engine::InvalidOperationError& error)
    {
        Engine::Log::Warning(Engine::Format("[ui] cannot host a game now: {0}", error.what()));
        MenuPopup::Show(world(), CREATE_FAILED_TEXT, true);
        return;
    }
    // A start can fail in two ways: by an exception, handled above, or by returning with no
    // network active, handled here.
    if (!m_NetManager->isNetworkActive())
    {
        // The game port is taken, say: nothing runs, so nothing is left to stop but the state.
        m_NetManager->Disconnect();
        MenuPopup::Show(world(), HOST_FAILED_TEXT, true);
        return;
    }
    if (m_MenuUi)
        m_MenuUi->ShowLobbyPanel();
}

// Ends the matchmaking route for both outcomes: failure leaves the player on this panel with a
// message, success takes the popup down and opens the lobby.
void CreateGame::OnMatchCreated(bool success)
{
    if (!success)
    {
        MenuPopup::Show(world(), CREATE_FAILED_TEXT, true);
        return;
    }
    MenuPopup::Hide(world());
    if (m_MenuUi)
        m_MenuUi->ShowLobbyPanel();
}

void CreateGame::OnBackClicked()
{
    MenuPopup::ShowDefaultPanel(gameObject());
}
} // namespace Vostrel::UI
