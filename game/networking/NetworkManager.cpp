#include "networking/NetworkManager.h"

#include "core/Errors.h"
#include "core/Format.h"
#include "core/Log.h"
#include "match/GameSettings.h"
#include "net/NetworkServer.h"
#include "net/NetworkSystem.h"
#include "networking/NetworkPlayer.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "ui/MainMenuUI.h"

#include <algorithm>

// Matchmade games (create, join, list, drop) and the loading screen come with the lobby;
// this holds what a match needs: direct and single-player hosts, the registry, scene changes.

namespace Vostrel::Networking
{
ENGINE_REGISTER_COMPONENT(Vostrel::Networking::NetworkManager, "NetworkManager");

void NetworkManager::Reflect(Engine::Fields<NetworkManager>& f)
{
    f.Base<Engine::Net::NetworkManagerBase>()
        .Field("m_MultiplayerMaxPlayers", &NetworkManager::m_MultiplayerMaxPlayers)
        .Field("m_NetworkPlayerTemplate", &NetworkManager::m_NetworkPlayerTemplate);
}

void NetworkManager::Awake()
{
    if (s_instance && s_instance.Get() != this)
    {
        world().Destroy(gameObject());
        return;
    }
    s_instance = this;
    m_ConnectedPlayers.clear();
    NetworkManagerBase::Awake();
}

void NetworkManager::OnDestroy()
{
    if (s_instance.Get() == this)
    {
        s_instance.Reset();
        s_IsServer = false;
    }
    NetworkManagerBase::OnDestroy();
}

int NetworkManager::playerCount() const
{
    return serverActive() ? numPlayers() : static_cast<int>(m_ConnectedPlayers.size());
}

bool NetworkManager::hasSufficientPlayers() const
{
    return isSinglePlayer() ? playerCount() > 0 : playerCount() > 1;
}

// ---- starting and ending ----

void NetworkManager::RequireInactive() const
{
    if (m_State != NetworkState::Inactive)
        throw Engine::InvalidOperationError("Network currently active. Disconnect first.");
}

void NetworkManager::StartSinglePlayerMode(std::function<void()> callback)
{
    RequireInactive();
    m_NextHostStartedCallback = std::move(callback);
    m_State = NetworkState::Pregame;
    m_GameType = NetworkGameType::Singleplayer;
    StartHost();
}

void NetworkManager::StartMultiplayerServer(std::function<void()> callback)
{
    RequireInactive();
    m_NextHostStartedCallback = std::move(callback);
    m_State = NetworkState::InLobby;
    m_GameType = NetworkGameType::Direct;
    StartHost();
}

void NetworkManager::Disconnect()
{
    switch (m_GameType)
    {
    case NetworkGameType::Singleplayer:
        if (m_State == NetworkState::InLobby)
            Engine::Log::Warning("Single player game in lobby state. This should never happen");
        else if (m_State != NetworkState::Inactive)
            StopHost();
        break;
    default:
        if (m_State == NetworkState::Connecting || m_State == NetworkState::InLobby ||
            m_State == NetworkState::InGame || m_State == NetworkState::Pregame)
        {
            if (serverActive())
                StopHost();
            else
                StopClient();
        }
        break;
    }
    m_State = NetworkState::Inactive;
}

void NetworkManager::DisconnectAndReturnToMenu()
{
    // Everybody else left or the network failed: leave the game and go back to the main menu.
    Disconnect();
    ReturnToMenu(UI::MenuPage::Home);
}

// ---- scene changes ----

void NetworkManager::ProgressToGameScene()
{
    ClearAllReadyStates();
    m_SceneChangeMode = SceneChangeMode::Game;
    for (const auto& player : m_ConnectedPlayers)
        if (player)
            player->SendPrepareForLoad();
}

void NetworkManager::ReturnToMenu(UI::MenuPage returnPage)
{
    UI::MainMenuUI::s_ReturnPage = returnPage;
    m_SceneChangeMode = SceneChangeMode::Menu;
    if (serverActive() && m_State == NetworkState::InGame)
    {
        ClearAllReadyStates();
        for (const auto& player : m_ConnectedPlayers)
            if (player)
                player->SendPrepareForLoad();
    }
}

void NetworkManager::Update()
{
    if (m_SceneChangeMode != SceneChangeMode::None)
        ChangeScene();
}

void NetworkManager::ChangeScene()
{
    // Without a loading screen the change is carried out at once.
    GameSettings* settings = GameSettings::s_Instance();
    if (m_SceneChangeMode == SceneChangeMode::Game)
    {
        if (!settings || !settings->map())
        {
            Engine::Log::Error("[net] no map is selected; choose one in GameSettings before the game scene");
            m_SceneChangeMode = SceneChangeMode::None;
            return;
        }
        ServerChangeScene(settings->map()->sceneName());
        m_State = NetworkState::InGame;
    }
    else if (m_State != NetworkState::Inactive)
    {
        ServerChangeScene(s_LobbySceneName);
        m_State = isSinglePlayer() ? NetworkState::Pregame : NetworkState::InLobby;
    }
    else
        world().LoadScene(s_LobbySceneName);
    m_SceneChangeMode = SceneChangeMode::None;
}

bool NetworkManager::InSelectedMapScene() const
{
    GameSettings* settings = GameSettings::s_Instance();
    return settings && settings->map() && world().activeSceneName() == settings->map()->sceneName();
}

// ---- registry ----

void NetworkManager::RegisterNetworkPlayer(NetworkPlayer& newPlayer)
{
    Engine::Log::Debug("Player joined");
    m_ConnectedPlayers.emplace_back(&newPlayer);
    Subscriptions s;
    s.player = &newPlayer;
    s.becameReady = newPlayer.becameReady.Add([this](NetworkPlayer& p) { OnPlayerSetReady(p); });
    if (serverActive())
        UpdatePlayerIDs();
    if (InSelectedMapScene())
        newPlayer.OnEnterGameScene();
    else if (world().activeSceneName() == s_LobbySceneName)
        newPlayer.OnEnterLobbyScene();
    playerJoined(newPlayer);
    s.gameDetailsReady = newPlayer.gameDetailsReady.Add([this] { FireGameModeUpdated(); });
    m_Subscriptions.push_back(s);
}

void NetworkManager::DeregisterNetworkPlayer(NetworkPlayer& removedPlayer)
{
    Engine::Log::Debug("Player left");
    std::erase_if(m_ConnectedPlayers, [&removedPlayer](const Engine::Ref<NetworkPlayer>& p)
                  { return !p || p.Get() == &removedPlayer; });
    if (serverActive())
        UpdatePlayerIDs();
    playerLeft(removedPlayer);
    for (auto it = m_Subscriptions.begin(); it != m_Subscriptions.end(); ++it)
        if (it->player.Get() == &removedPlayer)
        {
            removedPlayer.gameDetailsReady.Remove(it->gameDetailsReady);
            removedPlayer.becameReady.Remove(it->becameReady);
            m_Subscriptions.erase(it);
            break;
        }
}

NetworkPlayer* NetworkManager::GetPlayerById(int id) const
{
    if (id < 0 || id >= static_cast<int>(m_ConnectedPlayers.size()) ||
        !m_ConnectedPlayers[static_cast<size_t>(id)])
    {
        Engine::Log::Warning("[net] no player with id " + std::to_string(id) + " (" +
                             std::to_string(m_ConnectedPlayers.size()) + " registered)");
        return nullptr;
    }
    return m_ConnectedPlayers[static_cast<size_t>(id)].Get();
}

NetworkPlayer* NetworkManager::GetPlayerForConnection(Connection& conn) const
{
    for (const auto& controller : conn.playerControllers())
        if (Engine::GameObject* go = controller.gameObject.Get())
            return go->GetComponent<NetworkPlayer>();
    return nullptr;
}

bool NetworkManager::AllPlayersReady() const
{
    if (playerCount() < (isSinglePlayer() ? 1 : 2))
        return false;
    for (const auto& player : m_ConnectedPlayers)
        if (player && !player->ready())
            return false;
    return true;
}

void NetworkManager::ClearAllReadyStates()
{
    for (const auto& player : m_ConnectedPlayers)
        if (player)
            player->ClearReady();
}

void NetworkManager::UpdatePlayerIDs()
{
    for (size_t i = 0; i < m_ConnectedPlayers.size(); ++i)
        if (m_ConnectedPlayers[i])
            m_ConnectedPlayers[i]->SetPlayerId(static_cast<int>(i));
}

void NetworkManager::OnPlayerSetReady(NetworkPlayer&)
{
    if (AllPlayersReady())
        serverPlayersReadied();
}

void NetworkManager::FireGameModeUpdated()
{
    gameModeUpdated();
}

void NetworkManager::DestroyRegisteredPlayers(bool overNetwork)
{
    for (const auto& player : m_ConnectedPlayers)
        if (player)
        {
            if (overNetwork)
                Engine::Net::NetworkServer::Destroy(player->gameObject());
            else
                world().Destroy(player->gameObject());
        }
    m_ConnectedPlayers.clear();
    m_Subscriptions.clear();
}

// ---- the layer's callbacks ----

void NetworkManager::OnServerConnect(Connection& conn)
{
    Engine::Log::Debug(Engine::Format("OnServerConnect\nID {0}\nAddress {1}\nHostID {2}", conn.connectionId(),
                                      conn.address(), 0));
    if (numPlayers() < m_MultiplayerMaxPlayers && m_State == NetworkState::InLobby)
        ClearAllReadyStates();
    else if (!conn.isLocal())
        conn.Disconnect();
    NetworkManagerBase::OnServerConnect(conn);
}

void NetworkManager::OnServerDisconnect(Connection& conn)
{
    Engine::Log::Debug("OnServerDisconnect");
    NetworkManagerBase::OnServerDisconnect(conn);
    if (m_State == NetworkState::InLobby)
        ClearAllReadyStates();
    serverClientDisconnected();
}

void NetworkManager::OnServerReady(Connection& conn)
{
    Engine::Log::Debug("OnServerReady");
    NetworkManagerBase::OnServerReady(conn);
}

void NetworkManager::OnServerAddPlayer(Connection& conn, int16_t playerControllerId)
{
    Engine::Log::Debug("OnServerAddPlayer");
    if (!m_NetworkPlayerTemplate)
    {
        Engine::Log::Error("[net] NetworkManager has no m_NetworkPlayerTemplate; no player can join");
        return;
    }
    Engine::GameObject& player = world().Instantiate(*m_NetworkPlayerTemplate);
    world().DontDestroyOnLoad(player);
    network().AddPlayerForConnection(conn, player, playerControllerId);
}

void NetworkManager::OnServerError(Connection& conn, int errorCode)
{
    NetworkManagerBase::OnServerError(conn, errorCode);
    serverError(conn, errorCode);
}

void NetworkManager::OnServerSceneChanged(const std::string& sceneName)
{
    Engine::Log::Debug("OnServerSceneChanged");
    NetworkManagerBase::OnServerSceneChanged(sceneName);
    sceneChanged(true, sceneName);
    if (sceneName == s_LobbySceneName)
        ClearNetworkSceneName();
}

void NetworkManager::OnClientConnect(Connection& conn)
{
    Engine::Log::Debug("OnClientConnect");
    Engine::Net::ClientScene::Ready(conn);
    Engine::Net::ClientScene::AddPlayer(conn, 0);
    clientConnected(conn);
}

void NetworkManager::OnClientDisconnect(Connection& conn)
{
    Engine::Log::Debug("OnClientDisconnect");
    NetworkManagerBase::OnClientDisconnect(conn);
    clientDisconnected(conn);
}

void NetworkManager::OnClientError(Connection& conn, int errorCode)
{
    Engine::Log::Debug("OnClientError");
    NetworkManagerBase::OnClientError(conn, errorCode);
    clientError(conn, errorCode);
}

void NetworkManager::OnClientSceneChanged(Connection& conn)
{
    Engine::Log::Debug("OnClientSceneChanged");
    NetworkManagerBase::OnClientSceneChanged(conn);
    // Only once the client's first player is this device's local player.
    NetworkPlayer* local = NetworkPlayer::s_LocalPlayer();
    const auto& ownPlayers = network().localPlayers();
    if (!local || ownPlayers.empty() || !ownPlayers.front() ||
        ownPlayers.front()->GetComponent<NetworkPlayer>() != local)
        return;
    const std::string& active = world().activeSceneName();
    if (InSelectedMapScene())
    {
        m_State = NetworkState::InGame;
        for (const auto& player : std::vector<Engine::Ref<NetworkPlayer>>(m_ConnectedPlayers))
            if (player)
                player->OnEnterGameScene();
    }
    else if (active == s_LobbySceneName)
    {
        if (m_State != NetworkState::Inactive)
            m_State = isSinglePlayer() ? NetworkState::Pregame : NetworkState::InLobby;
        for (const auto& player : std::vector<Engine::Ref<NetworkPlayer>>(m_ConnectedPlayers))
            if (player)
                player->OnEnterLobbyScene();
    }
    sceneChanged(false, active);
}

void NetworkManager::OnStartServer()
{
    s_IsServer = true;
    // A client connecting to a host in the menu scene is not told to load a scene.
    ClearNetworkSceneName();
}

void NetworkManager::OnStartHost()
{
    Engine::Log::Debug("OnStartHost");
    if (auto callback = std::move(m_NextHostStartedCallback))
    {
        m_NextHostStartedCallback = nullptr;
        callback();
    }
    hostStarted();
}

void NetworkManager::OnStopServer()
{
    Engine::Log::Debug("OnStopServer");
    DestroyRegisteredPlayers(true);
    ClearNetworkSceneName();
    s_IsServer = false;
    serverStopped();
}

void NetworkManager::OnStopClient()
{
    Engine::Log::Debug("OnStopClient");
    DestroyRegisteredPlayers(false);
    clientStopped();
}
} // namespace Vostrel::Networking
