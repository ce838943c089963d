#pragma once
// A thin owner of one ENet host: a listening server or a client with one peer.
// Channel 0 is reliable and in order, channel 1 unreliable.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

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
    // One outgoing connection; the Connect event follows.
    _ENetPeer* Connect(const std::string& address, uint16_t port, uint32_t timeoutMs);
    void Close();
    bool isOpen() const { return m_Host != nullptr; }

    // Delivers every waiting event without blocking.
    void Poll(const std::function<void(const EnetEvent&)>& handler);
    bool Send(_ENetPeer* peer, uint8_t channel, std::span<const uint8_t> bytes);
    void Flush();
    void DisconnectPeer(_ENetPeer* peer); // graceful: queued data goes first
    void DisconnectPeerNow(_ENetPeer* peer);

    uint16_t port() const;
    uint64_t totalSentBytes() const; // datagram payloads, ENet headers included
    uint64_t totalReceivedBytes() const;
    uint64_t totalSentPackets() const; // datagrams
    static std::string PeerAddress(const _ENetPeer* peer);
    // A free UDP port on this machine, or 0.
    static uint16_t FindFreePort();

private:
    void CloseNow();

    _ENetHost* m_Host = nullptr;
    // Closing from inside a Poll handler waits until the handler returns.
    bool m_Polling = false;
    bool m_CloseRequested = false;
};
} // namespace Engine::Net
