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
} // namespace
} // namespace Engine::Testing
