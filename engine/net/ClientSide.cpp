/*
 * Runs the client half of the network system, either against a remote server over ENet or as a
 * local client inside the server's own process. Remote packets come in through PollClient, local
 * ones through DrainLocalClient, and both go to HandleClientPacket, which splits them into
 * messages for the handlers. The object table is shared with the server side, so a local client
 * mostly marks objects that already exist, while a remote one creates and destroys them. A scene
 * change holds back later packets until SceneLoaded replays them. FlushClient sends the tick's
 * packets and allows the next poll.
 */
#include "net/ClientSide.h"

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

namespace Engine::Net
{
using namespace Internal;

// Success only means that the attempt has begun. The outcome arrives later in PollClient, as a
// Connect or a Disconnect event.
bool ClientSide::StartClient(World& world, const std::string& address, uint16_t port, uint32_t timeoutMs)
{
    m_Net.m_World = &world;
    if (m_ClientActive)
    {
        Log::Warning("[net] the client is already running");
        return false;
    }
    if (m_Net.m_Server.active())
    {
        Log::Warning("[net] a world that runs a server uses its local client");
        return false;
    }
    _ENetPeer* peer = m_ClientEndpoint.Connect(address, port, timeoutMs);
    if (!peer)
        return false;
    m_Net.Retire(std::move(m_ClientToServer));
    m_ClientToServer = std::make_unique<NetworkConnection>(m_Net, 0, address, 0, false);
    m_ClientToServer->m_Peer = peer;
    m_ClientActive = true;
    m_LocalClientActive = false;
    m_ClientReady = false;
    // Until the Connect event sets this, FlushClient sends nothing and a Disconnect event is
    // reported as a timeout.
    m_ClientConnectedSeen = false;
    // PollClient does nothing without this flag, so it is set here for the first poll, before any
    // flush has run.
    m_ExchangeDue = true;
    // The pending objects are keyed by scene id, so the ids must be assigned before they are
    // collected.
    if (!m_Net.m_Table.sceneAssigned())
        m_Net.AssignSceneIds();
    CollectClientSceneObjects();
    Log::Debug("[net] connecting to " + address + ":" + std::to_string(port));
    return true;
}

bool ClientSide::StartLocalClient(World& world)
{
    m_Net.m_World = &world;
    if (!m_Net.m_Server.active())
    {
        Log::Warning("[net] the local client needs a running server");
        return false;
    }
    if (m_ClientActive)
    {
        Log::Warning("[net] the client is already running");
        return false;
    }
    // The state is set before the callbacks run, so that a ClientReady or AddPlayer call made from
    // OnClientConnect finds a running local client.
    m_ClientActive = true;
    m_LocalClientActive = true;
    m_ClientReady = false;
    m_Net.Retire(std::move(m_ClientToServer));
    m_ClientToServer = std::make_unique<NetworkConnection>(m_Net, 0, "localServer", -1, true);
    // The server gets a connection without a peer. Its reliable packets are not sent over a socket
    // but taken from its queue by DrainLocalClient.
    NetworkConnection& serverSide = m_Net.m_Server.AddConnection(nullptr, true, "localClient");
    m_Net.callbacks().OnServerConnect(serverSide);
    m_ClientConnectedSeen = true;
    m_Net.callbacks().OnClientConnect(*m_ClientToServer);
    m_Net.ProcessPendingDisconnects();
    // Handles at once whatever the callbacks made the server queue, such as spawns.
    DrainLocalClient();
    return true;
}

void ClientSide::StopClient()
{
    if (!m_ClientActive)
        return;
    if (m_LocalClientActive)
    {
        m_LocalClientActive = false;
        m_ClientActive = false;
        // The objects belong to the running server and stay in the world; only their client marks
        // are removed.
        for (NetworkIdentity* identity : m_Net.m_Table.All())
        {
            identity->m_IsClient = false;
            identity->m_IsLocalPlayer = false;
        }
        if (m_Net.m_Server.localConnection())
        {
            m_Net.m_Server.CloseConnection(*m_Net.m_Server.localConnection(), NetworkError::Ok, true);
            m_Net.Retire(m_Net.m_Server.ReleaseLocalConnection());
        }
    }
    else
    {
        // Cleared before the destroy callbacks run, so calls they make to ClientReady, AddPlayer
        // or RemovePlayer are refused.
        m_ClientActive = false;
        DestroyAllClientObjects();
        if (m_ClientToServer && m_ClientToServer->m_Peer)
        {
            // The traffic figures are read while the peer still exists, as it is disconnected and
            // forgotten right after.
            m_ClientToServer->m_FinalTraffic = m_ClientEndpoint.TrafficOf(m_ClientToServer->m_Peer);
            m_ClientEndpoint.DisconnectPeerNow(m_ClientToServer->m_Peer);
            m_ClientToServer->m_Peer = nullptr;
        }
        m_ClientEndpoint.Close();
    }
    m_ClientReady = false;
    m_ClientConnectedSeen = false;
    m_LocalPlayers.clear();
    m_HeldPackets.clear();
    m_ClientPendingScene.clear();
    m_PendingSceneObjects.clear();
    m_Net.Retire(std::move(m_ClientToServer));
    std::erase(m_Net.m_PendingDisconnects, -1);
    Log::Debug("[net] client stopped");
}

void ClientSide::DestroyAllClientObjects()
{
    // The loop removes entries from the table, so it walks its own copy of the list.
    std::vector<NetworkIdentity*> objects = m_Net.m_Table.All();
    for (NetworkIdentity* identity : objects)
    {
        NetObjectTable::RunDestroyCallbacks(*identity);
        m_Net.m_Table.Remove(identity->m_NetId);
        identity->m_NetId = 0;
        identity->m_IsClient = false;
        identity->m_IsLocalPlayer = false;
        identity->m_HasAuthority = false;
        // Scene objects were loaded with the scene, not created by a spawn, so they are kept. With
        // net id 0 again, CollectClientSceneObjects can pick them up on the next start. Spawned
        // copies are destroyed.
        if (identity->isSceneObject())
            identity->m_NetworkDestroyed = false;
        else if (m_Net.m_World)
            m_Net.m_World->Destroy(identity->gameObject());
    }
    m_Net.m_Table.Clear();
}

void ClientSide::PollClient()
{
    // ENet acknowledges what it takes in at once, in a datagram of its own unless something is
    // queued for the server. So the socket is serviced once a tick, with the tick's packets
    // staged: they leave together with the acknowledgements, one datagram a tick.
    if (!m_ExchangeDue)
        return;
    m_ExchangeDue = false;
    bool accepted = m_ClientEndpoint.Poll(
        [this](const EnetEvent& e)
        {
            // A callback for an earlier event of the same poll may have stopped the client, and
            // the remaining events are then ignored.
            if (!m_ClientActive || !m_ClientToServer)
                return;
            switch (e.type)
            {
            case EnetEvent::Type::Connect:
                EnetEndpoint::SetSilenceTimeout(e.peer, m_Net.m_SilenceTimeoutMs);
                m_ClientConnectedSeen = true;
                m_ClientToServer->m_Address = EnetEndpoint::PeerAddress(e.peer);
                Log::Debug("[net] connected to the server");
                // Queued before the callback runs, so the hello goes ahead of anything the
                // callback queues, such as a Ready.
                SendHello();
                m_Net.callbacks().OnClientConnect(*m_ClientToServer);
                break;
            case EnetEvent::Type::Disconnect:
                m_ClientToServer->m_FinalTraffic = m_ClientEndpoint.TrafficOf(e.peer);
                m_ClientToServer->m_Peer = nullptr;
                // A disconnect before any connect means the attempt never succeeded, so it counts
                // as a timeout.
                ClientDisconnected(m_ClientConnectedSeen ? NetworkError::Ok : NetworkError::Timeout);
                break;
            case EnetEvent::Type::Receive:
                // While a scene loads, packets are copied and kept in arrival order, because the
                // event's data is only a view and their messages may refer to objects of the new
                // scene.
                if (!m_ClientPendingScene.empty())
                    m_HeldPackets.emplace_back(e.channel, std::vector<uint8_t>(e.data.begin(), e.data.end()));
                else
                    HandleClientPacket(e.channel, e.data);
                break;
            }
        });
    if (!accepted && m_ClientToServer)
        m_Net.ReportRefused(*m_ClientToServer);
    // As on the server: a host that stopped answering is given up at the timeout.
    if (m_ClientActive && m_ClientToServer && m_ClientToServer->m_Peer && m_ClientConnectedSeen &&
        m_ClientEndpoint.SilentMs(m_ClientToServer->m_Peer) >= m_Net.m_SilenceTimeoutMs)
    {
        Log::Warning("[net] the server was silent for " + std::to_string(m_Net.m_SilenceTimeoutMs) +
                     " ms: disconnected");
        m_ClientToServer->m_FinalTraffic = m_ClientEndpoint.TrafficOf(m_ClientToServer->m_Peer);
        m_ClientEndpoint.DisconnectPeerNow(m_ClientToServer->m_Peer);
        m_ClientToServer->m_Peer = nullptr;
        ClientDisconnected(NetworkError::Timeout);
    }
}

void ClientSide::SendHello()
{
    NetWriter w;
    w.WriteInt32(static_cast<int32_t>(HELLO_MAGIC));
    w.WritePackedUInt32(PROTOCOL_VERSION);
    w.WritePackedUInt32(m_MatchNodeId);
    m_ClientToServer->Queue(Channel::Reliable, static_cast<uint8_t>(MsgType::Hello), w.span());
}

// Reports the loss of the server once: the first call clears the connected flag and later calls
// return early. An Ok error leaves the connection's last error as it was.
void ClientSide::ClientDisconnected(NetworkError error)
{
    if (!m_ClientToServer || !m_ClientToServer->m_Connected)
        return;
    m_ClientToServer->m_Connected = false;
    if (error != NetworkError::Ok)
        m_ClientToServer->m_LastError = error;
    Log::Debug("[net] disconnected from the server");
    m_Net.callbacks().OnClientDisconnect(*m_ClientToServer);
}

// Delivers what the server queued for the local client, through the same handler as packets from
// the network.
void ClientSide::DrainLocalClient()
{
    if (!m_LocalClientActive || !m_Net.m_Server.localConnection() || m_Draining)
        return;
    // A handler can lead back here, for example through AddPlayer. The flag turns that inner call
    // away, and the outer loop picks up what it queued.
    m_Draining = true;
    while (m_LocalClientActive && m_Net.m_Server.localConnection() &&
           !m_Net.m_Server.localConnection()->m_ReliablePackets.empty())
    {
        std::vector<NetWriter> packets;
        // Swapping empties the queue before the handlers run, so packets they cause go into a
        // fresh list for the next round instead of changing the one being walked.
        packets.swap(m_Net.m_Server.localConnection()->m_ReliablePackets);
        for (NetWriter& p : packets)
            HandleClientPacket(0, p.span());
    }
    // Unreliable messages are dropped: HandleTransform ignores poses for a local client, since it
    // shares the server's objects.
    if (m_Net.m_Server.localConnection())
        m_Net.m_Server.localConnection()->m_Unreliable.clear();
    m_Draining = false;
}

// HandleSceneChange returns early for a local client, so its ready state is cleared here. Without
// that, the next ClientReady would be refused as a repeat.
void ClientSide::ServerChangingScene()
{
    if (m_LocalClientActive)
        m_ClientReady = false;
}

void ClientSide::ForgetLocalPlayer(const GameObject& player)
{
    std::erase_if(m_LocalPlayers, [&player](const Ref<GameObject>& g) { return g == &player; });
}

void ClientSide::GiveUpFailedScene(World& world)
{
    // There is nothing to give up while no scene is awaited, while a load is still running, or
    // when the awaited scene is the active one. Otherwise the load has ended without it.
    if (m_ClientPendingScene.empty() || world.isLoadingScene() ||
        world.activeSceneName() == m_ClientPendingScene)
        return;
    Log::Error("[net] the server's scene '" + m_ClientPendingScene + "' could not be loaded");
    // With the name cleared, packets are no longer held back and ReplayHeldPackets can go on.
    m_ClientPendingScene.clear();
    if (m_ClientToServer)
        m_Net.callbacks().OnClientError(*m_ClientToServer, static_cast<int>(NetworkError::WrongOperation));
}

void ClientSide::ReplayHeldPackets()
{
    // The conditions are checked again for each packet, since one may stop the client or start
    // another scene change. In the latter case HandleClientPacket puts the unread rest back at the
    // front, so the order is kept.
    while (m_ClientActive && m_ClientPendingScene.empty() && !m_HeldPackets.empty())
    {
        auto held = std::move(m_HeldPackets.front());
        m_HeldPackets.pop_front();
        HandleClientPacket(held.first, held.second);
    }
}

void ClientSide::SceneLoaded(const std::string& name)
{
    // Must come before the replay: held spawns look up their scene objects in the map filled here.
    CollectClientSceneObjects();
    if (name == m_ClientPendingScene)
    {
        m_ClientPendingScene.clear();
        if (m_ClientToServer)
            m_Net.callbacks().OnClientSceneChanged(*m_ClientToServer);
    }
    ReplayHeldPackets();
}

// Counts and logs a bad message; the connection stays open.
void ClientSide::ClientBad(const std::string& why)
{
    ++m_Net.m_Stats.badMessages;
    Log::Warning("[net] dropped a message from the server: " + why);
}

void ClientSide::HandleClientPacket(uint8_t channel, std::span<const uint8_t> packet)
{
    if (!m_ClientActive)
        return;
    if (packet.size() > EnetEndpoint::MAX_PACKET_BYTES)
        return ClientBad("oversized packet");
    NetReader reader(packet);
    // Each message is a type byte, a packed length and that many bytes. The body gets a reader of
    // its own, so a handler that stops halfway does not shift the start of the next message. A
    // wrong length leaves no way to find the next one, so the rest of the packet is dropped.
    while (!reader.atEnd() && m_ClientActive)
    {
        uint8_t type = reader.ReadByte();
        uint32_t length = reader.ReadPackedUInt32();
        if (reader.failed() || length > Limits::MAX_MESSAGE_BYTES || length > reader.remaining())
            return ClientBad("truncated or wrongly framed message");
        NetReader body = reader.ReadBlock(length);
        HandleClientMessage(static_cast<MsgType>(type), body, channel);
        if (!m_ClientPendingScene.empty() && !reader.atEnd())
        {
            // The rest waits until the new scene is loaded.
            size_t at = reader.position();
            m_HeldPackets.emplace_front(
                channel, std::vector<uint8_t>(packet.begin() + static_cast<long>(at), packet.end()));
            return;
        }
    }
}

void ClientSide::HandleClientMessage(MsgType type, NetReader& body, uint8_t)
{
    switch (type)
    {
    case MsgType::SceneChange:
        return HandleSceneChange(body);
    case MsgType::Spawn:
        return HandleSpawn(body);
    case MsgType::Destroy:
        return HandleDestroy(body);
    case MsgType::Update:
        return HandleUpdate(body);
    case MsgType::Rpc:
        return HandleRpc(body);
    case MsgType::NotReady:
        m_ClientReady = false;
        if (m_ClientToServer)
            m_Net.callbacks().OnClientNotReady(*m_ClientToServer);
        return;
    case MsgType::Transform:
        return HandleTransform(body);
    case MsgType::Command:
        Log::Error("[net] refused a command from the server: commands run only on the server");
        return ClientBad("command sent to a client");
    case MsgType::Ready:
    case MsgType::AddPlayer:
    case MsgType::RemovePlayer:
    case MsgType::ClientTransform:
    case MsgType::Hello:
        return ClientBad("a client-to-server message sent to a client");
    }
    ClientBad("unknown message type " + std::to_string(static_cast<int>(type)));
}

void ClientSide::HandleSceneChange(NetReader& body)
{
    std::string name = body.ReadString(Limits::MAX_SCENE_NAME_BYTES);
    if (!body.finishedCleanly() || !IsSafeContentName(name))
        return ClientBad("bad scene change");
    // The local client shares the server's world, so it must not load the scene a second time.
    if (m_LocalClientActive)
        return;
    m_ClientReady = false;
    // Set before the load is requested, because SceneLoaded compares the loaded name with it and
    // PollClient holds packets by it.
    m_ClientPendingScene = name;
    m_Net.m_NetworkSceneName = name;
    m_Net.m_World->LoadScene(name);
}

void ClientSide::CollectClientSceneObjects()
{
    if (m_LocalClientActive)
        return;
    m_PendingSceneObjects.clear();
    for (NetworkIdentity* identity : m_Net.SceneIdentities())
    {
        // An object with a net id is already spawned and must not wait for another spawn.
        if (!identity->isSceneObject() || identity->m_NetId != 0)
            continue;
        m_PendingSceneObjects[identity->m_SceneId] = Ref<NetworkIdentity>(identity);
        // Scene copies wait, inactive, for the server's spawn (which brings their state).
        GameObject& go = identity->gameObject();
        if (go.activeSelf())
        {
            // Remembers that the object was active. One that was already inactive is not marked,
            // so HandleSpawn does not switch it on.
            identity->m_DeactivatedForSpawn = true;
            go.SetActive(false);
        }
    }
}

void ClientSide::StartObjectOnClient(NetworkIdentity& identity, uint8_t flags)
{
    // Start callbacks run once per spawned object. A second spawn message for a started object
    // ends here.
    if (identity.m_IsClient)
        return;
    identity.m_IsClient = true;
    bool localPlayer = (flags & SpawnIsLocalPlayer) != 0;
    bool authority = (flags & SpawnHasAuthority) != 0;
    // With a local client the identity is the server's own object, so its authority mark is left
    // as the server has it.
    if (!m_LocalClientActive)
        identity.m_HasAuthority = authority;
    identity.m_IsLocalPlayer = localPlayer;
    // Any callback may destroy the object, which resets its net id. The id is therefore copied
    // first, and the table is asked again before each further callback.
    uint32_t netId = identity.m_NetId;
    auto stillHere = [&] { return m_Net.m_Table.Find(netId) == &identity && identity.m_IsClient; };
    HandlerScope timed;
    for (NetworkBehaviour* b : identity.behaviours())
        if (stillHere())
            b->OnStartClient();
    if (localPlayer && stillHere())
    {
        m_LocalPlayers.push_back(Ref<GameObject>(&identity.gameObject()));
        for (NetworkBehaviour* b : identity.behaviours())
            if (stillHere())
                b->OnStartLocalPlayer();
    }
    if (authority && stillHere())
        for (NetworkBehaviour* b : identity.behaviours())
            if (stillHere())
                b->OnStartAuthority();
}

// Handles three cases: an object already in the table is started or refreshed, a scene id wakes a
// waiting scene object, and otherwise a copy of the named template is created. State follows the
// fixed fields in the message.
void ClientSide::HandleSpawn(NetReader& body)
{
    uint32_t netId = body.ReadPackedUInt32();
    uint32_t sceneId = body.ReadPackedUInt32();
    std::string templateId = body.ReadString(Limits::MAX_TEMPLATE_ID_BYTES);
    uint8_t flags = body.ReadByte();
    glm::vec3 position{};
    glm::quat rotation{};
    NetCodec<glm::vec3>::Read(body, position);
    NetCodec<glm::quat>::Read(body, rotation);
    // Any flag bit other than the two known ones makes the whole message malformed.
    if (body.failed() || netId == 0 || (flags & ~(SpawnHasAuthority | SpawnIsLocalPlayer)) != 0)
        return ClientBad("malformed spawn");

    if (NetworkIdentity* existing = m_Net.m_Table.Find(netId))
    {
        if (m_LocalClientActive)
            return StartObjectOnClient(*existing, flags);
        // Sent again after a ready: the state is refreshed, the object not restarted.
        if (!NetObjectTable::ApplyState(*existing, body))
            ClientBad("bad state in spawn of net id " + Id(netId));
        return;
    }
    if (m_LocalClientActive)
        return; // gone on the server before the local client saw it

    NetworkIdentity* identity = nullptr;
    bool created = false;
    if (sceneId != 0)
    {
        auto it = m_PendingSceneObjects.find(sceneId);
        if (it == m_PendingSceneObjects.end() || !it->second)
            return ClientBad("spawn of unknown scene object " + Id(sceneId));
        identity = it->second.Get();
    }
    else
    {
        if (!IsSafeContentName(templateId))
            return ClientBad("spawn with a bad template id");
        GameObject* prototype = nullptr;
        // An exception from the template lookup is turned into a dropped message, so that a bad id
        // from the server does not end the client.
        try
        {
            prototype = &m_Net.m_World->content().Template(templateId);
        }
        catch (const std::exception& e)
        {
            return ClientBad("spawn of template '" + templateId + "': " + e.what());
        }
        if (!prototype->GetComponent<NetworkIdentity>())
            return ClientBad("spawn of template '" + templateId + "', which is not networked");
        GameObject& go = m_Net.m_World->Instantiate(*prototype, position, glm::normalize(rotation));
        identity = go.GetComponent<NetworkIdentity>();
        identity->m_TemplateId = templateId;
        created = true;
    }
    // State is applied before the start callbacks, so they see the server's values. On failure a
    // new copy is destroyed, while a scene object stays in the pending map, where a later spawn
    // can still find it.
    if (!NetObjectTable::ApplyState(*identity, body))
    {
        if (created)
            m_Net.m_World->Destroy(identity->gameObject());
        return ClientBad("bad state in spawn of net id " + Id(netId));
    }
    if (sceneId != 0)
    {
        m_PendingSceneObjects.erase(sceneId);
        identity->transform().SetPositionAndRotation(position, glm::normalize(rotation));
    }
    // The id must be in place before the object is added and started, because StartObjectOnClient
    // finds it in the table by this id.
    identity->m_NetId = netId;
    identity->m_NetworkDestroyed = false;
    m_Net.m_Table.Add(*identity);
    // Activation comes after state, pose and table entry, so code that runs on activation finds
    // the object complete.
    if (identity->m_DeactivatedForSpawn)
    {
        identity->m_DeactivatedForSpawn = false;
        identity->gameObject().SetActive(true);
    }
    StartObjectOnClient(*identity, flags);
}

void ClientSide::HandleDestroy(NetReader& body)
{
    uint32_t netId = body.ReadPackedUInt32();
    if (!body.finishedCleanly())
        return ClientBad("malformed destroy");
    NetworkIdentity* identity = m_Net.m_Table.Find(netId);
    if (!identity)
        return; // already gone here (a scene change got there first)
    // The callbacks run while the object is still in the table with its net id. Only then are the
    // table entry, the player entry and the object itself removed.
    NetObjectTable::RunDestroyCallbacks(*identity);
    m_Net.m_Table.Remove(netId);
    std::erase_if(m_LocalPlayers,
                  [identity](const Ref<GameObject>& g) { return g == &identity->gameObject(); });
    identity->m_NetId = 0;
    identity->m_IsClient = false;
    m_Net.m_World->Destroy(identity->gameObject());
}

void ClientSide::HandleUpdate(NetReader& body)
{
    uint32_t netId = body.ReadPackedUInt32();
    uint32_t count = body.ReadCount(Limits::MAX_BEHAVIOURS, 2);
    if (body.failed())
        return ClientBad("malformed update");
    // The local client reads the server's own objects, which already hold the new values.
    if (m_LocalClientActive)
        return;
    NetworkIdentity* identity = m_Net.m_Table.Find(netId);
    if (!identity)
        return ClientBad("update for unknown net id " + Id(netId));
    std::vector<NetworkBehaviour*> behaviours = identity->behaviours();
    // Check everything first; then store, running hooks where fields have them.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Each pass reads from a fresh copy of the reader, so both start at the first component.
        // The first pass only skips over fields and checks sizes; no value is stored unless the
        // whole message is well formed.
        NetReader r = body;
        for (uint32_t i = 0; i < count; ++i)
        {
            uint32_t index = r.ReadPackedUInt32();
            uint32_t length = r.ReadPackedUInt32();
            if (r.failed() || index >= behaviours.size())
                return ClientBad("update for unknown component of net id " + Id(netId));
            NetReader block = r.ReadBlock(length);
            NetworkBehaviour* b = behaviours[index];
            const auto& fields = b->networkSchema().fields();
            uint32_t mask = block.ReadPackedUInt32();
            // Bit f of the mask stands for field f. With 3 fields, mask 10 (binary 1010) shifted
            // right by 3 leaves 1, a field that does not exist, so it is refused. The size test
            // avoids a shift by 32, which is undefined for a 32-bit value.
            if (fields.size() < 32 && (mask >> fields.size()) != 0)
                return ClientBad("update with unknown fields for net id " + Id(netId));
            for (size_t f = 0; f < fields.size(); ++f)
                if (mask & (1u << f))
                {
                    // A hook run by an earlier field may have destroyed the object, so the second
                    // pass looks it up again before each store.
                    if (pass == 0)
                        fields[f].skip(block);
                    else if (m_Net.m_Table.Find(netId) == identity)
                        fields[f].read(*b, block, fields[f].hasHook);
                }
            if (pass == 0 && !block.finishedCleanly())
                return ClientBad("malformed update for net id " + Id(netId));
        }
        if (pass == 0 && !r.finishedCleanly())
            return ClientBad("malformed update for net id " + Id(netId));
    }
    ++m_Net.m_Stats.updatesApplied;
}

void ClientSide::HandleRpc(NetReader& body)
{
    uint32_t netId = body.ReadPackedUInt32();
    uint32_t behaviourIndex = body.ReadPackedUInt32();
    uint32_t rpcIndex = body.ReadPackedUInt32();
    if (body.failed())
        return ClientBad("truncated RPC");
    NetworkIdentity* identity = m_Net.m_Table.Find(netId);
    // For a local client the object may be in the shared table before its spawn was handled. The
    // client mark keeps RPCs from running ahead of the start callbacks.
    if (!identity || !identity->m_IsClient)
        return ClientBad("RPC for unknown net id " + Id(netId));
    std::vector<NetworkBehaviour*> behaviours = identity->behaviours();
    if (behaviourIndex >= behaviours.size())
        return ClientBad("RPC for unknown component of net id " + Id(netId));
    NetworkBehaviour& b = *behaviours[behaviourIndex];
    const auto& rpcs = b.networkSchema().rpcs();
    if (rpcIndex >= rpcs.size())
        return ClientBad("unknown RPC " + Id(rpcIndex) + " of " + BehaviourName(b));
    // The arguments are still unread in the body; invoke reads them and reports whether they were
    // valid.
    if (!rpcs[rpcIndex].invoke(b, body))
        return ClientBad("bad arguments for " + rpcs[rpcIndex].name);
    ++m_Net.m_Stats.rpcsRun;
}

void ClientSide::HandleTransform(NetReader& body)
{
    if (m_LocalClientActive)
        return;
    // Pose entries until the end; those of objects this client does not know are skipped
    // (unreliable: they may overtake their spawn).
    while (!body.atEnd())
    {
        PoseStream::Entry entry;
        if (!PoseStream::ReadEntry(body, entry))
            return ClientBad("malformed pose");
        NetworkIdentity* identity = m_Net.m_Table.Find(entry.netId);
        if (!identity && entry.pose.followedByFields)
            return; // fields of an object not known here: the rest cannot be told apart
        if (!identity)
            continue;
        // An object this client has authority over is moved here, so the server's pose for it is
        // not applied. Its fields must still be skipped, or the next entry would be read from the
        // wrong place.
        const bool follows = !identity->m_HasAuthority;
        if (entry.pose.followedByFields && !(follows ? PoseStream::ApplyFields(*identity, body, true, false)
                                                     : PoseStream::SkipFields(*identity, body)))
            return ClientBad("pose with bad fields for net id " + Id(entry.netId));
        if (!follows)
            continue;
        NetworkTransform* t = identity->GetComponent<NetworkTransform>();
        // Applying the fields may have run code that removed the object, so it is looked up once
        // more before it gets the pose.
        if (t && m_Net.m_Table.Find(entry.netId) == identity)
            t->ReceivePose(entry.pose, m_Net.m_World->clock().realtimeSinceStartup,
                           m_Net.m_World->clock().time);
    }
}

bool ClientSide::ClientReady(NetworkConnection& conn)
{
    if (!m_ClientActive)
    {
        Log::Warning("[net] ClientReady called without a running client");
        return false;
    }
    // A repeat is refused until a scene change, a NotReady message or a restart clears the flag.
    if (m_ClientReady)
        return false;
    m_ClientReady = true;
    // The local client calls the server's handler directly; a remote one queues an empty Ready
    // message.
    if (m_LocalClientActive && m_Net.m_Server.localConnection())
        m_Net.m_Server.HandleReady(*m_Net.m_Server.localConnection());
    else
        conn.Queue(Channel::Reliable, static_cast<uint8_t>(MsgType::Ready), {});
    return true;
}

bool ClientSide::AddPlayer(NetworkConnection& conn, int16_t playerControllerId)
{
    if (!m_ClientActive)
    {
        Log::Warning("[net] AddPlayer called without a running client");
        return false;
    }
    if (playerControllerId < 0 || playerControllerId >= 32)
    {
        Log::Error("[net] AddPlayer: controller id " + std::to_string(playerControllerId) +
                   " is outside 0..31");
        return false;
    }
    if (m_LocalClientActive && m_Net.m_Server.localConnection())
    {
        // The id is written and read back so that the local path uses the same server handler,
        // with the same format, as a message from the network.
        NetWriter w;
        NetCodec<int16_t>::Write(w, playerControllerId);
        NetReader r(w.span());
        m_Net.m_Server.HandleAddPlayer(*m_Net.m_Server.localConnection(), r);
        // Takes in the packets the server queued in answer, so a new player object is started
        // before this returns.
        DrainLocalClient();
        return true;
    }
    NetWriter w;
    NetCodec<int16_t>::Write(w, playerControllerId);
    conn.Queue(Channel::Reliable, static_cast<uint8_t>(MsgType::AddPlayer), w.span());
    return true;
}

bool ClientSide::RemovePlayer(int16_t playerControllerId)
{
    if (!m_ClientActive || !m_ClientToServer)
        return false;
    NetWriter w;
    NetCodec<int16_t>::Write(w, playerControllerId);
    if (m_LocalClientActive && m_Net.m_Server.localConnection())
    {
        NetReader r(w.span());
        m_Net.m_Server.HandleRemovePlayer(*m_Net.m_Server.localConnection(), r);
        return true;
    }
    m_ClientToServer->Queue(Channel::Reliable, static_cast<uint8_t>(MsgType::RemovePlayer), w.span());
    return true;
}

// Gathers the poses of objects this client has authority over, then hands all queued packets to
// the endpoint as staged, for the next PollClient to send.
void ClientSide::FlushClient()
{
    if (!m_ClientToServer)
        return;
    NetWriter poses;
    NetWriter entry;
    for (NetworkTransform* t : m_Net.m_Table.transforms())
    {
        NetworkIdentity* identity = t->identity();
        if (!identity || !identity->m_IsClient || !identity->m_HasAuthority ||
            !t->DueAtTick(m_Net.m_Wire.ticks(), m_Net.m_Wire.tickRate(), m_Net.m_Wire.tickTime()))
            continue;
        entry.Clear();
        PoseStream::WriteEntry(entry, *identity, *t);
        // An entry is never split: when the next one would not fit, the entries gathered so far go
        // out as a message and it begins a new one.
        if (poses.size() + entry.size() > Limits::UNRELIABLE_PACKET_BYTES - 8)
        {
            m_ClientToServer->Queue(Channel::Unreliable, static_cast<uint8_t>(MsgType::ClientTransform),
                                    poses.span());
            poses.Clear();
        }
        poses.WriteBytes(entry.span());
    }
    if (poses.size() > 0)
        m_ClientToServer->Queue(Channel::Unreliable, static_cast<uint8_t>(MsgType::ClientTransform),
                                poses.span());
    // Before the connection is up, queued messages stay with the connection.
    if (m_ClientConnectedSeen)
        m_Net.SendPackets(*m_ClientToServer, m_ClientEndpoint, WireLink::Handoff::Staged);
    // Set even when nothing was sent, since polling also brings in the connect event and the
    // server's packets. One flush allows one poll.
    m_ExchangeDue = true;
}
} // namespace Engine::Net
