/*
 * Holds a server's state and declares the operations on it. Remote connections are owned in a map
 * keyed by id, while the one to the host's own client sits in a separate pointer, so a walk over
 * the map alone misses it. Work from outside enters through the public calls, the two frame calls
 * PollServer and FlushServer, and the message handlers, which are public so that the host's client
 * can reach them without a packet. Connections and network objects take their numbers from
 * separate counters, both starting at 1.
 */
#pragma once
// The server half of a NetworkSystem: the listening socket, connections and their hello,
// spawning and destroying over the network, readiness, players, scene changes, and what
// each tick sends to clients (field updates and poses).
#include "net/EnetEndpoint.h"
#include "net/NetMessages.h"
#include "net/NetReader.h"
#include "net/NetworkConnection.h"

#include <map>
#include <memory>
#include <set>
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
class NetworkSystem;
class NetworkIdentity;

struct ServerSettings
{
    std::string bindAddress; // empty: every interface
    uint16_t port = 0;       // 0: a free port
    int maxConnections = 4;  // remote clients
};

// Cannot be copied, because it owns connections through unique_ptr and is bound to one
// NetworkSystem by reference.
class ServerSide
{
public:
    // Only a reference is kept, so the NetworkSystem must outlive this object.
    explicit ServerSide(NetworkSystem& net) : m_Net(net) {}

    bool StartServer(World& world, const ServerSettings& settings);
    void StopServer();
    bool active() const { return m_ServerActive; }
    // Asks the endpoint rather than the settings, because a configured port of 0 names no actual
    // port.
    uint16_t port() const { return m_ServerEndpoint.port(); }
    const ServerSettings& settings() const { return m_Settings; }
    // The vector is the caller's own, but its pointers are not owning: closing a connection while
    // walking the list can leave a stale entry in it.
    std::vector<NetworkConnection*> connections() const;
    NetworkConnection* FindConnection(int connectionId) const;
    // Null while there is no local connection. Ownership stays here, so the caller must not delete
    // the result.
    NetworkConnection* localConnection() const { return m_LocalToClient.get(); }
    int numPlayers() const;
    // The nodes are kept in a set, so a node that is entered twice still counts as one arrival.
    bool MatchNodeArrived(uint16_t node) const { return m_ArrivedNodes.count(node) > 0; }
    int maxPlayersPerConnection() const { return m_MaxPlayersPerConnection; }
    // The limit never falls below one: 0 and -3 both become 1, and 2 stays 2. Players already
    // added are not touched by the change.
    void SetMaxPlayersPerConnection(int count) { m_MaxPlayersPerConnection = std::max(1, count); }

    bool Spawn(GameObject& object, NetworkConnection* clientAuthority);
    void Destroy(GameObject& object);
    void UnSpawn(GameObject& object);
    bool AddPlayerForConnection(NetworkConnection& conn, GameObject& player, int16_t playerControllerId);
    bool ReplacePlayerForConnection(NetworkConnection& conn, GameObject& player, int16_t playerControllerId);
    void DestroyPlayersForConnection(NetworkConnection& conn);
    void SetClientReady(NetworkConnection& conn);
    void SetClientNotReady(NetworkConnection& conn);
    void SetAllClientsNotReady();
    void ServerChangeScene(const std::string& sceneName);

    // ---- the frame ----
    void PollServer();
    void FlushServer();
    void SceneLoaded(const std::string& name);

    // ---- messages from clients (the host's own client calls these directly) ----
    void HandleServerPacket(NetworkConnection& conn, uint8_t channel, std::span<const uint8_t> packet);
    void HandleReady(NetworkConnection& conn);
    void HandleAddPlayer(NetworkConnection& conn, NetReader& body);
    void HandleRemovePlayer(NetworkConnection& conn, NetReader& body);
    void HandleCommand(NetworkConnection& conn, NetReader& body);

    NetworkConnection& AddConnection(_ENetPeer* peer, bool local, const std::string& address);
    NetworkConnection& AcceptDetachedConnection(const std::string& address);
    // Ownership passes to the caller through the returned unique_ptr, so dropping the result
    // destroys the connection it holds.
    std::unique_ptr<NetworkConnection> ReleaseLocalConnection();
    void CloseConnection(NetworkConnection& conn, NetworkError error, bool notify);
    void DestroyObject(NetworkIdentity& identity, bool destroyGameObject, bool tellClients);
    void SpawnSceneObjects();
    EnetEndpoint& endpoint() { return m_ServerEndpoint; }
    const EnetEndpoint& endpoint() const { return m_ServerEndpoint; }
    void SendToReady(uint8_t type, std::span<const uint8_t> body, Channel channel,
                     const NetworkConnection* except, bool includeLocal);
    // Static, so it works without a server instance; the answer depends on the pair, and one
    // object may get different flags for two connections.
    static uint8_t SpawnFlagsFor(const NetworkIdentity& identity, const NetworkConnection& conn);

private:
    void PollEndpoint();
    void DropSilentConnections();
    void DropConnectionsWithoutHello();
    int UngreetedFrom(uint32_t addressHost) const;
    void HandleHello(NetworkConnection& conn, NetReader& body);
    void HandleServerMessage(NetworkConnection& conn, MsgType type, NetReader& body, uint8_t channel);
    void HandleClientTransform(NetworkConnection& conn, NetReader& body);
    bool BadMessage(NetworkConnection& conn, const std::string& why);
    bool RateLimited(NetworkConnection& conn);
    void SendSpawn(NetworkConnection& conn, NetworkIdentity& identity);
    void WriteSpawn(NetWriter& w, NetworkIdentity& identity, NetworkConnection& conn);
    void RunOnStartServer(NetworkIdentity& identity);
    void QueueFieldUpdates();
    void QueueServerPoses();
    // Returns the value before the increment, so the first id is 1 and the next 2. Zero is not
    // handed out unless the 32-bit counter wraps.
    uint32_t NextNetId() { return m_NextNetId++; }

    NetworkSystem& m_Net;
    bool m_ServerActive = false;
    ServerSettings m_Settings;
    EnetEndpoint m_ServerEndpoint;
    // Erasing an entry destroys its connection and leaves raw pointers to it dangling. Adding or
    // erasing other entries does not move it, and iteration runs in ascending id.
    std::map<int, std::unique_ptr<NetworkConnection>> m_Connections; // remote, by id
    std::unique_ptr<NetworkConnection> m_LocalToClient;              // server side of the host's client
    int m_NextConnectionId = 1;
    std::set<uint16_t> m_ArrivedNodes; // matchmaking nodes said in a hello
    uint32_t m_NextNetId = 1;
    int m_MaxPlayersPerConnection = 1;
    std::string m_ServerPendingScene;
    std::vector<int> m_ReadyAfterLoad;
    // The socket is serviced once a tick, in the frame after it (see PollServer).
    bool m_ExchangeDue = true;
};
} // namespace Engine::Net
