// Four tanks driving, synchronised at the default rate, between a host and three guests
// over ENet on 127.0.0.1, paced at 60 frames a second of real time (so ENet's own pings
// and acknowledgements count). Reports bytes per second sent to each guest and the host's
// time per frame in the networking layer.
#include "net/EnetEndpoint.h"
#include "net/NetworkBehaviour.h"
#include "net/NetworkIdentity.h"
#include "net/NetworkServer.h"
#include "net/NetworkSystem.h"
#include "net/NetworkTransform.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace
{
using namespace Engine;
using namespace Engine::Net;

// A tank record with the replicated fields a tank carries.
class BenchTank : public NetworkBehaviourT<BenchTank>
{
public:
    static void DeclareNetwork(Schema<BenchTank>& s)
    {
        s.Field("m_PlayerId", &BenchTank::m_PlayerId)
            .Field("m_Score", &BenchTank::m_Score)
            .Field("m_TurretHeading", &BenchTank::m_TurretHeading);
    }
    int m_PlayerId = -1;
    int m_Score = 0;
    float m_TurretHeading = 0;
};
ENGINE_REGISTER_COMPONENT(BenchTank, "BenchTank");

// Guests that only report ready: players are not part of this measurement.
class ReadyOnly : public DefaultCallbacks
{
public:
    explicit ReadyOnly(NetworkSystem& net) : DefaultCallbacks(net), m_Net(net) {}
    void OnClientConnect(NetworkConnection& conn) override { m_Net.ClientReady(conn); }

private:
    NetworkSystem& m_Net;
};

constexpr int kGuests = 3;
constexpr float kFrame = 1.0f / 60.0f;

struct Devices
{
    Engine::Testing::TempDir content;
    std::vector<std::unique_ptr<ReadyOnly>> callbacks; // outlive the worlds
    std::vector<std::unique_ptr<World>> worlds;        // [0] is the host
    std::vector<BenchTank*> tanksOnOwners;
    int guests;

    explicit Devices(int guestCount = kGuests) : guests(guestCount)
    {
        content.Write("templates/Tank.json", R"({"name": "Tank", "components": [
            {"type": "NetworkIdentity"}, {"type": "BenchTank"}, {"type": "NetworkTransform"}]})");
        content.Write("templates/Player.json",
                      R"({"name": "Player", "components": [{"type": "NetworkIdentity"}]})");
        for (int i = 0; i <= guests; ++i)
            worlds.push_back(std::make_unique<World>(WorldOptions{content.path(), true}));
        World& host = *worlds[0];
        ServerSettings settings;
        settings.bindAddress = "127.0.0.1";
        settings.maxConnections = std::max(4, guests);
        host.System<NetworkSystem>().StartServer(host, settings);
        for (int i = 1; i <= guests; ++i)
        {
            World& w = *worlds[static_cast<size_t>(i)];
            callbacks.push_back(std::make_unique<ReadyOnly>(w.System<NetworkSystem>()));
            w.System<NetworkSystem>().SetCallbacks(callbacks.back().get());
            w.System<NetworkSystem>().StartClient(w, "127.0.0.1", host.System<NetworkSystem>().serverPort());
        }
        // The guests connect and report ready (the default handling).
        Run([&] { return host.System<NetworkSystem>().connections().size() == static_cast<size_t>(guests); });
        Run(
            [&]
            {
                for (auto* c : host.System<NetworkSystem>().connections())
                    if (!c->isReady())
                        return false;
                return true;
            });
        World::Scope scope(host);
        auto conns = host.System<NetworkSystem>().connections();
        std::vector<uint32_t> ids;
        // One tank simulated on the host, one on each guest.
        for (int i = 0; i <= guests; ++i)
        {
            GameObject& tank = host.InstantiateTemplate("Tank");
            tank.GetComponent<BenchTank>()->m_PlayerId = i;
            if (i == 0)
                NetworkServer::Spawn(tank);
            else
                NetworkServer::SpawnWithClientAuthority(tank, *conns[static_cast<size_t>(i - 1)]);
            ids.push_back(tank.GetComponent<NetworkIdentity>()->netId());
            if (i == 0)
                tanksOnOwners.push_back(tank.GetComponent<BenchTank>());
        }
        for (int i = 1; i <= guests; ++i)
        {
            NetworkSystem& net = worlds[static_cast<size_t>(i)]->System<NetworkSystem>();
            Run([&] { return net.FindLocalObject(ids[static_cast<size_t>(i)]) != nullptr; });
            tanksOnOwners.push_back(
                net.FindLocalObject(ids[static_cast<size_t>(i)])->GetComponent<BenchTank>());
        }
    }

    void Step()
    {
        for (auto& w : worlds)
            w->Step(kFrame);
    }
    template <typename P> void Run(P done)
    {
        for (int i = 0; i < 2000 && !done(); ++i)
            Step();
    }
    void Drive(double t)
    {
        for (size_t i = 0; i < tanksOnOwners.size(); ++i)
        {
            float a = static_cast<float>(t * 0.8 + static_cast<double>(i));
            Transform& tr = tanksOnOwners[i]->transform();
            tr.SetPosition({10 * std::cos(a) + static_cast<float>(i) * 3, 0, 10 * std::sin(a)});
            tr.SetRotation(glm::angleAxis(-a, glm::vec3(0, 1, 0)));
        }
    }
};

constexpr int kWarmUpFrames = 30;

void WarmUp(Devices& d)
{
    for (int i = 0; i < kWarmUpFrames; ++i)
    {
        d.Drive(i * kFrame);
        d.Step();
    }
}

// One frame per iteration at 60 frames a second of real time; the frames run.
int RunPaced(Devices& d, benchmark::State& state)
{
    int frames = 0;
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        d.Drive((kWarmUpFrames + frames) * kFrame);
        d.Step();
        ++frames;
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    return frames;
}

void BM_FourDrivingTanks(benchmark::State& state)
{
    Devices d;
    WarmUp(d);
    NetworkSystem& host = d.worlds[0]->System<NetworkSystem>();
    uint64_t bytes0 = host.serverBytesSent();
    uint64_t packets0 = host.serverPacketsSent();
    double net0 = host.stats().frameSeconds;
    uint64_t frames0 = host.stats().frames;
    int frames = RunPaced(d, state);
    double seconds = frames * kFrame;
    double bytes = static_cast<double>(host.serverBytesSent() - bytes0);
    double packets = static_cast<double>(host.serverPacketsSent() - packets0);
    state.counters["bytes_per_client_per_s"] = bytes / kGuests / seconds;
    // The same with 28 bytes of UDP and IPv4 header per datagram.
    state.counters["with_udp_ip_per_client_per_s"] = (bytes + 28 * packets) / kGuests / seconds;
    state.counters["host_net_us_per_frame"] =
        (host.stats().frameSeconds - net0) / static_cast<double>(host.stats().frames - frames0) * 1e6;
}
BENCHMARK(BM_FourDrivingTanks)->Iterations(300)->Unit(benchmark::kMillisecond);

// Host CPU per frame in the networking layer without pacing (receive, dispatch, flush).
void BM_HostNetworkFrame(benchmark::State& state)
{
    Devices d;
    NetworkSystem& host = d.worlds[0]->System<NetworkSystem>();
    double net0 = host.stats().frameSeconds;
    uint64_t frames0 = host.stats().frames;
    int frames = 0;
    for (auto _ : state)
    {
        d.Drive(frames * kFrame);
        d.Step();
        ++frames;
    }
    state.counters["host_net_us_per_frame"] =
        (host.stats().frameSeconds - net0) / static_cast<double>(host.stats().frames - frames0) * 1e6;
}
BENCHMARK(BM_HostNetworkFrame)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The same poses as raw floats, one ENet packet a tick to one peer: what bare ENet would
// carry for this match without our quantising (the anchor of NetTraffic).
double RawEnetBytesPerSecond(int poses, double ticksPerSecond, int ticks)
{
    EnetEndpoint server, client;
    server.Listen("127.0.0.1", 0, 2);
    _ENetPeer* toServer = client.Connect("127.0.0.1", server.port(), 1000);
    _ENetPeer* toClient = nullptr;
    for (int i = 0; i < 200 && !toClient; ++i)
    {
        client.Poll([](const EnetEvent&) {});
        server.Poll(
            [&](const EnetEvent& e)
            {
                if (e.type == EnetEvent::Type::Connect)
                    toClient = e.peer;
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    (void)toServer;
    Traffic before = server.TrafficOf(toClient);
    std::vector<uint8_t> packet(static_cast<size_t>(poses) * (2 + 40)); // id, position, rotation, velocity
    for (int t = 0; t < ticks; ++t)
    {
        server.Send(toClient, 1, packet);
        server.FlushPeer(toClient);
        client.Poll([](const EnetEvent&) {});
    }
    Traffic after = server.TrafficOf(toClient);
    return static_cast<double>(after.wireBytesSent() - before.wireBytesSent()) / (ticks / ticksPerSecond);
}

// Per guest, with N tanks driving (one on the host, one on each guest), paced at 60 frames a
// second of real time: bytes per second down (host to guest) and up, with and without UDP/IP
// headers, and datagrams per second, from the guest's own link counters.
void BM_NetTraffic(benchmark::State& state)
{
    int tanks = static_cast<int>(state.range(0));
    Devices d(tanks - 1);
    WarmUp(d);
    std::vector<Traffic> before;
    for (int i = 1; i <= d.guests; ++i)
        before.push_back(
            d.worlds[static_cast<size_t>(i)]->System<NetworkSystem>().connectionToServer()->traffic());
    int frames = RunPaced(d, state);
    double seconds = frames * kFrame;
    double down = 0, up = 0, downWire = 0, upWire = 0, downDatagrams = 0, upDatagrams = 0;
    for (int i = 1; i <= d.guests; ++i)
    {
        Traffic now =
            d.worlds[static_cast<size_t>(i)]->System<NetworkSystem>().connectionToServer()->traffic();
        const Traffic& was = before[static_cast<size_t>(i - 1)];
        down += static_cast<double>(now.bytesReceived - was.bytesReceived);
        up += static_cast<double>(now.bytesSent - was.bytesSent);
        downWire += static_cast<double>(now.wireBytesReceived() - was.wireBytesReceived());
        upWire += static_cast<double>(now.wireBytesSent() - was.wireBytesSent());
        downDatagrams += static_cast<double>(now.datagramsReceived - was.datagramsReceived);
        upDatagrams += static_cast<double>(now.datagramsSent - was.datagramsSent);
    }
    double perGuest = d.guests * seconds;
    state.counters["down_Bps"] = down / perGuest;
    state.counters["up_Bps"] = up / perGuest;
    state.counters["down_wire_Bps"] = downWire / perGuest;
    state.counters["up_wire_Bps"] = upWire / perGuest;
    state.counters["down_datagrams_per_s"] = downDatagrams / perGuest;
    state.counters["up_datagrams_per_s"] = upDatagrams / perGuest;
    // Each guest is sent the other tanks' poses at the transforms' rate (10 a second).
    double raw = RawEnetBytesPerSecond(tanks - 1, 10, 100);
    state.counters["ratio_to_raw"] = (downWire / perGuest) / raw;
}
BENCHMARK(BM_NetTraffic)
    ->Name("NetTraffic")
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
