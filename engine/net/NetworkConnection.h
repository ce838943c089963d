#pragma once
// One link between a server and a client: on the server, one per client (the host's
// local client included, which needs no socket); on a client, its link to the server.
#include "net/EnetEndpoint.h"
#include "net/NetWriter.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct _ENetPeer;

namespace Engine::Net
{
class NetworkSystem;
class NetworkIdentity;

// Error codes passed to the error and disconnect callbacks.
enum class NetworkError : int
{
    Ok = 0,
    WrongHost = 1,
    WrongConnection = 2,
    WrongChannel = 3,
    NoResources = 4,
    BadMessage = 5,
    Timeout = 6,
    MessageToLong = 7,
    WrongOperation = 8,
    VersionMismatch = 9,
    CRCMismatch = 10,
    DNSFailure = 11,
    UsageError = 12,
};
const char* ToString(NetworkError error);

// A player object a connection added, with the controller id its client asked for.
struct PlayerController
{
    int16_t playerControllerId = -1;
    Ref<GameObject> gameObject;
    bool IsValid() const { return static_cast<bool>(gameObject); }
};

enum class Channel : uint8_t
{
    Reliable = 0,
    Unreliable = 1,
};

class NetworkConnection
{
public:
    NetworkConnection(NetworkSystem& system, int connectionId, std::string address, int hostId, bool local);

    int connectionId() const { return m_ConnectionId; }
    const std::string& address() const { return m_Address; }
    // -1 for the host's local connection, 0 for a socket.
    int hostId() const { return m_HostId; }
    bool isLocal() const { return m_Local; }
    bool isReady() const { return m_Ready; }
    bool isConnected() const { return m_Connected; }
    NetworkError lastError() const { return m_LastError; }
    // The matchmaking node a remote client said in its hello it holds (0: none).
    uint16_t matchNodeId() const { return m_MatchNodeId; }
    const std::vector<PlayerController>& playerControllers() const { return m_PlayerControllers; }
    // The first valid player object, or null.
    GameObject* firstPlayer() const;

    // Closes the link; the disconnect callback follows.
    void Disconnect();

    // Payload bytes and messages queued for this peer so far.
    uint64_t bytesSent() const { return m_BytesSent; }
    uint64_t messagesSent() const { return m_MessagesSent; }
    uint32_t badMessages() const { return m_BadMessages; }
    // Datagrams to and from this peer on the socket (none for the host's local connection).
    Traffic traffic() const;

private:
    friend class NetworkSystem;
    friend class ServerSide;
    friend class ClientSide;
    friend class WireLink;

    void Queue(Channel channel, uint8_t type, std::span<const uint8_t> body);
    // Sent packets keep their buffers for the next ticks, so a steady stream allocates nothing.
    void RecyclePackets(std::vector<NetWriter>& packets);
    NetWriter FreshPacket();

    NetworkSystem* m_System;
    int m_ConnectionId;
    std::string m_Address;
    int m_HostId;
    bool m_Local;
    bool m_Ready = false;
    bool m_Connected = true;
    bool m_DisconnectRequested = false;
    bool m_Greeted = true;    // a remote client's is set by its hello
    double m_ConnectedAt = 0; // real time since start
    uint16_t m_MatchNodeId = 0;
    NetworkError m_LastError = NetworkError::Ok;
    _ENetPeer* m_Peer = nullptr;
    std::vector<PlayerController> m_PlayerControllers;
    std::vector<int16_t> m_GrantedPlayerIds; // controller ids the server accepted, within its limit
    std::vector<NetWriter> m_ReliablePackets;
    std::vector<NetWriter> m_Unreliable; // each stays below one datagram
    std::vector<NetWriter> m_SparePackets;
    uint64_t m_BytesSent = 0;
    uint64_t m_MessagesSent = 0;
    uint32_t m_BadMessages = 0;
    Traffic m_FinalTraffic; // kept once the peer is gone
    double m_RateWindowStart = 0;
    uint32_t m_RateWindowMessages = 0;
};
} // namespace Engine::Net
