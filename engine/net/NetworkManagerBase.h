#pragma once
// Base of the game's network manager: starts and stops a host (server plus local
// client), a server or a client, changes the network scene, spawns players, drives
// the matchmaking client, and calls the overridable callbacks below on the main thread.
// Each callback's base implementation is the layer's default handling.
#include "core/Fields.h"
#include "matchmaking/MatchInfo.h"
#include "matchmaking/MatchInfoSnapshot.h"
#include "net/NetworkCallbacks.h"
#include "net/NetworkConnection.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Matchmaking
{
class MatchmakerClient;
}

namespace Engine::Net
{
class NetworkSystem;

class NetworkManagerBase : public Behaviour, public NetworkCallbacks
{
public:
    using MatchInfo = Matchmaking::MatchInfo;
    using BasicCallback = std::function<void(bool success, const std::string& extendedInfo)>;
    using ListCallback = std::function<void(bool success, const std::string& extendedInfo,
                                            const std::vector<Matchmaking::MatchInfoSnapshot>& matches)>;

    NetworkManagerBase();
    ~NetworkManagerBase() override;
    static void Reflect(Fields<NetworkManagerBase>& f);

    // ---- network game control ----
    bool StartHost();
    bool StartHost(const MatchInfo& info);
    bool StartServer();
    bool StartClient();
    bool StartClient(const MatchInfo& info);
    void StopHost();
    void StopServer();
    void StopClient();

    // Every client loads the scene (and reports ready when it has); the server loads it next frame.
    void ServerChangeScene(const std::string& sceneName);
    // The scene a connecting client is told to load; empty when cleared.
    const std::string& networkSceneName() const;
    void SetNetworkSceneName(std::string name);
    void ClearNetworkSceneName() { SetNetworkSceneName({}); }

    bool isNetworkActive() const;
    bool serverActive() const;
    bool clientActive() const;
    // Players the server has (every connection's player objects).
    int numPlayers() const;
    uint16_t serverPort() const;
    NetworkConnection* clientConnection() const;
    NetworkSystem& network() const;

    int maxConnections() const { return m_MaxConnections; }
    void SetMaxConnections(int max) { m_MaxConnections = max; }
    const std::string& networkAddress() const { return m_NetworkAddress; }
    void SetNetworkAddress(std::string address) { m_NetworkAddress = std::move(address); }
    int networkPort() const { return m_NetworkPort; }
    void SetNetworkPort(int port) { m_NetworkPort = port; }
    void SetServerBindAddress(std::string address) { m_ServerBindAddress = std::move(address); }
    void SetPlayerTemplate(Ref<GameObject> playerTemplate) { m_PlayerTemplate = std::move(playerTemplate); }
    void SetMatchmakerUrl(std::string url) { m_MatchmakerUrl = std::move(url); }
    // How long a client waits for the server before giving up (0: ENet's default).
    void SetConnectionTimeoutMs(int ms) { m_ConnectionTimeoutMs = ms; }
    // A peer silent for this long is disconnected, on the server and on a client.
    int silenceTimeoutMs() const { return m_SilenceTimeoutMs; }
    // Players one connection may add; further add-player requests are refused.
    void SetMaxPlayersPerConnection(int count) { m_MaxPlayersPerConnection = count; }
    void SetSilenceTimeoutMs(int ms) { m_SilenceTimeoutMs = ms; }
    const std::string& matchmakerUrl() const { return m_MatchmakerUrl; }

    // ---- matchmaking ----
    void StartMatchMaker();
    void StopMatchMaker();
    // Absent until StartMatchMaker.
    Matchmaking::MatchmakerClient* matchMaker() const { return m_MatchMaker.get(); }
    // Absent outside a matchmade game.
    const MatchInfo* matchInfo() const { return m_MatchInfo ? &*m_MatchInfo : nullptr; }
    void SetMatchInfo(std::optional<MatchInfo> info) { m_MatchInfo = std::move(info); }
    // Answers go to OnMatchCreate / OnMatchJoined / OnDropConnection.
    void CreateMatch(const std::string& name, int size, bool listed);
    void JoinMatch(uint64_t networkId);
    void DropConnection(uint64_t networkId, uint16_t nodeId);
    // Answers go to the caller's callback.
    void ListMatches(int page, int pageSize, ListCallback callback);
    void DestroyMatch(uint64_t networkId, BasicCallback callback);
    void SetMatchListed(uint64_t networkId, bool listed, BasicCallback callback);

    // ---- callbacks (the base versions are the layer's default handling) ----
    void OnServerConnect(NetworkConnection& conn) override;
    void OnServerDisconnect(NetworkConnection& conn) override;
    void OnServerReady(NetworkConnection& conn) override;
    void OnServerAddPlayer(NetworkConnection& conn, int16_t playerControllerId) override;
    void OnServerRemovePlayer(NetworkConnection& conn, PlayerController& player) override;
    void OnServerError(NetworkConnection& conn, int errorCode) override;
    void OnServerSceneChanged(const std::string& sceneName) override;
    void OnClientConnect(NetworkConnection& conn) override;
    void OnClientDisconnect(NetworkConnection& conn) override;
    void OnClientError(NetworkConnection& conn, int errorCode) override;
    void OnClientNotReady(NetworkConnection& conn) override;
    void OnClientSceneChanged(NetworkConnection& conn) override;
    virtual void OnStartHost() {}
    virtual void OnStartServer() {}
    virtual void OnStartClient() {}
    virtual void OnStopHost() {}
    virtual void OnStopServer() {}
    virtual void OnStopClient() {}
    // On success the default starts the host with the match info (and keeps the match refreshed).
    virtual void OnMatchCreate(bool success, const std::string& extendedInfo, const MatchInfo& info);
    // On success the default starts the client towards the match's host.
    virtual void OnMatchJoined(bool success, const std::string& extendedInfo, const MatchInfo& info);
    virtual void OnDropConnection(bool success, const std::string& extendedInfo);

    void OnNetworkFrameBegin() override;
    void OnDestroy() override;

protected:
    std::string m_NetworkAddress = "127.0.0.1";
    int m_NetworkPort = 7777;
    std::string m_ServerBindAddress;
    int m_MaxConnections = 4;
    Ref<GameObject> m_PlayerTemplate;
    bool m_AutoCreatePlayer = true;
    bool m_DontDestroyOnLoad = true;
    int m_ConnectionTimeoutMs = 5000;
    int m_SilenceTimeoutMs = 2000;
    int m_MaxPlayersPerConnection = 1;
    std::string m_MatchmakerUrl = "http://127.0.0.1:7780";
    float m_MatchRefreshSeconds = 10.0f;

private:
    void Attach();
    bool StartHostInternal(const MatchInfo* info);

    std::unique_ptr<Matchmaking::MatchmakerClient> m_MatchMaker;
    std::unique_ptr<Matchmaking::MatchmakerClient> m_RetiredMatchMaker;
    bool m_PollingMatchMaker = false;
    std::optional<MatchInfo> m_MatchInfo;
};
} // namespace Engine::Net
