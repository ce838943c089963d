// Pickups on a host: the trigger waits a frame, one pickup gives one effect, strong hits set it
// off, and seekers slide towards the tanks around them.
#include "ArenaMatch.h"
#include "core/Log.h"
#include "core/Random.h"
#include "effects/Effect.h"
#include "physics/Collider.h"
#include "physics/SphereCollider.h"
#include "pickups/CrateSpawner.h"
#include "pickups/CurrencyPickup.h"
#include "pickups/ShieldPickup.h"
#include "pickups/TankSeeker.h"

#include <set>

namespace VostrelTest
{
namespace
{
using Vostrel::Pickups::CurrencyPickup;
using Vostrel::Pickups::PickupBase;
using Vostrel::Pickups::TankSeeker;

class PickupTest : public ArenaMatch
{
protected:
    void SetUp() override { StartMatch(); }
    // Both tanks on the field, well apart, unless a test moves them.
    void Park()
    {
        Place(Tank(0), {-20, 0, 0});
        Place(Tank(1), {20, 0, 0});
    }
};

TEST_F(PickupTest, IsNotCollectedInTheHostsFirstFrameButOnTheNextContact)
{
    Park();
    TankManager& ann = Tank(0);
    std::vector<std::string> names;
    ann.onPickupCollected.Add([&](const std::string& name) { names.push_back(name); });
    Engine::Ref<PickupBase> pickup = &SpawnWith<PickupBase>("pickups/ShieldPickup", {-20, 0, 0});
    Engine::Collider* trigger = pickup->GetComponent<Engine::Collider>();
    EXPECT_FALSE(trigger->enabled()) << "switched off from creation";
    host().RunFrames(1);
    ASSERT_TRUE(pickup) << "collected in its first frame";
    EXPECT_FALSE(trigger->enabled());
    EXPECT_EQ(ann.health()->shieldLevel(), 0);
    host().RunFrames(4);
    EXPECT_FALSE(pickup) << "the tank sitting on it collects it once the trigger is on";
    EXPECT_EQ(ann.health()->shieldLevel(), 25);
    EXPECT_EQ(names, std::vector<std::string>{"Shield"}) << "the collector is told what it picked up";
    EXPECT_EQ(All<Vostrel::Effects::Effect>().size(), 1u) << "the collection effect plays on the host";
    host().RunFor(3);
    EXPECT_TRUE(All<Vostrel::Effects::Effect>().empty()) << "and goes when it is over";
}

TEST_F(PickupTest, ATankDrivingIntoADroppedPickupWhoseTriggerIsOnCollectsIt)
{
    // Every pickup of the arenas' drop table, made as the crate spawner makes it, lying with its
    // trigger on before the tank comes: driven by its own movement (the host's own tank), or
    // moved kinematically to each pose another device sends (a guest's tank as the host sees it).
    Park();
    TankManager& ann = Tank(0);
    Engine::Rigidbody& body = *ann.movement()->rigidbody();
    int told = 0;
    ann.onPickupCollected.Add([&](const std::string&) { ++told; });
    auto& spawner = *host()
                         .world()
                         .content()
                         .Template("pickups/CrateSpawner")
                         .GetComponent<Vostrel::Pickups::CrateSpawner>();
    ASSERT_FALSE(spawner.m_PowerupsToSpawn.empty());
    for (bool followed : {false, true})
        for (const Vostrel::Pickups::PowerupDefinition& drop : spawner.m_PowerupsToSpawn)
        {
            SCOPED_TRACE(std::string(followed ? "followed " : "driven ") + drop.name);
            Place(ann, {-20, 0, -8}, 180); // already facing where it will go
            Engine::Ref<PickupBase> pickup(host()
                                               .world()
                                               .Instantiate(*drop.powerupTemplate,
                                                            kField + glm::vec3(-20, 0, 0),
                                                            Engine::Mathf::Identity)
                                               .GetComponent<PickupBase>());
            ASSERT_TRUE(pickup);
            host().RunFor(0.5f);
            ASSERT_TRUE(pickup) << "collected before the tank came";
            ASSERT_TRUE(pickup->GetComponent<Engine::Collider>()->enabled());
            const int before = told;
            body.SetIsKinematic(followed);
            for (float t = 0; t < 2 && pickup; t += HostMatch::kFrame)
                if (followed)
                {
                    body.MovePosition(body.position() + glm::vec3(0, 0, 6 * HostMatch::kFrame));
                    host().RunFrames(1);
                }
                else
                    Steer(ann, {0, 1}, HostMatch::kFrame);
            body.SetIsKinematic(false);
            EXPECT_FALSE(pickup) << "never collected; the tank stopped at "
                                 << ann.transform().position().z - kField.z;
            EXPECT_EQ(told, before + 1);
            if (pickup)
                Engine::Destroy(pickup->gameObject());
            host().RunFrames(1);
        }
}

TEST_F(PickupTest, ASecondShieldReplacesWhatIsLeftOfTheFirst)
{
    Park();
    TankManager& ann = Tank(0);
    SpawnWith<PickupBase>("pickups/ShieldPickup", {-20, 0, 0});
    host().RunFrames(5);
    ASSERT_EQ(ann.health()->shieldLevel(), 25);
    ann.health()->SetDamagedBy(1, "test");
    ann.health()->Damage(15);
    ASSERT_EQ(ann.health()->shieldLevel(), 10);
    SpawnWith<PickupBase>("pickups/ShieldPickup", {-20, 0, 0});
    host().RunFrames(5);
    EXPECT_EQ(ann.health()->shieldLevel(), 25) << "not 35";
}

TEST_F(PickupTest, TwoTanksTouchingInOneStepGetOneGrant)
{
    Place(Tank(0), {-1.4f, 0, 0});
    Place(Tank(1), {1.4f, 0, 0}, 180);
    int told = 0;
    for (int i = 0; i < 2; ++i)
        Tank(i).onPickupCollected.Add([&](const std::string&) { ++told; });
    // The trigger reaches over both hulls: both touch it in the step it switches on.
    Engine::GameObject& go = Spawn("pickups/ShieldPickup", {0, 0, 0});
    go.GetComponent<Engine::SphereCollider>()->SetRadius(2.5f);
    host().RunFrames(6);
    float shields = Tank(0).health()->shieldLevel() + Tank(1).health()->shieldLevel();
    EXPECT_EQ(shields, 25);
    EXPECT_EQ(told, 1);
}

TEST_F(PickupTest, AHitBelowTheMinimumLeavesItAndOneAtTheMinimumSetsItOff)
{
    Park();
    TankManager& bea = Tank(1);
    Place(bea, {0, 0, 2.5f}); // inside the pickup's own blast
    Engine::Ref<PickupBase> pickup = &SpawnWith<PickupBase>("pickups/NitroPickup", {0, 0, 0});
    host().RunFrames(3);
    ASSERT_TRUE(pickup->isAlive());
    glm::vec3 at = pickup->GetPosition();

    Blast(at, 44, 0);
    host().RunFrames(1);
    ASSERT_TRUE(pickup);
    EXPECT_TRUE(pickup->isAlive());
    float before = bea.health()->currentHealth();

    Blast(at, 45, 0);
    EXPECT_FALSE(pickup->isAlive());
    host().RunFrames(1);
    EXPECT_FALSE(pickup) << "destroyed over the network";
    EXPECT_LT(bea.health()->currentHealth(), before) << "its own blast reaches the tank beside it";
    EXPECT_EQ(bea.health()->lastDamagedByPlayerNumber(), 0) << "credited to the shooter of the pickup";
}

TEST_F(PickupTest, CurrencyComesInStepsUpToButNotIncludingTheMaximum)
{
    Park();
    CurrencyPickup& coins = SpawnWith<CurrencyPickup>("pickups/CurrencyPickup", {0, 0, 10});
    std::set<int> seen;
    for (int i = 0; i < 3000; ++i)
        seen.insert(coins.DrawAmount());
    std::set<int> expected;
    for (int amount = 20; amount <= 195; amount += 5)
        expected.insert(amount);
    EXPECT_EQ(seen, expected);

    struct Case
    {
        int min, max, increment, expected;
        bool error;
    } cases[] = {
        {20, 200, 0, 20, true}, {20, 200, -5, 20, true}, {20, 24, 5, 20, false}, {50, 50, 5, 50, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.increment);
        coins.m_MinimumCurrency = c.min;
        coins.m_MaximumCurrency = c.max;
        coins.m_CurrencyIncrement = c.increment;
        Engine::LogCapture log;
        EXPECT_EQ(coins.DrawAmount(), c.expected);
        EXPECT_EQ(log.Contains(Engine::LogLevel::Error, "m_CurrencyIncrement"), c.error);
    }
}

TEST_F(PickupTest, CollectedCoinsAreAddedAndNameThePickup)
{
    Park();
    TankManager& ann = Tank(0);
    std::vector<std::string> names;
    ann.onPickupCollected.Add([&](const std::string& name) { names.push_back(name); });
    SpawnWith<PickupBase>("pickups/CurrencyPickup", {-20, 0, 0});
    host().RunFrames(5);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], std::to_string(ann.roundCurrencyCollected()) + " Coins");
    EXPECT_GE(ann.roundCurrencyCollected(), 20);
}

TEST_F(PickupTest, ASeekerBetweenTwoTanksFollowsTheSummedPullFasterTowardsTheNearer)
{
    Place(Tank(0), {-4, 0, 0});
    Place(Tank(1), {5.5f, 0, 0}, 180);
    TankSeeker& seeker = SpawnWith<TankSeeker>("pickups/CurrencyPickup", {0, 0, 0});
    host().RunFrames(1);
    // The pull itself: 4 units to one side and 5.5 to the other, within a radius of 6.
    glm::vec3 from = kField;
    glm::vec3 pull = seeker.Pull(from, {from + glm::vec3(-4, 0, 0), from + glm::vec3(5.5f, 0, 0)});
    float nearer = 2 + (1 - 16.0f / 36) * 8, farther = 2 + (1 - 30.25f / 36) * 8;
    EXPECT_NEAR(pull.x, farther - nearer, 1e-4f);
    EXPECT_NEAR(pull.z, 0, 1e-6f);
    EXPECT_NEAR(glm::length(seeker.Pull(from, {from, from + glm::vec3(7, 0, 0)})), 0, 1e-6f)
        << "a tank right on it adds no pull, one out of reach neither";

    // In the arena: still until its delay is over, then sliding towards the nearer tank.
    glm::vec3 start = seeker.transform().position();
    host().RunFor(1.0f);
    EXPECT_FALSE(seeker.canBeAttracted());
    EXPECT_LT(glm::distance(start, seeker.transform().position()), 1e-4f);
    host().RunFor(0.3f);
    ASSERT_TRUE(seeker.canBeAttracted());
    glm::vec3 atStart = seeker.transform().position();
    // A few frames follow the pull of both tanks where they are (the kinematic moves land with
    // the physics steps, so a single frame may show none or two of them).
    glm::vec3 expected =
        seeker.Pull(atStart, {Tank(0).transform().position(), Tank(1).transform().position()}) *
        (6 * HostMatch::kFrame);
    ASSERT_LT(expected.x, 0.0f);
    host().RunFrames(6);
    glm::vec3 moved = seeker.transform().position() - atStart;
    EXPECT_GT(glm::dot(glm::normalize(moved), glm::normalize(expected)), 0.99f);
    EXPECT_GT(glm::length(moved), 0.5f * glm::length(expected));
    EXPECT_LT(glm::length(moved), 1.6f * glm::length(expected));
}
} // namespace
} // namespace VostrelTest
