/*
 * Drives one world's server, client or both through the frame and routes the calls of networked
 * components. OnFrameBegin receives packets and OnLateFrame sends queued output when a network
 * tick is due; both then carry out queued disconnects and drain the local client. Commands go from
 * client to server and RPCs from server to clients, each starting with net id, behaviour index and
 * call index. The scene hooks keep the object table in step with scenes as they come and go.
 */
#include "net/NetworkSystem.h"

#include "core/Log.h"
#include "net/HandlerClock.h"
#include "net/NetInternal.h"
#include "net/NetworkBehaviour.h"
#include "net/NetworkIdentity.h"
#include "net/NetworkTransform.h"
#include "scene/GameObject.h"
#include "scene/World.h"

#include <algorithm>

namespace Engine::Net
{
using namespace Internal;

NetworkSystem& CurrentNetwork()
{
    return World::Current().System<NetworkSystem>();
}

// Gives null both when there is no current world and when that world has no network system, so
// callers can treat the two alike.
NetworkSystem* CurrentNetworkOrNull()
{
    World* world = World::CurrentOrNull();
    return world ? world->FindSystem<NetworkSystem>() : nullptr;
}

NetworkSystem::NetworkSystem() : m_Defaults(*this), m_Server(*this), m_Client(*this) {}

NetworkSystem::~NetworkSystem() = default;

void NetworkSystem::SetCallbacks(NetworkCallbacks* callbacks)
{
    // The pointer is not owned. It must stay valid until it is replaced or reset to null, because
    // callbacks() dereferences it whenever it is set.
    m_Callbacks = callbacks;
}

namespace
{
// Adds the CPU time of one frame step to the system's statistics, telling the game handlers the
// step ran apart from the rest.
class StepTimer
{
public:
    // Both start values are running totals, so the destructor can take differences. The timer must
    // be the first local of a step to cover everything after it.
    StepTimer(NetworkSystem::Stats& stats)
        : m_Stats(stats), m_Start(ThreadCpuSeconds()), m_HandlersStart(HandlerScope::TotalSeconds())
    {
    }
    ~StepTimer()
    {
        const double handlers = HandlerScope::TotalSeconds() - m_HandlersStart;
        m_Stats.handlerSeconds += handlers;
        // Handler time is taken out of the total so that no time counts twice. If a step used 5 ms
        // of CPU and handlers took 2 ms of it, handlerSeconds grows by 2 ms and frameSeconds by 3
        // ms.
        m_Stats.frameSeconds += ThreadCpuSeconds() - m_Start - handlers;
    }

private:
    NetworkSystem::Stats& m_Stats;
    double m_Start;
    double m_HandlersStart;
};
} // namespace

void NetworkSystem::OnFrameBegin(World& world)
{
    StepTimer timer(m_Stats);
    ++m_Stats.frames;
    // Connections retired since the last clear are freed here, before polling or callbacks run in
    // this step.
    m_Retired.clear();
    m_World = &world;
    callbacks().OnNetworkFrameBegin();
    if (m_Server.active())
        m_Server.PollServer();
    // A host's local client has no socket to poll; its messages are handled by DrainLocalClient
    // below.
    if (m_Client.remote())
    {
        m_Client.PollClient();
        m_Client.GiveUpFailedScene(world);
        m_Client.ReplayHeldPackets();
    }
    // Runs after polling, so a disconnect requested by a message handler takes effect in this same
    // step.
    ProcessPendingDisconnects();
    m_Client.DrainLocalClient();
}

void NetworkSystem::OnLateFrame(World& world)
{
    StepTimer timer(m_Stats);
    m_World = &world;
    // Everything due for a peer leaves at the network tick, in one datagram where it fits.
    if (m_Wire.NextTick(world.clock().realtimeSinceStartup))
    {
        if (m_Server.active())
            m_Server.FlushServer();
        if (m_Client.remote())
            m_Client.FlushClient();
    }
    // Outside the tick check, so disconnects and the local client are served every frame, even
    // when nothing is flushed.
    ProcessPendingDisconnects();
    m_Client.DrainLocalClient();
    m_Retired.clear();
}

void NetworkSystem::OnSceneUnloading(World&)
{
    // Objects of the scene going away end their network life on this device; every client
    // unloads its own copies, so nothing is sent.
    std::vector<NetworkIdentity*> doomed;
    // The slot is read from the root, so a child goes with its whole hierarchy. Matches are
    // collected first because the second loop removes entries from the table.
    for (NetworkIdentity* identity : m_Table.All())
        if (identity->gameObject().transform().root().gameObject().sceneSlot() == SceneSlot::Active)
            doomed.push_back(identity);
    for (NetworkIdentity* identity : doomed)
    {
        // The callbacks run while the object is still in the table, so a handler can still find it
        // by net id.
        NetObjectTable::RunDestroyCallbacks(*identity);
        if (NetworkConnection* owner = m_Server.FindConnection(identity->m_OwnerConnectionId))
            std::erase_if(owner->m_PlayerControllers, [identity](const PlayerController& p)
                          { return p.gameObject == &identity->gameObject(); });
        m_Table.Remove(identity->m_NetId);
    }
    m_Client.SceneUnloading();
    m_Table.ForgetSceneIds();
    m_Table.SceneBuilt();
}

void NetworkSystem::IdentityAwake(NetworkIdentity& identity)
{
    // A guest's scene copy waits for the server's spawn inactive from the start, so its
    // components see one OnEnable and one Start, after the spawn.
    if (!m_Table.sceneWaking() || !m_Client.remote() || !m_Table.IsSceneDocumentObject(identity))
        return;
    GameObject& go = identity.gameObject();
    if (go.activeSelf())
    {
        // Set only if the object was active by itself, which keeps it distinct from one that the
        // scene already had inactive.
        identity.m_DeactivatedForSpawn = true;
        go.SetActive(false);
    }
}

void NetworkSystem::OnSceneLoaded(World& world, const std::string& name)
{
    m_World = &world;
    m_Table.SceneAwake();
    // Needs m_World, set above, as the helper does nothing without a world. The ids are assigned
    // before the server or client is told about the scene.
    AssignSceneIds();
    // A host takes only the server branch, even though its client is active too.
    if (m_Server.active())
        m_Server.SceneLoaded(name);
    else if (m_Client.active())
        m_Client.SceneLoaded(name);
}

void NetworkSystem::OnShutdown(World&)
{
    StopClient();
    StopServer();
}

void NetworkSystem::SendCommand(NetworkBehaviour& behaviour, int commandIndex, std::span<const uint8_t> args)
{
    // Looked up before the checks because each error message names the command. commandIndex must
    // be a valid index into the schema's commands.
    const CallEntry& command = behaviour.networkSchema().commands()[static_cast<size_t>(commandIndex)];
    if (!m_Client.active() || !m_Client.connectionToServer())
    {
        Log::Error("[net] command " + command.name + " was sent with no client running; nothing was sent");
        return;
    }
    NetworkIdentity* identity = behaviour.identity();
    // On the host an object is usable as soon as the server spawned it.
    bool onNetwork = identity && identity->m_NetId != 0 &&
                     (identity->m_IsClient || (m_Client.local() && identity->m_IsServer));
    if (!onNetwork)
    {
        Log::Error("[net] command " + command.name + " was sent for an object that is not on the network");
        return;
    }
    if (!identity->m_HasAuthority)
    {
        Log::Error("[net] command " + command.name + " was sent for net id " + Id(identity->m_NetId) +
                   ", which this client has no authority over; nothing was sent");
        return;
    }
    // The receiver needs these three numbers in this order to find the object, the component and
    // the command; the arguments follow as already encoded bytes.
    NetWriter w;
    w.WritePackedUInt32(identity->m_NetId);
    w.WritePackedUInt32(static_cast<uint32_t>(behaviour.behaviourIndex()));
    w.WritePackedUInt32(static_cast<uint32_t>(commandIndex));
    w.WriteBytes(args);
    // On a host the command runs inside this call, before SendCommand returns, whereas a remote
    // client's command is queued until a flush.
    if (m_Client.local() && m_Server.localConnection())
    {
        NetReader r(w.span());
        m_Server.HandleCommand(*m_Server.localConnection(), r);
        return;
    }
    m_Client.connectionToServer()->Queue(Channel::Reliable, static_cast<uint8_t>(MsgType::Command), w.span());
}

void NetworkSystem::SendRpc(NetworkBehaviour& behaviour, int rpcIndex, std::span<const uint8_t> args)
{
    const CallEntry& rpc = behaviour.networkSchema().rpcs()[static_cast<size_t>(rpcIndex)];
    if (!m_Server.active())
    {
        Log::Error("[net] RPC " + rpc.name + " was sent with no server running; nothing was sent");
        return;
    }
    NetworkIdentity* identity = behaviour.identity();
    if (!identity || identity->m_NetId == 0 || !identity->m_IsServer)
    {
        Log::Error("[net] RPC " + rpc.name + " was sent for an object that is not spawned");
        return;
    }
    NetWriter w;
    w.WritePackedUInt32(identity->m_NetId);
    w.WritePackedUInt32(static_cast<uint32_t>(behaviour.behaviourIndex()));
    w.WritePackedUInt32(static_cast<uint32_t>(rpcIndex));
    w.WriteBytes(args);
    m_Server.SendToReady(static_cast<uint8_t>(MsgType::Rpc), w.span(), Channel::Reliable, nullptr, true);
}

void NetworkSystem::ForgetObject(NetworkIdentity& identity)
{
    // An object without a net id, or whose id now maps to another identity, is not in the table.
    // At most its scene id is still pending on the client, and that entry is dropped.
    if (identity.m_NetId == 0 || FindLocalObject(identity.m_NetId) != &identity)
    {
        if (identity.m_SceneId)
            m_Client.ForgetPendingSceneObject(identity.m_SceneId);
        return;
    }
    // Destroyed locally without going through the network: the server still tells its clients.
    m_Server.DestroyObject(identity, false, m_Server.active() && identity.m_IsServer);
}

void NetworkSystem::ProcessPendingDisconnects()
{
    // Each id is removed before it is acted on, so requests added by callbacks meanwhile are
    // handled in the same loop. Ids are stored instead of pointers, so a request for a connection
    // already gone finds nothing and is skipped.
    while (!m_PendingDisconnects.empty())
    {
        int id = m_PendingDisconnects.front();
        m_PendingDisconnects.erase(m_PendingDisconnects.begin());
        if (id == -1)
        {
            // This client's own link was closed.
            if (m_Client.connectionToServer() && m_Client.connectionToServer()->m_Connected)
                m_Client.ClientDisconnected(NetworkError::Ok);
            continue;
        }
        NetworkConnection* conn = m_Server.FindConnection(id);
        if (!conn)
            continue;
        if (conn->isLocal())
        {
            // The host's own client stays connected.
            conn->m_DisconnectRequested = false;
            Log::Debug("[net] the host's local connection stays connected");
            continue;
        }
        // Passes on the last recorded error, such as the NoResources that ReportRefused stores, as
        // the reason for closing.
        m_Server.CloseConnection(*conn, conn->m_LastError, true);
    }
}

bool NetworkSystem::SendPackets(NetworkConnection& conn, EnetEndpoint& endpoint, WireLink::Handoff handoff)
{
    WireLink::Handed handed = WireLink::Send(conn, endpoint, handoff);
    if (handed.failed)
        ReportRefused(conn);
    // Tells whether there were packets to hand over, not whether they were accepted; a refusal is
    // reported through the callbacks instead.
    return handed.any;
}

void NetworkSystem::ReportRefused(NetworkConnection& conn)
{
    // Without a peer there is no link to report on, so neither the error field nor the callbacks
    // are touched.
    if (conn.m_Peer)
    {
        conn.m_LastError = NetworkError::NoResources;
        if (&conn == m_Client.connectionToServer())
            callbacks().OnClientError(conn, static_cast<int>(NetworkError::NoResources));
        else
            callbacks().OnServerError(conn, static_cast<int>(NetworkError::NoResources));
    }
}

void NetworkSystem::RequestDisconnect(NetworkConnection& conn)
{
    bool clientSide = m_Client.connectionToServer() == &conn;
    // Only queues the request, so the connection object outlives the caller's use of it. The value
    // -1 selects the client branch in ProcessPendingDisconnects.
    m_PendingDisconnects.push_back(clientSide ? -1 : conn.connectionId());
    if (clientSide && conn.m_Peer)
    {
        SendPackets(conn, m_Client.endpoint()); // queued commands go first
        m_Client.endpoint().DisconnectPeer(conn.m_Peer);
        // Pushes the packets and the disconnect out now instead of leaving them for the next
        // network tick.
        m_Client.endpoint().Flush();
    }
}

Traffic NetworkSystem::TrafficOf(const NetworkConnection& conn) const
{
    // Peers belong to the endpoint that made them, so the connection is compared with the client's
    // own link to pick the right one.
    const EnetEndpoint& endpoint =
        m_Client.connectionToServer() == &conn ? m_Client.endpoint() : m_Server.endpoint();
    return endpoint.TrafficOf(conn.m_Peer);
}
} // namespace Engine::Net
