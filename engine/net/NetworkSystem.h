#pragma once
// The networking of one World: its server (with the host's local client) and/or its
// client, the table of networked objects and the wire. Get it with
// world.System<Engine::Net::NetworkSystem>(); every state is per world. The work is done by
// ServerSide, ClientSide, NetObjectTable and WireLink; this class runs them in the frame and
// is what game code and networked components talk to.
#include "net/ClientSide.h"
#include "net/NetObjectTable.h"
#include "net/NetworkCallbacks.h"
#include "net/ServerSide.h"
#include "net/WireLink.h"
#include "scene/WorldSystem.h"

namespace Engine::Net
{
class NetworkBehaviour;
class NetworkTransform;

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
    bool StartServer(World& world, const ServerSettings& settings)
    {
        return m_Server.StartServer(world, settings);
    }
    void StopServer() { m_Server.StopServer(); }
    bool serverActive() const { return m_Server.active(); }
    uint16_t serverPort() const { return m_Server.port(); }
    bool localClientActive() const { return m_Client.local(); }
    // Host hooks run where the server and its local client both run.
    bool isHost() const { return m_Server.active() && m_Client.local(); }
    // Remote connections that said hello, plus the local one, by id.
    std::vector<NetworkConnection*> connections() const { return m_Server.connections(); }
    NetworkConnection* FindConnection(int connectionId) const
    {
        return m_Server.FindConnection(connectionId);
    }
    NetworkConnection* localConnection() const { return m_Server.localConnection(); }
    int maxConnections() const { return m_Server.settings().maxConnections; }
    // Players added on the server (every connection's valid player objects).
    int numPlayers() const { return m_Server.numPlayers(); }
    // Whether a client holding this matchmaking node has said hello since the server started.
    bool MatchNodeArrived(uint16_t node) const { return m_Server.MatchNodeArrived(node); }
    // Players one connection may add (controller ids beyond these are refused).
    int maxPlayersPerConnection() const { return m_Server.maxPlayersPerConnection(); }
    void SetMaxPlayersPerConnection(int count) { m_Server.SetMaxPlayersPerConnection(count); }

    // Spawns an object (made from a networked template, or placed in the scene) on every ready
    // client; on a host the local client's view starts at once.
    bool Spawn(GameObject& object, NetworkConnection* clientAuthority = nullptr)
    {
        return m_Server.Spawn(object, clientAuthority);
    }
    // Destroys the object here and on every client.
    void Destroy(GameObject& object) { m_Server.Destroy(object); }
    // Takes the object off the network on clients (they destroy their copies); the server's copy stays.
    void UnSpawn(GameObject& object) { m_Server.UnSpawn(object); }
    bool AddPlayerForConnection(NetworkConnection& conn, GameObject& player, int16_t playerControllerId)
    {
        return m_Server.AddPlayerForConnection(conn, player, playerControllerId);
    }
    bool ReplacePlayerForConnection(NetworkConnection& conn, GameObject& player, int16_t playerControllerId)
    {
        return m_Server.ReplacePlayerForConnection(conn, player, playerControllerId);
    }
    void DestroyPlayersForConnection(NetworkConnection& conn) { m_Server.DestroyPlayersForConnection(conn); }
    // Sends every live object, in spawn order, to a connection and marks it ready.
    void SetClientReady(NetworkConnection& conn) { m_Server.SetClientReady(conn); }
    void SetClientNotReady(NetworkConnection& conn) { m_Server.SetClientNotReady(conn); }
    void SetAllClientsNotReady() { m_Server.SetAllClientsNotReady(); }
    // Every client loads the scene and reports ready again; the server loads it next frame.
    void ServerChangeScene(const std::string& sceneName) { m_Server.ServerChangeScene(sceneName); }
    const std::string& networkSceneName() const { return m_NetworkSceneName; }
    void SetNetworkSceneName(std::string name) { m_NetworkSceneName = std::move(name); }

    // ---- client ----
    bool StartClient(World& world, const std::string& address, uint16_t port, uint32_t timeoutMs = 0)
    {
        return m_Client.StartClient(world, address, port, timeoutMs);
    }
    // The matchmaking node this device holds in the match it joins, said in its hello (0: none).
    void SetMatchNodeId(uint16_t node) { m_Client.SetMatchNodeId(node); }
    // The host's client: no socket, but the same connect, ready and add-player steps.
    bool StartLocalClient(World& world) { return m_Client.StartLocalClient(world); }
    void StopClient() { m_Client.StopClient(); }
    bool clientActive() const { return m_Client.active(); }
    bool clientConnected() const { return m_Client.connected(); }
    bool clientReady() const { return m_Client.ready(); }
    NetworkConnection* connectionToServer() const { return m_Client.connectionToServer(); }
    bool ClientReady(NetworkConnection& conn) { return m_Client.ClientReady(conn); }
    bool AddPlayer(NetworkConnection& conn, int16_t playerControllerId)
    {
        return m_Client.AddPlayer(conn, playerControllerId);
    }
    bool RemovePlayer(int16_t playerControllerId) { return m_Client.RemovePlayer(playerControllerId); }
    // Local player objects of this client (by controller id order).
    const std::vector<Ref<GameObject>>& localPlayers() const { return m_Client.localPlayers(); }

    // ---- timing ----
    // Network ticks a second: what is queued for a peer goes out at the tick.
    double tickRate() const { return m_Wire.tickRate(); }
    void SetTickRate(double perSecond) { m_Wire.SetTickRate(perSecond); }
    uint64_t ticks() const { return m_Wire.ticks(); } // network ticks so far
    // A peer silent for this long is disconnected (applies to links made afterwards).
    uint32_t silenceTimeoutMs() const { return m_SilenceTimeoutMs; }
    void SetSilenceTimeoutMs(uint32_t ms) { m_SilenceTimeoutMs = ms; }

    // ---- objects ----
    NetworkIdentity* FindLocalObject(uint32_t netId) const { return m_Table.Find(netId); }
    // Live networked objects of this device, in spawn order.
    std::vector<NetworkIdentity*> spawnedObjects() const { return m_Table.All(); }

    // ---- used by networked components ----
    void SendCommand(NetworkBehaviour& behaviour, int commandIndex, std::span<const uint8_t> args);
    void SendRpc(NetworkBehaviour& behaviour, int rpcIndex, std::span<const uint8_t> args);
    void RegisterTransform(NetworkTransform& t) { m_Table.AddTransform(t); }
    void UnregisterTransform(NetworkTransform& t) { m_Table.RemoveTransform(t); }
    void ForgetObject(NetworkIdentity& identity); // the object is being destroyed
    void IdentityAwake(NetworkIdentity& identity);
    World* world() const { return m_World; }

    // ---- decoding entry points (also fed by tests and the fuzz target) ----
    void HandleServerPacket(NetworkConnection& conn, uint8_t channel, std::span<const uint8_t> packet)
    {
        m_Server.HandleServerPacket(conn, channel, packet);
    }
    void HandleClientPacket(uint8_t channel, std::span<const uint8_t> packet)
    {
        m_Client.HandleClientPacket(channel, packet);
    }
    // A server-side connection without a socket whose output is dropped (fuzzing).
    NetworkConnection& AcceptDetachedConnection(const std::string& address = "detached")
    {
        return m_Server.AcceptDetachedConnection(address);
    }

    struct Stats
    {
        uint64_t badMessages = 0;
        uint64_t commandsRun = 0;
        uint64_t rpcsRun = 0;
        uint64_t updatesApplied = 0;
        // This thread's CPU time in the system's frame steps (receive and flush), the game
        // handlers they ran (RPC, command and hook bodies) apart, and how many frames.
        double frameSeconds = 0;
        double handlerSeconds = 0;
        uint64_t frames = 0;
    };
    const Stats& stats() const { return m_Stats; }
    uint64_t serverBytesSent() const { return m_Server.endpoint().totalSentBytes(); }
    uint64_t serverPacketsSent() const { return m_Server.endpoint().totalSentPackets(); }
    uint64_t clientBytesReceived() const { return m_Client.endpoint().totalReceivedBytes(); }

private:
    friend class ServerSide;
    friend class ClientSide;
    friend class NetworkConnection;

    // Hands a connection's queued packets to ENet (reporting a refusal); true when there were any.
    bool SendPackets(NetworkConnection& conn, EnetEndpoint& endpoint,
                     WireLink::Handoff handoff = WireLink::Handoff::Now);
    // ENet refused a packet for this connection.
    void ReportRefused(NetworkConnection& conn);
    // Connections closed with Disconnect(): by id, -1 for this client's own link.
    void RequestDisconnect(NetworkConnection& conn);
    void ProcessPendingDisconnects();
    Traffic TrafficOf(const NetworkConnection& conn) const;
    void AssignSceneIds()
    {
        if (m_World)
            m_Table.AssignSceneIds(*m_World);
    }
    std::vector<NetworkIdentity*> SceneIdentities() const
    {
        return m_World ? m_Table.SceneIdentities(*m_World) : std::vector<NetworkIdentity*>{};
    }
    void StampNetworkedTemplates()
    {
        if (m_World)
            NetObjectTable::StampNetworkedTemplates(*m_World);
    }
    // Connections closed while callbacks may still hold them; freed at the next frame step.
    void Retire(std::unique_ptr<NetworkConnection> conn)
    {
        if (conn)
            m_Retired.push_back(std::move(conn));
    }

    World* m_World = nullptr;
    NetworkCallbacks* m_Callbacks = nullptr;
    DefaultCallbacks m_Defaults;
    Stats m_Stats;
    uint32_t m_SilenceTimeoutMs = 2000;
    std::string m_NetworkSceneName;
    std::vector<int> m_PendingDisconnects;
    std::vector<std::unique_ptr<NetworkConnection>> m_Retired;
    NetObjectTable m_Table;
    WireLink m_Wire;
    ServerSide m_Server;
    ClientSide m_Client;
};

// The network system of the current world (World::Current()).
NetworkSystem& CurrentNetwork();
NetworkSystem* CurrentNetworkOrNull();
} // namespace Engine::Net
