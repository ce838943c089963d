// What the host's own client and a guest's scene copies see, and when.
#include "NetTestSupport.h"
#include "net/NetworkServer.h"
#include "scene/ComponentRegistry.h"

using namespace NetTest;

namespace
{
// Makes a networked object from its Awake, as a scene's set-up code may.
class MakesPickupInAwake : public Behaviour
{
protected:
    // Runs while the scene is being set up and does not call Spawn on what it makes, so the pickup
    // is expected to have neither a scene id nor a net id.
    void Awake() override { world().InstantiateTemplate("items/Pickup"); }
};
ENGINE_REGISTER_COMPONENT(MakesPickupInAwake, "MakesPickupInAwake");

// The journal lines of one device about one object, in order.
std::vector<std::string> LinesAbout(Device& d, const std::string& objectName)
{
    std::vector<std::string> result;
    // The colon belongs to the suffix, so asking for "Mine" does not also pick up an object called
    // "NotMine". For "OnEnable:Mine" the comparison starts at 13 - 5 = 8, where ":Mine" begins.
    std::string suffix = ":" + objectName;
    for (const std::string& line : Journal::For(d.world()))
        if (line.size() > suffix.size() &&
            line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
            result.push_back(line);
    return result;
}

// Covers just the players that exist at the call, so it has to come after the clients were added
// and before the scene change.
void KeepPlayersAcrossLoads(const std::vector<Device*>& devices)
{
    for (Device* d : devices)
        for (TestPlayer* p : d->All<TestPlayer>())
            d->world().DontDestroyOnLoad(p->gameObject());
}
} // namespace

class HostMode : public NetFixture
{
protected:
    bool InScene(Device& d, const std::string& scene, const std::string& networkedObject)
    {
        // The object is looked up only once the wanted scene is active, so a namesake in the
        // previous scene cannot end a wait early. It must carry a TestPlayer, since the component
        // is used without a null check.
        GameObject* go = d.world().activeSceneName() == scene ? d.world().Find(networkedObject) : nullptr;
        return go && go->GetComponent<TestPlayer>()->isClient();
    }
};

TEST_F(HostMode, ASpawnedObjectStartsOnTheHostsClientAtTheCall)
{
    Device& host = AddHost();
    World::Scope scope(host.world());
    GameObject& go = host.world().InstantiateTemplate("Player");
    TestPlayer* p = go.GetComponent<TestPlayer>();
    // Named before the spawn, because the journal lines below are searched for by this name.
    p->m_Name = "fresh";
    ASSERT_TRUE(NetworkServer::Spawn(go));
    EXPECT_TRUE(p->isServer());
    EXPECT_TRUE(p->isClient()) << "the host's client sees the object on return from Spawn";
    std::vector<std::string> lines = Journal::For(host.world());
    auto server = std::find(lines.begin(), lines.end(), "OnStartServer:fresh");
    auto client = std::find(lines.begin(), lines.end(), "OnStartClient:fresh");
    // If the server line is missing, its iterator is end(), which lies past the client's, so the
    // order check below fails for that too.
    ASSERT_NE(client, lines.end());
    EXPECT_LT(server, client);
    // A hook run right after the spawn sees a started client.
    p->SetName("renamed");
    EXPECT_TRUE(p->hookSawClient);
    // The frame's flush does not start it a second time.
    Step(3);
    lines = Journal::For(host.world());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "OnStartClient:fresh"), 1);
}

TEST_F(HostMode, AGuestsSceneObjectIsEnabledAndStartedOnceAfterItsSpawn)
{
    Device& host = AddHost();
    Device& a = AddClient();
    KeepPlayersAcrossLoads({&host, &a});
    {
        World::Scope scope(host.world());
        host.manager().ServerChangeScene("Arena");
    }
    ASSERT_TRUE(
        PumpUntil([&] { return InScene(a, "Arena", "MatchManager") && InScene(a, "Arena", "Mine"); }));
    // Gives a repeated OnEnable or Start time to show up. The whole list is compared below, so a
    // duplicate line fails the test just as a missing one does.
    Settle(3);
    for (const char* name : {"MatchManager", "Mine"})
        EXPECT_EQ(LinesAbout(a, name),
                  (std::vector<std::string>{std::string("OnEnable:") + name, std::string("Start:") + name}))
            << name;
    EXPECT_EQ(LinesAbout(host, "MatchManager"),
              (std::vector<std::string>{"OnEnable:MatchManager", "Start:MatchManager"}));
}

TEST_F(HostMode, OnlyObjectsOfTheSceneDocumentGetSceneIds)
{
    // Maker has no NetworkIdentity, so Beacon is the document's one networked object and is
    // expected to get scene id 1, although it is listed second and a pickup is made at run time.
    m_Content.Write("scenes/Workshop.json",
                    R"({"objects": [{"name": "Maker", "components": [{"type": "MakesPickupInAwake"}]},
                        {"name": "Beacon", "components": [{"type": "NetworkIdentity"}, {"type": "TestPlayer"}]}]})");
    Device& host = AddHost();
    Device& a = AddClient();
    KeepPlayersAcrossLoads({&host, &a});
    {
        World::Scope scope(host.world());
        host.manager().ServerChangeScene("Workshop");
    }
    ASSERT_TRUE(PumpUntil([&] { return InScene(a, "Workshop", "Beacon"); }));
    Settle(3);
    for (Device* d : {&host, &a})
    {
        NetworkIdentity* beacon = d->world().Find("Beacon")->GetComponent<NetworkIdentity>();
        EXPECT_EQ(beacon->sceneId(), 1u) << d->name();
        GameObject* made = d->world().Find("Pickup(Clone)");
        ASSERT_NE(made, nullptr) << d->name();
        NetworkIdentity* madeIdentity = made->GetComponent<NetworkIdentity>();
        EXPECT_EQ(madeIdentity->sceneId(), 0u) << d->name() << ": made in Awake, not part of the document";
        EXPECT_EQ(madeIdentity->netId(), 0u) << d->name() << ": nobody spawned it";
    }
    // Equal net ids show that the guest's own copy of the scene object was tied to the host's, not
    // left as an unrelated local object.
    EXPECT_EQ(a.world().Find("Beacon")->GetComponent<NetworkIdentity>()->netId(),
              host.world().Find("Beacon")->GetComponent<NetworkIdentity>()->netId());
}

TEST_F(HostMode, RpcsSentBeforeAServerSceneChangeInTheSameFrameAreDelivered)
{
    Device& host = AddHost();
    Device& a = AddClient();
    KeepPlayersAcrossLoads({&host, &a});
    TestPlayer* onHost = HostPlayerOf(a);
    // Kept as a number, so that each device can look up its own copy of this player after the
    // load.
    uint32_t id = onHost->netId();
    {
        // There is no Step between these three calls, which puts both messages and the scene
        // change in one frame.
        World::Scope scope(host.world());
        onHost->Say("before");
        host.manager().ServerChangeScene("Arena");
        // Every client is loading now: an RPC after the change reaches nobody.
        onHost->Say("after");
    }
    ASSERT_TRUE(PumpUntil(
        [&] { return InScene(host, "Arena", "MatchManager") && InScene(a, "Arena", "MatchManager"); }));
    Settle(3);
    // Comparing the whole list catches a lost "before" as well as a delivered "after", and the
    // host's own client is held to the same result as the guest.
    for (Device* d : {&host, &a})
        EXPECT_EQ(d->PlayerWithNetId(id)->said, std::vector<std::string>{"before"}) << d->name();
}
