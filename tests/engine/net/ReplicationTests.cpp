/*
 * Checks object replication end to end by running a host and its clients as Device objects inside
 * one test. Tests change or spawn objects on the host, pump until the copies with the same net id
 * appear on the clients, then compare fields, hooks, journal lines and manager callbacks. Commands
 * travel the other way, from an owning client to the host. World::Scope selects the device whose
 * world the following calls act in, so code playing one machine is wrapped in that machine's
 * scope. Expected arrivals are polled with PumpUntil, while absences are checked after a fixed
 * Settle.
 */
#include "NetTestSupport.h"
#include "net/EnetEndpoint.h"
#include "net/NetworkServer.h"
#include "net/NetworkTransform.h"
#include "net/PoseCodec.h"

#include "core/Log.h"

#include <cmath>

using namespace NetTest;

namespace
{
// Keeps the journal's own order and returns what follows the prefix, so "OnStartClient:first" with
// the prefix "OnStartClient:" gives "first". An object with an empty name still adds an empty
// string, which lets callers count unnamed players.
std::vector<std::string> NamesInStartOrder(Device& d, const std::string& prefix)
{
    std::vector<std::string> names;
    // rfind with position 0 can match only at the start of the line, so a prefix that appears
    // later in a line is not picked up.
    for (const std::string& line : Journal::For(d.world()))
        if (line.rfind(prefix, 0) == 0)
            names.push_back(line.substr(prefix.size()));
    return names;
}
} // namespace

class Replication : public NetFixture
{
};

TEST_F(Replication, HostsLocalClientPassesThroughConnectReadyAndAddPlayer)
{
    Device& host = AddHost();
    ASSERT_TRUE(PumpUntil([&] { return LocalPlayer(host) != nullptr; }));
    const auto& calls = host.manager().calls;
    std::vector<std::string> expected = {"StartServer",        "StartHost",     "StartClient",
                                         "ServerConnect:0",    "ClientConnect", "ServerReady:0",
                                         "ServerAddPlayer:0:0"};
    // Guards the iterator range below: with fewer than seven calls, begin() + 7 would run past the
    // end of the vector.
    ASSERT_GE(calls.size(), expected.size());
    // Only the first seven calls are compared, so callbacks that come after the player is added do
    // not break the test.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + static_cast<long>(expected.size())),
              expected);
    TestPlayer* p = LocalPlayer(host);
    EXPECT_TRUE(p->isServer() && p->isClient() && p->isLocalPlayer() && p->hasAuthority());
    EXPECT_EQ(host.manager().numPlayers(), 1);
    // Exactly one entry proves the local player start ran once; the entry is empty because this
    // player has no name.
    EXPECT_EQ(NamesInStartOrder(host, "OnStartLocalPlayer:"), std::vector<std::string>{""});
}

TEST_F(Replication, SpawnCarriesTheInitialStateWithoutRunningHooks)
{
    Device& host = AddHost();
    Device& a = AddClient();
    Device& b = AddClient();

    TestPlayer* onHost;
    {
        // The template is instantiated and filled in before Spawn, so the values belong to the
        // object's initial state and not to a later update.
        World::Scope scope(host.world());
        GameObject& go = host.world().InstantiateTemplate("items/Pickup");
        go.transform().SetPosition({4, 0, 2});
        onHost = go.GetComponent<TestPlayer>();
        // The fields are written directly instead of through the setters. A setter would run the
        // host's hook, and the test ends by checking that no hook ran on the host either.
        onHost->m_Name = "crate";
        onHost->m_Tank = 3;
        onHost->m_Color = Color(0.5f, 0.25f, 1, 1);
        onHost->m_Scores = {7, -1, 9};
        ASSERT_TRUE(NetworkServer::Spawn(go));
    }
    // The net id is the same on every device, so it is the key for finding each client's copy of
    // this object.
    uint32_t id = onHost->netId();
    for (Device* d : {&a, &b})
    {
        ASSERT_TRUE(PumpUntil([&] { return d->PlayerWithNetId(id) != nullptr; })) << d->name();
        TestPlayer* copy = d->PlayerWithNetId(id);
        EXPECT_EQ(copy->m_Name, "crate");
        EXPECT_EQ(copy->m_Tank, 3);
        EXPECT_EQ(copy->m_Color, Color(0.5f, 0.25f, 1, 1));
        EXPECT_EQ(copy->m_Scores, (std::vector<int>{7, -1, 9}));
        EXPECT_TRUE(copy->hooks.empty()) << "initial state must not run hooks";
        // The position is compared within the codec's precision, while the name, the tank, the
        // colour and the scores must match exactly.
        EXPECT_LE(glm::length(copy->transform().position() - glm::vec3(4, 0, 2)),
                  PoseCodec::POSITION_PRECISION);
        EXPECT_TRUE(copy->isClient());
        EXPECT_FALSE(copy->isServer());
        EXPECT_FALSE(copy->hasAuthority());
        EXPECT_EQ(copy->GetComponent<NetworkIdentity>()->templateId(), "items/Pickup");
    }
    EXPECT_TRUE(onHost->hooks.empty());
}

TEST_F(Replication, UpdatesCarryDirtyFieldsInOrderAndHooksReplaceTheStore)
{
    Device& host = AddHost();
    Device& a = AddClient();
    TestPlayer* onHost = SpawnOnHost(host, "Player", "p");
    uint32_t id = onHost->netId();
    ASSERT_TRUE(PumpUntil([&] { return a.PlayerWithNetId(id) != nullptr; }));
    TestPlayer* copy = a.PlayerWithNetId(id);

    // One change per network tick: the client's hook sees every value, in order.
    int framesPerTick = static_cast<int>(std::ceil(60.0 / host.net().tickRate())) + 1;
    // Stepping past a whole tick between two sets keeps the changes apart; two names set within
    // one tick could reach the client as a single value. At a tick rate of 20, for example, 60 /
    // 20 = 3 frames make a tick and one more is added, giving 4.
    for (const char* name : {"a", "b", "c"})
    {
        World::Scope scope(host.world());
        onHost->SetName(name);
        Step(framesPerTick);
    }
    {
        World::Scope scope(host.world());
        onHost->SetScore(42); // no hook: stored directly
        onHost->SetTank(2);
    }
    // Both fields are awaited together, since the hook list checked next is complete only once the
    // tank change has arrived.
    ASSERT_TRUE(PumpUntil([&] { return copy->m_Score == 42 && copy->m_Tank == 2; }));
    EXPECT_EQ(copy->m_Name, "c");
    // The score leaves no entry because it has no hook. The stored name and tank show that the
    // client's hooks did the storing for those fields.
    EXPECT_EQ(copy->hooks, (std::vector<std::string>{"name:a", "name:b", "name:c", "tank:2"}));

    // A hook may refuse: -1 reaches the client's hook, which keeps the old value.
    {
        World::Scope scope(host.world());
        onHost->SetTank(-1);
        // The score acts as the arrival marker. The client refuses the tank value, so its m_Tank
        // stays 2 and gives nothing to wait for; once 43 shows up, the tank change set beside it
        // has been handled too.
        onHost->SetScore(43);
    }
    ASSERT_TRUE(PumpUntil([&] { return copy->m_Score == 43; }));
    EXPECT_EQ(copy->hooks.back(), "tank:-1");
    EXPECT_EQ(copy->m_Tank, 2);
    // On the host the hook runs once, before the store; the store follows regardless.
    EXPECT_EQ(onHost->hooks, (std::vector<std::string>{"name:a", "name:b", "name:c", "tank:2", "tank:-1"}));
    EXPECT_EQ(onHost->m_Tank, -1);

    // Setting an unchanged value sends nothing, and the host hook still runs once per set.
    uint64_t updates = a.net().stats().updatesApplied;
    {
        World::Scope scope(host.world());
        onHost->SetScore(43);
    }
    // An update that is not sent cannot be polled for, so the network gets time to deliver one and
    // the counter is compared with its value from before the set.
    Settle(10);
    EXPECT_EQ(a.net().stats().updatesApplied, updates);
}

// Client setters store the value without sending it, and the next server update overwrites only
// the fields it carries. The score goes 99, then 5, while the name stays "local" because the host
// never changed its own name.
TEST_F(Replication, PureClientWritesStayLocalUntilTheServerValueArrives)
{
    Device& host = AddHost();
    Device& a = AddClient();
    TestPlayer* mine = LocalPlayer(a);
    TestPlayer* onHost = HostPlayerOf(a);
    {
        World::Scope scope(a.world());
        mine->SetScore(99);
        mine->SetName("local");
    }
    EXPECT_EQ(mine->m_Score, 99);
    EXPECT_TRUE(mine->hooks.empty()) << "a pure client does not run hooks from its own setter";
    // Gives a wrongly sent score time to reach the host before the host's copy is checked for its
    // untouched 0.
    Settle(10);
    EXPECT_EQ(onHost->m_Score, 0);
    {
        World::Scope scope(host.world());
        onHost->SetScore(5);
    }
    ASSERT_TRUE(PumpUntil([&] { return mine->m_Score == 5; }));
    EXPECT_EQ(mine->m_Name, "local");
}

// A command goes from the owner's copy to the same object on the host, and the field it changes
// there then replicates to the other clients. The test follows the score along that path, then
// tries the same call from a client that does not own the object.
TEST_F(Replication, CommandsRunOnTheServerOnlyFromTheOwner)
{
    Device& host = AddHost();
    Device& a = AddClient();
    Device& b = AddClient();
    TestPlayer* aOnHost = HostPlayerOf(a);
    TestPlayer* aOnB = b.PlayerWithNetId(aOnHost->netId());
    // The lookup above may still give null, because a's player can reach b later than b's own
    // player does. The predicate therefore assigns aOnB again on each try, and the pointer is
    // valid once the wait succeeds.
    ASSERT_TRUE(PumpUntil([&] { return (aOnB = b.PlayerWithNetId(aOnHost->netId())) != nullptr; }));

    {
        World::Scope scope(a.world());
        LocalPlayer(a)->SendSetScore(17);
    }
    // The host's copy proves the command ran; b's copy proves the result was replicated onward to
    // a client that took no part in it.
    ASSERT_TRUE(PumpUntil([&] { return aOnHost->m_Score == 17 && aOnB->m_Score == 17; }));

    // b has no authority over a's player: its own side refuses to send.
    {
        LogCapture log;
        World::Scope scope(b.world());
        aOnB->SendSetScore(1000);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "no authority"));
    }
    // The error above shows that the sending side refused; the wait and the score of 17 show that
    // nothing reached the host all the same.
    Settle(10);
    EXPECT_EQ(aOnHost->m_Score, 17);

    // The host's own player's commands run at once.
    {
        World::Scope scope(host.world());
        LocalPlayer(host)->SendSetScore(3);
    }
    // There is no pumping between the send and this check, so it holds only if the host's command
    // runs inside the call itself.
    EXPECT_EQ(LocalPlayer(host)->m_Score, 3);
}

// Compares the whole list of received texts on each device, so a lost, doubled or reordered call
// fails the test. The host is included because its local client receives the RPCs as well.
TEST_F(Replication, RpcsReachEveryClientInOrderAndCommandsCanTriggerThem)
{
    Device& host = AddHost();
    Device& a = AddClient();
    Device& b = AddClient();
    TestPlayer* onHost = HostPlayerOf(a);
    uint32_t id = onHost->netId();
    ASSERT_TRUE(PumpUntil([&] { return b.PlayerWithNetId(id) != nullptr; }));
    std::vector<std::string> expected;
    {
        World::Scope scope(host.world());
        for (int i = 0; i < 30; ++i)
        {
            onHost->Say(std::to_string(i));
            expected.push_back(std::to_string(i));
        }
        // Sent after the thirty texts but before the command that causes the echo. With ordered
        // delivery the arrays have therefore arrived once the echo is there, and they need no wait
        // of their own.
        onHost->SendArrays({Color(0, 0.5f, 0, 1), Color(1, 1, 1, 1)}, {3, 4, -5});
    }
    {
        World::Scope scope(a.world());
        LocalPlayer(a)->SendSay("hi");
    }
    // The echo comes last: the host had already issued its thirty texts before a's command could
    // reach it, which makes 31 entries in all.
    expected.push_back("echo:hi");
    for (Device* d : {&host, &a, &b})
    {
        TestPlayer* p = d->PlayerWithNetId(id);
        ASSERT_TRUE(PumpUntil([&] { return p->said.size() >= expected.size(); })) << d->name();
        EXPECT_EQ(p->said, expected) << d->name();
        // The text matches two colours, three integers, the 0.5 of the first colour and the last
        // integer, -5. A single entry also shows that the call ran once.
        EXPECT_EQ(p->arrays, std::vector<std::string>{"2/3:0.500000:-5"}) << d->name();
    }
}

// Covers both directions: a client calling an RPC, and a server without a local client sending a
// command. Each must log its own error and leave the state alone.
TEST_F(Replication, SendingOnTheWrongSideLogsAnErrorAndSendsNothing)
{
    Device& host = AddHost();
    Device& a = AddClient();
    TestPlayer* mine = LocalPlayer(a);
    {
        LogCapture log;
        World::Scope scope(a.world());
        mine->Say("from a client");
        EXPECT_TRUE(log.Contains(LogLevel::Error, "RPC RpcSay was sent with no server running"));
    }
    // A server without a client cannot send commands.
    Device server(m_Content, "dedicated");
    {
        World::Scope scope(server.world());
        server.manager().SetNetworkPort(0);
        ASSERT_TRUE(server.manager().StartServer());
        GameObject& go = server.world().InstantiateTemplate("Player");
        ASSERT_TRUE(NetworkServer::Spawn(go));
        // Capturing starts only after the server is up and the object is spawned, so the expected
        // error has to come from the command call below.
        LogCapture log;
        go.GetComponent<TestPlayer>()->SendSetScore(4);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "command CmdSetScore was sent with no client running"));
        EXPECT_EQ(go.GetComponent<TestPlayer>()->m_Score, 0);
    }
    // Gives the client's RPC time to arrive if it had been sent after all, before the host's
    // players are checked for received texts.
    Settle(5);
    for (TestPlayer* p : host.All<TestPlayer>())
        EXPECT_TRUE(p->said.empty());
}

TEST_F(Replication, ServerOnlyAndClientOnlyGuardsWarnAndDoNothing)
{
    AddHost();
    Device& a = AddClient();
    TestPlayer* mine = LocalPlayer(a);
    {
        LogCapture log;
        World::Scope scope(a.world());
        mine->ClearReady();
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "server-only function"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "TestPlayer::ClearReady()"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "was called on a client"));
        // The score is the visible trace of the guarded function, so a value still at 0 means the
        // body was skipped and not merely warned about.
        EXPECT_EQ(mine->m_Score, 0);
    }
    Device server(m_Content, "dedicated");
    // This scope lasts to the end of the test. The server device is declared before it and so is
    // destroyed after it, which keeps the world alive for as long as the scope refers to it.
    World::Scope scope(server.world());
    server.manager().SetNetworkPort(0);
    ASSERT_TRUE(server.manager().StartServer());
    GameObject& go = server.world().InstantiateTemplate("Player");
    LogCapture log;
    go.GetComponent<TestPlayer>()->OnEnterGameScene();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "client-only function"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "OnEnterGameScene"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "was called on a server"));
    EXPECT_EQ(go.GetComponent<TestPlayer>()->m_Score, 0);
}

// Objects are spawned, changed and destroyed before the last client joins. That client must
// receive the present state only: the score of 12 set after the spawn, and no trace of the
// destroyed third object.
TEST_F(Replication, LateJoinerGetsEveryLiveObjectInSpawnOrderWithCurrentState)
{
    Device& host = AddHost();
    Device& a = AddClient();
    TestPlayer* first = SpawnOnHost(host, "items/Pickup", "first");
    TestPlayer* second = SpawnOnHost(host, "Player", "second");
    TestPlayer* third = SpawnOnHost(host, "items/Pickup", "third");
    {
        World::Scope scope(host.world());
        second->SetScore(12);
        NetworkServer::Destroy(third->gameObject());
    }
    // Lets the change and the destruction go through before the new client connects, so they are
    // history by the time it joins.
    Settle(5);
    Device& late = AddClient();
    ASSERT_TRUE(PumpUntil([&] { return late.PlayerWithNetId(second->netId()) != nullptr; }));
    Settle(5);
    // Host player, a's player, first, second, then the late joiner's own player.
    std::vector<std::string> order = NamesInStartOrder(late, "OnStartClient:");
    // Players have no name, so the empty strings stand for the three of them. A missing "third"
    // shows that the destroyed object was never started here, not even briefly.
    EXPECT_EQ(order, (std::vector<std::string>{"", "", "first", "second", ""}));
    EXPECT_EQ(late.PlayerWithNetId(second->netId())->m_Score, 12);
    EXPECT_EQ(late.PlayerWithNetId(first->netId())->m_Name, "first");
    EXPECT_EQ(late.All<TestPlayer>().size(), 5u);
    (void)a;
}

TEST_F(Replication, DestroyRemovesTheObjectEverywhere)
{
    Device& host = AddHost();
    Device& a = AddClient();
    TestPlayer* p = SpawnOnHost(host, "items/Pickup", "gone");
    uint32_t id = p->netId();
    ASSERT_TRUE(PumpUntil([&] { return a.PlayerWithNetId(id) != nullptr; }));
    {
        // Spawning an object that is already on the network changes nothing.
        World::Scope scope(host.world());
        // A second Spawn reports success and keeps the net id, so callers may repeat it without
        // creating another object.
        EXPECT_TRUE(NetworkServer::Spawn(p->gameObject()));
        EXPECT_EQ(p->netId(), id);
    }
    Settle(5);
    // Three objects are the two players and the pickup; a repeated spawn message that made another
    // copy would give four.
    EXPECT_EQ(a.All<TestPlayer>().size(), 3u);
    {
        World::Scope scope(host.world());
        NetworkServer::Destroy(p->gameObject());
    }
    ASSERT_TRUE(PumpUntil([&] { return a.PlayerWithNetId(id) == nullptr; }));
    Settle(2);
    for (Device* d : {&host, &a})
    {
        auto lines = Journal::For(d->world());
        // Counting the journal lines catches a destroy callback that runs twice, which a missing
        // net id alone would not show.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "OnNetworkDestroy:gone"), 1) << d->name();
        // Searching by name finds a copy that lost its net id but was left behind in the world.
        for (TestPlayer* t : d->All<TestPlayer>())
            EXPECT_NE(t->m_Name, "gone") << d->name();
    }
}

// Ownership comes from the connection passed at spawn. When that connection ends, its player and
// the extra object it owns must vanish from the host and the other client, while the players of
// the host and b remain.
TEST_F(Replication, ADroppedConnectionsOwnedObjectsAreDestroyedEverywhere)
{
    Device& host = AddHost();
    Device& a = AddClient();
    Device& b = AddClient();
    NetworkConnection* aConn = HostPlayerOf(a)->connectionToClient();
    ASSERT_NE(aConn, nullptr);
    // The ids are copied out while the objects exist. After the client stops, the test works with
    // these numbers alone, since the connection and the owned object may no longer be there to
    // read.
    int aId = aConn->connectionId();
    uint32_t aPlayer = HostPlayerOf(a)->netId();
    TestPlayer* owned = SpawnOnHost(host, "items/Pickup", "owned", aConn);
    uint32_t ownedId = owned->netId();
    ASSERT_TRUE(PumpUntil([&] { return a.PlayerWithNetId(ownedId) && b.PlayerWithNetId(ownedId); }));
    EXPECT_TRUE(a.PlayerWithNetId(ownedId)->hasAuthority());
    EXPECT_FALSE(b.PlayerWithNetId(ownedId)->hasAuthority());

    {
        World::Scope scope(a.world());
        a.manager().StopClient();
    }
    ASSERT_TRUE(PumpUntil([&] { return host.manager().Called("ServerDisconnect:" + std::to_string(aId)); }));
    ASSERT_TRUE(PumpUntil([&] { return !b.PlayerWithNetId(ownedId) && !b.PlayerWithNetId(aPlayer); }));
    Settle(2);
    EXPECT_EQ(host.PlayerWithNetId(ownedId), nullptr);
    EXPECT_EQ(host.PlayerWithNetId(aPlayer), nullptr);
    EXPECT_EQ(host.manager().numPlayers(), 2);
    EXPECT_TRUE(a.All<TestPlayer>().empty()) << "a stopped client destroys its copies";
}

// The host loads a new scene, the clients follow, and objects that are part of the scene are
// paired across devices by net id. Comparing names under the same id shows that the pairing did
// not mix up two scene objects.
TEST_F(Replication, SceneChangeIsFollowedByEveryClientAndSceneObjectsMatchById)
{
    Device& host = AddHost();
    Device& a = AddClient();
    Device& b = AddClient();
    uint32_t aPlayer = HostPlayerOf(a)->netId();
    // Players are kept across the load (like lobby records).
    for (Device* d : {&host, &a, &b})
        for (TestPlayer* p : d->All<TestPlayer>())
            d->world().DontDestroyOnLoad(p->gameObject());
    {
        World::Scope scope(host.world());
        host.manager().ServerChangeScene("Arena");
    }
    // Finding the object is not enough: isClient() must hold as well, which shows that the scene
    // object has joined the network on that device and has not merely been loaded.
    auto inArena = [&](Device& d)
    {
        for (TestPlayer* p : d.All<TestPlayer>())
            if (p->gameObject().name() == "MatchManager" && p->isClient())
                return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil([&] { return inArena(host) && inArena(a) && inArena(b); }));
    Settle(3);
    EXPECT_TRUE(host.manager().Called("ServerSceneChanged:Arena"));
    for (Device* d : {&host, &a, &b})
    {
        EXPECT_EQ(d->world().activeSceneName(), "Arena") << d->name();
        EXPECT_TRUE(d->manager().Called("ClientSceneChanged:Arena")) << d->name();
        EXPECT_NE(d->PlayerWithNetId(aPlayer), nullptr) << "the kept player survives on " << d->name();
    }
    TestPlayer* managerOnHost = host.world().Find("MatchManager")->GetComponent<TestPlayer>();
    TestPlayer* managerOnA = a.PlayerWithNetId(managerOnHost->netId());
    ASSERT_NE(managerOnA, nullptr);
    EXPECT_EQ(managerOnA->gameObject().name(), "MatchManager");
    EXPECT_TRUE(managerOnA->startedAsClient) << "a scene object's start already sees is-client";
    EXPECT_TRUE(managerOnHost->startedAsServer);
    EXPECT_TRUE(managerOnHost->startedAsClient) << "the host's local client has it before its start";
    // Find takes a path through the parent, while the object's own name is only the last part,
    // which is why the copy is compared with "Mine". A second scene object shows that the ids
    // match for more than one.
    TestPlayer* mineOnHost = host.world().Find("Hazard/Mine")->GetComponent<TestPlayer>();
    EXPECT_EQ(a.PlayerWithNetId(mineOnHost->netId())->gameObject().name(), "Mine");

    // Scene objects then take state and RPCs like spawned ones.
    {
        World::Scope scope(host.world());
        managerOnHost->SetScore(8);
        managerOnHost->Say("round");
    }
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            TestPlayer* onB = b.PlayerWithNetId(managerOnHost->netId());
            return onB && onB->m_Score == 8 && onB->said == std::vector<std::string>{"round"};
        }));
    EXPECT_EQ(managerOnHost->said, std::vector<std::string>{"round"});
}

TEST_F(Replication, AClientDroppingMidGameIsSeenByTheServersDisconnectCallback)
{
    Device& host = AddHost();
    Device& a = AddClient();
    // Read before the device is erased, because the reference a dangles afterwards and the host
    // drops the connection.
    int id = HostPlayerOf(a)->connectionToClient()->connectionId();
    // The client device goes away mid-game: its world is torn down.
    m_Devices.erase(std::find_if(m_Devices.begin(), m_Devices.end(), [&](auto& d) { return d.get() == &a; }));
    ASSERT_TRUE(PumpUntil([&] { return host.manager().Called("ServerDisconnect:" + std::to_string(id)); }));
    EXPECT_EQ(host.manager().numPlayers(), 1);
}

TEST_F(Replication, ARefusedConnectionIsClosed)
{
    Device& host = AddHost();
    host.manager().refuseConnections = true;
    // The false argument is used where the client is not expected to join; this test waits for its
    // disconnect instead of for a player.
    Device& a = AddClient(false);
    ASSERT_TRUE(PumpUntil([&] { return a.manager().Called("ClientDisconnect"); }));
    EXPECT_FALSE(a.manager().clientActive());
    EXPECT_EQ(host.manager().numPlayers(), 1);
}

// Moves one object on the host and one on the client that owns it, and checks that each motion
// reaches the devices that do not simulate it.
TEST_F(Replication, TransformsFollowAuthority)
{
    Device& host = AddHost();
    Device& a = AddClient();
    Device& b = AddClient();
    // Server-authoritative: simulated on the host, followed by clients.
    TestPlayer* pickup = SpawnOnHost(host, "items/Pickup", "pickup");
    // Client-authoritative: simulated on a, applied on the host, relayed to b.
    TestPlayer* tank = SpawnOnHost(host, "items/Pickup", "tank", HostPlayerOf(a)->connectionToClient());
    ASSERT_TRUE(
        PumpUntil([&] { return b.PlayerWithNetId(tank->netId()) && a.PlayerWithNetId(tank->netId()); }));
    TestPlayer* tankOnA = a.PlayerWithNetId(tank->netId());
    // The speed is sampled during the motion and its maximum kept, because the objects stand still
    // once the loop ends.
    float fastestSeenOnB = 0;
    for (int i = 0; i < 60; ++i)
    {
        // The last pass has i = 59, so the pickup stops at 59 * 0.1 = 5.9 and the tank at 59 * 0.2
        // = 11.8, the end positions awaited below.
        pickup->transform().SetPosition({i * 0.1f, 0, 0});
        tankOnA->transform().SetPosition({0, 0, i * 0.2f});
        Step(1);
        fastestSeenOnB = std::max(
            fastestSeenOnB,
            glm::length(b.PlayerWithNetId(tank->netId())->GetComponent<NetworkTransform>()->velocity()));
    }
    // The tolerance is smaller than one step of either object. The pickup's pose before the last,
    // 5.8, is 0.1 away from 5.9 and does not pass, so the final pose must really arrive.
    auto near = [](glm::vec3 p, glm::vec3 q) { return glm::length(p - q) < 0.05f; };
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            return near(b.PlayerWithNetId(pickup->netId())->transform().position(), {5.9f, 0, 0}) &&
                   near(a.PlayerWithNetId(pickup->netId())->transform().position(), {5.9f, 0, 0}) &&
                   near(tank->transform().position(), {0, 0, 11.8f}) &&
                   near(b.PlayerWithNetId(tank->netId())->transform().position(), {0, 0, 11.8f});
        }));
    // 0.2 per frame at 60 frames a second.
    EXPECT_NEAR(fastestSeenOnB, 12.0f, 1.0f);
    // The owner is never moved by its own echoed poses.
    EXPECT_EQ(tankOnA->transform().position(), glm::vec3(0, 0, 11.8f));
}

TEST_F(Replication, AClientJoiningDuringAGameLoadsTheNetworkSceneFirst)
{
    Device& host = AddHost();
    // Without this the host's player would be lost in the scene load, and the player count at the
    // end would not come to two.
    for (TestPlayer* p : host.All<TestPlayer>())
        host.world().DontDestroyOnLoad(p->gameObject());
    {
        World::Scope scope(host.world());
        host.manager().ServerChangeScene("Arena");
    }
    ASSERT_TRUE(PumpUntil([&] { return host.world().activeSceneName() == "Arena"; }));
    TestPlayer* managerOnHost = host.world().Find("MatchManager")->GetComponent<TestPlayer>();
    {
        World::Scope scope(host.world());
        // Set after the load and before the client joins, so 31 on the late copy shows current
        // state laid over the scene's own object.
        managerOnHost->SetScore(31);
    }
    Settle(2);
    Device& late = AddClient();
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            TestPlayer* m = late.PlayerWithNetId(managerOnHost->netId());
            return m && m->m_Score == 31;
        }));
    EXPECT_EQ(late.world().activeSceneName(), "Arena");
    EXPECT_EQ(late.PlayerWithNetId(managerOnHost->netId())->gameObject().name(), "MatchManager");
    EXPECT_TRUE(late.manager().Called("ClientSceneChanged:Arena"));
    // The late joiner's own player is there once.
    Settle(5);
    EXPECT_EQ(late.net().localPlayers().size(), 1u);
    EXPECT_EQ(host.manager().numPlayers(), 2);
}

// The host shuts down while it is still handling a's disconnect. The remaining client must be
// told, and the host must end without any player objects.
TEST_F(Replication, StoppingTheHostFromInsideADisconnectCallbackIsSafe)
{
    Device& host = AddHost();
    Device& a = AddClient();
    Device& b = AddClient();
    host.manager().stopHostOnDisconnect = true;
    {
        World::Scope scope(a.world());
        a.manager().StopClient();
    }
    ASSERT_TRUE(PumpUntil([&] { return !host.manager().isNetworkActive(); }));
    ASSERT_TRUE(PumpUntil([&] { return b.manager().Called("ClientDisconnect"); }));
    EXPECT_TRUE(host.manager().Called("StopServer"));
    Settle(3);
    EXPECT_TRUE(host.All<TestPlayer>().empty());
}

TEST_F(Replication, AFullServerRefusesFurtherClientsAndAMissingServerTimesOut)
{
    Device& host = AddHost();
    // The host is stopped and started again so that the new limit is in place before the server
    // runs.
    host.manager().StopHost();
    host.manager().SetMaxConnections(1);
    {
        World::Scope scope(host.world());
        ASSERT_TRUE(host.manager().StartHost());
    }
    // The host's local client does not use up the single slot: a still gets in, which makes two
    // players, and only b is turned away.
    Device& a = AddClient();
    Device& b = AddClient(false);
    ASSERT_TRUE(PumpUntil([&] { return b.manager().Called("ClientDisconnect"); }));
    EXPECT_EQ(host.manager().numPlayers(), 2);
    EXPECT_TRUE(a.manager().clientActive());

    // Nobody listens on this port: the connection attempt ends with a timeout error.
    m_Devices.push_back(std::make_unique<Device>(m_Content, "lonely"));
    // The vector holds pointers to devices, so growing it does not move them and the references
    // host, a and b stay valid.
    Device& lonely = *m_Devices.back();
    lonely.manager().SetNetworkPort(Engine::Net::EnetEndpoint::FindFreePort());
    {
        World::Scope scope(lonely.world());
        LogCapture log;
        lonely.manager().SetConnectionTimeoutMs(300);
        ASSERT_TRUE(lonely.manager().StartClient());
        ASSERT_TRUE(PumpUntil([&] { return lonely.manager().Called("ClientDisconnect"); }, 10.0));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Timeout"));
    }
    EXPECT_FALSE(lonely.manager().clientActive());
}
