// Feeds arbitrary bytes to a guest's decoder of the host's messages, as a hostile host
// would send them. An input is a run of packets, each [channel: low bit of one byte]
// [length: 2 bytes, little-endian][bytes], with one frame after each; a short last packet
// takes what is left. Each input meets a guest of its own: connected (to a socket that
// never answers), in the "GuestArena" scene with two networked scene objects waiting for
// their spawns, the networked template "fuzz/GuestRecord" at hand.
// Built as a libFuzzer target (VOSTREL_FUZZ) and as a standalone replay tool.
#include "GuestRecord.h"
#include "core/Log.h"
#include "net/NetworkSystem.h"
#include "scene/World.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef VOSTREL_GUEST_FUZZ_CONTENT
#define VOSTREL_GUEST_FUZZ_CONTENT "fuzz/guest/content"
#endif

namespace
{
using namespace Engine;
using namespace Engine::Net;

constexpr size_t MAX_PACKETS = 32;

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "guest decoder fuzz: %s\n", what);
    std::abort();
}

// A UDP port on 127.0.0.1 that reads nothing: the guest's connection attempts go there
// and stay unanswered, so only the fuzzer's bytes reach the decoder.
class SilentHost
{
public:
    SilentHost()
    {
        m_Socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_Socket < 0 || ::bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            Broken("cannot bind a UDP socket on 127.0.0.1");
        m_Port = ntohs(address.sin_port);
    }
    ~SilentHost() { ::close(m_Socket); }
    SilentHost(const SilentHost&) = delete;
    SilentHost& operator=(const SilentHost&) = delete;
    uint16_t port() const { return m_Port; }

private:
    int m_Socket = -1;
    uint16_t m_Port = 0;
};

uint64_t s_Spawned = 0;
uint64_t s_RpcsRun = 0;
uint64_t s_UpdatesApplied = 0;

void RunOne(const uint8_t* data, size_t size)
{
    static SilentHost host;
    LogCapture quiet;
    World world(WorldOptions{VOSTREL_GUEST_FUZZ_CONTENT, true});
    World::Scope scope(world);
    NetworkSystem& net = world.System<NetworkSystem>();
    world.LoadSceneNow(Fuzz::GuestWire::ARENA_SCENE);
    if (!net.StartClient(world, "127.0.0.1", host.port()))
        Broken("the guest did not start");
    size_t at = 0;
    for (size_t packets = 0; at < size && packets < MAX_PACKETS; ++packets)
    {
        uint8_t channel = data[at] & 1;
        size_t length = at + 2 < size ? data[at + 1] | static_cast<size_t>(data[at + 2]) << 8 : 0;
        at = std::min(size, at + 3);
        length = std::min(length, size - at);
        if (net.clientActive())
            net.HandleClientPacket(channel, std::span<const uint8_t>(data + at, length));
        at += length;
        world.Step(1.0f / 60.0f);
    }
    world.Step(1.0f / 60.0f);
    s_Spawned += net.spawnedObjects().size();
    s_RpcsRun += net.stats().rpcsRun;
    s_UpdatesApplied += net.stats().updatesApplied;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RunOne(data, size);
    return 0;
}

#ifdef VOSTREL_FUZZ_STANDALONE
#include "common/FuzzSupport.h"

int main(int argc, char** argv)
{
    return Engine::Fuzz::ReplayMain(
        argc, argv, "guest_decoder_replay",
        "Feeds each file to a guest's decoder of the host's messages; exits 0 when none crashed.",
        []
        {
            std::cout << "objects alive after the inputs: " << s_Spawned << ", RPCs run: " << s_RpcsRun
                      << ", updates applied: " << s_UpdatesApplied << "\n";
            return 0;
        });
}
#endif
