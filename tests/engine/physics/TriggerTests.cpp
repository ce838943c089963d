#include "PhysicsFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace Engine::Testing
{
namespace
{
class PhysicsTriggerTest : public PhysicsFixture
{
protected:
    // A 2x2x2 trigger turned 45 degrees about y: a diamond whose bounding box is
    // much larger than the box itself away from its corners.
    GameObject& Diamond()
    {
        GameObject& zone = Object("Zone", {0, 0, 0});
        zone.transform().SetRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)));
        AddBox(zone, {2, 2, 2}, true);
        zoneEvents = zone.AddComponent<Recorder>();
        return zone;
    }
    GameObject& Ball(const glm::vec3& position, bool kinematic = false)
    {
        GameObject& ball = Object("Ball", position, "Players");
        AddSphere(ball, 0.5f);
        ballBody = &AddBody(ball, 1, false, kinematic);
        ballEvents = ball.AddComponent<Recorder>();
        return ball;
    }
    Recorder* zoneEvents = nullptr;
    Recorder* ballEvents = nullptr;
    Rigidbody* ballBody = nullptr;
};

TEST_F(PhysicsTriggerTest, EnterAndExitOnceEachAtTheShapesBoundary)
{
    Diamond();
    // Along z = 1 the diamond spans |x| <= sqrt(2) - 1; a ball of radius 0.5 touches
    // it while |x| <= sqrt(2) - 1 + 0.5 * sqrt(2), well inside the bounding boxes' overlap.
    const float touch = std::sqrt(2.0f) - 1.0f + 0.5f * std::sqrt(2.0f);
    Ball({-4, 0, 1});
    ballBody->SetVelocity({2, 0, 0});
    Steps(200);

    ASSERT_EQ(zoneEvents->Count("enter"), 1);
    ASSERT_EQ(zoneEvents->Count("exit"), 1);
    ASSERT_EQ(ballEvents->Count("enter"), 1);
    ASSERT_EQ(ballEvents->Count("exit"), 1);
    EXPECT_EQ(zoneEvents->First("enter")->other, "Ball");
    EXPECT_EQ(ballEvents->First("enter")->other, "Zone");
    const float perStep = 2 * 0.02f;
    EXPECT_NEAR(ballEvents->First("enter")->position.x, -touch, perStep + 1e-3f);
    EXPECT_NEAR(ballEvents->First("exit")->position.x, touch, perStep + 1e-3f);
}

TEST_F(PhysicsTriggerTest, DisablingOrDestroyingInsideReportsNoExit)
{
    for (bool destroy : {false, true})
    {
        GameObject& zone = Diamond();
        GameObject& ball = Ball({0, 0, 0});
        Steps(2);
        ASSERT_EQ(zoneEvents->Count("enter"), 1);
        if (destroy)
            world().Destroy(ball);
        else
            ball.GetComponent<SphereCollider>()->SetEnabled(false);
        Steps(3);
        if (!destroy)
        {
            ball.transform().SetPosition({10, 0, 0});
            Steps(3);
            EXPECT_EQ(ballEvents->Count("exit"), 0);
        }
        EXPECT_EQ(zoneEvents->Count("exit"), 0) << (destroy ? "destroyed" : "disabled");
        world().Destroy(zone);
        if (!destroy)
            world().Destroy(ball);
        Steps(1);
    }
}

TEST_F(PhysicsTriggerTest, EnablingAColliderInsideReportsAnEnter)
{
    Diamond();
    GameObject& ball = Ball({0, 0, 0});
    SphereCollider* sphere = ball.GetComponent<SphereCollider>();
    sphere->SetEnabled(false);
    Steps(3);
    EXPECT_EQ(zoneEvents->Count("enter"), 0);
    sphere->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(zoneEvents->Count("enter"), 1);
    EXPECT_EQ(ballEvents->Count("enter"), 1);
    Steps(5);
    EXPECT_EQ(zoneEvents->Count("enter"), 1) << "staying inside is not a new enter";

    // The same after the whole object was inactive.
    ball.SetActive(false);
    Steps(2);
    ball.SetActive(true);
    Steps(1);
    EXPECT_EQ(zoneEvents->Count("enter"), 2);
    EXPECT_EQ(zoneEvents->Count("exit"), 0);
}

TEST_F(PhysicsTriggerTest, KinematicMoveDoesNotTunnelThroughATrigger)
{
    GameObject& wall = Object("Thin", {0, 0, 0});
    AddBox(wall, {0.1f, 4, 4}, true);
    auto* wallEvents = wall.AddComponent<Recorder>();
    Ball({-5, 0, 0}, true);
    Steps(1);
    ballBody->MovePosition({5, 0, 0}); // 10 units in one step, far past the 0.1 wide trigger
    Steps(1);
    EXPECT_EQ(wallEvents->Count("enter"), 1);
    EXPECT_EQ(ballEvents->Count("enter"), 1);
    Steps(2);
    EXPECT_EQ(wallEvents->Count("exit"), 1);
    EXPECT_EQ(ballEvents->Count("exit"), 1);
}

TEST_F(PhysicsTriggerTest, KinematicBodyMovedThroughItsTransformRaisesTriggers)
{
    // Bodies driven by the network's transform sync are kinematic and moved by their Transform.
    Diamond();
    GameObject& ball = Ball({-4, 0, 0}, true);
    for (int i = 0; i < 200; ++i)
    {
        ball.transform().SetPosition({-4 + i * 0.04f, 0, 0});
        Steps(1);
    }
    EXPECT_EQ(zoneEvents->Count("enter"), 1);
    EXPECT_EQ(zoneEvents->Count("exit"), 1);
}

TEST_F(PhysicsTriggerTest, EventsReachTheColliderObjectAndItsBodyObject)
{
    Diamond();
    GameObject& tank = Object("Tank", {0, 0, 0}, "Players");
    AddBody(tank, 1, false);
    auto* tankEvents = tank.AddComponent<Recorder>();
    GameObject& hull = world().CreateGameObject("Hull", &tank.transform());
    hull.SetLayer(Layers::NameToLayer("Players"));
    AddBox(hull, {1, 1, 1});
    auto* hullEvents = hull.AddComponent<Recorder>();
    Steps(1);
    EXPECT_EQ(tankEvents->Count("enter"), 1);
    EXPECT_EQ(hullEvents->Count("enter"), 1);
    ASSERT_EQ(zoneEvents->Count("enter"), 1);
    EXPECT_EQ(zoneEvents->First("enter")->other, "Hull") << "the other side is the collider, not the body";
    auto found = Physics::OverlapSphere(world(), {0, 0, 0}, 0.1f);
    EXPECT_EQ(found.size(), 2u);
}

// Switches its own collider off at the first enter, as a pickup does when collected.
class CollectOnEnter : public Behaviour
{
public:
    int enters = 0;
    void OnTriggerEnter(Collider&) override
    {
        ++enters;
        GetComponent<Collider>()->SetEnabled(false);
    }
};

TEST_F(PhysicsTriggerTest, HandlersMayDisableCollidersWhileEventsAreDelivered)
{
    GameObject& pickup = Object("Pickup", {0, 0, 0}, "Powerups");
    AddSphere(pickup, 1, true);
    auto* collect = pickup.AddComponent<CollectOnEnter>();
    GameObject& a = Ball({0.2f, 0, 0});
    Recorder* aEvents = ballEvents;
    GameObject& b = Ball({-0.2f, 0, 0});
    Steps(1);
    EXPECT_EQ(collect->enters, 2) << "both enters of the step still arrive";
    EXPECT_EQ(aEvents->Count("enter"), 1);
    EXPECT_EQ(ballEvents->Count("enter"), 1);
    a.transform().SetPosition({10, 0, 0});
    b.transform().SetPosition({-10, 0, 0});
    Steps(2);
    EXPECT_EQ(aEvents->Count("exit"), 0) << "the pickup went away while they were inside";
    EXPECT_EQ(ballEvents->Count("exit"), 0);
    EXPECT_TRUE(
        Physics::OverlapSphere({0, 0, 0}, 1, Physics::kAllLayers, QueryTriggerInteraction::Collide).empty());
}

TEST_F(PhysicsTriggerTest, ASolidTurnedTriggerFallsThroughAndReportsTheGround)
{
    Ground();
    GameObject& crate = Object("Crate", {0, 0.5f, 0});
    BoxCollider& box = AddBox(crate, {1, 1, 1});
    AddBody(crate);
    auto* events = crate.AddComponent<Recorder>();
    Steps(20);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
    box.SetIsTrigger(true);
    Steps(40);
    EXPECT_LT(crate.transform().position().y, -1.0f);
    ASSERT_EQ(events->Count("enter"), 1);
    EXPECT_EQ(events->First("enter")->other, "Ground");
    EXPECT_EQ(events->Count("exit"), 1) << "it fell out of the slab's bottom";
}

TEST_F(PhysicsTriggerTest, StaticCollidersRaiseNoTriggerEvents)
{
    Diamond();
    GameObject& rock = Object("Rock", {0, 0, 0});
    AddBox(rock, {1, 1, 1});
    Steps(3);
    EXPECT_EQ(zoneEvents->Count("enter"), 0) << "a trigger needs a body on one side";
}
// A trigger carried by a body is found where the step left it (not where it was when the step's
// pairs were found): it enters and leaves in the first step past each boundary.
TEST_F(PhysicsTriggerTest, ATriggerRidingABodyMeetsAStaticWhereItIsNow)
{
    GameObject& rock = Object("Rock", {0, 0, 0});
    AddBox(rock, {2, 2, 2});
    GameObject& carrier = Object("Carrier", {-4, 0, 0});
    Rigidbody& body = AddBody(carrier, 1, false);
    GameObject& sensor = world().CreateGameObject("Sensor", &carrier.transform());
    AddSphere(sensor, 0.5f, true);
    auto* events = carrier.AddComponent<Recorder>();
    const float speed = 20, perStep = speed * kStep;
    body.SetVelocity({speed, 0, 0});
    Steps(30);
    ASSERT_EQ(events->Count("enter"), 1);
    ASSERT_EQ(events->Count("exit"), 1);
    EXPECT_EQ(events->First("enter")->other, "Rock");
    // Touching from x = -1.5 to 1.5.
    float entered = events->First("enter")->position.x, left = events->First("exit")->position.x;
    EXPECT_GE(entered, -1.5f - 1e-3f);
    EXPECT_LT(entered, -1.5f + perStep);
    EXPECT_GT(left, 1.5f);
    EXPECT_LE(left, 1.5f + perStep + 1e-3f);
}

// A tank drives across a pickup that was on well before it came near and never moves.
struct StillTriggerCase
{
    const char* name;
    enum Drive
    {
        Velocity,     // a dynamic tank given a velocity every step
        Placed,       // a dynamic tank placed a little further every step (Rigidbody::SetPosition)
        MovePosition, // a kinematic tank moved by MovePosition
    } drive;
    bool triggerBody;            // the pickup carries a kinematic Rigidbody of its own
    bool ground;                 // the tank rests on a slab and feels gravity
    bool switchedOnLate = false; // the pickup starts switched off and is switched on with nothing near
};

class StillTriggerTest : public PhysicsFixture, public testing::WithParamInterface<StillTriggerCase>
{
};

TEST_P(StillTriggerTest, ABodyDrivingInAndOutGetsEnterThenExit)
{
    const StillTriggerCase& c = GetParam();
    if (c.ground)
        Ground();
    GameObject& pickup = Object("Pickup", {0, 1.0f, 0}, "Powerups");
    SphereCollider& trigger = AddSphere(pickup, 0.5f, true);
    if (c.triggerBody)
        AddBody(pickup, 1, false, true);
    auto* pickupEvents = pickup.AddComponent<Recorder>();
    if (c.switchedOnLate)
    {
        trigger.SetEnabled(false);
        Steps(3);
        trigger.SetEnabled(true);
    }
    Steps(10); // the pickup has been on for a while before anything comes near

    // As the game's tank: its box sits above the body's origin, the body holds its height and stays upright.
    GameObject& tank = Object("Tank", {-5, 0, 0}, "Players");
    AddBox(tank, {1, 1, 1}).SetCenter({0, 0.5f, 0});
    const bool kinematic = c.drive == StillTriggerCase::MovePosition;
    Rigidbody& body = AddBody(tank, 10, c.ground && !kinematic, kinematic);
    body.SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationX |
                        RigidbodyConstraints::FreezeRotationZ);
    auto* tankEvents = tank.AddComponent<Recorder>();
    Steps(150); // standing still long enough for a dynamic body to fall asleep

    // 4 m/s along x from x = -5: touching while |x| <= 1, from about step 50 to step 75.
    const float speed = 4;
    glm::vec3 at;
    for (int i = 0; i < 250; ++i)
    {
        at = body.position();
        at.x += speed * kStep;
        if (c.drive == StillTriggerCase::MovePosition)
            body.MovePosition(at);
        else if (c.drive == StillTriggerCase::Placed)
            body.SetPosition(at);
        else
            body.SetVelocity({speed, body.velocity().y, 0});
        Steps(1);
    }
    EXPECT_GT(tank.transform().position().x, 4.0f) << "the tank drove across";
    ASSERT_EQ(pickupEvents->Count("enter"), 1);
    ASSERT_EQ(tankEvents->Count("enter"), 1);
    EXPECT_EQ(pickupEvents->First("enter")->other, "Tank");
    EXPECT_EQ(tankEvents->First("enter")->other, "Pickup");
    EXPECT_NEAR(tankEvents->First("enter")->position.x, -1.0f, 2 * speed * kStep);
    ASSERT_EQ(pickupEvents->Count("exit"), 1);
    ASSERT_EQ(tankEvents->Count("exit"), 1);
    EXPECT_NEAR(tankEvents->First("exit")->position.x, 1.0f, 2 * speed * kStep);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, StillTriggerTest,
    testing::Values(
        StillTriggerCase{"VelocityIntoStaticTrigger", StillTriggerCase::Velocity, false, false},
        StillTriggerCase{"VelocityOnGroundIntoStaticTrigger", StillTriggerCase::Velocity, false, true},
        StillTriggerCase{"VelocityIntoKinematicTrigger", StillTriggerCase::Velocity, true, false},
        StillTriggerCase{"VelocityOnGroundIntoKinematicTrigger", StillTriggerCase::Velocity, true, true},
        StillTriggerCase{"PlacedIntoStaticTrigger", StillTriggerCase::Placed, false, false},
        StillTriggerCase{"PlacedOnGroundIntoStaticTrigger", StillTriggerCase::Placed, false, true},
        StillTriggerCase{"PlacedOnGroundIntoKinematicTrigger", StillTriggerCase::Placed, true, true},
        StillTriggerCase{"MovePositionIntoStaticTrigger", StillTriggerCase::MovePosition, false, false},
        StillTriggerCase{"MovePositionIntoKinematicTrigger", StillTriggerCase::MovePosition, true, false},
        StillTriggerCase{"PlacedIntoStaticTriggerSwitchedOnLate", StillTriggerCase::Placed, false, false,
                         true},
        StillTriggerCase{"PlacedIntoKinematicTriggerSwitchedOnLate", StillTriggerCase::Placed, true, false,
                         true},
        StillTriggerCase{"VelocityIntoKinematicTriggerSwitchedOnLate", StillTriggerCase::Velocity, true,
                         false, true},
        // A remote player's tank as its host sees it: kinematic, moved to each received pose.
        StillTriggerCase{"MovePositionIntoKinematicTriggerSwitchedOnLate", StillTriggerCase::MovePosition,
                         true, false, true}),
    [](const testing::TestParamInfo<StillTriggerCase>& info) { return std::string(info.param.name); });
} // namespace
} // namespace Engine::Testing
