/*
 * Runs the host's end of the network: it accepts peers, checks and dispatches their messages, and
 * replicates spawned objects to ready clients. PollServer takes in packets, which pass framing,
 * rate and hello checks before a handler runs; FlushServer queues changed fields and poses, sends
 * them and arms the next socket poll. A remote connection is first connected, then greeted, then
 * ready, and objects reach it from the ready step on. The host's own client is the connection with
 * id 0, kept apart from the map of remote ones. A lost connection ends in CloseConnection, which
 * also destroys what it owned.
 */
#include "net/ServerSide.h"

#include "net/NetworkSystem.h"

#include "core/Log.h"
#include "net/HandlerClock.h"
#include "net/NetCodec.h"
#include "net/NetInternal.h"
#include "net/NetworkBehaviour.h"
#include "net/NetworkIdentity.h"
#include "net/NetworkTransform.h"
#include "net/PoseCodec.h"
#include "net/PoseStream.h"
#include "scene/Content.h"
#include "scene/GameObject.h"
#include "scene/World.h"

#include <algorithm>
#include <enet/enet.h>

namespace Engine::Net
{
using namespace Internal;

bool ServerSide::StartServer(World& world, const ServerSettings& settings)
{
    m_Net.m_World = &world;
    if (m_ServerActive)
    {
        Log::Warning("[net] the server is already running");
        return false;
    }
    if (m_Net.m_Client.active())
    {
        Log::Warning("[net] cannot start a server while a client runs in this world");
        return false;
    }
    // Far more peer slots than players: unfinished handshakes must not fill the table.
    int slots = std::clamp(std::max(1, settings.maxConnections) * Limits::PEER_SLOTS_PER_CONNECTION,
                           Limits::MIN_PEER_SLOTS, static_cast<int>(ENET_PROTOCOL_MAXIMUM_PEER_ID));
    // A zero or negative maxConnections counts as one in the product, which is then held between
    // the minimum and ENet's largest peer id. A failed Listen returns before the server's own
    // state is touched, so m_ServerActive stays false.
    if (!m_ServerEndpoint.Listen(settings.bindAddress, settings.port, static_cast<size_t>(slots)))
        return false;
    m_ServerEndpoint.LimitHandshakes(Limits::PENDING_PEERS_PER_ADDRESS, Limits::HANDSHAKE_TIMEOUT_MS);
    m_Settings = settings;
    m_ServerActive = true;
    // Due from the outset, so the first PollServer services the socket although no FlushServer has
    // run yet.
    m_ExchangeDue = true;
    // Remote ids count from 1, because 0 belongs to the local connection and FindConnection gives
    // null for negative ones.
    m_NextConnectionId = 1;
    m_ArrivedNodes.clear();
    Log::Debug("[net] server listening on port " + std::to_string(m_ServerEndpoint.port()));
    // Spawning comes last: Spawn refuses to work until m_ServerActive is set, and the scene ids
    // that WriteSpawn sends have to be assigned by then.
    m_Net.StampNetworkedTemplates();
    if (!m_Net.m_Table.sceneAssigned())
        m_Net.AssignSceneIds();
    SpawnSceneObjects();
    return true;
}

// The local client stops first, while the server still runs. Remote peers are cut next, and the
// objects go while the connections still exist, since DestroyObject looks up an object's owner.
// m_ServerActive falls at the very end.
void ServerSide::StopServer()
{
    if (!m_ServerActive)
        return;
    if (m_Net.m_Client.local())
        m_Net.m_Client.StopClient();
    for (auto& [id, conn] : m_Connections)
        if (conn->m_Peer)
        {
            // A peer with id 0 leads to no remote connection, so a late event for it cannot reach
            // one that is being torn down.
            SetPeerConnectionId(conn->m_Peer, 0);
            m_ServerEndpoint.DisconnectPeerNow(conn->m_Peer);
        }
    m_ServerEndpoint.Flush();
    // Walks a separate vector, because DestroyObject removes entries from the table as it goes.
    std::vector<NetworkIdentity*> objects = m_Net.m_Table.All();
    // Scene objects stay in the world and lose only their network state; the others are destroyed
    // with it. Clients get no destroy messages, as their peers are already cut.
    for (NetworkIdentity* identity : objects)
        DestroyObject(*identity, !identity->isSceneObject(), false);
    m_Net.m_Table.Clear();
    // The moves leave null pointers in the map, so it is cleared right after the loop, before
    // other code can look up a connection.
    for (auto& [id, conn] : m_Connections)
        m_Net.Retire(std::move(conn));
    m_Connections.clear();
    m_Net.Retire(std::move(m_LocalToClient));
    m_ReadyAfterLoad.clear();
    m_Net.m_PendingDisconnects.clear();
    m_ServerPendingScene.clear();
    m_ServerEndpoint.Close();
    m_ServerActive = false;
    Log::Debug("[net] server stopped");
}

// Lists the connections the game has been told of: the local one first, then remote ones that are
// connected and have said hello. The vector is built anew for the caller, but the server still
// owns the connections in it.
std::vector<NetworkConnection*> ServerSide::connections() const
{
    std::vector<NetworkConnection*> result;
    if (m_LocalToClient)
        result.push_back(m_LocalToClient.get());
    for (const auto& [id, conn] : m_Connections)
        if (conn->m_Connected && conn->m_Greeted)
            result.push_back(conn.get());
    return result;
}

// Negative ids give null, which covers the owner id -1 of an object no connection owns. Id 0 gives
// the local connection, itself null when the host runs no client.
NetworkConnection* ServerSide::FindConnection(int connectionId) const
{
    if (connectionId < 0)
        return nullptr;
    if (connectionId == 0)
        return m_LocalToClient.get();
    auto it = m_Connections.find(connectionId);
    return it == m_Connections.end() ? nullptr : it->second.get();
}

// Counts player objects rather than connections: a connection with two valid controllers adds two,
// one still without a player adds none.
int ServerSide::numPlayers() const
{
    int count = 0;
    for (NetworkConnection* conn : connections())
        for (const PlayerController& p : conn->m_PlayerControllers)
            if (p.IsValid())
                ++count;
    return count;
}

// Remote ids only count up while the server runs, so an id kept after its connection closed finds
// nothing instead of somebody else's connection. HandleReady's waiting list relies on this.
NetworkConnection& ServerSide::AddConnection(_ENetPeer* peer, bool local, const std::string& address)
{
    int id = local ? 0 : m_NextConnectionId++;
    auto conn = std::make_unique<NetworkConnection>(m_Net, id, address, local ? -1 : 0, local);
    conn->m_Peer = peer;
    // The rate window and the wait for a hello both start at this moment.
    conn->m_RateWindowStart = m_Net.m_World ? m_Net.m_World->clock().realtimeSinceStartup : 0;
    conn->m_ConnectedAt = conn->m_RateWindowStart;
    SetPeerConnectionId(peer, id);
    // Taken before the move empties conn; the connection itself stays where it is on the heap, so
    // the reference remains valid.
    NetworkConnection& ref = *conn;
    if (local)
        m_LocalToClient = std::move(conn);
    else
        m_Connections[id] = std::move(conn);
    return ref;
}

// Ownership passes to the caller, and from then on FindConnection(0) gives null and connections()
// leaves the local client out.
std::unique_ptr<NetworkConnection> ServerSide::ReleaseLocalConnection()
{
    return std::move(m_LocalToClient);
}

// Finishes what ServerChangeScene began, and also serves loads started some other way, for which
// the scene-changed callbacks are skipped. Objects are spawned first, so that the ready callbacks
// below find them in the table when SetClientReady sends it.
void ServerSide::SceneLoaded(const std::string& name)
{
    SpawnSceneObjects();
    std::vector<int> waiting;
    // Swapped out, so that an id queued during the callbacks goes into a new list instead of
    // changing the one being walked.
    waiting.swap(m_ReadyAfterLoad);
    bool changed = name == m_ServerPendingScene;
    if (changed)
    {
        m_ServerPendingScene.clear();
        m_Net.callbacks().OnServerSceneChanged(name);
    }
    // Ids are looked up afresh, as a connection may have closed while the scene loaded; its id
    // then finds nothing and is passed over.
    for (int id : waiting)
        if (NetworkConnection* conn = FindConnection(id))
            m_Net.callbacks().OnServerReady(*conn);
    ClientSide& client = m_Net.m_Client;
    if (changed && client.local() && client.connectionToServer())
        m_Net.callbacks().OnClientSceneChanged(*client.connectionToServer());
    client.DrainLocalClient();
}

// Makes a remote connection with no peer behind it. FlushServer and the silence check test m_Peer
// and pass it over.
NetworkConnection& ServerSide::AcceptDetachedConnection(const std::string& address)
{
    return AddConnection(nullptr, false, address);
}

void ServerSide::PollServer()
{
    // As a client does: the socket is serviced once a tick, in the frame after it, so what the
    // guests sent in between is taken in (and acknowledged) together.
    if (m_ExchangeDue)
        PollEndpoint();
    m_ExchangeDue = false;
    // Silence and lateness are judged after the poll, so a packet or hello that has just come in
    // still counts. Pending disconnects are handled last, since the steps before them may ask for
    // some.
    DropSilentConnections();
    DropConnectionsWithoutHello();
    m_Net.ProcessPendingDisconnects();
}

// Turns socket events into calls on connections. A peer carries its connection's id, set in
// AddConnection, and that id is how later events find their way back.
void ServerSide::PollEndpoint()
{
    m_ServerEndpoint.Poll(
        [this](const EnetEvent& e)
        {
            switch (e.type)
            {
            case EnetEvent::Type::Connect:
            {
                std::string address = EnetEndpoint::PeerAddress(e.peer);
                // The new peer is not in the map yet, so only those before it are counted: were
                // the limit 4, a peer finding 3 others waiting would be let in and one finding 4
                // refused.
                if (UngreetedFrom(EnetEndpoint::PeerAddressHost(e.peer)) >= Limits::PENDING_PEERS_PER_ADDRESS)
                {
                    Log::Warning("[net] refused a connection from " + address +
                                 ": too many connections from that address have not said hello");
                    m_ServerEndpoint.DisconnectPeerNow(e.peer);
                    return;
                }
                EnetEndpoint::SetSilenceTimeout(e.peer, m_Net.m_SilenceTimeoutMs);
                NetworkConnection& conn = AddConnection(e.peer, false, address);
                conn.m_Greeted = false; // the game learns of it once it says hello
                Log::Debug("[net] connection " + std::to_string(conn.connectionId()) + " from " + address);
                break;
            }
            case EnetEvent::Type::Disconnect:
            {
                // A peer whose id was reset to 0 leads to the local connection, which socket
                // events must not touch; hence the isLocal test, here and for received packets.
                if (NetworkConnection* conn = FindConnection(PeerConnectionId(e.peer));
                    conn && !conn->isLocal())
                {
                    // The traffic figures are read while the peer is still attached. Clearing
                    // m_Peer then keeps CloseConnection from sending to a peer that has already
                    // gone.
                    conn->m_FinalTraffic = m_ServerEndpoint.TrafficOf(conn->m_Peer);
                    conn->m_Peer = nullptr;
                    CloseConnection(*conn, NetworkError::Ok, true);
                }
                break;
            }
            case EnetEvent::Type::Receive:
            {
                NetworkConnection* conn = FindConnection(PeerConnectionId(e.peer));
                // Once a disconnect has been requested, packets that still arrive are dropped
                // unread.
                if (conn && !conn->isLocal() && conn->m_Connected && !conn->m_DisconnectRequested)
                    HandleServerPacket(*conn, e.channel, e.data);
                break;
            }
            }
        });
}

// Each test result is added as 0 or 1. The flags are tested first, so the peer's address is read
// only for connections still waiting to say hello.
int ServerSide::UngreetedFrom(uint32_t addressHost) const
{
    int count = 0;
    for (const auto& [id, conn] : m_Connections)
        count += !conn->m_Greeted && conn->m_Connected &&
                 EnetEndpoint::PeerAddressHost(conn->m_Peer) == addressHost;
    return count;
}

// The clock runs in seconds and the limit is in milliseconds, hence the factor: a connection made
// at 12.0 s and looked at at 14.5 s has waited 2500 ms.
void ServerSide::DropConnectionsWithoutHello()
{
    double now = m_Net.m_World ? m_Net.m_World->clock().realtimeSinceStartup : 0;
    for (auto& [id, conn] : m_Connections)
        if (!conn->m_Greeted && conn->m_Connected && !conn->m_DisconnectRequested &&
            (now - conn->m_ConnectedAt) * 1000 >= Limits::HELLO_TIMEOUT_MS)
        {
            Log::Warning("[net] disconnecting connection " + std::to_string(id) + " from " + conn->address() +
                         ": no hello within " + std::to_string(Limits::HELLO_TIMEOUT_MS) + " ms");
            // Set ahead of the disconnect; CloseConnection keeps it as long as it is called with
            // Ok.
            conn->m_LastError = NetworkError::Timeout;
            conn->Disconnect();
        }
}

// Admits a connection to the game. All three numbers are read before any is judged; then come the
// tests for a foreign client, a repeated hello, the version and a full server. Only after these is
// the connection marked greeted, which makes it visible in connections(), and the game told.
void ServerSide::HandleHello(NetworkConnection& conn, NetReader& body)
{
    uint32_t magic = static_cast<uint32_t>(body.ReadInt32());
    uint32_t version = body.ReadPackedUInt32();
    uint32_t node = body.ReadPackedUInt32();
    auto refuse = [&](const std::string& why, NetworkError error)
    {
        Log::Warning("[net] refused connection " + std::to_string(conn.connectionId()) + " from " +
                     conn.address() + ": " + why);
        conn.m_LastError = error;
        conn.Disconnect();
    };
    // The node has to fit the 16 bits it is stored in: 65535 passes, while 65536 is refused
    // instead of being cut down to 0.
    if (!body.finishedCleanly() || magic != HELLO_MAGIC || node > UINT16_MAX)
        return refuse("it is not a client of this game", NetworkError::BadMessage);
    // A repeat goes on the bad-message tally instead of through refuse, and OnServerConnect does
    // not run a second time.
    if (conn.m_Greeted)
        return void(BadMessage(conn, "a second hello"));
    if (version != PROTOCOL_VERSION)
        return refuse("it speaks version " + std::to_string(version) + " of the wire forms, this host " +
                          std::to_string(PROTOCOL_VERSION),
                      NetworkError::VersionMismatch);
    // This connection is not greeted yet, so connections() leaves it out, and the local one is
    // subtracted. With a maximum of 8, it gets in beside 7 greeted guests and is turned away by 8.
    if (static_cast<int>(connections().size()) - (m_LocalToClient ? 1 : 0) >= m_Settings.maxConnections)
    {
        Log::Warning("[net] refused a connection from " + conn.address() + ": the server is full");
        conn.Disconnect();
        return;
    }
    conn.m_Greeted = true;
    conn.m_MatchNodeId = static_cast<uint16_t>(node);
    // Node 0 is accepted too, but is not recorded as arrived.
    if (node != 0)
        m_ArrivedNodes.insert(conn.m_MatchNodeId);
    m_Net.callbacks().OnServerConnect(conn);
    // The callback may have asked for a disconnect, so that is tested again. Otherwise a guest who
    // joins during play learns the current scene here, having missed the message ServerChangeScene
    // sent.
    if (!conn.m_DisconnectRequested && !m_Net.m_NetworkSceneName.empty())
    {
        NetWriter w;
        w.WriteString(m_Net.m_NetworkSceneName);
        conn.Queue(Channel::Reliable, static_cast<uint8_t>(MsgType::SceneChange), w.span());
    }
}

void ServerSide::DropSilentConnections()
{
    // ENet notices a dead peer only when a resend times out, which with its back-off can take
    // well past the timeout; a healthy link is never this quiet, as idle peers ping each other.
    std::vector<NetworkConnection*> silent;
    // Gathered first and closed in a second loop, because CloseConnection erases from
    // m_Connections and would break the iteration.
    for (auto& [id, conn] : m_Connections)
        if (conn->m_Peer && conn->m_Connected &&
            m_ServerEndpoint.SilentMs(conn->m_Peer) >= m_Net.m_SilenceTimeoutMs)
            silent.push_back(conn.get());
    for (NetworkConnection* conn : silent)
    {
        Log::Warning("[net] connection " + std::to_string(conn->connectionId()) + " was silent for " +
                     std::to_string(m_Net.m_SilenceTimeoutMs) + " ms: disconnected");
        conn->m_FinalTraffic = m_ServerEndpoint.TrafficOf(conn->m_Peer);
        // The peer is cut at once and detached, so CloseConnection skips the last send and the
        // slower disconnect it uses for a peer that is still attached.
        SetPeerConnectionId(conn->m_Peer, 0);
        m_ServerEndpoint.DisconnectPeerNow(conn->m_Peer);
        conn->m_Peer = nullptr;
        CloseConnection(*conn, NetworkError::Timeout, true);
    }
}

// Counts the message as well as judging it, so it must be called once for each. The count starts
// over when a second or more has passed since the window began. Were the limit 100, the 100th
// message in a window would pass and the 101st would not.
bool ServerSide::RateLimited(NetworkConnection& conn)
{
    double now = m_Net.m_World ? m_Net.m_World->clock().realtimeSinceStartup : 0;
    if (now - conn.m_RateWindowStart >= 1.0)
    {
        conn.m_RateWindowStart = now;
        conn.m_RateWindowMessages = 0;
    }
    return ++conn.m_RateWindowMessages > Limits::MAX_MESSAGES_PER_SECOND;
}

// Returns false after counting and logging, so a caller can drop the message in one statement. The
// local connection is counted as well but not disconnected for it, and a connection already on its
// way out is not asked to leave twice.
bool ServerSide::BadMessage(NetworkConnection& conn, const std::string& why)
{
    ++m_Net.m_Stats.badMessages;
    ++conn.m_BadMessages;
    Log::Warning("[net] dropped a message from connection " + std::to_string(conn.connectionId()) + ": " +
                 why);
    if (!conn.isLocal() && conn.m_BadMessages >= Limits::MAX_BAD_MESSAGES && !conn.m_DisconnectRequested)
    {
        Log::Warning("[net] disconnecting connection " + std::to_string(conn.connectionId()) +
                     ": too many bad messages");
        conn.m_LastError = NetworkError::BadMessage;
        conn.Disconnect();
    }
    return false;
}

// A packet holds a run of messages, each a type byte, a packed length and a body of that length.
// Each one is checked for framing, counted against the rate limit and held to the hello rule
// before it is dispatched.
void ServerSide::HandleServerPacket(NetworkConnection& conn, uint8_t channel, std::span<const uint8_t> packet)
{
    if (channel >= EnetEndpoint::CHANNELS)
    {
        BadMessage(conn, "unknown channel " + std::to_string(channel));
        return;
    }
    if (packet.size() > EnetEndpoint::MAX_PACKET_BYTES)
    {
        BadMessage(conn, "oversized packet of " + std::to_string(packet.size()) + " bytes");
        return;
    }
    NetReader reader(packet);
    // A handler may request a disconnect, and the messages behind it in the same packet are then
    // left unread.
    while (!reader.atEnd() && !conn.m_DisconnectRequested)
    {
        uint8_t type = reader.ReadByte();
        uint32_t length = reader.ReadPackedUInt32();
        // A failed read is tested first, since the length means nothing after one. With a wrong
        // length the start of the next message is unknown, so the rest of the packet is given up.
        if (reader.failed() || length > Limits::MAX_MESSAGE_BYTES || length > reader.remaining())
        {
            BadMessage(conn, "truncated or wrongly framed message");
            return;
        }
        // The body gets a reader of its own, so a handler that reads too little or too much cannot
        // shift the outer reader off the next message.
        NetReader body = reader.ReadBlock(length);
        // Counted before the hello test, so a hello uses up the allowance like any other message.
        // Going over it ends the connection rather than slowing it.
        if (RateLimited(conn))
        {
            ++m_Net.m_Stats.badMessages;
            Log::Warning("[net] disconnecting connection " + std::to_string(conn.connectionId()) +
                         ": flood of more than " + std::to_string(Limits::MAX_MESSAGES_PER_SECOND) +
                         " messages in a second");
            conn.m_LastError = NetworkError::BadMessage;
            conn.Disconnect();
            return;
        }
        if (!conn.m_Greeted && static_cast<MsgType>(type) != MsgType::Hello)
        {
            Log::Warning("[net] disconnecting connection " + std::to_string(conn.connectionId()) +
                         ": it sent a message before its hello");
            conn.m_LastError = NetworkError::BadMessage;
            conn.Disconnect();
            return;
        }
        HandleServerMessage(conn, static_cast<MsgType>(type), body, channel);
    }
}

// The handlers see only the body of their message. Those types that travel from server to client
// are listed by name, so they are refused with a clearer reason than an unknown number.
void ServerSide::HandleServerMessage(NetworkConnection& conn, MsgType type, NetReader& body, uint8_t channel)
{
    switch (type)
    {
    case MsgType::Hello:
        HandleHello(conn, body);
        return;
    case MsgType::Ready:
        // A ready message carries no data, so leftover bytes make it malformed.
        if (!body.finishedCleanly())
            return void(BadMessage(conn, "malformed ready message"));
        HandleReady(conn);
        return;
    case MsgType::AddPlayer:
        HandleAddPlayer(conn, body);
        return;
    case MsgType::RemovePlayer:
        HandleRemovePlayer(conn, body);
        return;
    case MsgType::Command:
        // Packets on an unreliable channel may be lost, so commands are accepted on channel 0
        // alone.
        if (channel != 0)
            return void(BadMessage(conn, "command on the unreliable channel"));
        HandleCommand(conn, body);
        return;
    case MsgType::ClientTransform:
        HandleClientTransform(conn, body);
        return;
    case MsgType::Rpc:
        Log::Error("[net] refused an RPC from connection " + std::to_string(conn.connectionId()) +
                   ": client RPCs run only on clients");
        BadMessage(conn, "RPC sent to the server");
        return;
    case MsgType::SceneChange:
    case MsgType::Spawn:
    case MsgType::Destroy:
    case MsgType::Update:
    case MsgType::NotReady:
    case MsgType::Transform:
        BadMessage(conn, "a server-to-client message sent to the server");
        return;
    }
    // The switch has no default, so a byte that matches none of the listed types ends up here.
    BadMessage(conn, "unknown message type " + std::to_string(static_cast<int>(type)));
}

// Does not set m_Ready itself. The game answers through OnServerReady, and it is SetClientReady
// that raises the flag and sends the objects.
void ServerSide::HandleReady(NetworkConnection& conn)
{
    if (conn.m_Ready)
    {
        // Re-sending every object on each repeat would let one peer stall the host.
        Log::Debug("[net] ignored a repeated ready from connection " + std::to_string(conn.connectionId()));
        return;
    }
    if (m_Net.m_World && m_Net.m_World->isLoadingScene())
    {
        // The server's own scene loads first; the client's ready waits for it.
        if (std::find(m_ReadyAfterLoad.begin(), m_ReadyAfterLoad.end(), conn.connectionId()) ==
            m_ReadyAfterLoad.end())
            m_ReadyAfterLoad.push_back(conn.connectionId());
        return;
    }
    m_Net.callbacks().OnServerReady(conn);
}

void ServerSide::HandleAddPlayer(NetworkConnection& conn, NetReader& body)
{
    int16_t controllerId = 0;
    NetCodec<int16_t>::Read(body, controllerId);
    // Ids 0 to 31 pass; a negative id or 32 counts as a bad message.
    if (!body.finishedCleanly() || controllerId < 0 || controllerId >= 32)
        return void(BadMessage(conn, "malformed add-player message"));
    // Asking for a player that is still alive is logged and ignored, not counted as a bad message.
    for (const PlayerController& p : conn.m_PlayerControllers)
        if (p.playerControllerId == controllerId && p.IsValid())
        {
            Log::Debug("[net] connection " + std::to_string(conn.connectionId()) + " already has player " +
                       std::to_string(controllerId));
            return;
        }
    // A connection gets as many players as the game allows it; asking again for one of those
    // (after a scene change destroyed it) is fine.
    auto& granted = conn.m_GrantedPlayerIds;
    // With a limit of 1 and id 0 granted, a new request for id 0 goes through while id 1 is
    // refused.
    if (std::find(granted.begin(), granted.end(), controllerId) == granted.end())
    {
        if (static_cast<int>(granted.size()) >= m_MaxPlayersPerConnection)
        {
            Log::Warning("[net] refused player " + std::to_string(controllerId) + " of connection " +
                         std::to_string(conn.connectionId()) + ": a connection may add " +
                         std::to_string(m_MaxPlayersPerConnection) + " player(s)");
            return;
        }
        // Recorded before the callback, so the id counts against the limit even if the game then
        // adds no player.
        granted.push_back(controllerId);
    }
    m_Net.callbacks().OnServerAddPlayer(conn, controllerId);
}

void ServerSide::HandleRemovePlayer(NetworkConnection& conn, NetReader& body)
{
    int16_t controllerId = 0;
    NetCodec<int16_t>::Read(body, controllerId);
    if (!body.finishedCleanly())
        return void(BadMessage(conn, "malformed remove-player message"));
    for (PlayerController& p : conn.m_PlayerControllers)
        if (p.playerControllerId == controllerId && p.IsValid())
        {
            // The callback may destroy the player, and DestroyObject then erases from the very
            // list p points into. So the callback gets a copy, and p is not used again.
            PlayerController copy = p;
            m_Net.callbacks().OnServerRemovePlayer(conn, copy);
            // Erased by id, which also works if the callback has already removed the entry.
            std::erase_if(conn.m_PlayerControllers, [controllerId](const PlayerController& c)
                          { return c.playerControllerId == controllerId; });
            // Giving the grant back lets the connection ask for a different id later. The return
            // must follow, as the loop's iterators no longer hold after the erasures.
            std::erase(conn.m_GrantedPlayerIds, controllerId);
            return;
        }
    Log::Warning("[net] connection " + std::to_string(conn.connectionId()) + " has no player " +
                 std::to_string(controllerId) + " to remove");
}

// Resolves the call step by step, from net id to object, to component, to command, and checks each
// index before using it. Ownership comes after that, so the refusal can name the command, and the
// arguments are touched last.
void ServerSide::HandleCommand(NetworkConnection& conn, NetReader& body)
{
    uint32_t netId = body.ReadPackedUInt32();
    uint32_t behaviourIndex = body.ReadPackedUInt32();
    uint32_t commandIndex = body.ReadPackedUInt32();
    if (body.failed())
        return void(BadMessage(conn, "truncated command"));
    NetworkIdentity* identity = m_Net.m_Table.Find(netId);
    if (!identity || !identity->m_IsServer)
        return void(BadMessage(conn, "command for unknown net id " + Id(netId)));
    std::vector<NetworkBehaviour*> behaviours = identity->behaviours();
    if (behaviourIndex >= behaviours.size())
        return void(BadMessage(conn, "command for unknown component " + Id(behaviourIndex) + " of net id " +
                                         Id(netId)));
    NetworkBehaviour& behaviour = *behaviours[behaviourIndex];
    const auto& commands = behaviour.networkSchema().commands();
    if (commandIndex >= commands.size())
        return void(
            BadMessage(conn, "unknown command " + Id(commandIndex) + " of " + BehaviourName(behaviour)));
    const CallEntry& command = commands[commandIndex];
    // An object without an owner has -1, which equals no connection's id, so commands for it are
    // refused from everyone.
    if (identity->m_OwnerConnectionId != conn.connectionId())
    {
        Log::Error("[net] refused command " + command.name + " for net id " + Id(netId) +
                   " from connection " + std::to_string(conn.connectionId()) +
                   ": it does not own the object");
        return void(BadMessage(conn, "command for an object the sender does not own"));
    }
    // A false result is taken to mean bad arguments, and commandsRun then stays as it was.
    if (!command.invoke(behaviour, body))
        return void(BadMessage(conn, "bad arguments for command " + command.name));
    ++m_Net.m_Stats.commandsRun;
}

void ServerSide::HandleClientTransform(NetworkConnection& conn, NetReader& body)
{
    // Poses of the objects this client simulates, with their latest-wins fields, until the end.
    while (!body.atEnd())
    {
        PoseStream::Entry entry;
        // Entries take effect as they are read, so when one turns out bad, the poses ahead of it
        // in the message have already been applied and only the rest is dropped.
        if (!PoseStream::ReadEntry(body, entry))
            return void(BadMessage(conn, "malformed transform"));
        const uint32_t netId = entry.netId;
        NetworkIdentity* identity = m_Net.m_Table.Find(netId);
        if (!identity)
            return void(BadMessage(conn, "transform for unknown net id " + Id(netId)));
        if (identity->m_OwnerConnectionId != conn.connectionId())
            return void(BadMessage(conn, "transform for an object the sender does not own"));
        NetworkTransform* t = identity->GetComponent<NetworkTransform>();
        if (!t)
            return void(BadMessage(conn, "transform for net id " + Id(netId) +
                                             ", which has no transform synchroniser"));
        // The owner's values, as if it had set them here: hooks run, and they go on to the others.
        if (entry.pose.followedByFields && !PoseStream::ApplyFields(*identity, body, m_Net.isHost(), true))
            return void(BadMessage(conn, "transform with bad fields for net id " + Id(netId)));
        // The field hooks may have taken the object off the network, so the table is asked again
        // before t, a component of that object, is used.
        if (m_Net.m_Table.Find(netId) == identity)
            t->ReceivePose(entry.pose, m_Net.m_World->clock().realtimeSinceStartup,
                           m_Net.m_World->clock().time);
    }
}

// Lowers the flags, tells the game, destroys the connection's objects, sends what is still queued,
// and hands a remote connection to Retire. A second call returns at once, even one made from
// inside the disconnect callback.
void ServerSide::CloseConnection(NetworkConnection& conn, NetworkError error, bool notify)
{
    if (!conn.m_Connected)
        return;
    // Lowered before the objects go, so SendToReady leaves this connection out when their destroy
    // messages are queued.
    conn.m_Connected = false;
    conn.m_Ready = false;
    // Ok does not overwrite, so an error recorded earlier, such as a refused version or a missed
    // hello, is kept.
    if (error != NetworkError::Ok)
        conn.m_LastError = error;
    int id = conn.connectionId();
    // The game first hears of a connection at its hello, so it is not told of the loss of one that
    // never got that far.
    if (notify && conn.m_Greeted)
        m_Net.callbacks().OnServerDisconnect(conn);
    // Whatever the callback did, a gone connection leaves no players or owned objects behind.
    DestroyPlayersForConnection(conn);
    if (conn.m_Peer)
    {
        // What was queued for the next tick still goes, ahead of the disconnect.
        m_Net.SendPackets(conn, m_ServerEndpoint);
        conn.m_FinalTraffic = m_ServerEndpoint.TrafficOf(conn.m_Peer);
        // DisconnectPeer may still bring a Disconnect event later; with the id at 0, that event no
        // longer leads to this connection.
        SetPeerConnectionId(conn.m_Peer, 0);
        m_ServerEndpoint.DisconnectPeer(conn.m_Peer);
        conn.m_Peer = nullptr;
    }
    Log::Debug("[net] connection " + std::to_string(id) + " closed");
    // The local connection is not in the map and stays where it is. For a remote one the pointer
    // is moved out first, because erasing the entry would otherwise destroy the connection while
    // conn still refers to it.
    if (id != 0)
        if (auto it = m_Connections.find(id); it != m_Connections.end())
        {
            m_Net.Retire(std::move(it->second));
            m_Connections.erase(it);
        }
}

// A net id of 0 means not on the network, so running this again after a scene load leaves objects
// already spawned alone.
void ServerSide::SpawnSceneObjects()
{
    for (NetworkIdentity* identity : m_Net.SceneIdentities())
        if (identity->isSceneObject() && identity->m_NetId == 0)
            Spawn(identity->gameObject(), nullptr);
}

// Puts an object on the network: it gets an id and an owner, runs OnStartServer, and goes to the
// ready clients and the host's own. True is also returned for an object that was already spawned
// or that left the network during its own start.
bool ServerSide::Spawn(GameObject& object, NetworkConnection* clientAuthority)
{
    if (!m_ServerActive)
    {
        Log::Warning("[net] Spawn of '" + object.name() + "' called without an active server");
        return false;
    }
    NetworkIdentity* identity = object.GetComponent<NetworkIdentity>();
    if (!identity)
    {
        Log::Error("[net] cannot spawn '" + object.name() + "': it has no NetworkIdentity");
        return false;
    }
    // The id alone is not enough: the table has to lead back to this very identity, otherwise the
    // object is treated as not spawned.
    if (identity->m_NetId != 0 && m_Net.m_Table.Find(identity->m_NetId) == identity)
        return true; // already on the network
    if (object.isTemplate())
    {
        Log::Error("[net] cannot spawn the template '" + object.name() + "' itself; spawn a copy");
        return false;
    }
    // Only a warning, as the object still works on the server; the spawn goes ahead.
    if (!identity->isSceneObject() && identity->m_TemplateId.empty())
        Log::Warning("[net] '" + object.name() +
                     "' was not made from a networked template; clients cannot create their copies");
    identity->m_NetId = NextNetId();
    identity->m_IsServer = true;
    identity->m_NetworkDestroyed = false;
    // -1 stands for no owner, and authority then lies with the server. It also stays here when the
    // owner is the host's own client; a remote owner takes it away.
    identity->m_OwnerConnectionId = clientAuthority ? clientAuthority->connectionId() : -1;
    identity->m_HasAuthority = !clientAuthority || clientAuthority->isLocal();
    m_Net.m_Table.Add(*identity);
    for (NetworkBehaviour* b : identity->behaviours())
        b->ClearDirtyBits();
    RunOnStartServer(*identity);
    if (identity->m_NetId == 0 || m_Net.m_Table.Find(identity->m_NetId) != identity)
        return true; // destroyed from its own start
    // Cleared a second time because OnStartServer may have changed fields. The spawn message
    // written next carries the state as it now is, so those changes need no update of their own.
    for (NetworkBehaviour* b : identity->behaviours())
        b->ClearDirtyBits();
    // Clients that are not ready yet are left out; SetClientReady sends them the whole table
    // later.
    for (auto& [id, conn] : m_Connections)
        if (conn->m_Ready && conn->m_Connected)
            SendSpawn(*conn, *identity);
    // The host's own client sees the object at once: no spawn message goes to it, so
    // isClient() holds on return and a hook set right after already sees a started client.
    if (m_Net.m_Client.local() && m_LocalToClient)
        m_Net.m_Client.StartObjectOnClient(*identity, SpawnFlagsFor(*identity, *m_LocalToClient));
    return true;
}

// The scope object lives until the method returns, so it spans the OnStartServer calls of all the
// components together.
void ServerSide::RunOnStartServer(NetworkIdentity& identity)
{
    HandlerScope timed;
    for (NetworkBehaviour* b : identity.behaviours())
        b->OnStartServer();
}

// The flags depend on who receives them: a player object goes to its owner with both flags and to
// others with 0, while an owned object that is no player gives its owner authority alone.
uint8_t ServerSide::SpawnFlagsFor(const NetworkIdentity& identity, const NetworkConnection& conn)
{
    bool owner = identity.m_OwnerConnectionId == conn.connectionId();
    uint8_t flags = 0;
    if (owner)
        flags |= SpawnHasAuthority;
    if (owner && identity.m_IsPlayer)
        flags |= SpawnIsLocalPlayer;
    return flags;
}

// This order is the wire form, so the code that reads spawns must change along with it. The
// message is written anew for each recipient, because its flags differ between the owner and the
// others.
void ServerSide::WriteSpawn(NetWriter& w, NetworkIdentity& identity, NetworkConnection& conn)
{
    w.WritePackedUInt32(identity.m_NetId);
    w.WritePackedUInt32(identity.m_SceneId);
    w.WriteString(identity.m_TemplateId);
    w.WriteByte(SpawnFlagsFor(identity, conn));
    NetCodec<glm::vec3>::Write(w, identity.transform().position());
    NetCodec<glm::quat>::Write(w, identity.transform().rotation());
    NetObjectTable::WriteState(w, identity);
}

void ServerSide::SendSpawn(NetworkConnection& conn, NetworkIdentity& identity)
{
    NetWriter w;
    WriteSpawn(w, identity, conn);
    conn.Queue(Channel::Reliable, static_cast<uint8_t>(MsgType::Spawn), w.span());
}

// Queues one body for the ready remote connections, except may be null, and those about to be
// disconnected are skipped. The local connection lives outside the map, so it is handled
// separately and only if includeLocal asks for it.
void ServerSide::SendToReady(uint8_t type, std::span<const uint8_t> body, Channel channel,
                             const NetworkConnection* except, bool includeLocal)
{
    for (auto& [id, conn] : m_Connections)
        if (conn.get() != except && conn->m_Ready && conn->m_Connected && !conn->m_DisconnectRequested)
            conn->Queue(channel, type, body);
    if (includeLocal && m_LocalToClient && m_LocalToClient.get() != except && m_LocalToClient->m_Ready)
        m_LocalToClient->Queue(channel, type, body);
}

void ServerSide::Destroy(GameObject& object)
{
    if (!m_ServerActive)
    {
        Log::Warning("[net] Destroy of '" + object.name() + "' called without an active server");
        return;
    }
    NetworkIdentity* identity = object.GetComponent<NetworkIdentity>();
    // An object the table does not hold has no copies on clients to remove, so it is destroyed in
    // this world alone and no message goes out.
    if (!identity || identity->m_NetId == 0 || m_Net.m_Table.Find(identity->m_NetId) != identity)
    {
        if (m_Net.m_World)
            m_Net.m_World->Destroy(object);
        return;
    }
    DestroyObject(*identity, true, true);
}

// Clients drop their copies, but the server's object stays in the world with its net id back at 0,
// so Spawn can take it up again.
void ServerSide::UnSpawn(GameObject& object)
{
    NetworkIdentity* identity = object.GetComponent<NetworkIdentity>();
    if (!m_ServerActive || !identity || m_Net.m_Table.Find(identity->m_NetId) != identity)
        return;
    DestroyObject(*identity, false, true);
}

// The shared last step of Destroy, UnSpawn, StopServer and a closing connection. Clients are told
// first, and the callbacks run while the identity still has its id, owner and flags. Only then
// does it leave the table and its owner's player list and have those fields reset.
void ServerSide::DestroyObject(NetworkIdentity& identity, bool destroyGameObject, bool tellClients)
{
    uint32_t netId = identity.m_NetId;
    if (tellClients && m_ServerActive)
    {
        NetWriter w;
        w.WritePackedUInt32(netId);
        // The host's own client is left out, since it works with this same object and has no copy
        // to remove.
        SendToReady(static_cast<uint8_t>(MsgType::Destroy), w.span(), Channel::Reliable, nullptr, false);
    }
    NetObjectTable::RunDestroyCallbacks(identity);
    m_Net.m_Table.Remove(netId);
    // The granted player id is kept, so the client may ask for the same player again after its
    // object has gone.
    if (NetworkConnection* owner = FindConnection(identity.m_OwnerConnectionId))
        std::erase_if(owner->m_PlayerControllers, [&identity](const PlayerController& p)
                      { return p.gameObject == &identity.gameObject(); });
    m_Net.m_Client.ForgetLocalPlayer(identity.gameObject());
    // A kept scene object can be spawned again later.
    identity.m_NetId = 0;
    identity.m_IsServer = false;
    identity.m_IsClient = false;
    identity.m_IsLocalPlayer = false;
    identity.m_HasAuthority = false;
    identity.m_OwnerConnectionId = -1;
    identity.m_IsPlayer = false;
    if (destroyGameObject && m_Net.m_World && !identity.gameObject().isDestroyed())
        m_Net.m_World->Destroy(identity.gameObject());
    // A kept object may return to the network, so its mark is cleared; for one being destroyed the
    // mark is left as it stands.
    if (!destroyGameObject)
        identity.m_NetworkDestroyed = false;
}

bool ServerSide::AddPlayerForConnection(NetworkConnection& conn, GameObject& player,
                                        int16_t playerControllerId)
{
    if (!m_ServerActive)
    {
        Log::Warning("[net] AddPlayerForConnection called without an active server");
        return false;
    }
    NetworkIdentity* identity = player.GetComponent<NetworkIdentity>();
    if (!identity)
    {
        Log::Error("[net] player object '" + player.name() + "' has no NetworkIdentity");
        return false;
    }
    // An entry whose object is gone is not valid, so it does not block its id from being used
    // again.
    for (const PlayerController& p : conn.m_PlayerControllers)
        if (p.playerControllerId == playerControllerId && p.IsValid())
        {
            Log::Error("[net] connection " + std::to_string(conn.connectionId()) + " already has player " +
                       std::to_string(playerControllerId));
            return false;
        }
    // Ownership and the local-player flag travel in the spawn message, and Spawn returns early for
    // an object already on the network, so such an object could not become a player here.
    if (identity->m_NetId != 0)
    {
        Log::Error("[net] player object '" + player.name() + "' is already spawned");
        return false;
    }
    conn.m_PlayerControllers.push_back({playerControllerId, Ref<GameObject>(&player)});
    // Set before Spawn, because SpawnFlagsFor reads it while the spawn message is written, to tell
    // the owner that this is its own player.
    identity->m_IsPlayer = true;
    identity->m_PlayerControllerId = playerControllerId;
    return Spawn(player, &conn);
}

// Removes only the list entry of the old player. Its object stays spawned and keeps its owner
// until it is destroyed or the connection closes.
bool ServerSide::ReplacePlayerForConnection(NetworkConnection& conn, GameObject& player,
                                            int16_t playerControllerId)
{
    std::erase_if(conn.m_PlayerControllers, [playerControllerId](const PlayerController& p)
                  { return p.playerControllerId == playerControllerId; });
    return AddPlayerForConnection(conn, player, playerControllerId);
}

void ServerSide::DestroyPlayersForConnection(NetworkConnection& conn)
{
    // Gathered before anything is destroyed, as DestroyObject changes both the table and the
    // player list. Owned objects come first; the list then adds players that are not under this
    // owner, and the search keeps an object from being taken twice.
    std::vector<NetworkIdentity*> owned;
    for (NetworkIdentity* identity : m_Net.m_Table.All())
        if (identity->m_OwnerConnectionId == conn.connectionId())
            owned.push_back(identity);
    for (const PlayerController& p : conn.m_PlayerControllers)
        if (GameObject* go = p.gameObject.Get())
            if (NetworkIdentity* identity = go->GetComponent<NetworkIdentity>();
                identity && std::find(owned.begin(), owned.end(), identity) == owned.end())
                owned.push_back(identity);
    // An id of 0 means the object has already left the network, perhaps through the callbacks of
    // one destroyed just before it.
    for (NetworkIdentity* identity : owned)
        if (identity->m_NetId != 0)
            DestroyObject(*identity, true, true);
    conn.m_PlayerControllers.clear();
    conn.m_GrantedPlayerIds.clear();
}

void ServerSide::SetClientReady(NetworkConnection& conn)
{
    if (!m_ServerActive)
        return;
    // From here on Spawn sends new objects to this connection, and the loop below covers those
    // already there. The flag is not tested first, so a second call sends the whole table again;
    // HandleReady filters out a client's repeats.
    conn.m_Ready = true;
    // Every live object, in the order the server spawned them.
    for (NetworkIdentity* identity : m_Net.m_Table.All())
        SendSpawn(conn, *identity);
}

void ServerSide::SetClientNotReady(NetworkConnection& conn)
{
    if (!conn.m_Ready)
        return;
    conn.m_Ready = false;
    // The local client gets no message; in a scene change it hears of it through
    // ServerChangingScene instead.
    if (!conn.isLocal())
        conn.Queue(Channel::Reliable, static_cast<uint8_t>(MsgType::NotReady), {});
}

void ServerSide::SetAllClientsNotReady()
{
    for (NetworkConnection* conn : connections())
        SetClientNotReady(*conn);
}

// Starts the change, and SceneLoaded completes it once the loaded scene's name matches
// m_ServerPendingScene. Both names are stored before anything is sent, so a guest who says hello
// during the load is already given the new scene.
void ServerSide::ServerChangeScene(const std::string& sceneName)
{
    if (!m_ServerActive)
    {
        Log::Warning("[net] ServerChangeScene called without an active server");
        return;
    }
    if (sceneName.empty())
    {
        Log::Error("[net] ServerChangeScene: empty scene name");
        return;
    }
    m_Net.m_NetworkSceneName = sceneName;
    m_ServerPendingScene = sceneName;
    // Stops object traffic for the old scene. The not-ready notice is queued ahead of the scene
    // change on the same reliable channel, so a client gets them in that order.
    SetAllClientsNotReady();
    m_Net.m_Client.ServerChangingScene();
    NetWriter w;
    w.WriteString(sceneName);
    // Goes to greeted connections whether or not they were ready; one that has yet to say hello
    // gets the name from HandleHello.
    for (auto& [id, conn] : m_Connections)
        if (conn->m_Connected && conn->m_Greeted && !conn->m_DisconnectRequested)
            conn->Queue(Channel::Reliable, static_cast<uint8_t>(MsgType::SceneChange), w.span());
    m_Net.m_World->LoadScene(sceneName);
}

// Changes are queued before the send loop, so they leave with this tick's packets rather than the
// next one's. A peer is flushed only if SendPackets returns true for it.
void ServerSide::FlushServer()
{
    QueueFieldUpdates();
    QueueServerPoses();
    for (auto& [id, conn] : m_Connections)
        if (conn->m_Peer && m_Net.SendPackets(*conn, m_ServerEndpoint))
            m_ServerEndpoint.FlushPeer(conn->m_Peer);
    m_ExchangeDue = true;
}

void ServerSide::QueueFieldUpdates()
{
    // Replicated-field changes, once per object, to every ready remote client.
    NetWriter body;
    // Holds one component's fields, so that their size is known and can be written ahead of them.
    NetWriter block;
    for (NetworkIdentity* identity : m_Net.m_Table.All())
    {
        uint32_t netId = identity->m_NetId;
        const std::vector<NetworkBehaviour*>& behaviours = identity->networkBehaviours();
        if (std::none_of(behaviours.begin(), behaviours.end(),
                         [](const NetworkBehaviour* b) { return b->m_DirtyBits != 0; }))
            continue;
        // Latest-wins fields of an object with poses ride in them instead.
        const NetworkTransform* t = identity->GetComponent<NetworkTransform>();
        const bool posesCarry = t && t->sendsPoses();
        // Picks the bits this pass may send. With dirty bits 0110 and an unreliable mask of 0100,
        // an object whose poses carry fields gives 0010 and leaves the other bit set; without
        // poses it gives 0110.
        auto reliableBits = [posesCarry](const NetworkBehaviour* b)
        { return b->m_DirtyBits & (posesCarry ? ~b->networkSchema().unreliableMask() : ~0u); };
        uint32_t dirty = 0;
        for (NetworkBehaviour* b : behaviours)
            dirty += reliableBits(b) != 0;
        // This counts components, not fields. Zero here means that only fields carried by the
        // poses have changed.
        if (dirty == 0)
            continue;
        body.Clear();
        body.WritePackedUInt32(netId);
        body.WritePackedUInt32(dirty);
        for (size_t i = 0; i < behaviours.size(); ++i)
        {
            NetworkBehaviour* b = behaviours[i];
            uint32_t mask = reliableBits(b);
            if (mask == 0)
                continue;
            const auto& fields = b->networkSchema().fields();
            block.Clear();
            block.WritePackedUInt32(mask);
            // Bit f stands for field f in schema order, so a mask of 101 is followed by fields 0
            // and 2. The mask's 32 bits leave room for 32 fields.
            for (size_t f = 0; f < fields.size(); ++f)
                if (mask & (1u << f))
                    fields[f].write(*b, block);
            body.WritePackedUInt32(static_cast<uint32_t>(i));
            body.WritePackedUInt32(static_cast<uint32_t>(block.size()));
            body.WriteBytes(block.span());
            // Only the bits just written are cleared; those left for the poses stay set. This
            // happens even with no client ready, as one that becomes ready later gets the state in
            // its spawn messages.
            b->m_DirtyBits &= ~mask;
        }
        SendToReady(static_cast<uint8_t>(MsgType::Update), body.span(), Channel::Reliable, nullptr, false);
    }
}

void ServerSide::QueueServerPoses()
{
    // Every pose due at this tick, encoded once; each client gets those of objects it does
    // not simulate itself, in one message.
    struct Due
    {
        int owner;
        // Byte offsets into poses, with end not included. Pointers could go stale as the buffer
        // grows; offsets do not.
        size_t begin, end;
    };
    std::vector<Due> due;
    NetWriter poses;
    for (NetworkTransform* t : m_Net.m_Table.transforms())
    {
        NetworkIdentity* identity = t->identity();
        if (!identity || !identity->m_IsServer ||
            !t->DueAtTick(m_Net.m_Wire.ticks(), m_Net.m_Wire.tickRate(), m_Net.m_Wire.tickTime()))
            continue;
        size_t begin = poses.size();
        PoseStream::WriteEntry(poses, *identity, *t);
        due.push_back({identity->m_OwnerConnectionId, begin, poses.size()});
    }
    if (due.empty())
        return;
    NetWriter body;
    for (auto& [id, conn] : m_Connections)
    {
        if (!conn->m_Ready || !conn->m_Connected || conn->m_DisconnectRequested)
            continue;
        body.Clear();
        for (const Due& d : due)
        {
            // The owner's own simulation is the source of this pose, so it is not sent back. An
            // unowned object has -1 here, which matches no connection, and so goes to all the
            // ready ones.
            if (d.owner == conn->connectionId())
                continue;
            // The message is closed before an entry that would not fit, so entries are not split.
            // Were the limit 1200, a body of 1150 bytes and an entry of 60 would make 1210, more
            // than 1192: the 1150 are queued and the entry starts the next message.
            if (body.size() + (d.end - d.begin) > Limits::UNRELIABLE_PACKET_BYTES - 8)
            {
                conn->Queue(Channel::Unreliable, static_cast<uint8_t>(MsgType::Transform), body.span());
                body.Clear();
            }
            body.WriteBytes(poses.span().subspan(d.begin, d.end - d.begin));
        }
        // The body is still empty if the due poses were all this client's own, and nothing is
        // queued then.
        if (body.size() > 0)
            conn->Queue(Channel::Unreliable, static_cast<uint8_t>(MsgType::Transform), body.span());
    }
}

} // namespace Engine::Net
