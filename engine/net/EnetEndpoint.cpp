/*
 * Owns one ENet socket and turns ENet's host, peers and events into the small interface of
 * EnetEndpoint. Listen or Connect creates the host and enters it in the Owners map, through which
 * the static Intercept hook finds its endpoint again. Poll drives the rest: ENet runs Intercept on
 * each datagram, which filters handshakes, counts traffic and hands over staged packets, and then
 * Poll passes the resulting events to the handler. Peer pointers key the traffic, handshake and
 * staging state, so CloseNow clears all of it with the host. A close asked for during a Poll is
 * carried out at that Poll's end.
 */
#include "net/EnetEndpoint.h"

#include "core/Log.h"

#include <algorithm>
#include <enet/enet.h>
#include <mutex>
#include <unordered_map>

namespace Engine::Net
{
namespace
{
bool InitialiseLibrary()
{
    // The result of the single attempt is kept: after a failure each later call returns false
    // without trying again.
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once,
                   []
                   {
                       ready = enet_initialize() == 0;
                       if (ready)
                           std::atexit(enet_deinitialize);
                       else
                           Log::Error("[net] ENet could not be initialised");
                   });
    return ready;
}

// Which endpoint owns a host, for ENet's receive hook (main thread only).
std::unordered_map<const ENetHost*, EnetEndpoint*>& Owners()
{
    // ENet's hook passes only the host, with no user pointer, so this map is the way back to the
    // object.
    static std::unordered_map<const ENetHost*, EnetEndpoint*> owners;
    return owners;
}

// Covers a handshake from the first connect request until its event is delivered. CONNECTING, the
// state of our own outgoing attempt, is not in the list.
bool HalfOpen(const ENetPeer& peer)
{
    return peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
           peer.state == ENET_PEER_STATE_CONNECTION_PENDING ||
           peer.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
}

// Whether a raw datagram opens with ENet's connect command (a new handshake).
bool IsConnectRequest(const uint8_t* data, size_t length)
{
    if (length < 2)
        return false;
    // The header starts with a big-endian 16-bit field whose top bits are flags, and a sent time
    // adds two bytes before the first command. For example 0x8F 0xFF gives 0x8FFF, the sent-time
    // flag is set, and the command is read at offset 4. A checksum would move it further, but the
    // hosts made here set none.
    uint16_t peerId = static_cast<uint16_t>((data[0] << 8) | data[1]);
    size_t at = (peerId & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
    if (peerId & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED)
        return false; // nobody here compresses; ENet refuses it anyway
    return length > at && (data[at] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT;
}
} // namespace

void EnetEndpoint::LimitHandshakes(int perAddress, uint32_t timeoutMs)
{
    // These settings belong to the endpoint, not the host, so they survive closing and reopening.
    m_HandshakesPerAddress = perAddress;
    m_HandshakeTimeoutMs = timeoutMs;
}

int EnetEndpoint::HalfOpenFrom(uint32_t addressHost) const
{
    int count = 0;
    // Each peer adds 0 or 1. The scan covers every slot, since ENet keeps no index by address.
    if (m_Host)
        for (size_t i = 0; i < m_Host->peerCount; ++i)
            count += HalfOpen(m_Host->peers[i]) && m_Host->peers[i].address.host == addressHost;
    return count;
}

bool EnetEndpoint::AdmitsConnect(const uint8_t* data, size_t length, uint32_t addressHost) const
{
    // Data from established peers passes here, so a full quota blocks only new handshakes. The
    // count is taken before ENet gives the request a slot: with a limit of 2, the third is refused
    // while two are unfinished.
    if (m_HandshakesPerAddress <= 0 || !IsConnectRequest(data, length))
        return true;
    return HalfOpenFrom(addressHost) < m_HandshakesPerAddress;
}

void EnetEndpoint::DropStaleHandshakes()
{
    if (m_HandshakeTimeoutMs == 0 || !m_Host)
        return;
    // Unsigned subtraction from this time stays right when ENet's millisecond clock wraps.
    uint32_t now = enet_time_get();
    for (size_t i = 0; i < m_Host->peerCount; ++i)
    {
        ENetPeer* peer = &m_Host->peers[i];
        if (!HalfOpen(*peer))
        {
            if (!m_Handshakes.empty()) // the common case, checked each poll for every slot
                m_Handshakes.erase(peer);
            continue;
        }
        // The age runs from the first poll that sees the handshake, not from its arrival. The
        // connect id is stored because a slot's address stays the same when another handshake
        // takes it over, and that one must get its full time.
        auto [it, fresh] = m_Handshakes.try_emplace(peer, Handshake{peer->connectID, now});
        if (!fresh && it->second.connectId != peer->connectID)
            it->second = Handshake{peer->connectID, now}; // the slot holds a new handshake
        else if (now - it->second.since >= m_HandshakeTimeoutMs)
        {
            enet_peer_reset(peer); // quietly: a half-open peer was never announced
            m_Handshakes.erase(peer);
        }
    }
}

// ENet calls this for each datagram before parsing it. Returning 1 makes ENet discard the
// datagram, 0 lets it continue. It runs inside enet_host_service, so refusals of staged packets
// reach Poll through m_StageRefused.
int EnetEndpoint::Intercept(_ENetHost* host, void*)
{
    auto it = Owners().find(host);
    if (it == Owners().end())
        return 0;
    if (!it->second->AdmitsConnect(host->receivedData, host->receivedDataLength, host->receivedAddress.host))
        return 1; // dropped: this address holds enough unfinished handshakes
    for (size_t i = 0; i < host->peerCount; ++i)
    {
        const ENetPeer& peer = host->peers[i];
        // Address and port together identify the sender, as several peers may share one address. A
        // first connect request matches no slot yet and goes uncounted.
        if (peer.state != ENET_PEER_STATE_DISCONNECTED && peer.address.host == host->receivedAddress.host &&
            peer.address.port == host->receivedAddress.port)
        {
            Traffic& t = it->second->m_Traffic[&peer];
            t.bytesReceived += host->receivedDataLength;
            ++t.datagramsReceived;
            // Queued now, what was staged rides with the acknowledgements of this datagram.
            it->second->m_StageRefused |= !it->second->HandStaged(&peer);
            break;
        }
    }
    return 0; // ENet handles the datagram as usual
}

EnetEndpoint::~EnetEndpoint()
{
    CloseNow();
}

bool EnetEndpoint::Listen(const std::string& bindAddress, uint16_t port, size_t maxPeers)
{
    // Reopening would destroy the host that enet_host_service is still using further up the stack.
    if (m_Polling)
    {
        Log::Error("[net] cannot reopen a socket from inside its own event handler");
        return false;
    }
    // The old host goes first, so a failure below leaves the endpoint closed rather than on its
    // former socket.
    CloseNow();
    if (!InitialiseLibrary())
        return false;
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (!bindAddress.empty() && enet_address_set_host_ip(&address, bindAddress.c_str()) != 0)
    {
        Log::Error("[net] bind address '" + bindAddress + "' is not an IP address");
        return false;
    }
    m_Host = enet_host_create(&address, maxPeers, CHANNELS, 0, 0);
    if (!m_Host)
    {
        Log::Error("[net] cannot listen on port " + std::to_string(port) + " (is it in use?)");
        return false;
    }
    // ENet applies this limit to sending as well, so Send returns false for anything above 256
    // KiB.
    m_Host->maximumPacketSize = MAX_PACKET_BYTES;
    // The lambda bridges ENet's callback type and Intercept's void pointer, which spares the
    // header from including ENet. It captures nothing, as a C function pointer requires.
    m_Host->intercept = [](ENetHost* host, ENetEvent* event) { return Intercept(host, event); };
    Owners()[m_Host] = this;
    return true;
}

_ENetPeer* EnetEndpoint::Connect(const std::string& address, uint16_t port, uint32_t timeoutMs)
{
    if (m_Polling)
    {
        Log::Error("[net] cannot reopen a socket from inside its own event handler");
        return nullptr;
    }
    CloseNow();
    if (!InitialiseLibrary())
        return nullptr;
    // A null address means a host that accepts no connections. The single slot is also what lets
    // OnlyPeer credit all sent traffic to the server.
    m_Host = enet_host_create(nullptr, 1, CHANNELS, 0, 0);
    if (!m_Host)
    {
        Log::Error("[net] cannot open a client socket");
        return nullptr;
    }
    m_Host->maximumPacketSize = MAX_PACKET_BYTES;
    m_Host->intercept = [](ENetHost* host, ENetEvent* event) { return Intercept(host, event); };
    Owners()[m_Host] = this;
    ENetAddress target{};
    // Accepts host names as well as numeric addresses, so it may block on a name lookup.
    if (enet_address_set_host(&target, address.c_str()) != 0)
    {
        Log::Error("[net] cannot resolve server address '" + address + "'");
        Close();
        return nullptr;
    }
    target.port = port;
    // This only queues the request. The link is usable once a later Poll delivers the Connect
    // event.
    ENetPeer* peer = enet_host_connect(m_Host, &target, CHANNELS, 0);
    if (!peer)
    {
        Log::Error("[net] cannot connect to " + address + ":" + std::to_string(port));
        Close();
        return nullptr;
    }
    // The first 0 keeps ENet's default retry limit. Minimum and maximum are equal, so the given
    // time alone decides when to give up; a timeout of 0 keeps ENet's defaults.
    if (timeoutMs > 0)
        enet_peer_timeout(peer, 0, timeoutMs, timeoutMs);
    return peer;
}

void EnetEndpoint::Close()
{
    if (m_Polling)
    {
        // Poll sees the flag after the handler returns, stops taking events and closes then. Until
        // that point isOpen stays true.
        m_CloseRequested = true;
        return;
    }
    CloseNow();
}

// Must not run while enet_host_service is on the stack; callers check m_Polling or wait for Poll
// to clear it. Calling it with no host is harmless.
void EnetEndpoint::CloseNow()
{
    m_CloseRequested = false;
    if (!m_Host)
        return;
    for (size_t i = 0; i < m_Host->peerCount; ++i)
    {
        ENetPeer* peer = &m_Host->peers[i];
        // Tells the remote side at once, without waiting for an answer and without a Disconnect
        // event here.
        if (peer->state != ENET_PEER_STATE_DISCONNECTED)
            enet_peer_disconnect_now(peer, 0);
    }
    enet_host_flush(m_Host);
    Owners().erase(m_Host);
    enet_host_destroy(m_Host);
    m_Host = nullptr;
    // The keys and staged entries point into the destroyed host's peer array, and a new host could
    // reuse those addresses.
    m_Traffic.clear();
    m_Handshakes.clear();
    m_Staged.clear();
    m_StageRefused = false;
}

bool EnetEndpoint::Poll(const std::function<void(const EnetEvent&)>& handler)
{
    ENetEvent event;
    m_Polling = true;
    m_StageRefused = false;
    // Taken before servicing, because enet_host_service sends as well as receives. CountSent later
    // works from the difference.
    uint32_t bytes = m_Host ? m_Host->totalSentData : 0;
    uint32_t datagrams = m_Host ? m_Host->totalSentPackets : 0;
    // A timeout of 0 keeps this from blocking. The close flag is tested before each call, so
    // events after a handler's Close are not delivered.
    while (m_Host && !m_CloseRequested && enet_host_service(m_Host, &event, 0) > 0)
    {
        EnetEvent e{};
        e.peer = event.peer;
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
            e.type = EnetEvent::Type::Connect;
            // This also drops what Intercept counted during the handshake.
            m_Traffic[event.peer] = Traffic{}; // a reused slot starts afresh
            handler(e);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            e.type = EnetEvent::Type::Disconnect;
            handler(e);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            e.type = EnetEvent::Type::Receive;
            e.channel = event.channelID;
            // The span borrows the packet's memory, which is freed right after the handler
            // returns. A handler that keeps the data must copy it.
            e.data = std::span<const uint8_t>(event.packet->data, event.packet->dataLength);
            handler(e);
            enet_packet_destroy(event.packet);
            break;
        default:
            break;
        }
    }
    m_Polling = false;
    bool accepted = !m_StageRefused;
    // This also takes in packets the handlers staged during this Poll, if no later datagram from
    // their peer carried them.
    if (m_Host && !m_CloseRequested && !m_Staged.empty())
    {
        // Nothing came from these peers: their staged packets go on their own.
        accepted &= HandStaged(nullptr);
        enet_host_flush(m_Host);
    }
    if (m_Host)
    {
        CountSent(bytes, datagrams, OnlyPeer());
        DropStaleHandshakes();
    }
    if (m_CloseRequested)
        CloseNow();
    return accepted;
}

// Copies the bytes, so the caller's buffer may be reused at once. Without a host or peer the
// packet is dropped silently.
void EnetEndpoint::Stage(_ENetPeer* peer, uint8_t channel, std::span<const uint8_t> bytes)
{
    if (m_Host && peer)
        m_Staged.push_back({peer, channel, std::vector<uint8_t>(bytes.begin(), bytes.end())});
}

// With A1, B1, A2 staged, handing over A sends A1 and A2 and keeps B1, so each peer's order holds.
// A refusal does not stop the packets after it, and the refused one is not kept for a retry.
bool EnetEndpoint::HandStaged(const _ENetPeer* peer)
{
    if (m_Staged.empty())
        return true;
    bool accepted = true;
    std::vector<Staged> kept;
    for (Staged& s : m_Staged)
        if (!peer || s.peer == peer)
            accepted &= Send(s.peer, s.channel, s.bytes);
        else
            kept.push_back(std::move(s));
    m_Staged.swap(kept);
    return accepted;
}

bool EnetEndpoint::Send(_ENetPeer* peer, uint8_t channel, std::span<const uint8_t> bytes)
{
    if (!m_Host || !peer)
        return false;
    // ENet copies the bytes here. Packets off channel 0 may be lost, though ENet sends those too
    // large for one datagram as reliable fragments.
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), channel == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet)
        return false;
    if (enet_peer_send(peer, channel, packet) != 0)
    {
        // ENet takes ownership only when it accepts the packet, so a refused one is still ours to
        // free.
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

void EnetEndpoint::Flush()
{
    if (!m_Host)
        return;
    // Must come before the flush, or staged packets would wait for another one.
    HandStaged(nullptr);
    uint32_t bytes = m_Host->totalSentData;
    uint32_t datagrams = m_Host->totalSentPackets;
    enet_host_flush(m_Host);
    CountSent(bytes, datagrams, OnlyPeer());
}

void EnetEndpoint::FlushPeer(_ENetPeer* peer)
{
    if (!m_Host)
        return;
    uint32_t bytes = m_Host->totalSentData;
    uint32_t datagrams = m_Host->totalSentPackets;
    // ENet flushes all peers, so the credit to this one is right only if nothing was queued for
    // others. Staged packets are not handed over here.
    enet_host_flush(m_Host);
    CountSent(bytes, datagrams, peer);
}

void EnetEndpoint::CountSent(uint32_t bytesBefore, uint32_t datagramsBefore, const _ENetPeer* peer)
{
    if (!peer || m_Host->totalSentPackets == datagramsBefore)
        return;
    // ENet's totals are 32-bit and wrap; their differences do not.
    Traffic& t = m_Traffic[peer];
    // For example, from 0xFFFFFFF0 to 0x10 the 32-bit difference is 0x20, so 32 bytes are added to
    // the 64-bit count.
    t.bytesSent += static_cast<uint32_t>(m_Host->totalSentData - bytesBefore);
    t.datagramsSent += static_cast<uint32_t>(m_Host->totalSentPackets - datagramsBefore);
}

const _ENetPeer* EnetEndpoint::OnlyPeer() const
{
    // peerCount is the number of slots, not of connected peers. Callers must have checked that the
    // host exists.
    if (m_Host->peerCount != 1)
        return nullptr;
    return &m_Host->peers[0];
}

Traffic EnetEndpoint::TrafficOf(const _ENetPeer* peer) const
{
    auto it = m_Traffic.find(peer);
    return it == m_Traffic.end() ? Traffic{} : it->second;
}

uint32_t EnetEndpoint::SilentMs(const _ENetPeer* peer) const
{
    if (!m_Host || !peer)
        return 0;
    // ENet's clock is 32-bit milliseconds; a receive stamped after the last service counts as now.
    uint32_t since = m_Host->serviceTime - peer->lastReceiveTime;
    // A service time of 1000 and a receive at 1005 give 0xFFFFFFFB, which lies in the upper half
    // of the range and so is read as 0.
    return since > 0x7FFFFFFFu ? 0 : since;
}

void EnetEndpoint::SetSilenceTimeout(_ENetPeer* peer, uint32_t milliseconds)
{
    if (!peer || milliseconds == 0)
        return;
    // A ping goes out after a quarter of the time without traffic; an unacknowledged reliable
    // command older than the rest ends the link, so silence is noticed within the whole time.
    uint32_t ping = std::max<uint32_t>(milliseconds / 4, 1);
    // With 8000 ms the ping interval is 2000 and the limit 6000. Both are kept at 1 or more
    // because ENet takes 0 as a request for its default.
    uint32_t limit = std::max<uint32_t>(milliseconds - ping, 1);
    enet_peer_ping_interval(peer, ping);
    enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, limit, limit);
}

void EnetEndpoint::DisconnectPeer(_ENetPeer* peer)
{
    if (!m_Host || !peer)
        return;
    HandStaged(peer); // staged packets go ahead of the disconnect
    enet_peer_disconnect_later(peer, 0);
}

// Unlike DisconnectPeer, this throws staged packets away and brings no Disconnect event here, so
// the caller must do its own cleanup.
void EnetEndpoint::DisconnectPeerNow(_ENetPeer* peer)
{
    std::erase_if(m_Staged, [peer](const Staged& s) { return s.peer == peer; });
    if (m_Host && peer)
        enet_peer_disconnect_now(peer, 0);
}

uint16_t EnetEndpoint::port() const
{
    return m_Host ? m_Host->address.port : 0;
}
uint64_t EnetEndpoint::totalSentBytes() const
{
    // ENet counts per host, so the totals start again from zero after a reopen.
    return m_Host ? m_Host->totalSentData : 0;
}
uint64_t EnetEndpoint::totalSentPackets() const
{
    return m_Host ? m_Host->totalSentPackets : 0;
}
uint64_t EnetEndpoint::totalReceivedBytes() const
{
    return m_Host ? m_Host->totalReceivedData : 0;
}

std::string EnetEndpoint::PeerAddress(const _ENetPeer* peer)
{
    char text[64] = {};
    if (!peer || enet_address_get_host_ip(&peer->address, text, sizeof text) != 0)
        return "unknown";
    return text;
}

uint32_t EnetEndpoint::PeerAddressHost(const _ENetPeer* peer)
{
    // The raw value as ENet stores it, in network byte order, and the form HalfOpenFrom compares
    // with.
    return peer ? peer->address.host : 0;
}

uint16_t EnetEndpoint::FindFreePort()
{
    // Listening on port 0 lets the system choose. The probe's destructor releases the port on
    // return, so the number is not reserved for the caller.
    EnetEndpoint probe;
    if (!probe.Listen("", 0, 1))
        return 0;
    return probe.port();
}
} // namespace Engine::Net
