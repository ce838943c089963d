/*
 * Runs the main menu by swapping one panel for the next, showing or removing adverts on the way.
 * Start takes down the loading cover and opens the panel chosen by the static s_ReturnPage. The
 * single player, find, create and customise buttons pass their action to DoIfNetworkReady, which
 * runs it at once when no network is active and otherwise parks it in m_WaitTask behind the cover.
 * Update then watches for the network to stop, fires the task when the cover is fully up, or drops
 * it when m_WaitTimer runs out.
 */
#include "ui/MainMenuUI.h"

#include "app/Url.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "core/Platform.h"
#include "data/_AdSupervisor.h"
#include "networking/NetworkManager.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "ui/LoadingModal.h"
#include "ui/LobbyInfoPanel.h"
#include "ui/SettingsModal.h"
#include "ui/UIEvent.h"
#include "ui/customization/TankCustomizationModal.h"
#include "ui/lobby/LobbyPlayerList.h"

using Vostrel::UI::MainMenuUI;

ENGINE_REGISTER_COMPONENT(Vostrel::UI::MainMenuUI, "MainMenuUI");
ENGINE_REGISTER_UI_METHOD(MainMenuUI, ShowDefaultPanel);
ENGINE_REGISTER_UI_METHOD(MainMenuUI, ShowSingleplayerPanel);
ENGINE_REGISTER_UI_METHOD(MainMenuUI, ShowLobbyPanel);
ENGINE_REGISTER_UI_METHOD(MainMenuUI, ShowServerListPanel);
ENGINE_REGISTER_UI_METHOD(MainMenuUI, ShowCustomizePanel);
ENGINE_REGISTER_UI_METHOD(MainMenuUI, ShowCreateGamePanel);
ENGINE_REGISTER_UI_METHOD(MainMenuUI, ShowSettingsModal);
ENGINE_REGISTER_UI_METHOD(MainMenuUI, HideInfoPopup);
ENGINE_REGISTER_UI_METHOD(MainMenuUI, OnSinglePlayerClicked);
ENGINE_REGISTER_UI_METHOD(MainMenuUI, OnFindGameClicked);
ENGINE_REGISTER_UI_METHOD(MainMenuUI, OnCreateGameClicked);
ENGINE_REGISTER_UI_METHOD(MainMenuUI, OnCustomiseClicked);
ENGINE_REGISTER_UI_METHOD(MainMenuUI, OnQuitGameClicked);
ENGINE_REGISTER_UI_METHOD(MainMenuUI, OnRateClicked);

namespace Vostrel::UI
{
using Networking::NetworkManager;

namespace
{
// Adverts are optional: without a supervisor these do nothing.
void ShowBanner()
{
    if (auto* ads = _AdSupervisor::Instance())
        ads->ShowBannerRelative();
}
void ShowInterstitial()
{
    if (auto* ads = _AdSupervisor::Instance())
        ads->ShowInterstitial();
}
void RemoveBanner()
{
    if (auto* ads = _AdSupervisor::Instance())
        ads->RemoveBanner();
}
} // namespace

void MainMenuUI::Reflect(Engine::Fields<MainMenuUI>& f)
{
    f.Field("m_DefaultPanel", &MainMenuUI::m_DefaultPanel)
        .Field("m_CreateGamePanel", &MainMenuUI::m_CreateGamePanel)
        .Field("m_LobbyPanel", &MainMenuUI::m_LobbyPanel)
        .Field("m_SinglePlayerPanel", &MainMenuUI::m_SinglePlayerPanel)
        .Field("m_ServerListPanel", &MainMenuUI::m_ServerListPanel)
        .Field("m_CustomizePanel", &MainMenuUI::m_CustomizePanel)
        .Field("m_InfoPanel", &MainMenuUI::m_InfoPanel)
        .Field("m_CustomiseModal", &MainMenuUI::m_CustomiseModal)
        .Field("m_PlayerList", &MainMenuUI::m_PlayerList)
        .Field("m_SettingsModal", &MainMenuUI::m_SettingsModal)
        .Field("m_QuitButton", &MainMenuUI::m_QuitButton)
        .Field("AndroidReviewUrl", &MainMenuUI::AndroidReviewUrl)
        .Field("iOSReviewUrl", &MainMenuUI::iOSReviewUrl)
        .Field("m_NetworkStopTimeout", &MainMenuUI::m_NetworkStopTimeout);
}

void MainMenuUI::Start()
{
    // The cover outlives scene loads, so the freshly loaded menu has to take it down itself.
    if (auto* loading = LoadingModal::s_Instance())
        loading->FadeOut();
    if (m_QuitButton)
        m_QuitButton->SetActive(Engine::Platform::RunningInEditor());
    else
        Engine::Log::Error("Missing quitButton from MainMenuUI");
    OpenReturnPage();
}

void MainMenuUI::OpenReturnPage()
{
    // The value is static and so survives the scene change: Lobby set during a match opens the
    // lobby panel here. Home, like any value without a case, opens the default panel.
    switch (s_ReturnPage)
    {
    case MenuPage::SinglePlayer:
        ShowSingleplayerPanel();
        break;
    case MenuPage::Lobby:
        ShowLobbyPanel();
        break;
    case MenuPage::CustomizationPage:
        ShowCustomizePanel();
        break;
    default:
        ShowDefaultPanel();
        break;
    }
}

void MainMenuUI::OnDestroy()
{
    // The clientStopped handler captures a plain this pointer, so it must be removed before the
    // menu goes away.
    Unsubscribe();
    Singleton::OnDestroy();
}

// ---- panels ----

void MainMenuUI::ShowPanel(Engine::GameObject* newPanel)
{
    // The old panel is switched off before the new one goes on, so passing the current panel again
    // turns it off and back on. A null panel leaves the menu with none open.
    if (m_CurrentPanel)
        m_CurrentPanel->SetActive(false);
    m_CurrentPanel = newPanel;
    if (newPanel)
        newPanel->SetActive(true);
}

void MainMenuUI::ShowDefaultPanel()
{
    ShowBanner();
    ShowPanel(m_DefaultPanel.Get());
}

void MainMenuUI::ShowSingleplayerPanel()
{
    ShowInterstitial();
    ShowPanel(m_SinglePlayerPanel.Get());
}

void MainMenuUI::ShowLobbyPanel()
{
    ShowInterstitial();
    ShowBanner();
    ShowPanel(m_LobbyPanel.Get());
}

void MainMenuUI::ShowLobbyPanelForConnection()
{
    // Unlike ShowLobbyPanel this shows no adverts, and it ends by closing the info popup, such as
    // the one ShowConnectingModal put up.
    ShowPanel(m_LobbyPanel.Get());
    if (m_GameModeHandle && NetworkManager::s_InstanceExists())
        NetworkManager::s_Instance()->gameModeUpdated.Remove(m_GameModeHandle);
    m_GameModeHandle = 0;
    HideInfoPopup();
}

void MainMenuUI::ShowServerListPanel()
{
    ShowInterstitial();
    ShowPanel(m_ServerListPanel.Get());
}

void MainMenuUI::ShowCustomizePanel()
{
    // A banner stays up across panel changes until it is removed, so this page takes down the one
    // an earlier panel may have left.
    RemoveBanner();
    ShowPanel(m_CustomizePanel.Get());
}

void MainMenuUI::ShowCreateGamePanel()
{
    ShowPanel(m_CreateGamePanel.Get());
}

void MainMenuUI::ShowSettingsModal()
{
    if (m_SettingsModal)
        m_SettingsModal->Show();
}

void MainMenuUI::ShowTankSelectModal(Networking::NetworkPlayer& player)
{
    if (m_CustomiseModal)
        m_CustomiseModal->Open(player);
}

// ---- info popup ----

void MainMenuUI::ShowInfoPopup(const std::string& label, Action callback)
{
    // This overload shows the button even when the callback is null, and the press then just
    // closes the popup. The overload without a callback shows no button, so HideInfoPopup has to
    // end it.
    if (m_InfoPanel)
        m_InfoPanel->Display(label, std::move(callback), true);
}

void MainMenuUI::ShowInfoPopup(const std::string& label)
{
    if (m_InfoPanel)
        m_InfoPanel->Display(label, nullptr, false);
}

void MainMenuUI::ShowConnectingModal(bool reconnectMatchmakingClient)
{
    ShowInfoPopup(CONNECTING_TEXT,
                  [reconnectMatchmakingClient]
                  {
                      // The manager is looked up when the button is pressed, not when the popup
                      // opens, because it may have changed or gone in between.
                      NetworkManager* net = NetworkManager::s_Instance();
                      if (!net)
                          return;
                      // The running connection is ended before the matchmaking client is started
                      // again.
                      net->Disconnect();
                      if (reconnectMatchmakingClient)
                          net->StartMatchingmakingClient();
                  });
}

void MainMenuUI::HideInfoPopup()
{
    if (m_InfoPanel)
        m_InfoPanel->gameObject().SetActive(false);
}

// ---- waiting for the network ----

void MainMenuUI::DoIfNetworkReady(Action task)
{
    // An empty task is refused before any state changes, so a wait already in progress is left as
    // it was.
    if (!task)
        throw Engine::ArgumentError("task", "DoIfNetworkReady needs a task to run");
    NetworkManager* net = NetworkManager::s_Instance();
    if (!net || !net->isNetworkActive())
    {
        task();
        return;
    }
    // Just one task can wait: a second request replaces the first and restarts the timer.
    m_WaitTask = std::move(task);
    if (auto* loading = LoadingModal::s_Instance())
        loading->FadeIn();
    // A flag left from an earlier stop would make the next Update fire the new task without
    // waiting for this network.
    m_ReadyToFireTask = false;
    m_WaitTimer = m_NetworkStopTimeout;
    // The earlier handler is removed before a new one is added, so that its handle is not
    // overwritten while still subscribed.
    Unsubscribe();
    m_ClientStoppedHandle = net->clientStopped.Add([this] { OnClientStopped(); });
}

void MainMenuUI::OnClientStopped()
{
    Unsubscribe();
    // Only the flag is set here, and the task itself runs from Update, outside the network's own
    // event call and after the cover is up.
    m_ReadyToFireTask = true;
}

void MainMenuUI::Unsubscribe()
{
    // The event belongs to the manager, so the handle is given back only while one exists. It is
    // zeroed either way, which makes repeated calls harmless.
    if (m_ClientStoppedHandle && NetworkManager::s_InstanceExists())
        NetworkManager::s_Instance()->clientStopped.Remove(m_ClientStoppedHandle);
    m_ClientStoppedHandle = 0;
}

void MainMenuUI::Update()
{
    // This comes before the timer, so once the network has stopped the wait can no longer time
    // out, however long the cover takes to finish fading in.
    if (m_ReadyToFireTask)
    {
        FireWaitTask();
        return;
    }
    if (!m_WaitTask)
        return;
    // The stop may also have ended without a client to report it.
    NetworkManager* net = NetworkManager::s_Instance();
    if (!net || !net->isNetworkActive())
    {
        OnClientStopped();
        return;
    }
    // Unscaled time keeps the wait running while game time is slowed or paused. With a timeout of
    // 10 and frames of 0.5 seconds, the twentieth frame brings the timer to 0 and gives up.
    m_WaitTimer -= Engine::Time::unscaledDeltaTime();
    if (m_WaitTimer <= 0)
        GiveUpWaiting();
}

void MainMenuUI::FireWaitTask()
{
    LoadingModal* loading = LoadingModal::s_Instance();
    // The flag and the task stay set on this return, so Update tries again on the next frame until
    // the cover is fully shown.
    if (loading && !loading->readyToTransition())
        return;
    if (loading)
        loading->FadeOut();
    // The task is moved out and the members cleared before it runs, so that a task which calls
    // DoIfNetworkReady can store a new wait without having it wiped afterwards.
    Action task = std::move(m_WaitTask);
    m_WaitTask = nullptr;
    m_ReadyToFireTask = false;
    if (task)
        task();
}

void MainMenuUI::GiveUpWaiting()
{
    // Without this a late stop would still set m_ReadyToFireTask after the task has been dropped.
    Unsubscribe();
    m_WaitTask = nullptr;
    Engine::Log::Warning("[ui] the network game did not stop in time; the menu action is dropped");
    if (auto* loading = LoadingModal::s_Instance())
        loading->FadeOut();
    // The null callback selects the overload with a button, so the player can dismiss the message.
    ShowInfoPopup(NETWORK_STOP_TIMED_OUT_TEXT, nullptr);
}

// ---- home buttons ----

void MainMenuUI::GoToSingleplayerPanel()
{
    ShowBanner();
    ShowSingleplayerPanel();
    if (NetworkManager* net = NetworkManager::s_Instance())
        net->StartSinglePlayerMode(nullptr);
}

void MainMenuUI::GoToFindGamePanel()
{
    // The panel is opened before matchmaking starts, and it opens even when there is no network
    // manager.
    ShowBanner();
    ShowServerListPanel();
    if (NetworkManager* net = NetworkManager::s_Instance())
        net->StartMatchingmakingClient();
}

void MainMenuUI::GoToCreateGamePanel()
{
    ShowInterstitial();
    ShowBanner();
    ShowCreateGamePanel();
}

void MainMenuUI::OnSinglePlayerClicked()
{
    DoIfNetworkReady([this] { GoToSingleplayerPanel(); });
}

void MainMenuUI::OnFindGameClicked()
{
    DoIfNetworkReady([this] { GoToFindGamePanel(); });
}

void MainMenuUI::OnCreateGameClicked()
{
    DoIfNetworkReady([this] { GoToCreateGamePanel(); });
}

void MainMenuUI::OnCustomiseClicked()
{
    DoIfNetworkReady([this] { ShowCustomizePanel(); });
}

void MainMenuUI::OnQuitGameClicked()
{
    world().RequestQuit();
}

void MainMenuUI::OnRateClicked()
{
    Engine::Log::Debug("This is the android review url");
    Engine::App::OpenUrl(AndroidReviewUrl);
}
} // namespace Vostrel::UI
