/*
 * Drives a session from menu to lobby to match and back, with m_State and m_GameType deciding what
 * is allowed. The starting methods require Inactive and record both fields before the network
 * layer starts; the layer's callbacks then complete the transition and raise the events. Scene
 * changes take two steps: a request stores m_SceneChangeMode, and Update carries it out once the
 * loading screen covers the view. m_ConnectedPlayers is the shared registry, whose order gives the
 * player ids on the server and over which readiness is judged.
 */
#include "networking/NetworkManager.h"

#include "core/Errors.h"
#include "core/Format.h"
#include "core/Log.h"
#include "match/GameSettings.h"
#include "matchmaking/MatchmakerClient.h"
#include "net/NetworkServer.h"
#include "net/NetworkSystem.h"
#include "networking/MatchEventLog.h"
#include "networking/NetworkPlayer.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "ui/LoadingModal.h"
#include "ui/MainMenuUI.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

// The loading screen comes with the menus; until then every scene change is carried out on
// the frame after it was asked for.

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
    // A second manager destroys its whole object and returns before the base class starts, leaving
    // the first one's static reference and network state untouched.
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
    // Only the registered manager may reset the statics; a rejected duplicate passes through here
    // as well and must not mark a running server as stopped.
    if (s_instance.Get() == this)
    {
        s_instance.Reset();
        s_IsServer = false;
    }
    NetworkManagerBase::OnDestroy();
}

// The server takes the count from the network layer; a client has only its own registry to count.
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
    // Stored before StartHost because OnStartHost takes the callback from this field.
    m_NextHostStartedCallback = std::move(callback);
    // In Pregame, OnServerConnect turns away remote connections but keeps the local one, so the
    // single-player host stays closed to guests.
    m_State = NetworkState::Pregame;
    m_GameType = NetworkGameType::Singleplayer;
    StartHost();
}

void NetworkManager::StartMultiplayerServer(std::function<void()> callback)
{
    RequireInactive();
    m_NextHostStartedCallback = std::move(callback);
    // OnServerConnect admits guests only in the lobby state, so it is set before the host begins
    // to listen.
    m_State = NetworkState::InLobby;
    m_GameType = NetworkGameType::Direct;
    RoomForPlayers();
    StartHost();
}

void NetworkManager::JoinDirectGame(const std::string& address, int port)
{
    RequireInactive();
    // A direct game has no match record; one left from matchmaking would be taken for this
    // session's by code that reads matchInfo.
    SetMatchInfo(std::nullopt);
    SetNetworkAddress(address);
    SetNetworkPort(port);
    // OnClientConnect moves a direct guest to InLobby only from Connecting, so the state has to be
    // in place before the client starts.
    m_State = NetworkState::Connecting;
    m_GameType = NetworkGameType::Direct;
    if (!StartClient())
    {
        // Rolled back before throwing, so the caller can try another address without calling
        // Disconnect.
        m_State = NetworkState::Inactive;
        throw std::runtime_error("cannot start a client towards " + address + ":" + std::to_string(port));
    }
}

void NetworkManager::StartMatchmakingGame(const std::string& gameName, MatchCallback onCreate)
{
    RequireInactive();
    m_State = NetworkState::Connecting;
    m_GameType = NetworkGameType::Matchmaking;
    RoomForPlayers();
    StartMatchMaker();
    // OnMatchCreate takes the callback from this field, so it is stored before the request goes
    // out.
    m_NextMatchCreatedCallback = std::move(onCreate);
    CreateMatch(gameName, m_MultiplayerMaxPlayers, true);
}

// Only ever raises the limit: with 8 connections set and a match for 4 it stays 8, and with 2 set
// it becomes 4.
void NetworkManager::RoomForPlayers()
{
    // The transport takes one guest more than the match does, so the one too many reaches
    // OnServerConnect and is turned away by the game's rule rather than by the socket.
    SetMaxConnections(std::max(maxConnections(), m_MultiplayerMaxPlayers));
}

// Opens the matchmaker without joining anything. Pregame with the Matchmaking type is the state
// that JoinMatchmakingGame requires.
void NetworkManager::StartMatchingmakingClient()
{
    RequireInactive();
    m_State = NetworkState::Pregame;
    m_GameType = NetworkGameType::Matchmaking;
    StartMatchMaker();
}

void NetworkManager::JoinMatchmakingGame(uint64_t networkId, MatchCallback onJoin)
{
    // A failed join returns to Pregame in OnMatchJoined, so another match can be tried without
    // opening the matchmaker again.
    if (m_GameType != NetworkGameType::Matchmaking || m_State != NetworkState::Pregame)
        throw Engine::InvalidOperationError(
            "Game not in matching state. Make sure you call StartMatchmakingClient first.");
    m_NextMatchJoinedCallback = std::move(onJoin);
    m_State = NetworkState::Connecting;
    JoinMatch(networkId);
}

void NetworkManager::Disconnect()
{
    switch (m_GameType)
    {
    case NetworkGameType::Matchmaking:
        StopMatchmakingGame();
        break;
    case NetworkGameType::Direct:
        StopDirectMultiplayerGame();
        break;
    case NetworkGameType::Singleplayer:
        StopSingleplayerGame();
        break;
    }
    // The stop methods choose their action from m_State, so it is reset only after they return.
    m_State = NetworkState::Inactive;
}

// The side is passed in rather than read here, because the delayed answer in StopMatchmakingGame
// has to stop the side that was running when leaving was requested.
void NetworkManager::StopMatchmakingSide(bool server)
{
    StopMatchMaker();
    if (server)
        StopHost();
    else
        StopClient();
    SetMatchInfo(std::nullopt);
}

void NetworkManager::StopMatchmakingGame()
{
    const bool server = serverActive();
    switch (m_State)
    {
    case NetworkState::Inactive:
        return;
    case NetworkState::Pregame:
        if (server)
            Engine::Log::Error("Server should never be in this state.");
        else
            StopMatchMaker();
        return;
    case NetworkState::Connecting:
        StopMatchmakingSide(server);
        return;
    case NetworkState::InLobby:
    case NetworkState::InGame:
        break;
    }
    // From here on the service knows about the match, so it is told first: a host destroys the
    // match, a client drops only its own node.
    const MatchInfo* info = matchInfo();
    if (!matchMaker() || !info)
    {
        Engine::Log::Warning(server
                                 ? "No matchmaker or matchInfo despite being a server in matchmaking state."
                                 : "No matchmaker or matchInfo despite being a client in matchmaking state.");
        StopMatchmakingSide(server);
        return;
    }
    // The host or client keeps running until the service has answered.
    auto life = this->life();
    // The answer may arrive after this manager is gone, so the lambda keeps its own copy of life
    // and tests it before touching any member.
    auto finish = [this, life, server](bool ok, const std::string& text)
    {
        if (!life->alive)
            return;
        if (!ok)
            Engine::Log::Error(Engine::Format(server ? "Failed to terminate matchmaking game. {0}"
                                                     : "Failed to disconnect from matchmaking game. {0}",
                                              text));
        // Runs after a refusal as well; a service error must not leave the local host or client
        // running.
        StopMatchmakingSide(server);
    };
    if (server)
        DestroyMatch(info->networkId, finish);
    else
        // Our own leaving is no dropped match: the answer comes here, not to OnDropConnection.
        matchMaker()->DropNode(info->networkId, info->nodeId, info->accessToken, finish);
}

// Inactive and Pregame have no direct connection to close. A host stops server and client
// together, a guest only its client.
void NetworkManager::StopDirectMultiplayerGame()
{
    if (m_State != NetworkState::Connecting && m_State != NetworkState::InLobby &&
        m_State != NetworkState::InGame)
        return;
    if (serverActive())
        StopHost();
    else
        StopClient();
}

void NetworkManager::StopSingleplayerGame()
{
    if (m_State == NetworkState::InLobby)
        Engine::Log::Warning("Single player game in lobby state. This should never happen");
    else if (m_State != NetworkState::Inactive)
        StopHost();
}

void NetworkManager::DisconnectAndReturnToMenu()
{
    // Everybody else left or the network failed: leave the game and go back to the main menu.
    Disconnect();
    // Disconnect has just set Inactive, so ReturnToMenu covers only this device's screen, and
    // ChangeScene later loads the lobby locally instead of through the server.
    ReturnToMenu(UI::MenuPage::Home);
}

// ---- scene changes ----

void NetworkManager::SetListed(bool listed)
{
    const MatchInfo* info = matchInfo();
    // Direct and single-player games, and matchmaking games without a match record, have no
    // listing to change, so callers need not check the type first.
    if (m_GameType != NetworkGameType::Matchmaking || !matchMaker() || !info)
        return;
    // The answer handler captures only the flag, not this, so it stays valid even if the manager
    // is destroyed before the service replies.
    SetMatchListed(info->networkId, listed,
                   [listed](bool ok, const std::string& text)
                   {
                       Engine::Log::Debug(listed ? "Match shown" : "Match hidden");
                       MatchEventLog::Report("MatchListed", "listed", listed, "success", ok, "text", text);
                   });
}

void NetworkManager::ListMatch()
{
    SetListed(true);
}

void NetworkManager::UnlistMatch()
{
    SetListed(false);
}

void NetworkManager::PrepareEveryoneForLoad()
{
    // Iterates over a copy, so a player added or removed during the calls cannot invalidate the
    // loop.
    for (const auto& player : std::vector<Engine::Ref<NetworkPlayer>>(m_ConnectedPlayers))
        if (player)
            player->SendPrepareForLoad();
}

// Only requests the change. Ready flags are cleared here so that the readiness given for this
// match does not count for the next lobby.
void NetworkManager::ProgressToGameScene()
{
    ClearAllReadyStates();
    // A match in progress is never shown in match lists.
    UnlistMatch();
    m_SceneChangeMode = SceneChangeMode::Game;
    PrepareEveryoneForLoad();
}

void NetworkManager::ReturnToMenu(UI::MenuPage returnPage)
{
    // The page is kept in a static, which outlives the scene change and can be read by the menu
    // loaded afterwards.
    UI::MainMenuUI::s_ReturnPage = returnPage;
    m_SceneChangeMode = SceneChangeMode::Menu;
    // A server in a running match takes everyone along, so all players are told to prepare; in
    // other cases only this device's loading screen closes.
    if (serverActive() && m_State == NetworkState::InGame)
    {
        ClearAllReadyStates();
        PrepareEveryoneForLoad();
    }
    else if (auto* loading = UI::LoadingModal::s_Instance())
        loading->Cover();
}

void NetworkManager::Update()
{
    // Tested every frame until the screen is covered. ChangeScene resets the mode to None, so each
    // request is carried out once.
    if (m_SceneChangeMode != SceneChangeMode::None && LoadingScreenCovers())
        ChangeScene();
}

bool NetworkManager::LoadingScreenCovers()
{
    // Without a loading screen the change is carried out at once; with one, once it is opaque.
    UI::LoadingModal* loading = UI::LoadingModal::s_Instance();
    if (!loading || loading->readyToTransition())
        return true;
    // A fade is started only when none is running; otherwise every waiting frame would start it
    // again.
    if (!loading->fader() || loading->fader()->currentFade() == UI::Fade::None)
        loading->FadeIn();
    return false;
}

// A game request loads the selected map through the server. A menu request goes through the server
// while a session exists, and is a plain local load when the state is Inactive.
void NetworkManager::ChangeScene()
{
    GameSettings* settings = GameSettings::s_Instance();
    if (m_SceneChangeMode == SceneChangeMode::Game)
    {
        if (!settings || !settings->map())
        {
            Engine::Log::Error("[net] no map is selected; choose one in GameSettings before the game scene");
            // Drops the request; if the mode stayed set, Update would come back and log this error
            // every frame.
            m_SceneChangeMode = SceneChangeMode::None;
            return;
        }
        ServerChangeScene(settings->map()->sceneName());
        m_State = NetworkState::InGame;
    }
    else if (m_State != NetworkState::Inactive)
    {
        ServerChangeScene(s_LobbySceneName);
        // A single-player game has no lobby to wait in, so it returns to the state
        // StartSinglePlayerMode gave it.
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
    // Ids are handed out by the server alone, and before the scene hooks and playerJoined run, so
    // those already see the new id.
    if (serverActive())
        UpdatePlayerIDs();
    if (InSelectedMapScene())
        newPlayer.OnEnterGameScene();
    else if (world().activeSceneName() == s_LobbySceneName)
        newPlayer.OnEnterLobbyScene();
    playerJoined(newPlayer);
    s.gameDetailsReady = newPlayer.gameDetailsReady.Add([this] { FireGameModeUpdated(); });
    // The handler handles are kept so that DeregisterNetworkPlayer can remove exactly these two
    // subscriptions.
    m_Subscriptions.push_back(s);
}

void NetworkManager::DeregisterNetworkPlayer(NetworkPlayer& removedPlayer)
{
    Engine::Log::Debug("Player left");
    // Entries whose player is already destroyed are swept out as well, so the renumbering below
    // leaves no gaps for them.
    std::erase_if(m_ConnectedPlayers, [&removedPlayer](const Engine::Ref<NetworkPlayer>& p)
                  { return !p || p.Get() == &removedPlayer; });
    // Ids follow list positions: when player 1 of 0, 1 and 2 leaves, the former 2 becomes 1. An id
    // therefore must not be kept across a departure.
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
    // The id is used directly as an index, matching UpdatePlayerIDs. Negative ids, ids past the
    // end and destroyed players all end in a warning and null.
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
    // Stops at the first controller that has a live object, so for a connection with several
    // players this is not necessarily the one meant.
    for (const auto& controller : conn.playerControllers())
        if (Engine::GameObject* go = controller.gameObject.Get())
            return go->GetComponent<NetworkPlayer>();
    return nullptr;
}

bool NetworkManager::AllPlayersReady() const
{
    // A lone player in a multiplayer lobby never counts as all ready; a single-player game needs
    // just one. Destroyed entries are skipped in the loop below.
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

// Runs for each player that becomes ready, but raises the event only when that one completes the
// set.
void NetworkManager::OnPlayerSetReady(NetworkPlayer&)
{
    if (AllPlayersReady())
        serverPlayersReadied();
}

void NetworkManager::FireGameModeUpdated()
{
    gameModeUpdated();
}

// A stopping server destroys the objects through the network layer, a stopping client only its
// local copies. Both lists are emptied afterwards, so the next session starts with a fresh
// registry.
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
                                      conn.address(), conn.hostId()));
    // The count is tested before the newcomer has a player: with a limit of 4, a connection
    // arriving at 3 players is admitted and one arriving at 4 is cut off. Admission clears all
    // ready flags, since the group has changed. The local connection is never cut, which lets a
    // host start outside the lobby state.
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
    // The remaining players have to confirm again after someone leaves the lobby; during a match
    // ready flags play no part here.
    if (m_State == NetworkState::InLobby)
        ClearAllReadyStates();
    MatchEventLog::Report("ServerClientDisconnected", "connectionId", conn.connectionId());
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
    // The player object has to outlive the change from lobby to map and back, so it is kept across
    // scene loads before it is attached to the connection.
    world().DontDestroyOnLoad(player);
    network().AddPlayerForConnection(conn, player, playerControllerId);
}

void NetworkManager::OnServerRemovePlayer(Connection& conn, Engine::Net::PlayerController& player)
{
    Engine::Log::Debug("OnServerRemovePlayer");
    // The removed controller's own record: a connection with several players keeps the others
    // (its first player is not necessarily the one leaving).
    Engine::GameObject* object = player.gameObject.Get();
    // Looked up before the base class handles the removal; if that already destroyed the
    // component, the reference reads as empty and the block below is skipped.
    Engine::Ref<NetworkPlayer> removed = object ? object->GetComponent<NetworkPlayer>() : nullptr;
    NetworkManagerBase::OnServerRemovePlayer(conn, player);
    if (removed)
    {
        // Out of the registry now; the engine destroys components at the end of the frame.
        std::erase_if(m_ConnectedPlayers,
                      [&removed](const Engine::Ref<NetworkPlayer>& p) { return p.Get() == removed.Get(); });
        world().Destroy(*removed);
    }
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
    MatchEventLog::Report("SceneChanged", "onServer", true, "sceneName", sceneName);
    sceneChanged(true, sceneName);
    // Back in the lobby the match is listed again, undoing the hiding in ProgressToGameScene, and
    // the scene name is cleared so that new guests are not told to load a scene.
    if (sceneName == s_LobbySceneName)
    {
        ListMatch();
        ClearNetworkSceneName();
    }
}

void NetworkManager::OnClientConnect(Connection& conn)
{
    Engine::Log::Debug("OnClientConnect");
    // The connection is marked ready before its player is requested. Both steps are done here, and
    // the base class version is not called.
    Engine::Net::ClientScene::Ready(conn);
    Engine::Net::ClientScene::AddPlayer(conn, 0);
    // A direct guest is in the lobby once its host took the connection.
    if (m_GameType == NetworkGameType::Direct && m_State == NetworkState::Connecting && !serverActive())
        m_State = NetworkState::InLobby;
    clientConnected(conn);
}

void NetworkManager::OnClientDisconnect(Connection& conn)
{
    Engine::Log::Debug("OnClientDisconnect");
    NetworkManagerBase::OnClientDisconnect(conn);
    MatchEventLog::Report("ClientDisconnected");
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
    // Otherwise the method returns early, without changing the state or reporting the scene
    // change.
    if (!local || ownPlayers.empty() || !ownPlayers.front() ||
        ownPlayers.front()->GetComponent<NetworkPlayer>() != local)
        return;
    const std::string& active = world().activeSceneName();
    if (InSelectedMapScene())
    {
        // A guest learns here that the match has begun; ChangeScene sets this state only on the
        // device that carried out the request.
        m_State = NetworkState::InGame;
        for (const auto& player : std::vector<Engine::Ref<NetworkPlayer>>(m_ConnectedPlayers))
            if (player)
                player->OnEnterGameScene();
    }
    else if (active == s_LobbySceneName)
    {
        // Inactive is kept, so a lobby scene loaded after leaving a session does not look like a
        // joined lobby.
        if (m_State != NetworkState::Inactive)
            m_State = isSinglePlayer() ? NetworkState::Pregame : NetworkState::InLobby;
        // Field changes that reached this device while the scene loaded came without their
        // hooks: the rows are rebuilt from the records as they are now, and told to look again.
        for (const auto& player : std::vector<Engine::Ref<NetworkPlayer>>(m_ConnectedPlayers))
            if (player)
            {
                player->OnEnterLobbyScene();
                player->valuesChanged(*player);
            }
    }
    MatchEventLog::Report("SceneChanged", "onServer", false, "sceneName", active);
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
        // A moved-from std::function has an unspecified value, so the field is cleared explicitly,
        // and before the call, so that a callback set during it is not lost.
        m_NextHostStartedCallback = nullptr;
        callback();
    }
    hostStarted();
}

void NetworkManager::OnStopServer()
{
    Engine::Log::Debug("OnStopServer");
    // Players are destroyed while s_IsServer is still true; the flag drops before serverStopped is
    // raised, so its listeners already see a stopped server.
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

// ---- matchmaking answers ----

void NetworkManager::OnMatchCreate(bool success, const std::string& extendedInfo, const MatchInfo& info)
{
    // On success the layer starts the host with the match first.
    NetworkManagerBase::OnMatchCreate(success, extendedInfo, info);
    Engine::Log::Debug("OnMatchCreate");
    // A failed creation goes back to Inactive, from where any kind of game can be started.
    m_State = success ? NetworkState::InLobby : NetworkState::Inactive;
    // The callback is taken out of the field before it runs, so it may start another request and
    // store a new callback without having it erased.
    if (auto callback = std::exchange(m_NextMatchCreatedCallback, nullptr))
        callback(success, info);
    matchCreated(success, info);
}

void NetworkManager::OnMatchJoined(bool success, const std::string& extendedInfo, const MatchInfo& info)
{
    NetworkManagerBase::OnMatchJoined(success, extendedInfo, info);
    Engine::Log::Debug("OnMatchJoined");
    // Unlike a failed creation, a failed join falls back to Pregame, where the player can pick
    // another match.
    m_State = success ? NetworkState::InLobby : NetworkState::Pregame;
    if (auto callback = std::exchange(m_NextMatchJoinedCallback, nullptr))
        callback(success, info);
    matchJoined(success, info);
}

// Passes the news on after the base class has handled it. m_State is not changed here, so leaving
// the session still goes through Disconnect.
void NetworkManager::OnDropConnection(bool success, const std::string& extendedInfo)
{
    NetworkManagerBase::OnDropConnection(success, extendedInfo);
    Engine::Log::Debug("OnDropConnection");
    matchDropped();
}
} // namespace Vostrel::Networking
