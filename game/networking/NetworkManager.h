#pragma once
// Owns the network game: starts and stops it, keeps the registry of connected players
// (a player's id is its index in connectedPlayers), moves every device between the menu
// scene and a game scene, and turns the layer's callbacks into events.
#include "core/Event.h"
#include "net/NetworkManagerBase.h"
#include "networking/NetworkState.h"
#include "scene/Ref.h"
#include "ui/MenuPage.h"

#include <functional>
#include <string>
#include <vector>

namespace Vostrel
{
class GameSettings;
}

namespace Vostrel::Networking
{
class NetworkPlayer;

class NetworkManager : public Engine::Net::NetworkManagerBase
{
public:
    using Connection = Engine::Net::NetworkConnection;
    using MatchCallback = std::function<void(bool success, const MatchInfo& info)>;

    static inline const std::string s_LobbySceneName = "LobbyScene";
    static NetworkManager* s_Instance() { return s_instance.Get(); }
    static bool s_InstanceExists() { return static_cast<bool>(s_instance); }
    static inline bool s_IsServer = false;

    Engine::Event<NetworkPlayer&> playerJoined, playerLeft;
    Engine::Event<> hostStarted, serverStopped, clientStopped;
    Engine::Event<Connection&> clientConnected, clientDisconnected;
    Engine::Event<Connection&, int> clientError, serverError;
    Engine::Event<bool, const std::string&> sceneChanged;
    Engine::Event<> serverPlayersReadied, serverClientDisconnected;
    Engine::Event<bool, const MatchInfo&> matchCreated;
    Engine::Event<> gameModeUpdated;
    Engine::Event<bool, const MatchInfo&> matchJoined;
    Engine::Event<> matchDropped;

    int m_MultiplayerMaxPlayers = 4;
    Engine::Ref<Engine::GameObject> m_NetworkPlayerTemplate;

    static void Reflect(Engine::Fields<NetworkManager>& f);

    NetworkState state() const { return m_State; }
    void SetState(NetworkState state) { m_State = state; }
    NetworkGameType gameType() const { return m_GameType; }
    void SetGameType(NetworkGameType type) { m_GameType = type; }
    const std::vector<Engine::Ref<NetworkPlayer>>& connectedPlayers() const { return m_ConnectedPlayers; }
    int playerCount() const;
    bool isSinglePlayer() const { return m_GameType == NetworkGameType::Singleplayer; }
    bool hasSufficientPlayers() const;

    // ---- network game control; a start while a game is active throws an InvalidOperationError ----
    void StartSinglePlayerMode(std::function<void()> callback);
    void StartMultiplayerServer(std::function<void()> callback);
    // Joins a Direct host at that address without the matchmaking service; the state is
    // Connecting until the host accepts the connection, then InLobby.
    void JoinDirectGame(const std::string& address, int port);
    // Starts the matchmaker and asks it for a listed match of m_MultiplayerMaxPlayers players.
    void StartMatchmakingGame(const std::string& gameName, MatchCallback onCreate);
    // Starts the matchmaker to browse and join matches.
    void StartMatchingmakingClient();
    // Only while browsing (StartMatchingmakingClient); otherwise throws an InvalidOperationError.
    void JoinMatchmakingGame(uint64_t networkId, MatchCallback onJoin);
    // Ends the game of the current type; the state is Inactive at once, even while the
    // matchmaking service's answer to a destroy or drop request is still on its way.
    void Disconnect();
    void DisconnectAndReturnToMenu();
    void ProgressToGameScene();
    void ReturnToMenu(UI::MenuPage returnPage);
    SceneChangeMode sceneChangeMode() const { return m_SceneChangeMode; }
    // Shown or hidden in match lists (matchmade games only); the answer is only logged.
    void ListMatch();
    void UnlistMatch();

    // ---- player registry and readiness ----
    void RegisterNetworkPlayer(NetworkPlayer& newPlayer);
    void DeregisterNetworkPlayer(NetworkPlayer& removedPlayer);
    // Null (with a warning) for an id that is not in the registry.
    NetworkPlayer* GetPlayerById(int id) const;
    NetworkPlayer* GetPlayerForConnection(Connection& conn) const;
    bool AllPlayersReady() const;
    void ClearAllReadyStates();
    virtual void UpdatePlayerIDs();
    virtual void OnPlayerSetReady(NetworkPlayer& player);
    void FireGameModeUpdated();

    // ---- the layer's callbacks ----
    void OnServerConnect(Connection& conn) override;
    void OnServerDisconnect(Connection& conn) override;
    void OnServerReady(Connection& conn) override;
    void OnServerAddPlayer(Connection& conn, int16_t playerControllerId) override;
    void OnServerRemovePlayer(Connection& conn, Engine::Net::PlayerController& player) override;
    void OnServerError(Connection& conn, int errorCode) override;
    void OnServerSceneChanged(const std::string& sceneName) override;
    void OnClientConnect(Connection& conn) override;
    void OnClientDisconnect(Connection& conn) override;
    void OnClientError(Connection& conn, int errorCode) override;
    void OnClientSceneChanged(Connection& conn) override;
    void OnStartServer() override;
    void OnStartHost() override;
    void OnStopServer() override;
    void OnStopClient() override;
    void OnMatchCreate(bool success, const std::string& extendedInfo, const MatchInfo& info) override;
    void OnMatchJoined(bool success, const std::string& extendedInfo, const MatchInfo& info) override;
    void OnDropConnection(bool success, const std::string& extendedInfo) override;

    void Update() override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void RequireInactive() const;
    void RoomForPlayers();
    void StopMatchmakingGame();
    void StopDirectMultiplayerGame();
    void StopSingleplayerGame();
    // Stops the matchmaker and this device's side of the game, and forgets the match.
    void StopMatchmakingSide(bool server);
    void SetListed(bool listed);
    void PrepareEveryoneForLoad();
    bool InSelectedMapScene() const;
    void DestroyRegisteredPlayers(bool overNetwork);
    bool LoadingScreenCovers();
    void ChangeScene();

    static inline Engine::Ref<NetworkManager> s_instance;

    std::function<void()> m_NextHostStartedCallback;
    MatchCallback m_NextMatchCreatedCallback;
    MatchCallback m_NextMatchJoinedCallback;
    SceneChangeMode m_SceneChangeMode = SceneChangeMode::None;
    NetworkState m_State = NetworkState::Inactive;
    NetworkGameType m_GameType = NetworkGameType::Matchmaking;
    std::vector<Engine::Ref<NetworkPlayer>> m_ConnectedPlayers;
    struct Subscriptions
    {
        Engine::Ref<NetworkPlayer> player;
        Engine::EventHandle becameReady = 0, gameDetailsReady = 0;
    };
    std::vector<Subscriptions> m_Subscriptions;
};
} // namespace Vostrel::Networking
