// What the network layer counts as its own time, and the cached list of an object's networked
// components that its per-tick work reads.
#include "NetTestSupport.h"
#include "net/HandlerClock.h"
#include "net/NetworkServer.h"

using namespace NetTest;

namespace
{
// Burns this thread's CPU time (a sleep would not count).
void Spin(double seconds)
{
    const double until = ThreadCpuSeconds() + seconds;
    // Volatile keeps the compiler from removing the additions as work without effect.
    volatile double sink = 0;
    while (ThreadCpuSeconds() < until)
        for (int i = 0; i < 1000; ++i)
            sink = sink + i;
}
} // namespace

TEST(HandlerClock, AHandlerRunFromAnotherIsCountedOnce)
{
    // The totals keep running across tests, so the checks below use differences from these
    // starting values.
    const double seconds = HandlerScope::TotalSeconds();
    const uint64_t calls = HandlerScope::TotalCalls();
    {
        HandlerScope outer;
        Spin(0.01);
        // Opened while the outer scope is still active. The two spins make 0.02 s of real work;
        // adding the inner 0.01 s a second time would give 0.03 s, the upper limit below.
        HandlerScope inner;
        Spin(0.01);
    }
    EXPECT_EQ(HandlerScope::TotalCalls(), calls + 1);
    const double counted = HandlerScope::TotalSeconds() - seconds;
    EXPECT_GE(counted, 0.02);
    EXPECT_LT(counted, 0.03) << "the inner handler's time was counted twice";
}

class LayerTiming : public NetFixture
{
};

TEST_F(LayerTiming, AnRpcBodyIsHandlerTimeNotNetworkTime)
{
    Device& host = AddHost();
    Device& guest = AddClient();
    TestPlayer* onHost = SpawnOnHost(host, "items/Pickup", "slow");
    TestPlayer* copy = nullptr;
    // The lambda also stores the guest's copy, which the rest of the test uses.
    ASSERT_TRUE(PumpUntil([&] { return (copy = guest.PlayerWithNetId(onHost->netId())) != nullptr; }));
    constexpr double BODY_SECONDS = 0.05;
    copy->onSay = [] { Spin(BODY_SECONDS); };
    // A copy, not a reference, so that it keeps the old values while the guest's statistics move
    // on.
    const NetworkSystem::Stats before = guest.net().stats();
    {
        World::Scope scope(host.world());
        onHost->Say("slow");
    }
    ASSERT_TRUE(PumpUntil([&] { return !copy->said.empty(); }));
    const NetworkSystem::Stats& after = guest.net().stats();
    EXPECT_GE(after.handlerSeconds - before.handlerSeconds, BODY_SECONDS);
    // The difference covers all frames of the wait, so the layer's own work in them has to stay
    // below the length of one body.
    EXPECT_LT(after.frameSeconds - before.frameSeconds, BODY_SECONDS)
        << "the RPC body was counted as the network layer's own time";
}

TEST_F(LayerTiming, TheNetworkedComponentListFollowsAddedAndDestroyedComponents)
{
    Device& host = AddHost();
    GameObject* go = nullptr;
    TestPlayer* added = nullptr;
    std::vector<NetworkBehaviour*> first;
    {
        World::Scope scope(host.world());
        go = &host.world().InstantiateTemplate("items/Pickup");
        const NetworkIdentity& identity = *go->GetComponent<NetworkIdentity>();
        first = identity.networkBehaviours();
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(identity.networkBehaviours(), first) << "an unchanged object gives the same list";

        added = go->AddComponent<TestPlayer>();
        std::vector<NetworkBehaviour*> grown = first;
        // The list is expected to keep its order, with a new component at the end.
        grown.push_back(added);
        EXPECT_EQ(identity.networkBehaviours(), grown);
        host.world().Destroy(*added);
    }
    // The shorter list is checked after two frames, not right after the Destroy call.
    Step(2);
    World::Scope scope(host.world());
    const NetworkIdentity& identity = *go->GetComponent<NetworkIdentity>();
    EXPECT_EQ(identity.networkBehaviours(), first);
    // The list behind behaviours() has to drop the destroyed component as well.
    EXPECT_EQ(identity.behaviours(), first);
}
