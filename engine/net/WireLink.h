#pragma once
// The wire between this device and its peers: the network tick at which queued messages
// leave, and the hand-off of a connection's queued packets to ENet.
#include <algorithm>
#include <cstdint>

namespace Engine::Net
{
class NetworkConnection;
class EnetEndpoint;

class WireLink
{
public:
    // Network ticks a second.
    double tickRate() const { return m_TickRate; }
    void SetTickRate(double perSecond) { m_TickRate = std::max(1.0, perSecond); }
    uint64_t ticks() const { return m_Tick; }
    double tickTime() const { return m_TickTime; } // real time of the last tick
    // True (and the tick counted) when a tick is due at this real time.
    bool NextTick(double now);

    struct Handed
    {
        bool any = false;    // something was queued
        bool failed = false; // ENet refused a packet
    };
    enum class Handoff
    {
        Now,    // to ENet at once
        Staged, // with the acknowledgements of the endpoint's next poll
    };
    // Hands what is queued for a remote connection to ENet, in order, reliable first.
    static Handed Send(NetworkConnection& conn, EnetEndpoint& endpoint, Handoff handoff = Handoff::Now);

private:
    double m_TickRate = 20;
    uint64_t m_Tick = 0;
    double m_TickTime = 0;
    double m_NextTickTime = 0;
};
} // namespace Engine::Net
