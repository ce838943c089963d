/*
 * Measures the CPU time one thread spends per frame serving plain ENet datagrams to loopback
 * clients at given rates and sizes. The calling thread runs the server host, while a second thread
 * creates, services and destroys the client hosts, so their work stays off the measured clock.
 * Timing starts once every client has connected, for which ten seconds are allowed. A stop flag
 * then ends the client thread before the server is torn down, and a negative result means the
 * set-up failed.
 */
#include "RawEnetAnchor.h"

#include "net/HandlerClock.h"

#include <atomic>
#include <chrono>
#include <enet/enet.h>
#include <thread>
#include <vector>

namespace Bench
{
namespace
{
using Clock = std::chrono::steady_clock;
using Engine::Net::ThreadCpuSeconds;
// ENet's own header and one unreliable send command, which the counted bytes hold.
constexpr double ENET_OVERHEAD_BYTES = 16.0;

// The overhead comes off the counted bytes first: 60 bytes leave a payload of 44, and 17 or fewer
// leave the minimum of one. ENet copies the payload when the flags are 0, so the vector may go.
// The packet is only queued here; the caller's flush sends it.
void SendOne(ENetPeer* peer, double bytes)
{
    const auto size = static_cast<size_t>(std::max(1.0, bytes - ENET_OVERHEAD_BYTES));
    std::vector<enet_uint8> payload(size, 0x5A);
    enet_peer_send(peer, 1, enet_packet_create(payload.data(), payload.size(), 0));
}

// Handles what is pending without waiting (timeout 0). The same call drives ENet's handshakes and
// acknowledgements, so both ends must keep calling it. A received packet belongs to the caller and
// leaks unless destroyed.
void Drain(ENetHost* host, int* connected = nullptr)
{
    ENetEvent event;
    while (enet_host_service(host, &event, 0) > 0)
    {
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
        else if (event.type == ENET_EVENT_TYPE_CONNECT && connected)
            ++*connected;
    }
}

// Every guest: a client host of its own, sending at the up rate until told to stop.
void RunGuests(const AnchorTraffic& traffic, uint16_t port, const std::atomic<bool>& stop)
{
    std::vector<ENetHost*> hosts;
    ENetAddress server{};
    enet_address_set_host_ip(&server, "127.0.0.1");
    server.port = port;
    std::vector<ENetPeer*> peers;
    for (int i = 0; i < traffic.guests; ++i)
    {
        // Hosts and peers share an index, so a host that could not be created still takes a slot,
        // with a null peer.
        hosts.push_back(enet_host_create(nullptr, 1, 2, 0, 0));
        peers.push_back(hosts.back() ? enet_host_connect(hosts.back(), &server, 2, 0) : nullptr);
    }
    const auto frame = std::chrono::duration<double>(1.0 / traffic.framesPerSecond);
    const auto sendEvery = std::chrono::duration<double>(1.0 / traffic.upPerSecond);
    auto nextSend = Clock::now();
    while (!stop)
    {
        const bool due = Clock::now() >= nextSend;
        if (due)
            nextSend += std::chrono::duration_cast<Clock::duration>(sendEvery);
        for (size_t i = 0; i < hosts.size(); ++i)
        {
            if (!hosts[i])
                continue;
            Drain(hosts[i]);
            if (due && peers[i] && peers[i]->state == ENET_PEER_STATE_CONNECTED)
                SendOne(peers[i], traffic.upBytes);
            enet_host_flush(hosts[i]);
        }
        std::this_thread::sleep_for(frame);
    }
    for (ENetHost* host : hosts)
        if (host)
            enet_host_destroy(host);
}
} // namespace

double RawEnetMsPerFrame(const AnchorTraffic& traffic)
{
    if (enet_initialize() != 0)
        return -1.0;
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    // Port 0 lets the system pick a free one; ENet stores the choice in server->address, where the
    // guests read it.
    address.port = 0;
    ENetHost* server = enet_host_create(&address, static_cast<size_t>(traffic.guests), 2, 0, 0);
    if (!server)
        return -1.0;
    std::atomic<bool> stop{false};
    std::thread guests([&] { RunGuests(traffic, server->address.port, stop); });

    int connected = 0;
    for (auto until = Clock::now() + std::chrono::seconds(10);
         connected < traffic.guests && Clock::now() < until;)
    {
        Drain(server, &connected);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    double cpu = 0.0;
    long frames = 0;
    if (connected == traffic.guests)
    {
        const auto frame = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / traffic.framesPerSecond));
        const auto tick = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / traffic.downPerSecond));
        const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(traffic.seconds));
        auto nextFrame = Clock::now(), nextTick = nextFrame;
        while (Clock::now() < end)
        {
            const double start = ThreadCpuSeconds();
            Drain(server);
            // At 60 frames and 20 datagrams a second a tick is 50 ms against a 16.7 ms frame, so
            // about every third frame sends.
            if (Clock::now() >= nextTick)
            {
                nextTick += tick;
                for (size_t p = 0; p < server->peerCount; ++p)
                    if (server->peers[p].state == ENET_PEER_STATE_CONNECTED)
                        SendOne(&server->peers[p], traffic.downBytes);
                enet_host_flush(server);
            }
            cpu += ThreadCpuSeconds() - start;
            ++frames;
            nextFrame += frame;
            std::this_thread::sleep_until(nextFrame);
        }
    }
    stop = true;
    // The guest thread holds references to stop, traffic and server, so it must end before any of
    // them goes.
    guests.join();
    enet_host_destroy(server);
    enet_deinitialize();
    return frames && connected == traffic.guests ? cpu * 1000.0 / static_cast<double>(frames) : -1.0;
}
} // namespace Bench
