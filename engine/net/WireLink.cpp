/*
 * Paces network ticks against a moving deadline and drains a connection's two packet queues into
 * an ENet endpoint.
 */
#include "net/WireLink.h"

#include "net/EnetEndpoint.h"
#include "net/NetworkConnection.h"

namespace Engine::Net
{
bool WireLink::NextTick(double now)
{
    // The small tolerance keeps rounding error from postponing a tick that is due now.
    if (now + 1e-9 < m_NextTickTime)
        return false;
    double interval = 1.0 / m_TickRate;
    m_NextTickTime += interval;
    // At 20 ticks a second, a tick due at 1.00 and taken at 1.01 sets the next to 1.05, but one
    // taken at 3.00 sets it to 3.05.
    if (m_NextTickTime <= now)
        m_NextTickTime = now + interval; // after a stall, no burst of ticks
    ++m_Tick;
    m_TickTime = now;
    return true;
}

WireLink::Handed WireLink::Send(NetworkConnection& conn, EnetEndpoint& endpoint, Handoff handoff)
{
    Handed result;
    if (conn.isLocal())
        return result;
    auto sendAll = [&](std::vector<NetWriter>& packets, uint8_t channel)
    {
        for (NetWriter& p : packets)
            if (p.size() > 0 && conn.m_Peer)
            {
                result.any = true;
                if (handoff == Handoff::Staged)
                    endpoint.Stage(conn.m_Peer, channel, p.span());
                else
                    result.failed |= !endpoint.Send(conn.m_Peer, channel, p.span());
            }
        conn.RecyclePackets(packets);
    };
    sendAll(conn.m_ReliablePackets, 0);
    sendAll(conn.m_Unreliable, 1);
    return result;
}
} // namespace Engine::Net
