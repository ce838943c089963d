/*
 * Builds and drives the simulated devices. Each Device owns a World with a TestManager in it, and
 * NetFixture owns the devices and steps them in turn on the calling thread, so traffic moves on
 * only while a test steps or pumps. What happens is recorded in two places: TestPlayer callbacks
 * go to the shared Journal, manager callbacks to the calls list of their own TestManager. Code
 * that acts on one device first opens a World::Scope for its world.
 */
#include "NetTestSupport.h"

#include "net/NetworkServer.h"
#include "net/NetworkTransform.h"
#include "scene/ComponentRegistry.h"

namespace NetTest
{
// The name must match the "type" strings in the JSON that WriteContent writes.
ENGINE_REGISTER_COMPONENT(NetTest::TestPlayer, "TestPlayer");

std::vector<std::string>& Journal::Lines()
{
    // One list for the whole process, which outlives devices and tests; SetUp clears it.
    static std::vector<std::string> lines;
    return lines;
}

namespace
{
std::string Tag(const World& world)
{
    // The address tells apart worlds that are alive together. A later world may get the same
    // address, which is why the journal is cleared between tests.
    return std::to_string(reinterpret_cast<uintptr_t>(&world)) + "|";
}
} // namespace

void Journal::Add(const World& world, const std::string& line)
{
    Lines().push_back(Tag(world) + line);
}

std::vector<std::string> Journal::For(const World& world)
{
    // Keeps the lines that start with this world's tag and cuts the tag off: with tag "4096|", the
    // line "4096|Start:Player" comes back as "Start:Player". The bar keeps 409 from matching 4096.
    std::vector<std::string> result;
    std::string tag = Tag(world);
    for (const std::string& l : Lines())
        if (l.rfind(tag, 0) == 0)
            result.push_back(l.substr(tag.size()));
    return result;
}

void TestPlayer::OnEnable()
{
    // Logs the object's name, while the network callbacks below log m_Name, which SpawnOnHost sets
    // before it spawns.
    Journal::Add(world(), "OnEnable:" + gameObject().name());
}
void TestPlayer::OnDisable()
{
    Journal::Add(world(), "OnDisable:" + gameObject().name());
}
void TestPlayer::Start()
{
    // The roles are kept as they were at Start, so a test can check them after they may have
    // changed.
    startedAsClient = isClient();
    startedAsServer = isServer();
    Journal::Add(world(), "Start:" + gameObject().name());
}
void TestPlayer::OnStartServer()
{
    Journal::Add(world(), "OnStartServer:" + m_Name);
}
void TestPlayer::OnStartClient()
{
    Journal::Add(world(), "OnStartClient:" + m_Name);
}
void TestPlayer::OnStartLocalPlayer()
{
    Journal::Add(world(), "OnStartLocalPlayer:" + m_Name);
}
void TestPlayer::OnStartAuthority()
{
    Journal::Add(world(), "OnStartAuthority:" + m_Name);
}
void TestPlayer::OnNetworkDestroy()
{
    Journal::Add(world(), "OnNetworkDestroy:" + m_Name);
}

void TestManager::OnServerConnect(NetworkConnection& c)
{
    calls.push_back("ServerConnect:" + std::to_string(c.connectionId()));
    // The host's own local connection is exempt, so refusing guests doesn't cut off the host
    // itself. The default handling still runs after a refusal.
    if (refuseConnections && !c.isLocal())
        c.Disconnect();
    NetworkManagerBase::OnServerConnect(c);
}
void TestManager::OnServerDisconnect(NetworkConnection& c)
{
    // Recorded first, so this line stands ahead of any that the default handling or StopHost adds.
    calls.push_back("ServerDisconnect:" + std::to_string(c.connectionId()));
    NetworkManagerBase::OnServerDisconnect(c);
    if (stopHostOnDisconnect && !c.isLocal())
        StopHost(); // as a lobby's error handler does, from inside the callback
}
void TestManager::OnServerReady(NetworkConnection& c)
{
    calls.push_back("ServerReady:" + std::to_string(c.connectionId()));
    NetworkManagerBase::OnServerReady(c);
}
void TestManager::OnServerAddPlayer(NetworkConnection& c, int16_t id)
{
    // Connection 2 asking for player 0 gives "ServerAddPlayer:2:0".
    calls.push_back("ServerAddPlayer:" + std::to_string(c.connectionId()) + ":" + std::to_string(id));
    NetworkManagerBase::OnServerAddPlayer(c, id);
}
void TestManager::OnServerSceneChanged(const std::string& s)
{
    calls.push_back("ServerSceneChanged:" + s);
    NetworkManagerBase::OnServerSceneChanged(s);
}
void TestManager::OnClientConnect(NetworkConnection& c)
{
    calls.push_back("ClientConnect");
    NetworkManagerBase::OnClientConnect(c);
}
void TestManager::OnClientDisconnect(NetworkConnection& c)
{
    calls.push_back("ClientDisconnect");
    NetworkManagerBase::OnClientDisconnect(c);
}
void TestManager::OnClientSceneChanged(NetworkConnection& c)
{
    calls.push_back("ClientSceneChanged:" + world().activeSceneName());
    NetworkManagerBase::OnClientSceneChanged(c);
}
void TestManager::OnClientNotReady(NetworkConnection& c)
{
    calls.push_back("ClientNotReady");
    NetworkManagerBase::OnClientNotReady(c);
}
void TestManager::OnMatchCreate(bool ok, const std::string& text, const MatchInfo& info)
{
    // Success is the fixed text "MatchCreate:ok", which Called can find; a failure carries the
    // service's text and is matched by its prefix. The base call then does the default handling,
    // which starts the host on success.
    calls.push_back(std::string("MatchCreate:") + (ok ? "ok" : "failed:" + text));
    NetworkManagerBase::OnMatchCreate(ok, text, info);
}
void TestManager::OnMatchJoined(bool ok, const std::string& text, const MatchInfo& info)
{
    calls.push_back(std::string("MatchJoined:") + (ok ? "ok" : "failed:" + text));
    NetworkManagerBase::OnMatchJoined(ok, text, info);
}
void TestManager::OnDropConnection(bool ok, const std::string& text)
{
    calls.push_back(std::string("DropConnection:") + (ok ? "ok" : "failed:" + text));
    NetworkManagerBase::OnDropConnection(ok, text);
}

bool TestManager::Called(const std::string& name) const
{
    // Compares whole entries. Nothing in this class empties calls, so an event keeps matching long
    // after it happened.
    return std::find(calls.begin(), calls.end(), name) != calls.end();
}

void TestManager::SetPlayerTemplateFromContent(const std::string& path)
{
    SetPlayerTemplate(Ref<GameObject>(&world().content().Template(path)));
}

// Paths below templates, without the extension, are the names that code asks for, such as
// "items/Pickup".
void WriteContent(const Engine::Testing::TempDir& dir)
{
    dir.Write("templates/Player.json",
              R"({"name": "Player", "components": [{"type": "NetworkIdentity"}, {"type": "TestPlayer"}]})");
    dir.Write("templates/items/Pickup.json",
              R"({"name": "Pickup", "components": [{"type": "NetworkIdentity"}, {"type": "TestPlayer"},
                  {"type": "NetworkTransform", "m_SendRate": 20, "m_InterpolationDelay": 0.05}]})");
    dir.Write("templates/Plain.json", R"({"name": "Plain", "components": []})");
    dir.Write("scenes/Lobby.json", R"({"objects": [{"name": "Floor"}]})");
    // Has networked objects both at the top level and as a child. MatchManager's m_Score of 5
    // differs from the default 0, so it shows that the scene's value was applied.
    dir.Write("scenes/Arena.json",
              R"({"objects": [{"name": "Ground"},
                  {"name": "MatchManager", "components": [{"type": "NetworkIdentity"}, {"type": "TestPlayer", "m_Score": 5}]},
                  {"name": "Hazard", "children": [{"name": "Mine", "components": [{"type": "NetworkIdentity"}, {"type": "TestPlayer"}]}]}]})");
}

Device::Device(const Engine::Testing::TempDir& content, const std::string& name) : m_Name(name)
{
    m_World = std::make_unique<World>(WorldOptions{content.path(), true});
    World::Scope scope(*m_World);
    m_World->LoadSceneNow("Lobby");
    GameObject& go = m_World->CreateGameObject("NetworkManager");
    m_Manager = go.AddComponent<TestManager>();
    m_Manager->SetPlayerTemplateFromContent("Player");
}

Device::~Device()
{
    // The scope covers Shutdown, so callbacks run with this world current, and it ends before
    // m_World is destroyed.
    World::Scope scope(*m_World);
    m_World->Shutdown();
}

TestPlayer* Device::PlayerWithNetId(uint32_t netId)
{
    // Gives null for an unknown id and for an object without a TestPlayer, so it can be polled
    // until an object arrives.
    NetworkIdentity* id = net().FindLocalObject(netId);
    return id ? id->GetComponent<TestPlayer>() : nullptr;
}

TestPlayer* SpawnOnHost(Device& host, const std::string& templatePath, const std::string& name,
                        NetworkConnection* owner)
{
    World::Scope scope(host.world());
    GameObject& go = host.world().InstantiateTemplate(templatePath);
    TestPlayer* p = go.GetComponent<TestPlayer>();
    // Set by plain assignment before the spawn, so OnStartServer already logs this name. The
    // template must carry a TestPlayer, as p is used unchecked.
    p->m_Name = name;
    bool spawned = owner ? NetworkServer::SpawnWithClientAuthority(go, *owner) : NetworkServer::Spawn(go);
    EXPECT_TRUE(spawned);
    return p;
}

void NetFixture::SetUp()
{
    Journal::Clear();
    WriteContent(m_Content);
}

void NetFixture::TearDown()
{
    // Clients first, so the host sees orderly disconnects.
    for (auto it = m_Devices.rbegin(); it != m_Devices.rend(); ++it)
        it->reset();
    // The loop fixes the order, which clear alone wouldn't promise, but leaves null entries that
    // Step must not meet.
    m_Devices.clear();
}

Device& NetFixture::AddHost()
{
    m_Devices.push_back(std::make_unique<Device>(m_Content, "host"));
    // Borrowed from m_Devices: once that list is cleared, the pointer is stale until the next
    // AddHost.
    m_Host = m_Devices.back().get();
    m_Host->manager().SetNetworkPort(0);
    m_Host->manager().SetServerBindAddress("127.0.0.1");
    World::Scope scope(m_Host->world());
    EXPECT_TRUE(m_Host->manager().StartHost());
    Step(2);
    return *m_Host;
}

Device& NetFixture::AddClient(bool waitForPlayer, const std::function<void(Device&)>& configure)
{
    // The size is taken before the device is added, so the first client after a host is "client1".
    m_Devices.push_back(std::make_unique<Device>(m_Content, "client" + std::to_string(m_Devices.size())));
    Device& d = *m_Devices.back();
    d.manager().SetNetworkAddress("127.0.0.1");
    // The host's port is known only once it has started, so AddHost comes first.
    d.manager().SetNetworkPort(m_Host->manager().serverPort());
    if (configure)
        configure(d);
    {
        // Closed before PumpUntil steps the other worlds.
        World::Scope scope(d.world());
        EXPECT_TRUE(d.manager().StartClient());
    }
    if (waitForPlayer)
    {
        // Waits for both ends, since the client's player and the host's copy are found separately.
        EXPECT_TRUE(PumpUntil([&] { return LocalPlayer(d) != nullptr && HostPlayerOf(d) != nullptr; }));
    }
    return d;
}

void NetFixture::Step(int frames)
{
    // Every device finishes a frame before the next one begins, in the order they were added. Each
    // frame is 1/60 second of world time, however long it really takes.
    for (int i = 0; i < frames; ++i)
        for (auto& d : m_Devices)
            d->world().Step(1.0f / 60.0f);
}

bool NetFixture::PumpUntil(const std::function<bool()>& pred, double seconds)
{
    // The deadline is in real time. pred is tested before each step, so a condition that already
    // holds costs no frame, and once more at the end to count the last step.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (pred())
            return true;
        Step(1);
    }
    return pred();
}

TestPlayer* NetFixture::LocalPlayer(Device& device)
{
    // Skips empty references and players without a TestPlayer.
    for (const Ref<GameObject>& go : device.net().localPlayers())
        if (go)
            if (TestPlayer* p = go->GetComponent<TestPlayer>())
                return p;
    return nullptr;
}

TestPlayer* NetFixture::HostPlayerOf(Device& client)
{
    // Both devices know the object by the same net id, so the client's id finds the host's copy.
    // Null until both exist.
    TestPlayer* local = LocalPlayer(client);
    return local ? m_Host->PlayerWithNetId(local->netId()) : nullptr;
}
} // namespace NetTest
