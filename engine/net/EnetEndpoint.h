#pragma once
// A thin owner of one ENet host: a listening server or a client with one peer.
// Channel 0 is reliable and in order, channel 1 unreliable.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace Engine::Net
{
struct EnetEvent
{
    enum class Type
    {
        Connect,
        Disconnect,
        Receive,
    };
    Type type;
    _ENetPeer* peer;
    uint8_t channel = 0;
    std::span<const uint8_t> data;
};

// Datagrams and their bytes as they left or reached the socket (ENet headers included).
struct Traffic
{
    static constexpr uint64_t UDP_IP_HEADER_BYTES = 28; // IPv4 20 + UDP 8

    uint64_t bytesSent = 0;
    uint64_t datagramsSent = 0;
    uint64_t bytesReceived = 0;
    uint64_t datagramsReceived = 0;

    uint64_t wireBytesSent() const { return bytesSent + UDP_IP_HEADER_BYTES * datagramsSent; }
    uint64_t wireBytesReceived() const { return bytesReceived + UDP_IP_HEADER_BYTES * datagramsReceived; }
};

class EnetEndpoint
{
public:
    static constexpr size_t CHANNELS = 2;
    static constexpr size_t MAX_PACKET_BYTES = 256 * 1024;

    EnetEndpoint() = default;
    ~EnetEndpoint();
    EnetEndpoint(const EnetEndpoint&) = delete;
    EnetEndpoint& operator=(const EnetEndpoint&) = delete;

    // bindAddress empty: every interface. port 0: a free port. Returns false with a log line.
    bool Listen(const std::string& bindAddress, uint16_t port, size_t maxPeers);
    // Unfinished ENet handshakes: at most `perAddress` from one address (further ones are
    // ignored), each dropped after `timeoutMs`. Off until set; for a listening server.
    void LimitHandshakes(int perAddress, uint32_t timeoutMs);
    // Peers of this address that have not finished ENet's handshake.
    int HalfOpenFrom(uint32_t addressHost) const;
    // One outgoing connection; the Connect event follows.
    _ENetPeer* Connect(const std::string& address, uint16_t port, uint32_t timeoutMs);
    void Close();
    bool isOpen() const { return m_Host != nullptr; }

    // Delivers every waiting event without blocking. Staged packets leave in the same datagram
    // as the acknowledgements of what the poll takes in; false when ENet refused one.
    bool Poll(const std::function<void(const EnetEvent&)>& handler);
    bool Send(_ENetPeer* peer, uint8_t channel, std::span<const uint8_t> bytes);
    // Holds a packet until the next Poll (or Flush): ENet acknowledges what it receives in a
    // datagram of its own unless something for that peer is queued by then.
    void Stage(_ENetPeer* peer, uint8_t channel, std::span<const uint8_t> bytes);
    void Flush();
    // Flushes what was queued for one peer and counts the datagrams as its own.
    void FlushPeer(_ENetPeer* peer);
    // Pings a peer that has been quiet for a quarter of `milliseconds` and gives up on
    // unacknowledged data after the rest (ENet's own default is about 30 s).
    static void SetSilenceTimeout(_ENetPeer* peer, uint32_t milliseconds);
    // Milliseconds since the peer was last heard from (as of the last poll).
    uint32_t SilentMs(const _ENetPeer* peer) const;
    void DisconnectPeer(_ENetPeer* peer); // graceful: queued data goes first
    void DisconnectPeerNow(_ENetPeer* peer);

    uint16_t port() const;
    uint64_t totalSentBytes() const; // datagram payloads, ENet headers included
    uint64_t totalReceivedBytes() const;
    uint64_t totalSentPackets() const; // datagrams
    // One peer's datagrams. Received ones are always its own; sent ones are counted exactly
    // where the endpoint has one peer (a client) and by FlushPeer, while the acknowledgements
    // a server sends as it polls are only in the totals.
    Traffic TrafficOf(const _ENetPeer* peer) const;
    static std::string PeerAddress(const _ENetPeer* peer);
    static uint32_t PeerAddressHost(const _ENetPeer* peer);
    // A free UDP port on this machine, or 0.
    static uint16_t FindFreePort();

private:
    static int Intercept(_ENetHost* host, void* event);
    void CountSent(uint32_t bytesBefore, uint32_t datagramsBefore, const _ENetPeer* peer);
    const _ENetPeer* OnlyPeer() const;
    bool AdmitsConnect(const uint8_t* data, size_t length, uint32_t addressHost) const;
    void DropStaleHandshakes();
    void CloseNow();
    // Hands a peer's staged packets (all peers' with null) to ENet; false when one was refused.
    bool HandStaged(const _ENetPeer* peer);

    _ENetHost* m_Host = nullptr;
    // Closing from inside a Poll handler waits until the handler returns.
    bool m_Polling = false;
    bool m_CloseRequested = false;
    std::unordered_map<const _ENetPeer*, Traffic> m_Traffic;
    int m_HandshakesPerAddress = 0; // 0: no limit
    uint32_t m_HandshakeTimeoutMs = 0;
    struct Handshake
    {
        uint32_t connectId;
        uint32_t since; // ENet time
    };
    std::unordered_map<const _ENetPeer*, Handshake> m_Handshakes;
    struct Staged
    {
        _ENetPeer* peer;
        uint8_t channel;
        std::vector<uint8_t> bytes;
    };
    std::vector<Staged> m_Staged; // in the order they were staged
    bool m_StageRefused = false;
};
} // namespace Engine::Net
