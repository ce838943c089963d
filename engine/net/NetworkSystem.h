#pragma once
// The networking of one World: its server (with the host's local client) and/or its
// client, the table of networked objects, message dispatch and the periodic flush.
// Get it with world.System<Engine::Net::NetworkSystem>(); every state is per world.
#include "net/EnetEndpoint.h"
#include "net/NetMessages.h"
#include "net/NetReader.h"
#include "net/NetworkCallbacks.h"
#include "net/NetworkConnection.h"
#include "scene/Ref.h"
#include "scene/WorldSystem.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine
{
class World;
class GameObject;
} // namespace Engine

namespace Engine::Net
{
class NetworkIdentity;
class NetworkBehaviour;
class NetworkTransform;

struct ServerSettings
{
    std::string bindAddress; // empty: every interface
    uint16_t port = 0;       // 0: a free port
    int maxConnections = 4;  // remote clients
};

class NetworkSystem final : public WorldSystem
{
public:
    NetworkSystem();
    ~NetworkSystem() override;

    int Order() const override { return -100; }
    void OnFrameBegin(World& world) override;
    void OnLateFrame(World& world) override;
    void OnSceneUnloading(World& world) override;
    void OnSceneLoaded(World& world, const std::string& name) override;
    void OnShutdown(World& world) override;

    // Where the callbacks go (a NetworkManagerBase); null restores the defaults.
    void SetCallbacks(NetworkCallbacks* callbacks);
    NetworkCallbacks& callbacks() { return m_Callbacks ? *m_Callbacks : m_Defaults; }

    // ---- server ----
    bool StartServer(World& world, const ServerSettings& settings);
    void StopServer();
    bool serverActive() const { return m_ServerActive; }
    uint16_t serverPort() const { return m_ServerEndpoint.port(); }
    bool localClientActive() const { return m_LocalClientActive; }
    // Host hooks run where the server and its local client both run.
    bool isHost() const { return m_ServerActive && m_LocalClientActive; }
    // Remote connections plus the local one, by id.
    std::vector<NetworkConnection*> connections() const;
    NetworkConnection* FindConnection(int connectionId) const;
    NetworkConnection* localConnection() const { return m_LocalToClient.get(); }
    int maxConnections() const { return m_Settings.maxConnections; }
    // Players added on the server (every connection's valid player objects).
    int numPlayers() const;

    // Spawns an object (made from a networked template, or placed in the scene) on every ready client.
    bool Spawn(GameObject& object, NetworkConnection* clientAuthority = nullptr);
    // Destroys the object here and on every client.
    void Destroy(GameObject& object);
    // Takes the object off the network on clients (they destroy their copies); the server's copy stays.
    void UnSpawn(GameObject& object);
    bool AddPlayerForConnection(NetworkConnection& conn, GameObject& player, int16_t playerControllerId);
    bool ReplacePlayerForConnection(NetworkConnection& conn, GameObject& player, int16_t playerControllerId);
    void DestroyPlayersForConnection(NetworkConnection& conn);
    // Sends every live object, in spawn order, to a connection and marks it ready.
    void SetClientReady(NetworkConnection& conn);
    void SetClientNotReady(NetworkConnection& conn);
    void SetAllClientsNotReady();
    // Every client loads the scene and reports ready again; the server loads it next frame.
    void ServerChangeScene(const std::string& sceneName);
    const std::string& networkSceneName() const { return m_NetworkSceneName; }
    void SetNetworkSceneName(std::string name) { m_NetworkSceneName = std::move(name); }

    // ---- client ----
    bool StartClient(World& world, const std::string& address, uint16_t port, uint32_t timeoutMs = 0);
    // The host's client: no socket, but the same connect, ready and add-player steps.
    bool StartLocalClient(World& world);
    void StopClient();
    bool clientActive() const { return m_ClientActive; }
    bool clientConnected() const
    {
        return m_ClientToServer && m_ClientToServer->isConnected() && m_ClientConnectedSeen;
    }
    bool clientReady() const { return m_ClientReady; }
    NetworkConnection* connectionToServer() const { return m_ClientToServer.get(); }
    bool ClientReady(NetworkConnection& conn);
    bool AddPlayer(NetworkConnection& conn, int16_t playerControllerId);
    bool RemovePlayer(int16_t playerControllerId);
    // Local player objects of this client (by controller id order).
    const std::vector<Ref<GameObject>>& localPlayers() const { return m_LocalPlayers; }

    // ---- timing ----
    // Network ticks a second: what is queued for a peer goes out at the tick.
    double tickRate() const { return m_TickRate; }
    void SetTickRate(double perSecond) { m_TickRate = std::max(1.0, perSecond); }
    // A peer silent for this long is disconnected (applies to links made afterwards).
    uint32_t silenceTimeoutMs() const { return m_SilenceTimeoutMs; }
    void SetSilenceTimeoutMs(uint32_t ms) { m_SilenceTimeoutMs = ms; }

    // ---- objects ----
    NetworkIdentity* FindLocalObject(uint32_t netId) const;
    // Live networked objects of this device, in spawn order.
    std::vector<NetworkIdentity*> spawnedObjects() const;

    // ---- used by networked components ----
    void SendCommand(NetworkBehaviour& behaviour, int commandIndex, std::span<const uint8_t> args);
    void SendRpc(NetworkBehaviour& behaviour, int rpcIndex, std::span<const uint8_t> args);
    void RegisterTransform(NetworkTransform& t);
    void UnregisterTransform(NetworkTransform& t);
    void ForgetObject(NetworkIdentity& identity); // the object is being destroyed
    void IdentityAwake(NetworkIdentity& identity);
    World* world() const { return m_World; }

    // ---- decoding entry points (also fed by tests and the fuzz target) ----
    void HandleServerPacket(NetworkConnection& conn, uint8_t channel, std::span<const uint8_t> packet);
    void HandleClientPacket(uint8_t channel, std::span<const uint8_t> packet);
    // A server-side connection without a socket whose output is dropped (fuzzing).
    NetworkConnection& AcceptDetachedConnection(const std::string& address = "detached");

    struct Stats
    {
        uint64_t badMessages = 0;
        uint64_t commandsRun = 0;
        uint64_t rpcsRun = 0;
        uint64_t updatesApplied = 0;
        // Time spent in this system's frame steps (receive and flush), and how many frames.
        double frameSeconds = 0;
        uint64_t frames = 0;
    };
    const Stats& stats() const { return m_Stats; }
    uint64_t serverBytesSent() const { return m_ServerEndpoint.totalSentBytes(); }
    uint64_t serverPacketsSent() const { return m_ServerEndpoint.totalSentPackets(); }
    uint64_t clientBytesReceived() const { return m_ClientEndpoint.totalReceivedBytes(); }

private:
    friend class NetworkIdentity;
    friend class NetworkConnection;

    // server internals
    void PollServer();
    void DropSilentConnections();
    NetworkConnection& AddConnection(_ENetPeer* peer, bool local, const std::string& address);
    void HandleServerMessage(NetworkConnection& conn, MsgType type, NetReader& body, uint8_t channel);
    void HandleCommand(NetworkConnection& conn, NetReader& body);
    void HandleClientTransform(NetworkConnection& conn, NetReader& body);
    void HandleAddPlayer(NetworkConnection& conn, NetReader& body);
    void HandleRemovePlayer(NetworkConnection& conn, NetReader& body);
    void HandleReady(NetworkConnection& conn);
    bool BadMessage(NetworkConnection& conn, const std::string& why);
    bool RateLimited(NetworkConnection& conn);
    void CloseConnection(NetworkConnection& conn, NetworkError error, bool notify);
    void ProcessPendingDisconnects();
    void SpawnSceneObjects();
    void SendSpawn(NetworkConnection& conn, NetworkIdentity& identity);
    void WriteSpawn(NetWriter& w, NetworkIdentity& identity, NetworkConnection& conn);
    static uint8_t SpawnFlagsFor(const NetworkIdentity& identity, const NetworkConnection& conn);
    void SendToReady(uint8_t type, std::span<const uint8_t> body, Channel channel,
                     const NetworkConnection* except, bool includeLocal);
    void DestroyObject(NetworkIdentity& identity, bool destroyGameObject, bool tellClients);
    void FlushServer();
    void QueueFieldUpdates();
    void QueueServerPoses();
    void SendPackets(NetworkConnection& conn, EnetEndpoint& endpoint);
    uint32_t NextNetId() { return m_NextNetId++; }

    // client internals
    void PollClient();
    void DrainLocalClient();
    void HandleClientMessage(MsgType type, NetReader& body, uint8_t channel);
    void HandleSpawn(NetReader& body);
    void HandleDestroy(NetReader& body);
    void HandleUpdate(NetReader& body);
    void HandleRpc(NetReader& body);
    void HandleSceneChange(NetReader& body);
    void HandleTransform(NetReader& body);
    void ClientBad(const std::string& why);
    void StartObjectOnClient(NetworkIdentity& identity, uint8_t flags);
    void CollectClientSceneObjects();
    void FlushClient();
    void ClientDisconnected(NetworkError error);
    void DestroyAllClientObjects();

    // shared
    bool NextTick(double now);
    void AssignSceneIds();
    std::vector<NetworkIdentity*> SceneIdentities() const;
    bool IsSceneDocumentObject(const NetworkIdentity& identity) const;
    void StampNetworkedTemplates();
    static bool ApplyInitialState(NetworkIdentity& identity, NetReader& states);
    static void WriteInitialState(NetWriter& w, NetworkIdentity& identity);
    void RunOnStartServer(NetworkIdentity& identity);
    void NetworkDestroyCallbacks(NetworkIdentity& identity);

    World* m_World = nullptr;
    NetworkCallbacks* m_Callbacks = nullptr;
    double m_TickRate = 20;
    uint32_t m_SilenceTimeoutMs = 2000;
    uint64_t m_Tick = 0;
    double m_TickTime = 0;
    double m_NextTickTime = 0;
    DefaultCallbacks m_Defaults;
    Stats m_Stats;

    // server state
    bool m_ServerActive = false;
    ServerSettings m_Settings;
    EnetEndpoint m_ServerEndpoint;
    std::map<int, std::unique_ptr<NetworkConnection>> m_Connections; // remote, by id
    std::unique_ptr<NetworkConnection> m_LocalToClient;              // server side of the host's client
    int m_NextConnectionId = 1;
    uint32_t m_NextNetId = 1;
    std::string m_NetworkSceneName;
    std::string m_ServerPendingScene;
    std::vector<int> m_ReadyAfterLoad;
    std::vector<int> m_PendingDisconnects;

    // objects, by net id (increasing ids are spawn order)
    std::map<uint32_t, Ref<NetworkIdentity>> m_Objects;
    std::vector<NetworkTransform*> m_Transforms;
    bool m_SceneAssigned = false;
    // Instance id taken between building a scene and its Awake (0: no scene loaded since start).
    uint64_t m_SceneMark = 0;
    bool m_SceneWaking = false; // the loaded scene's Awake pass is running

    // client state
    bool m_ClientActive = false;
    bool m_LocalClientActive = false;
    bool m_ClientReady = false;
    bool m_ClientConnectedSeen = false;
    EnetEndpoint m_ClientEndpoint;
    std::unique_ptr<NetworkConnection> m_ClientToServer;
    std::vector<Ref<GameObject>> m_LocalPlayers;
    std::map<uint32_t, Ref<NetworkIdentity>> m_PendingSceneObjects; // by scene id
    std::string m_ClientPendingScene;
    // Packets that arrive while a network scene loads wait for it.
    std::deque<std::pair<uint8_t, std::vector<uint8_t>>> m_HeldPackets;
    bool m_Draining = false;
    // Connections closed while callbacks may still hold them; freed at the next frame step.
    std::vector<std::unique_ptr<NetworkConnection>> m_Retired;
    void Retire(std::unique_ptr<NetworkConnection> conn)
    {
        if (conn)
            m_Retired.push_back(std::move(conn));
    }
};

// The network system of the current world (World::Current()).
NetworkSystem& CurrentNetwork();
NetworkSystem* CurrentNetworkOrNull();
} // namespace Engine::Net
