#pragma once
// The client half of a NetworkSystem: the link to the server (or, on a host, the local
// client that needs no socket), decoding what the server sends, scene copies waiting for
// their spawn, local players, and the poses this client simulates.
#include "net/EnetEndpoint.h"
#include "net/NetMessages.h"
#include "net/NetReader.h"
#include "net/NetworkConnection.h"
#include "scene/Ref.h"

#include <deque>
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
class NetworkSystem;
class NetworkIdentity;

class ClientSide
{
public:
    explicit ClientSide(NetworkSystem& net) : m_Net(net) {}

    bool StartClient(World& world, const std::string& address, uint16_t port, uint32_t timeoutMs);
    bool StartLocalClient(World& world);
    void StopClient();
    bool active() const { return m_ClientActive; }
    bool local() const { return m_LocalClientActive; }
    bool remote() const { return m_ClientActive && !m_LocalClientActive; }
    bool connected() const
    {
        return m_ClientToServer && m_ClientToServer->isConnected() && m_ClientConnectedSeen;
    }
    bool ready() const { return m_ClientReady; }
    NetworkConnection* connectionToServer() const { return m_ClientToServer.get(); }
    bool ClientReady(NetworkConnection& conn);
    bool AddPlayer(NetworkConnection& conn, int16_t playerControllerId);
    bool RemovePlayer(int16_t playerControllerId);
    const std::vector<Ref<GameObject>>& localPlayers() const { return m_LocalPlayers; }
    void SetMatchNodeId(uint16_t node) { m_MatchNodeId = node; }

    // ---- the frame ----
    void PollClient();
    void DrainLocalClient();
    void ReplayHeldPackets();
    void FlushClient();
    void SceneLoaded(const std::string& name);
    void SceneUnloading() { m_PendingSceneObjects.clear(); }
    // A network scene that failed to load must not hold the client's messages forever.
    void GiveUpFailedScene(World& world);

    void HandleClientPacket(uint8_t channel, std::span<const uint8_t> packet);
    // On the host: the local client's view of an object starts at once.
    void StartObjectOnClient(NetworkIdentity& identity, uint8_t flags);
    void ClientDisconnected(NetworkError error);
    void ForgetLocalPlayer(const GameObject& player);
    // The host's own client is not ready while the server changes scene.
    void ServerChangingScene();
    void ForgetPendingSceneObject(uint32_t sceneId) { m_PendingSceneObjects.erase(sceneId); }
    EnetEndpoint& endpoint() { return m_ClientEndpoint; }
    const EnetEndpoint& endpoint() const { return m_ClientEndpoint; }

private:
    void SendHello();
    void ClientBad(const std::string& why);
    void HandleClientMessage(MsgType type, NetReader& body, uint8_t channel);
    void HandleSpawn(NetReader& body);
    void HandleDestroy(NetReader& body);
    void HandleUpdate(NetReader& body);
    void HandleRpc(NetReader& body);
    void HandleSceneChange(NetReader& body);
    void HandleTransform(NetReader& body);
    void CollectClientSceneObjects();
    void DestroyAllClientObjects();

    NetworkSystem& m_Net;
    bool m_ClientActive = false;
    bool m_LocalClientActive = false;
    bool m_ClientReady = false;
    bool m_ClientConnectedSeen = false;
    // The socket is serviced once a tick, in the frame after it (see PollClient).
    bool m_ExchangeDue = true;
    EnetEndpoint m_ClientEndpoint;
    std::unique_ptr<NetworkConnection> m_ClientToServer;
    std::vector<Ref<GameObject>> m_LocalPlayers;
    std::map<uint32_t, Ref<NetworkIdentity>> m_PendingSceneObjects; // by scene id
    std::string m_ClientPendingScene;
    // Packets that arrive while a network scene loads wait for it.
    std::deque<std::pair<uint8_t, std::vector<uint8_t>>> m_HeldPackets;
    bool m_Draining = false;
    uint16_t m_MatchNodeId = 0;
};
} // namespace Engine::Net
