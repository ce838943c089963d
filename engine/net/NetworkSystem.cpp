#include "net/NetworkSystem.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "net/NetCodec.h"
#include "net/NetInternal.h"
#include "net/NetworkBehaviour.h"
#include "net/NetworkIdentity.h"
#include "net/NetworkTransform.h"
#include "scene/ComponentRegistry.h"
#include "scene/Content.h"
#include "scene/GameObject.h"
#include "scene/World.h"

#include <algorithm>
#include <chrono>
#include <enet/enet.h>
#include <filesystem>

namespace Engine::Net
{
using namespace Internal;

NetworkSystem& CurrentNetwork()
{
    return World::Current().System<NetworkSystem>();
}

NetworkSystem* CurrentNetworkOrNull()
{
    World* world = World::CurrentOrNull();
    return world ? world->FindSystem<NetworkSystem>() : nullptr;
}

NetworkSystem::NetworkSystem() : m_Defaults(*this) {}

NetworkSystem::~NetworkSystem()
{
    m_ServerEndpoint.Close();
    m_ClientEndpoint.Close();
}

void NetworkSystem::SetCallbacks(NetworkCallbacks* callbacks)
{
    m_Callbacks = callbacks;
}

namespace
{
// Adds the time of one frame step to the system's statistics.
class StepTimer
{
public:
    StepTimer(double& total) : m_Total(total), m_Start(std::chrono::steady_clock::now()) {}
    ~StepTimer()
    {
        m_Total += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
    }

private:
    double& m_Total;
    std::chrono::steady_clock::time_point m_Start;
};
} // namespace

void NetworkSystem::OnFrameBegin(World& world)
{
    StepTimer timer(m_Stats.frameSeconds);
    ++m_Stats.frames;
    m_Retired.clear();
    m_World = &world;
    callbacks().OnNetworkFrameBegin();
    if (m_ServerActive)
        PollServer();
    if (m_ClientActive && !m_LocalClientActive)
    {
        PollClient();
        // A network scene that failed to load must not hold the client's messages forever.
        if (!m_ClientPendingScene.empty() && !world.isLoadingScene() &&
            world.activeSceneName() != m_ClientPendingScene)
        {
            Log::Error("[net] the server's scene '" + m_ClientPendingScene + "' could not be loaded");
            m_ClientPendingScene.clear();
            if (m_ClientToServer)
                callbacks().OnClientError(*m_ClientToServer, static_cast<int>(NetworkError::WrongOperation));
        }
        while (m_ClientActive && m_ClientPendingScene.empty() && !m_HeldPackets.empty())
        {
            auto held = std::move(m_HeldPackets.front());
            m_HeldPackets.pop_front();
            HandleClientPacket(held.first, held.second);
        }
    }
    ProcessPendingDisconnects();
    DrainLocalClient();
}

bool NetworkSystem::NextTick(double now)
{
    if (now + 1e-9 < m_NextTickTime)
        return false;
    double interval = 1.0 / std::max(1.0, m_TickRate);
    // A long frame does not bring a burst of ticks: the next one is an interval away at most.
    m_NextTickTime = std::max(m_NextTickTime + interval, now + 1e-6);
    if (m_NextTickTime > now + interval)
        m_NextTickTime = now + interval;
    ++m_Tick;
    m_TickTime = now;
    return true;
}

void NetworkSystem::OnLateFrame(World& world)
{
    StepTimer timer(m_Stats.frameSeconds);
    m_World = &world;
    // Everything due for a peer leaves at the network tick, in one datagram where it fits.
    if (NextTick(world.clock().realtimeSinceStartup))
    {
        if (m_ServerActive)
            FlushServer();
        if (m_ClientActive && !m_LocalClientActive)
            FlushClient();
    }
    ProcessPendingDisconnects();
    DrainLocalClient();
    m_Retired.clear();
}

void NetworkSystem::OnSceneUnloading(World&)
{
    // Objects of the scene going away end their network life on this device; every client
    // unloads its own copies, so nothing is sent.
    std::vector<NetworkIdentity*> doomed;
    for (auto& [id, ref] : m_Objects)
        if (NetworkIdentity* identity = ref.Get())
            if (identity->gameObject().transform().root().gameObject().sceneSlot() == SceneSlot::Active)
                doomed.push_back(identity);
    for (NetworkIdentity* identity : doomed)
    {
        NetworkDestroyCallbacks(*identity);
        if (NetworkConnection* owner = FindConnection(identity->m_OwnerConnectionId))
            std::erase_if(owner->m_PlayerControllers, [identity](const PlayerController& p)
                          { return p.gameObject == &identity->gameObject(); });
        m_Objects.erase(identity->m_NetId);
    }
    m_PendingSceneObjects.clear();
    m_SceneAssigned = false;
    // The incoming scene is built but not awake yet: every object of its document is older than
    // this probe, and anything its Awake instantiates is newer.
    Object probe;
    m_SceneMark = probe.instanceId();
    m_SceneWaking = true;
}

void NetworkSystem::IdentityAwake(NetworkIdentity& identity)
{
    // A guest's scene copy waits for the server's spawn inactive from the start, so its
    // components see one OnEnable and one Start, after the spawn.
    if (!m_SceneWaking || !m_ClientActive || m_LocalClientActive || !IsSceneDocumentObject(identity))
        return;
    GameObject& go = identity.gameObject();
    if (go.activeSelf())
    {
        identity.m_DeactivatedForSpawn = true;
        go.SetActive(false);
    }
}

void NetworkSystem::OnSceneLoaded(World& world, const std::string& name)
{
    m_World = &world;
    m_SceneWaking = false;
    AssignSceneIds();
    if (m_ServerActive)
    {
        SpawnSceneObjects();
        std::vector<int> waiting;
        waiting.swap(m_ReadyAfterLoad);
        bool changed = name == m_ServerPendingScene;
        if (changed)
        {
            m_ServerPendingScene.clear();
            callbacks().OnServerSceneChanged(name);
        }
        for (int id : waiting)
            if (NetworkConnection* conn = FindConnection(id))
                callbacks().OnServerReady(*conn);
        if (changed && m_LocalClientActive && m_ClientToServer)
            callbacks().OnClientSceneChanged(*m_ClientToServer);
        DrainLocalClient();
    }
    else if (m_ClientActive)
    {
        CollectClientSceneObjects();
        if (name == m_ClientPendingScene)
        {
            m_ClientPendingScene.clear();
            if (m_ClientToServer)
                callbacks().OnClientSceneChanged(*m_ClientToServer);
        }
        while (m_ClientActive && m_ClientPendingScene.empty() && !m_HeldPackets.empty())
        {
            auto held = std::move(m_HeldPackets.front());
            m_HeldPackets.pop_front();
            HandleClientPacket(held.first, held.second);
        }
    }
}

void NetworkSystem::OnShutdown(World&)
{
    StopClient();
    StopServer();
}

NetworkIdentity* NetworkSystem::FindLocalObject(uint32_t netId) const
{
    auto it = m_Objects.find(netId);
    return it == m_Objects.end() ? nullptr : it->second.Get();
}

std::vector<NetworkIdentity*> NetworkSystem::spawnedObjects() const
{
    std::vector<NetworkIdentity*> result;
    result.reserve(m_Objects.size());
    for (const auto& [id, ref] : m_Objects)
        if (NetworkIdentity* identity = ref.Get())
            result.push_back(identity);
    return result;
}

void NetworkSystem::SendCommand(NetworkBehaviour& behaviour, int commandIndex, std::span<const uint8_t> args)
{
    const CallEntry& command = behaviour.networkSchema().commands()[static_cast<size_t>(commandIndex)];
    if (!m_ClientActive || !m_ClientToServer)
    {
        Log::Error("[net] command " + command.name + " was sent with no client running; nothing was sent");
        return;
    }
    NetworkIdentity* identity = behaviour.identity();
    // On the host an object is usable as soon as the server spawned it.
    bool onNetwork = identity && identity->m_NetId != 0 &&
                     (identity->m_IsClient || (m_LocalClientActive && identity->m_IsServer));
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
    NetWriter w;
    w.WritePackedUInt32(identity->m_NetId);
    w.WritePackedUInt32(static_cast<uint32_t>(behaviour.behaviourIndex()));
    w.WritePackedUInt32(static_cast<uint32_t>(commandIndex));
    w.WriteBytes(args);
    if (m_LocalClientActive && m_LocalToClient)
    {
        NetReader r(w.span());
        HandleCommand(*m_LocalToClient, r);
        return;
    }
    m_ClientToServer->Queue(Channel::Reliable, static_cast<uint8_t>(MsgType::Command), w.span());
}

void NetworkSystem::SendRpc(NetworkBehaviour& behaviour, int rpcIndex, std::span<const uint8_t> args)
{
    const CallEntry& rpc = behaviour.networkSchema().rpcs()[static_cast<size_t>(rpcIndex)];
    if (!m_ServerActive)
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
    SendToReady(static_cast<uint8_t>(MsgType::Rpc), w.span(), Channel::Reliable, nullptr, true);
}

void NetworkSystem::RegisterTransform(NetworkTransform& t)
{
    if (std::find(m_Transforms.begin(), m_Transforms.end(), &t) == m_Transforms.end())
        m_Transforms.push_back(&t);
}

void NetworkSystem::UnregisterTransform(NetworkTransform& t)
{
    std::erase(m_Transforms, &t);
}
} // namespace Engine::Net
