// Feeds arbitrary bytes to the server's message decoder, as a remote client would send them:
// the first byte picks the channel (its lowest bit), the rest is one packet.
// Each input meets a server of its own, so the net ids the seeds name hold in every run
// (a long-lived server gave every reconnection a new player id and the seeds stopped
// reaching commands): the server's object is net id 1, the fuzzer's player net id 2.
// Built as a libFuzzer target (VOSTREL_FUZZ), as a standalone replay tool, and into the net
// tests, which run it over the corpus in fuzz/net/corpus.
#include "FuzzRecord.h"
#include "core/Log.h"
#include "net/NetworkIdentity.h"
#include "net/NetworkSystem.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "support/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

ENGINE_REGISTER_COMPONENT(Engine::Fuzz::FuzzRecord, "FuzzRecord");

namespace
{
using namespace Engine;
using namespace Engine::Net;

struct RunTotals
{
    uint64_t commandsRun = 0;
    bool serverRunning = true;
} s_Totals;

// A content folder of one template: the server reads every template when it starts.
const Testing::TempDir& TheContent()
{
    static const Testing::TempDir folder;
    static const bool written =
        (folder.Write("templates/fuzz/Record.json", R"({"name": "Record", "components": [
        {"type": "NetworkIdentity"}, {"type": "FuzzRecord"}, {"type": "NetworkTransform"}]})"),
         true);
    (void)written;
    return folder;
}

GameObject& SpawnRecord(World& world, NetworkSystem& net, NetworkConnection* owner)
{
    GameObject& go = world.InstantiateTemplate("fuzz/Record");
    if (owner)
        net.AddPlayerForConnection(*owner, go, 0);
    else
        net.Spawn(go);
    return go;
}

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "net decoder fuzz: %s\n", what);
    std::abort();
}

void RunOne(const uint8_t* data, size_t size)
{
    LogCapture quiet;
    World world(WorldOptions{TheContent().path(), true});
    World::Scope scope(world);
    NetworkSystem& net = world.System<NetworkSystem>();
    ServerSettings settings;
    settings.bindAddress = "127.0.0.1";
    if (!net.StartServer(world, settings))
        Broken("the server did not start");
    SpawnRecord(world, net, nullptr);
    NetworkConnection& conn = net.AcceptDetachedConnection("fuzzer");
    GameObject& player = SpawnRecord(world, net, &conn);
    if (net.FindLocalObject(Fuzz::PLAYER_NET_ID) != player.GetComponent<NetworkIdentity>())
        Broken("the player did not get its fixed net id");
    if (size > 0)
        net.HandleServerPacket(conn, data[0] & 1, std::span<const uint8_t>(data + 1, size - 1));
    // Two frames: what the packet queued is flushed, a disconnect it asked for is carried out.
    world.Step(1.0f / 60.0f);
    world.Step(1.0f / 60.0f);
    s_Totals.commandsRun += net.stats().commandsRun;
    s_Totals.serverRunning = net.serverActive();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RunOne(data, size);
    return 0;
}

// For the replay test: the server was still up after the last input.
bool NetFuzzHarnessServerRunning()
{
    return s_Totals.serverRunning;
}

#ifdef VOSTREL_FUZZ_STANDALONE
#include "common/FuzzSupport.h"

#include <cstring>

// Replays corpus files (or folders of them) through the decoder, for builds without libFuzzer.
// --expect-commands: fail unless some input ran a command (the seeds must reach them).
int main(int argc, char** argv)
{
    bool expectCommands = argc > 1 && std::strcmp(argv[1], "--expect-commands") == 0;
    if (expectCommands)
    {
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    return Engine::Fuzz::ReplayMain(
        argc, argv, "net_decoder_replay [--expect-commands]",
        "Feeds each file to the server's message decoder; exits 0 when none crashed.\n"
        "--expect-commands: also fail unless the inputs ran at least one command.",
        [expectCommands]
        {
            std::cout << "server running: " << (s_Totals.serverRunning ? "yes" : "no")
                      << ", commands run: " << s_Totals.commandsRun << "\n";
            if (expectCommands && s_Totals.commandsRun == 0)
            {
                std::cerr << "net_decoder_replay: no input ran a command; the seeds no longer reach the "
                             "command decoder (regenerate them: see fuzz/README.md)\n";
                return 1;
            }
            return s_Totals.serverRunning ? 0 : 1;
        });
}
#endif
