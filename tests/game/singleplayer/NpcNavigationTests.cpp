// NPCs under real explosions, and navigators driving their bodies through real physics steps.
#include "explosions/ExplosionManager.h"
#include "explosions/ExplosionSettings.h"
#include "game/support/HostWorld.h"
#include "physics/BoxCollider.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"
#include "singleplayer/Collectible.h"
#include "singleplayer/Npc.h"
#include "singleplayer/TargetZone.h"
#include "singleplayer/navigation/Navigator.h"
#include "singleplayer/navigation/Waypoint.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace
{
using Vostrel::Rules::SinglePlayer::NavigationState;
using Vostrel::Rules::SinglePlayer::Navigator;
using Vostrel::Rules::SinglePlayer::Waypoint;

constexpr float kStep = 0.02f; // one physics step per frame

// Builds small scenes from code: the world owns the objects that the helpers return by reference,
// while the fixture itself owns the explosion settings. Tests move time in steps of kStep so that
// distances per step can be worked out.
class NpcNavigationTest : public Vostrel::Testing::HostWorld
{
protected:
    Vostrel::Explosions::ExplosionSettings& Blast(float radius, float damage)
    {
        // Each settings object has its own allocation, so the reference returned here, and the
        // pointer an NPC keeps, stay valid when the vector grows.
        auto& s = *m_Settings.emplace_back(std::make_unique<Vostrel::Explosions::ExplosionSettings>());
        s.id = "blast";
        s.explosionRadius = radius;
        s.damage = damage;
        return s;
    }
    // A null own gives an NPC that dies without an explosion of its own.
    Vostrel::SinglePlayer::Npc& MakeNpc(const glm::vec3& at, Vostrel::Explosions::ExplosionSettings* own)
    {
        auto& go = world().CreateGameObject("Npc");
        go.SetLayer(Engine::Layers::NameToLayer("Players"));
        go.transform().SetPosition(at);
        go.AddComponent<Engine::SphereCollider>()->SetRadius(0.5f);
        auto* npc = go.AddComponent<Vostrel::SinglePlayer::Npc>();
        npc->m_ExplosionDefinition = own;
        return *npc;
    }
    // A kinematic vehicle 1 wide and 2 long, facing +z.
    Navigator& Vehicle(const glm::vec3& at = {0, 0.5f, 0})
    {
        auto& go = world().CreateGameObject("Vehicle");
        go.transform().SetPosition(at);
        go.AddComponent<Engine::BoxCollider>()->SetSize({1, 1, 2});
        // A kinematic body is not moved by forces or contacts, so any movement the tests measure
        // comes from the navigator.
        go.AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
        return *go.AddComponent<Navigator>();
    }
    Engine::GameObject& Marker(const char* name, const glm::vec3& at)
    {
        auto& go = world().CreateGameObject(name);
        go.transform().SetPosition(at);
        return go;
    }
    // The next object must already exist, so a route is built from its last waypoint back to its
    // first. A null next marks the end of the route.
    Waypoint& MakeWaypoint(const char* name, const glm::vec3& at, Engine::GameObject* next = nullptr)
    {
        auto& go = Marker(name, at);
        auto* trigger = go.AddComponent<Engine::SphereCollider>();
        trigger->SetRadius(1);
        trigger->SetIsTrigger(true);
        auto* waypoint = go.AddComponent<Waypoint>();
        waypoint->m_NextWaypoint = next;
        return *waypoint;
    }
    // The box is 2 deep, so a zone centred at z = 5 covers z from 4 to 6. The zone type is the
    // template argument, which lets two zones differ in nothing else.
    template <typename Zone> Zone& MakeZone(const glm::vec3& at)
    {
        auto& go = Marker("Zone", at);
        auto* trigger = go.AddComponent<Engine::BoxCollider>();
        trigger->SetSize({4, 2, 2});
        trigger->SetIsTrigger(true);
        return *go.AddComponent<Zone>();
    }
    void Steps(int n) { RunFrames(n, kStep); }

    std::vector<std::unique_ptr<Vostrel::Explosions::ExplosionSettings>> m_Settings;
};

TEST_F(NpcNavigationTest, TwoBlastsInOneStepKillAnNpcOnceWithOneExplosionOfItsOwn)
{
    StartHost();
    auto& explosions = SpawnExplosionManager();
    int shown = 0;
    explosions.visualExplosionShown.Add([&](const glm::vec3&, Vostrel::Explosions::ExplosionClass)
                                        { ++shown; });
    // The NPC's own explosion has a radius of 0.1 and no damage, so it adds to the count of shown
    // explosions without changing any health.
    auto& withBlast = MakeNpc({0, 0, 0}, &Blast(0.1f, 0));
    auto& silent = MakeNpc({20, 0, 0}, nullptr);
    // These references turn empty when their NPC is destroyed, so they can be tested after the
    // plain references above have become invalid.
    Engine::Ref<Vostrel::SinglePlayer::Npc> loud = &withBlast, quiet = &silent;
    RunFrames(1);
    ASSERT_EQ(withBlast.currentHealth(), 50);

    // Each NPC takes two blasts of 30 on 50 health: 50 - 30 - 30 = -10. The NPCs stand 20 apart
    // and a blast reaches 4, so neither is hit by the other's.
    for (const glm::vec3& at : {glm::vec3(0, 0, 0), glm::vec3(20, 0, 0)})
    {
        explosions.SpawnExplosion(at, {0, 1, 0}, nullptr, 0, Blast(4, 30), false);
        explosions.SpawnExplosion(at, {0, 1, 0}, nullptr, 0, Blast(4, 30), false);
    }
    EXPECT_FALSE(withBlast.isAlive());
    EXPECT_FLOAT_EQ(withBlast.currentHealth(), -10);
    // Damage still lowers the health of a dead NPC, from -10 to -40, but must not make it die a
    // second time, which would show in the explosion count below.
    withBlast.Damage(30); // a late hit in the same step, before the NPC is gone
    EXPECT_FLOAT_EQ(withBlast.currentHealth(), -40);
    RunFrames(3);
    EXPECT_FALSE(loud) << "a dead NPC is destroyed";
    EXPECT_FALSE(quiet);
    EXPECT_EQ(shown, 5) << "four blasts and the one NPC that has an explosion of its own";
}

TEST_F(NpcNavigationTest, AVehicleTurnsOnTheSpotThenCreepsThenDrivesAtFullSpeed)
{
    auto& nav = Vehicle();
    // The target is a hair off the line straight behind. Exactly opposite directions have no
    // unique axis to turn about, and the small offset gives the turn a definite side.
    auto& behind = Marker("Behind", {0.001f, 0.5f, -50});
    auto* body = nav.gameObject().GetComponent<Engine::Rigidbody>();
    nav.SetTarget(&behind.transform());
    bool crept = false, drove = false;
    // 600 steps are 12 s. Half a turn at 0.5 rad/s takes about 6.3 s, so the limit only stops a
    // vehicle that never gets aligned.
    for (int i = 0; i < 600 && !drove; ++i)
    {
        glm::vec3 before = body->position();
        // Read before the step, since the state at its start decides how far the body moves in it.
        // The alignment below is read after the step.
        NavigationState state = nav.state();
        Steps(1);
        float speed = glm::length(body->position() - before) / kStep;
        if (state == NavigationState::Moving)
        {
            EXPECT_NEAR(speed, 3.0f, 1e-3f);
            drove = true;
        }
        else if (nav.dotValue() <= 0)
            ASSERT_NEAR(speed, 0.0f, 1e-4f) << "behind it: turning on the spot, step " << i;
        else
        {
            // While the target is ahead but not yet lined up, the speed is 80% of full speed
            // scaled by the alignment: at a dot value of 0.5 it is 3 * 0.5 * 0.8 = 1.2. Full speed
            // is 3 units per second, or 0.06 per step.
            ASSERT_NEAR(speed, 3.0f * nav.dotValue() * 0.8f, 1e-3f) << "step " << i;
            crept = true;
        }
        // The change to full speed must happen in the very step in which the alignment passes
        // 0.99.
        if (nav.dotValue() > 0.99f)
        {
            EXPECT_EQ(nav.state(), NavigationState::Moving);
        }
    }
    // The checks in the loop hold only for phases that occur, so these flags prove that both were
    // reached.
    EXPECT_TRUE(crept);
    EXPECT_TRUE(drove);
}

TEST_F(NpcNavigationTest, AVehicleOnItsTargetCountsAsAligned)
{
    auto& nav = Vehicle();
    // The marker is at the vehicle's own position, so the direction to it has no length.
    // Normalising it would give NaN, which would then spread into the position.
    auto& here = Marker("Here", {0, 0.5f, 0});
    nav.SetTarget(&here.transform());
    Steps(1);
    EXPECT_EQ(nav.state(), NavigationState::Moving);
    EXPECT_FALSE(std::isnan(nav.gameObject().transform().position().x));
}

TEST_F(NpcNavigationTest, OfEquallyNearWaypointsTheFirstRegisteredIsTheTarget)
{
    auto& first = MakeWaypoint("East", {10, 0.5f, 0});
    MakeWaypoint("West", {-10, 0.5f, 0});
    // No target is set here: the vehicle picks the nearest waypoint itself, and both are 10 away.
    auto& nav = Vehicle();
    RunFrames(1, kStep);
    EXPECT_EQ(nav.target(), &first.transform());
    // The vehicle faces +z and the target lies due east, a quarter turn away, so it has to turn
    // before it drives.
    RunFrames(1, kStep);
    EXPECT_EQ(nav.state(), NavigationState::Turning);
}

TEST_F(NpcNavigationTest, ARouteDrivenThroughPhysicsEndsAtItsLastWaypointInTheTimeItsLengthAllows)
{
    auto& last = MakeWaypoint("C", {10, 0.5f, 20});
    auto& middle = MakeWaypoint("B", {10, 0.5f, 10}, &last.gameObject());
    MakeWaypoint("A", {0, 0.5f, 10}, &middle.gameObject());
    // Starting at z = -1 makes A the nearest waypoint, 11 away, so the vehicle joins the route at
    // its beginning.
    auto& nav = Vehicle({0, 0.5f, -1});
    // 11 + 10 + 10 units at 3 per second at best, less the triggers' reach; the two square
    // turns at 0.5 rad/s are driven at reduced speed.
    float shortest = (31.0f - 3.0f) / 3.0f;
    float t = 0;
    // The 40 s limit ends the loop if the vehicle never arrives; the assertion after it then
    // fails.
    while (nav.state() != NavigationState::Complete && t < 40)
    {
        Steps(1);
        t += kStep;
    }
    ASSERT_EQ(nav.state(), NavigationState::Complete) << "the last waypoint stops the vehicle";
    EXPECT_GT(t, shortest);
    // A quarter turn at 0.5 rad/s takes about 3.14 s, so each of the two turns is allowed 3.2 s.
    // The whole drive must take between about 9.3 s and 15.7 s.
    EXPECT_LT(t, shortest + 2 * 3.2f);
    glm::vec3 end = nav.gameObject().transform().position();
    // The vehicle stops when its body touches the trigger, not at the centre: the radius of 1 plus
    // about 1.1 to a corner of the body, with some room.
    EXPECT_LT(glm::distance(end, glm::vec3(10, 0.5f, 20)), 2.5f);
    Steps(50);
    EXPECT_EQ(nav.gameObject().transform().position(), end) << "a stopped vehicle stays";
}

TEST_F(NpcNavigationTest, ATargetZoneStopsAVehicleAndACollectibleLetsItPass)
{
    auto& zone = MakeZone<Vostrel::SinglePlayer::TargetZone>({0, 0.5f, 5});
    // Both zones have the same size and place in their lane, so only the type can explain the
    // different result.
    MakeZone<Vostrel::SinglePlayer::Collectible>({20, 0.5f, 5});
    auto& far = Marker("Far", {0, 0.5f, 40});
    auto& farther = Marker("Farther", {20, 0.5f, 40});
    auto& stopped = Vehicle({0, 0.5f, 0});
    auto& passing = Vehicle({20, 0.5f, 0});
    stopped.SetTarget(&far.transform());
    passing.SetTarget(&farther.transform());
    // 250 steps are 5 s, or 15 units at full speed. That takes the passing vehicle well beyond its
    // zone yet leaves it far from its target at z = 40, so it must still be moving.
    Steps(250);
    EXPECT_EQ(stopped.state(), NavigationState::Complete);
    EXPECT_LT(stopped.gameObject().transform().position().z, 6.0f);
    EXPECT_EQ(passing.state(), NavigationState::Moving);
    EXPECT_GT(passing.gameObject().transform().position().z, 10.0f);
    (void)zone;
}
} // namespace
