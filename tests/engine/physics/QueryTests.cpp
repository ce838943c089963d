/*
 * Checks what rays, swept spheres and overlap tests report, and how layer masks, trigger settings,
 * disabled objects and ignored pairs filter both queries and contacts. Several tests share one row
 * of three boxes along +x, placed so that expected distances follow from simple arithmetic. Query
 * tests mostly ask straight after building or changing the scene, without a step, while contact
 * and trigger tests step the world and then look at positions or recorded events. The last test
 * covers loading the collision matrix, including the errors for malformed input.
 */
#include "PhysicsFixture.h"

#include "core/Log.h"

#include <gtest/gtest.h>

namespace Engine::Testing
{
namespace
{
// The pointers stay null until Row is called, so a test that uses them must call it first.
class PhysicsQueryTest : public PhysicsFixture
{
protected:
    // Along +x: a Players box at 5, a Ground box at 10, a Powerups trigger at 15.
    void Row()
    {
        tank = &AddBox(Object("Tank", {5, 0, 0}, "Players"), {1, 1, 1});
        // Kinematic and without gravity, so the box stays at x = 5 while still giving hits a
        // Rigidbody to report.
        AddBody(tank->gameObject(), 1, false, true);
        wall = &AddBox(Object("Wall", {10, 0, 0}, "Ground"), {1, 1, 1});
        pickup = &AddBox(Object("Pickup", {15, 0, 0}, "Powerups"), {1, 1, 1}, true);
    }
    BoxCollider* tank = nullptr;
    BoxCollider* wall = nullptr;
    BoxCollider* pickup = nullptr;
};

// The rays start at the origin and run along +x, so distance is also the expected x of the hit
// point.
struct RayCase
{
    const char* name;
    uint32_t mask;
    QueryTriggerInteraction triggers;
    const char* expected; // nullptr: no hit
    float distance;
};

TEST_F(PhysicsQueryTest, RaycastHonoursMasksAndTriggers)
{
    Row();
    uint32_t players = Layers::GetMask({"Players"});
    uint32_t ground = Layers::GetMask({"Ground"});
    uint32_t powerups = Layers::GetMask({"Powerups"});
    // The boxes are 1 wide, so their near faces lie half a unit before their centres: 5 - 0.5 =
    // 4.5, 10 - 0.5 = 9.5 and 15 - 0.5 = 14.5. A mask of 0 matches no layer even when triggers are
    // allowed.
    const RayCase cases[] = {
        {"everything", Physics::kAllLayers, QueryTriggerInteraction::UseGlobal, "Tank", 4.5f},
        {"ground only", ground, QueryTriggerInteraction::UseGlobal, "Wall", 9.5f},
        {"pickups, triggers ignored", powerups, QueryTriggerInteraction::Ignore, nullptr, 0},
        {"pickups, triggers hit", powerups, QueryTriggerInteraction::Collide, "Pickup", 14.5f},
        {"no layer", 0, QueryTriggerInteraction::Collide, nullptr, 0},
        {"not players", ~players, QueryTriggerInteraction::Ignore, "Wall", 9.5f},
    };
    for (const RayCase& c : cases)
    {
        RaycastHit hit;
        bool found = Physics::Raycast(glm::vec3(0.0f), {1, 0, 0}, hit, 100, c.mask, c.triggers);
        // Asserted rather than expected, because the checks below dereference hit.collider and
        // compare with c.expected, which is null in the cases without a hit.
        ASSERT_EQ(found, c.expected != nullptr) << c.name;
        if (!found)
            continue;
        EXPECT_EQ(hit.collider->gameObject().name(), c.expected) << c.name;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.name;
        EXPECT_NEAR(hit.point.x, c.distance, 1e-3f) << c.name;
        EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f) << c.name;
        EXPECT_EQ(hit.layer, hit.collider->gameObject().layer()) << c.name;
    }
    RaycastHit hit;
    // The nearest face is at 4.5, beyond the 4.0 limit.
    EXPECT_FALSE(Physics::Raycast(glm::vec3(0.0f), {1, 0, 0}, hit, 4.0f)) << "too short to reach";
    // With a direction of length 2, an unnormalised ray would report 4.75 instead of 9.5.
    ASSERT_TRUE(Physics::Raycast(Ray(glm::vec3(0.0f), {2, 0, 0}), hit, 100, ground))
        << "a ray's direction is normalised";
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast(glm::vec3(0.0f), {0, 0, 0}, hit)) << "no direction, no hit";
    ASSERT_TRUE(Physics::Raycast(glm::vec3(0.0f), {1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f) << "no distance limit";
    EXPECT_EQ(hit.rigidbody, tank->attachedRigidbody());
    EXPECT_EQ(hit.transform, &tank->transform());

    // Hits must come back nearest first, as the index checks below rely on it. Collide is passed
    // so that the pickup's trigger is included as the third hit.
    auto all = Physics::RaycastAll(glm::vec3(0.0f), {2, 0, 0}, 100, Physics::kAllLayers,
                                   QueryTriggerInteraction::Collide);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider, tank);
    EXPECT_EQ(all[1].collider, wall);
    EXPECT_EQ(all[2].collider, pickup);
}

// Statics are only re-read when their Transform changed, and moving a parent changes its children.
TEST_F(PhysicsQueryTest, AStaticMovedThroughItsParentIsFoundWhereItWent)
{
    GameObject& holder = Object("Holder", {0, 0, 0});
    GameObject& post = world().CreateGameObject("Post", &holder.transform());
    // Local x = 5 under a holder at the origin puts the post at world x = 5, off the ray along x =
    // 0, so the first cast passes it and reaches Other.
    post.transform().SetLocalPosition({5, 0, 0});
    AddBox(post, {1, 1, 1});
    GameObject& other = Object("Other", {0, 0, 20});
    AddBox(other, {1, 1, 1});
    Steps(2);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.collider->gameObject().name(), "Other");
    // Only the parent is touched. The post's world x becomes -5 + 5 = 0, and its near face at z =
    // -0.5 is 9.5 from the ray's start at z = -10.
    holder.transform().SetPosition({-5, 0, 0});
    Steps(1);
    ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.collider->gameObject().name(), "Post");
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({5, 0, -10}, {0, 0, 1}, hit, 100)) << "nothing is left where it was";
}

TEST_F(PhysicsQueryTest, SphereCastAndOverlapHonourMasks)
{
    Row();
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast(glm::vec3(0.0f), 0.5f, {1, 0, 0}, hit, 100));
    EXPECT_EQ(hit.collider, tank);
    // The distance is how far the sphere's centre travels before contact: 5 - 0.5 for the box's
    // half width - 0.5 for the radius = 4.0.
    EXPECT_NEAR(hit.distance, 4.0f, 0.05f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-2f);
    ASSERT_TRUE(Physics::SphereCast(glm::vec3(0.0f), 0.5f, {1, 0, 0}, hit, 100, Layers::GetMask({"Ground"})));
    EXPECT_EQ(hit.collider, wall);
    auto swept = Physics::SphereCastAll(glm::vec3(0.0f), 0.5f, {1, 0, 0}, 100, Physics::kAllLayers,
                                        QueryTriggerInteraction::Ignore);
    ASSERT_EQ(swept.size(), 2u);
    EXPECT_EQ(swept[1].collider, wall);

    // The tank's far face is at x = 5.5. From 5.9 the gap is 0.4, within the radius of 0.5; from
    // 6.1 it is 0.6, so the sphere no longer reaches it.
    auto near = Physics::OverlapSphere({5.9f, 0, 0}, 0.5f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0], tank);
    EXPECT_TRUE(Physics::OverlapSphere({6.1f, 0, 0}, 0.5f).empty()) << "touching the shape, not its box";
    EXPECT_TRUE(Physics::OverlapSphere({5, 0, 0}, 0.5f, Layers::GetMask({"Ground", "Powerups"})).empty());
    // From x = 10 the far faces of the sweep are not needed: the tank's nearest face at 5.5 and
    // the pickup's at 14.5 are both 4.5 away, inside 5.2, and the wall surrounds the centre.
    auto wide =
        Physics::OverlapSphere({10, 0, 0}, 5.2f, Physics::kAllLayers, QueryTriggerInteraction::Collide);
    EXPECT_EQ(wide.size(), 3u) << "explosions find pickups through their triggers";
    EXPECT_EQ(
        Physics::OverlapSphere({10, 0, 0}, 5.2f, Physics::kAllLayers, QueryTriggerInteraction::Ignore).size(),
        2u);
}

TEST_F(PhysicsQueryTest, DisabledAndInactiveCollidersAreInvisible)
{
    Row();
    tank->SetEnabled(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(glm::vec3(0.0f), {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider, wall);
    wall->gameObject().SetActive(false);
    // Triggers are ignored here because the pickup at 15 is still active and could otherwise be
    // hit.
    EXPECT_FALSE(Physics::Raycast(glm::vec3(0.0f), {1, 0, 0}, hit, 100, Physics::kAllLayers,
                                  QueryTriggerInteraction::Ignore));
    tank->SetEnabled(true);
    ASSERT_TRUE(Physics::Raycast(glm::vec3(0.0f), {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider, tank);
}

TEST_F(PhysicsQueryTest, IgnoreCollisionSwitchesContactsAndTriggersOffAndOn)
{
    GameObject& ground = Ground();
    Collider& floor = *ground.GetComponent<BoxCollider>();
    GameObject& crate = Object("Crate", {0, 0.5f, 0});
    Collider& box = AddBox(crate, {1, 1, 1});
    AddBody(crate);
    Steps(20);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);

    // Set as (box, floor) and read back as (floor, box): the ignored pair has no order.
    Physics::IgnoreCollision(box, floor);
    EXPECT_TRUE(Physics::GetIgnoreCollision(floor, box));
    Steps(40);
    EXPECT_LT(crate.transform().position().y, -0.5f) << "falls through the ignored ground";

    Physics::IgnoreCollision(box, floor, false);
    // The crate is below the slab by now, so it has to be lifted above it before it can land
    // again. Its velocity is cleared as well, because a teleport keeps the falling speed.
    crate.transform().SetPosition({0, 2, 0});
    crate.GetComponent<Rigidbody>()->SetVelocity(glm::vec3(0.0f));
    Steps(100);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f) << "collides again";

    GameObject& zone = Object("Zone", {0, 0.5f, 0});
    // The zone spans y = -1 to 2, so it overlaps the static slab as well as the resting crate. The
    // single enter expected below shows that the slab does not count.
    Collider& trigger = AddBox(zone, {3, 3, 3}, true);
    auto* events = zone.AddComponent<Recorder>();
    Steps(1);
    EXPECT_EQ(events->Count("enter"), 1);
    // Nothing moves apart here; ignoring an overlapping pair must by itself end the overlap and
    // deliver the exit on the next step.
    Physics::IgnoreCollision(trigger, box);
    Steps(1);
    EXPECT_EQ(events->Count("exit"), 1);
}

TEST_F(PhysicsQueryTest, LayerChangeRefiltersAtOnce)
{
    Ground();
    GameObject& crate = Object("Crate", {0, 0.5f, 0}, "Default");
    AddBox(crate, {1, 1, 1});
    AddBody(crate);
    GameObject& zone = Object("Zone", {0, 0.5f, 0}, "Default");
    AddBox(zone, {3, 3, 3}, true);
    auto* events = zone.AddComponent<Recorder>();
    // Layer 0 is Default, the zone's layer. With this pair ignored too, moving the crate to
    // Decorations has to cut it off from the zone and the ground together.
    physics().IgnoreLayerCollision(Layers::NameToLayer("Decorations"), 0);
    Steps(20);
    EXPECT_EQ(events->Count("enter"), 1);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);

    // The test matrix keeps Decorations off Ground (and here off Default).
    crate.SetLayer(Layers::NameToLayer("Decorations"));
    Steps(1);
    EXPECT_EQ(events->Count("exit"), 1);
    Steps(40);
    EXPECT_LT(crate.transform().position().y, -0.5f);
    RaycastHit hit;
    // Starts 5 units in front of the fallen crate and looks along +z, so the same ray tests its
    // old and its new layer.
    glm::vec3 from = crate.transform().position() + glm::vec3(0, 0, -5);
    EXPECT_FALSE(Physics::Raycast(from, {0, 0, 1}, hit, 10, Layers::GetMask({"Default"}),
                                  QueryTriggerInteraction::Ignore));
    EXPECT_TRUE(Physics::Raycast(from, {0, 0, 1}, hit, 10, Layers::GetMask({"Decorations"})));
}

TEST_F(PhysicsQueryTest, CollisionMatrixComesFromLayersJson)
{
    EXPECT_TRUE(physics().GetIgnoreLayerCollision(Layers::NameToLayer("Projectiles"),
                                                  Layers::NameToLayer("Projectiles")));
    // The file lists this pair as Decorations, Ground; asking in the other order shows that the
    // matrix is symmetric.
    EXPECT_TRUE(
        physics().GetIgnoreLayerCollision(Layers::NameToLayer("Ground"), Layers::NameToLayer("Decorations")));
    EXPECT_FALSE(physics().GetIgnoreLayerCollision(Layers::NameToLayer("Players"),
                                                   Layers::NameToLayer("Projectiles")));

    // Kinematic, so it hangs at y = 0. If the two spheres collided, the upper one would be stopped
    // near y = 0.5 + 0.5 = 1 instead of dropping past -1.
    GameObject& lower = Object("Lower", {0, 0, 0}, "Projectiles");
    AddSphere(lower, 0.5f);
    AddBody(lower, 1, false, true);
    GameObject& upper = Object("Upper", {0, 2, 0}, "Projectiles");
    AddSphere(upper, 0.5f);
    AddBody(upper);
    Steps(50);
    EXPECT_LT(upper.transform().position().y, -1.0f) << "shells pass through shells";

    struct BadCase
    {
        const char* json;
        const char* fragment;
    };
    // A pair with one name, a pair with an undefined layer, and an array where an object belongs.
    // The fragment must appear in the message together with the file name passed to the loader.
    const BadCase bad[] = {
        {R"({"collisions": {"ignore": [["Players"]]}})", "collisions.ignore[0]"},
        {R"({"collisions": {"ignore": [["Players", "Nowhere"]]}})", "unknown layer 'Nowhere'"},
        {R"({"collisions": []})", "collisions"},
    };
    for (const BadCase& c : bad)
    {
        try
        {
            physics().LoadCollisionMatrix(Json::parse(c.json), "layers.json");
            // Reached only when the loader accepts the bad input without throwing.
            ADD_FAILURE() << c.json;
        }
        catch (const ContentError& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("layers.json"), std::string::npos);
        }
    }
}
} // namespace
} // namespace Engine::Testing
