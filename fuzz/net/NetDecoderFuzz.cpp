// Feeds arbitrary bytes to the server's message decoder, as a remote client would send them.
// Built as a libFuzzer target (VOSTREL_FUZZ with clang), as a standalone replay tool, and
// into the net tests, which run it over the corpus in fuzz/net/corpus.
#include "core/Log.h"
#include "net/NetworkBehaviour.h"
#include "net/NetworkIdentity.h"
#include "net/NetworkSystem.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{
using namespace Engine;
using namespace Engine::Net;

class FuzzRecord : public NetworkBehaviourT<FuzzRecord>
{
public:
    static void DeclareNetwork(Schema<FuzzRecord>& s)
    {
        s.Field("m_Name", &FuzzRecord::m_Name)
            .Field("m_Value", &FuzzRecord::m_Value)
            .Command("CmdSet", &FuzzRecord::CmdSet)
            .Command("CmdMany", &FuzzRecord::CmdMany)
            .Rpc("RpcNothing", &FuzzRecord::RpcNothing);
    }
    std::string m_Name = "record";
    int m_Value = 0;
    void CmdSet(int value, std::string name)
    {
        SetSyncVar(&FuzzRecord::m_Value, value);
        SetSyncVar(&FuzzRecord::m_Name, name.substr(0, 32));
    }
    void CmdMany(std::vector<glm::vec3> points, bool flag, float f, std::vector<Color> colours)
    {
        SetSyncVar(&FuzzRecord::m_Value, static_cast<int>(points.size() + colours.size()) + (flag ? 1 : 0) +
                                             (f > 0 ? 1 : 0));
    }
    void RpcNothing() {}
};
ENGINE_REGISTER_COMPONENT(FuzzRecord, "FuzzRecord");

struct Harness
{
    std::unique_ptr<World> world;
    int owner = -1;

    Harness()
    {
        world = std::make_unique<World>(WorldOptions{});
        World::Scope scope(*world);
        ServerSettings settings;
        settings.bindAddress = "127.0.0.1";
        world->System<NetworkSystem>().StartServer(*world, settings);
        Spawn(nullptr); // one server-owned object
    }

    NetworkSystem& net() { return world->System<NetworkSystem>(); }

    void Spawn(NetworkConnection* conn)
    {
        GameObject& go = world->CreateGameObject("Record");
        go.AddComponent<NetworkIdentity>()->SetTemplateId("fuzz/Record");
        go.AddComponent<FuzzRecord>();
        if (conn)
            net().AddPlayerForConnection(*conn, go, 0);
        else
            net().Spawn(go);
    }

    void Run(const uint8_t* data, size_t size)
    {
        World::Scope scope(*world);
        LogCapture quiet;
        if (!net().FindConnection(owner))
        {
            NetworkConnection& conn = net().AcceptDetachedConnection("fuzzer");
            owner = conn.connectionId();
            Spawn(&conn);
        }
        NetworkConnection* conn = net().FindConnection(owner);
        uint8_t channel = size > 0 ? data[0] & 1 : 0;
        if (size > 0)
            net().HandleServerPacket(*conn, channel, std::span<const uint8_t>(data + 1, size - 1));
        world->Step(1.0f / 60.0f);
    }
};

Harness& TheHarness()
{
    static Harness harness;
    return harness;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TheHarness().Run(data, size);
    return 0;
}

// For the replay test: the server is still up after every input.
bool NetFuzzHarnessServerRunning() { return TheHarness().net().serverActive(); }

#ifdef VOSTREL_FUZZ_STANDALONE
#include "../common/FuzzSupport.h"

// Replays corpus files (or folders of them) through the decoder, for builds without libFuzzer.
int main(int argc, char** argv)
{
    int result = Engine::Fuzz::ReplayMain(argc, argv, "net_decoder_replay",
                                          "Feeds each file to the server's message decoder; exits 0 when none crashed.",
                                          [](const uint8_t* data, size_t size) { LLVMFuzzerTestOneInput(data, size); });
    if (result != 0 || argc < 2 || std::string(argv[1]) == "--help")
        return result;
    std::cout << "server running: " << (NetFuzzHarnessServerRunning() ? "yes" : "no") << "\n";
    return NetFuzzHarnessServerRunning() ? 0 : 1;
}
#endif
