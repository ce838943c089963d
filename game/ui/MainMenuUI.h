#pragma once
// The main menu: switches between its panels (home, single player, lobby, server list,
// create game, customisation), shows the info popup, waits for a stopping network game
// before it opens a panel, and opens the page the player returns to after a match.
#include "core/Event.h"
#include "core/Fields.h"
#include "match/utilities/Singleton.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/MenuPage.h"

#include <functional>
#include <string>

namespace Engine
{
class GameObject;
}

namespace Vostrel::Networking
{
class NetworkPlayer;
}

namespace Vostrel::UI
{
class LobbyInfoPanel;
class LobbyPlayerList;
class SettingsModal;
class TankCustomizationModal;

class MainMenuUI : public Utilities::Singleton<MainMenuUI>
{
public:
    using Action = std::function<void()>;

    static inline const std::string CONNECTING_TEXT = "Connecting...";
    static inline const std::string NETWORK_STOP_TIMED_OUT_TEXT =
        "The previous game is taking too long to close. Please try again.";

    // Not reset after use: the match and the network manager set it before each return.
    static inline MenuPage s_ReturnPage = MenuPage::Home;

    Engine::Ref<Engine::GameObject> m_DefaultPanel, m_CreateGamePanel, m_LobbyPanel, m_SinglePlayerPanel,
        m_ServerListPanel, m_CustomizePanel;
    Engine::Ref<LobbyInfoPanel> m_InfoPanel;
    Engine::Ref<TankCustomizationModal> m_CustomiseModal;
    Engine::Ref<LobbyPlayerList> m_PlayerList;
    Engine::Ref<SettingsModal> m_SettingsModal;
    Engine::Ref<Engine::GameObject> m_QuitButton;
    std::string AndroidReviewUrl = "https://play.google.com/store/apps/details?id=com.vostrel.game";
    std::string iOSReviewUrl = "https://apps.apple.com/app/vostrel/id0000000000";
    // Unscaled seconds DoIfNetworkReady waits for the network to stop before giving up.
    float m_NetworkStopTimeout = 10;

    static void Reflect(Engine::Fields<MainMenuUI>& f);

    Engine::GameObject* currentPanel() const { return m_CurrentPanel.Get(); }
    LobbyPlayerList* playerList() const { return m_PlayerList.Get(); }
    bool isWaitingForNetwork() const { return static_cast<bool>(m_WaitTask); }

    void ShowPanel(Engine::GameObject* newPanel);
    void ShowDefaultPanel();
    void ShowSingleplayerPanel();
    void ShowLobbyPanel();
    void ShowLobbyPanelForConnection();
    void ShowServerListPanel();
    void ShowCustomizePanel();
    void ShowCreateGamePanel();
    void ShowSettingsModal();
    // The tank choice for the player's own lobby row (when the modal is set).
    void ShowTankSelectModal(Networking::NetworkPlayer& player);
    void ShowInfoPopup(const std::string& label, Action callback);
    void ShowInfoPopup(const std::string& label);
    void ShowConnectingModal(bool reconnectMatchmakingClient);
    void HideInfoPopup();
    // Runs the task at once, or once a network game that is still stopping has stopped.
    // ArgumentError naming "task" without one.
    void DoIfNetworkReady(Action task);

    void GoToSingleplayerPanel();
    void GoToFindGamePanel();
    void GoToCreateGamePanel();

    void OnSinglePlayerClicked();
    void OnFindGameClicked();
    void OnCreateGameClicked();
    void OnCustomiseClicked();
    void OnQuitGameClicked();
    void OnRateClicked();

    void Update() override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OpenReturnPage();
    void OnClientStopped();
    void Unsubscribe();
    void GiveUpWaiting();
    void FireWaitTask();

    Engine::Ref<Engine::GameObject> m_CurrentPanel;
    Action m_WaitTask;
    bool m_ReadyToFireTask = false;
    float m_WaitTimer = 0;
    Engine::EventHandle m_ClientStoppedHandle = 0;
    Engine::EventHandle m_GameModeHandle = 0;
};
} // namespace Vostrel::UI
