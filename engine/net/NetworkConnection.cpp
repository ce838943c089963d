/*
 * Queues outgoing messages for one peer and packs them into packet buffers. Queue appends each
 * message to the last packet of its channel or opens another through FreshPacket. RecyclePackets
 * takes a list of used packets, moves suitable buffers into m_SparePackets and empties the list,
 * so FreshPacket can hand them out again. Closing the link and reading live traffic figures are
 * passed on to the NetworkSystem given at construction, which must outlive the connection because
 * only a plain pointer is kept.
 */
#include "net/NetworkConnection.h"

#include "core/Log.h"
#include "net/NetMessages.h"
#include "net/NetworkSystem.h"

namespace Engine::Net
{
const char* ToString(NetworkError error)
{
    switch (error)
    {
    case NetworkError::Ok:
        return "Ok";
    case NetworkError::WrongHost:
        return "WrongHost";
    case NetworkError::WrongConnection:
        return "WrongConnection";
    case NetworkError::WrongChannel:
        return "WrongChannel";
    case NetworkError::NoResources:
        return "NoResources";
    case NetworkError::BadMessage:
        return "BadMessage";
    case NetworkError::Timeout:
        return "Timeout";
    case NetworkError::MessageToLong:
        return "MessageToLong";
    case NetworkError::WrongOperation:
        return "WrongOperation";
    case NetworkError::VersionMismatch:
        return "VersionMismatch";
    case NetworkError::CRCMismatch:
        return "CRCMismatch";
    case NetworkError::DNSFailure:
        return "DNSFailure";
    case NetworkError::UsageError:
        return "UsageError";
    }
    return "Unknown";
}

NetworkConnection::NetworkConnection(NetworkSystem& system, int connectionId, std::string address, int hostId,
                                     bool local)
    : m_System(&system), m_ConnectionId(connectionId), m_Address(std::move(address)), m_HostId(hostId),
      m_Local(local)
{
}

Traffic NetworkConnection::traffic() const
{
    // With no peer, m_FinalTraffic answers, so the figures stay readable after the link is gone.
    return m_Peer ? m_System->TrafficOf(*this) : m_FinalTraffic;
}

GameObject* NetworkConnection::firstPlayer() const
{
    // Entries whose object no longer resolves are skipped, so the result need not be the first
    // entry in the list.
    for (const PlayerController& p : m_PlayerControllers)
        if (GameObject* go = p.gameObject.Get())
            return go;
    return nullptr;
}

void NetworkConnection::Disconnect()
{
    if (m_DisconnectRequested || !m_Connected)
        return;
    // Set before the request goes out, so a second call, even one nested inside RequestDisconnect,
    // returns at the check above.
    m_DisconnectRequested = true;
    m_System->RequestDisconnect(*this);
}

void NetworkConnection::Queue(Channel channel, uint8_t type, std::span<const uint8_t> body)
{
    if (body.size() > Limits::MAX_MESSAGE_BYTES)
    {
        Log::Error("[net] a message of " + std::to_string(body.size()) +
                   " bytes is too long to send (limit " + std::to_string(Limits::MAX_MESSAGE_BYTES) + ")");
        return;
    }
    std::vector<NetWriter>& packets = channel == Channel::Reliable ? m_ReliablePackets : m_Unreliable;
    size_t limit =
        channel == Channel::Reliable ? Limits::RELIABLE_PACKET_BYTES : Limits::UNRELIABLE_PACKET_BYTES;
    // The extra 6 bytes leave room for the type byte and packed length written ahead of the body:
    // a 100-byte body is counted as 106. A message that does not fit the last packet starts a new
    // one, so no message is split between packets.
    size_t size = body.size() + 6;
    if (packets.empty() || packets.back().size() + size > limit)
        packets.push_back(FreshPacket());
    NetWriter& w = packets.back();
    size_t before = w.size();
    w.WriteByte(type);
    w.WritePackedUInt32(static_cast<uint32_t>(body.size()));
    w.WriteBytes(body);
    // Counts what was really written, header included, and not the estimate in size.
    m_BytesSent += w.size() - before;
    ++m_MessagesSent;
}

void NetworkConnection::RecyclePackets(std::vector<NetWriter>& packets)
{
    // A few datagram-sized buffers cover a tick; a rare large burst is not kept.
    constexpr size_t KEEP = 8;
    for (NetWriter& p : packets)
        if (m_SparePackets.size() < KEEP && p.buffer().capacity() <= 2 * Limits::UNRELIABLE_PACKET_BYTES)
        {
            // Emptied here because FreshPacket returns a spare as it is, and Queue relies on
            // size() starting from zero.
            p.Clear();
            m_SparePackets.push_back(std::move(p));
        }
    // Buffers that were not moved to the spares are released here.
    packets.clear();
}

NetWriter NetworkConnection::FreshPacket()
{
    if (m_SparePackets.empty())
        return {};
    NetWriter w = std::move(m_SparePackets.back());
    m_SparePackets.pop_back();
    return w;
}
} // namespace Engine::Net
