/*
 * Checks what collision callbacks report and how bodies move on contact, from short simulations. A
 * test builds objects through the fixture helpers, attaches Recorder components that log events,
 * advances the world with Steps and then inspects the log and the transforms. The contact data
 * follows one convention throughout: normals point at the receiver, and relative velocity is the
 * other body's minus the receiver's. Bouncer relies on that convention to steer a shell from
 * inside its own callback.
 */
#include "PhysicsFixture.h"

#include "scene/Ref.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace Engine::Testing
{
namespace
{
class PhysicsCollisionTest : public PhysicsFixture
{
};

TEST_F(PhysicsCollisionTest, ContactNormalPointsAtTheReceiverAndRelativeVelocityIsOtherMinusReceiver)
{
    GameObject& ground = Ground();
    auto* groundEvents = ground.AddComponent<Recorder>();
    GameObject& shell = Object("Shell", {0, 2, 0}, "Projectiles");
    AddSphere(shell, 0.25f);
    Rigidbody& body = AddBody(shell);
    auto* shellEvents = shell.AddComponent<Recorder>();

    // The shell falls for about 0.6 s, some 30 steps of 0.02 s, so the remaining half of the run
    // has it lying on the ground. That is what makes the count of one meaningful.
    Steps(60);
    ASSERT_EQ(shellEvents->Count("collision"), 1)
        << "resting on the ground is one collision, not one per step";
    ASSERT_EQ(groundEvents->Count("collision"), 1);

    const Collision& hit = shellEvents->First("collision")->collision;
    EXPECT_EQ(shellEvents->First("collision")->other, "Ground");
    EXPECT_EQ(hit.rigidbody, nullptr) << "the ground is static";
    EXPECT_EQ(hit.gameObject, &ground);
    ASSERT_GT(hit.contactCount(), 0);
    for (const ContactPoint& c : hit.contacts)
    {
        EXPECT_GT(c.normal.y, 0.99f) << "from the ground toward the shell";
        EXPECT_NEAR(c.point.y, 0.0f, 0.1f);
        EXPECT_EQ(c.otherCollider, ground.GetComponent<BoxCollider>());
        EXPECT_EQ(c.thisCollider, shell.GetComponent<SphereCollider>());
    }
    // Falling 1.75 m: about 5.9 m/s down at impact; the ground is still, so other - receiver points up.
    EXPECT_GT(hit.relativeVelocity.y, 5.0f);
    EXPECT_LT(hit.relativeVelocity.y, 6.5f);
    // Negating the relative velocity gives the shell's own incoming velocity, about (0, -5.9, 0).
    // Reflected about the normal (0, 1, 0) it becomes (0, 5.9, 0).
    glm::vec3 bounce = glm::reflect(-hit.relativeVelocity, hit.contacts[0].normal);
    EXPECT_GT(bounce.y, 5.0f) << "a shell reflecting -relativeVelocity about the normal bounces up";

    // The same contact as the ground sees it: the normal and the relative velocity both change
    // sign, and the rigidbody is now the shell's.
    const Collision& felt = groundEvents->First("collision")->collision;
    EXPECT_EQ(felt.rigidbody, &body);
    ASSERT_GT(felt.contactCount(), 0);
    EXPECT_LT(felt.contacts[0].normal.y, -0.99f) << "from the shell toward the ground";
    EXPECT_LT(felt.relativeVelocity.y, -5.0f);
}

// Bounces the way the game's shells do: reflect -relativeVelocity about the first
// contact normal, then ignore what was hit for two steps.
class Bouncer : public Behaviour
{
public:
    // Bounces left. The callback tests the value before lowering it, so with 2 the first and
    // second impacts bounce and the third destroys the shell.
    int bounces = 2;
    int impacts = 0;
    // Fixed updates left before the ignored pair may collide again; meaningful only while ignored
    // is set.
    int ignoreSteps = 0;
    Ref<Collider> ignored;
    void FixedUpdate() override
    {
        // The counter moves only while a collider is held. Starting from 2, the first update
        // lowers it to 1 and the second reaches 0, which turns collisions with that collider back
        // on. A Ref whose target was destroyed tests false, so a dead collider is never
        // dereferenced.
        if (ignored && --ignoreSteps <= 0)
        {
            Physics::IgnoreCollision(*GetComponent<Collider>(), *ignored, false);
            ignored.Reset();
        }
    }
    void OnCollisionEnter(const Collision& collision) override
    {
        ++impacts;
        if (bounces-- <= 0)
        {
            world().Destroy(gameObject());
            return;
        }
        // Falls back to straight up when a collision arrives without contact points, as
        // contacts[0] would not exist.
        glm::vec3 normal = collision.contacts.empty() ? glm::vec3(0, 1, 0) : collision.contacts[0].normal;
        // Reflection about an upward normal keeps the x speed, and the factor raises it: 4 becomes
        // about 4.2 after one bounce. The extra 1 on y lifts the shell away from the surface.
        GetComponent<Rigidbody>()->SetVelocity(glm::reflect(-collision.relativeVelocity, normal) * 1.05f +
                                               glm::vec3(0, 1, 0));
        Physics::IgnoreCollision(*GetComponent<Collider>(), *collision.collider);
        ignored = collision.collider;
        ignoreSteps = 2;
    }
};

TEST_F(PhysicsCollisionTest, AShellWithTwoBouncesHitsThreeTimesAndMovesOn)
{
    Ground();
    GameObject& shell = Object("Shell", {0, 1, 0}, "Projectiles");
    AddSphere(shell, 0.2f);
    AddBody(shell).SetVelocity({4, 2, 0});
    auto* bouncer = shell.AddComponent<Bouncer>();
    // The plain reference must not be used after the object is destroyed. This Ref turns false at
    // that point, so it guards both the loop and the checks after the step.
    Ref<GameObject> alive(shell);
    float lastX = 0;
    for (int i = 0; i < 400 && alive; ++i)
    {
        // Read before the step, so the last position is still known when that step destroys the
        // shell.
        lastX = shell.transform().position().x;
        Steps(1);
        if (alive)
        {
            EXPECT_GT(shell.transform().position().y, -0.05f) << "never sinks into the ground";
            EXPECT_LE(bouncer->impacts, 2);
        }
    }
    EXPECT_FALSE(alive) << "destroyed at the third impact";
    EXPECT_GT(lastX, 4.0f) << "each bounce carried it on along x";
}

TEST_F(PhysicsCollisionTest, KinematicBodyHitsADynamicOne)
{
    GameObject& remote = Object("RemoteTank", {-3, 0, 0}, "Players");
    AddBox(remote, {1, 1, 1});
    Rigidbody& kinematic = AddBody(remote, 1, false, true);
    auto* remoteEvents = remote.AddComponent<Recorder>();
    GameObject& shell = Object("Shell", {0, 0, 0}, "Projectiles");
    AddSphere(shell, 0.25f);
    AddBody(shell, 1, false);
    auto* shellEvents = shell.AddComponent<Recorder>();

    for (int i = 0; i < 60; ++i)
    {
        // Over 60 steps the box travels 6 units, from x = -3 to 3. Its front face starts at -2.5
        // and the shell's near side is at -0.25, so they meet after 2.25 units, around step 23.
        kinematic.MovePosition(kinematic.position() + glm::vec3(0.1f, 0, 0));
        Steps(1);
    }
    ASSERT_EQ(shellEvents->Count("collision"), 1);
    ASSERT_EQ(remoteEvents->Count("collision"), 1);
    const Collision& hit = shellEvents->First("collision")->collision;
    EXPECT_EQ(hit.rigidbody, &kinematic);
    EXPECT_NEAR(hit.relativeVelocity.x, 5.0f, 0.01f) << "the kinematic body moves at 0.1 per 0.02 s";
    ASSERT_GT(hit.contactCount(), 0);
    EXPECT_GT(hit.contacts[0].normal.x, 0.9f);
    EXPECT_GT(shell.transform().position().x, 1.0f) << "the shell was pushed";
}

TEST_F(PhysicsCollisionTest, ChildCollidersOfABodyAreReportedAsThemselves)
{
    Ground();
    // The body sits on the parent, which has no collider of its own; the two child boxes give it
    // its shape. Contacts therefore reach the tank's recorder for both tracks, and the right
    // track's recorder for its own only.
    GameObject& tank = Object("Tank", {0, 2, 0}, "Players");
    AddBody(tank);
    auto* tankEvents = tank.AddComponent<Recorder>();
    GameObject& left = world().CreateGameObject("LeftTrack", &tank.transform());
    left.transform().SetLocalPosition({-1, 0, 0});
    AddBox(left, {0.5f, 0.5f, 2});
    GameObject& right = world().CreateGameObject("RightTrack", &tank.transform());
    right.transform().SetLocalPosition({1, 0, 0});
    AddBox(right, {0.5f, 0.5f, 2});
    auto* rightEvents = right.AddComponent<Recorder>();

    Steps(100);
    EXPECT_NEAR(tank.transform().position().y, 0.25f, 0.03f) << "both tracks rest on the ground";
    EXPECT_NEAR(right.transform().position().x - tank.transform().position().x, 1.0f, 1e-3f);
    EXPECT_EQ(tankEvents->Count("collision"), 2) << "one per track";
    ASSERT_EQ(rightEvents->Count("collision"), 1);
    const Collision& hit = rightEvents->First("collision")->collision;
    ASSERT_GT(hit.contactCount(), 0);
    EXPECT_EQ(hit.contacts[0].thisCollider, right.GetComponent<BoxCollider>());

    // Finds just the right track: its centre is 0.25 above the ground, out of reach of a 0.1
    // radius, and the other track is 2 units away.
    auto found = Physics::OverlapSphere(world(), right.transform().position(), 0.1f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], right.GetComponent<BoxCollider>());
    EXPECT_EQ(found[0]->attachedRigidbody(), tank.GetComponent<Rigidbody>());

    // A child moved by code takes its collider along from the next step.
    right.transform().SetLocalPosition({3, 0, 0});
    // The collider follows the moved transform during a step, so the query comes after one.
    Steps(1);
    found = Physics::OverlapSphere(world(), right.transform().position(), 0.1f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], right.GetComponent<BoxCollider>());
}

TEST_F(PhysicsCollisionTest, CapsuleAndScaledShapesKeepTheirSize)
{
    Ground();
    GameObject& pill = Object("Pill", {0, 3, 0});
    auto* capsule = pill.AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.5f);
    capsule->SetHeight(3.0f);
    capsule->SetDirection(0); // lying along x
    AddBody(pill);
    GameObject& big = Object("Big", {5, 3, 0});
    big.transform().SetLocalScale({2, 2, 2});
    AddBox(big, {1, 1, 1});
    AddBody(big);
    GameObject& offset = Object("Offset", {-5, 3, 0});
    AddBox(offset, {1, 1, 1}).SetCenter({0, 1, 0});
    AddBody(offset);
    Steps(150);
    // Lying down, the capsule rests at its radius, 0.5; standing up it would rest at half its
    // height, 1.5.
    EXPECT_NEAR(pill.transform().position().y, 0.5f, 0.03f);
    // A unit box scaled by 2 has a half height of 1.
    EXPECT_NEAR(big.transform().position().y, 1.0f, 0.03f);
    // The box spans 0.5 to 1.5 above the object's origin, so the origin ends up 0.5 below the
    // ground surface when the box rests on it.
    EXPECT_NEAR(offset.transform().position().y, -0.5f, 0.03f) << "the centre is lifted 1 above the object";
    Bounds b = big.GetComponent<BoxCollider>()->bounds();
    EXPECT_NEAR(b.size().x, 2.0f, 1e-3f);
    EXPECT_NEAR(pill.GetComponent<CapsuleCollider>()->bounds().size().x, 3.0f, 0.01f);
    // The axis is an index from 0 to 2 for x, y and z, so 3 is refused with an exception.
    EXPECT_THROW(capsule->SetDirection(3), ArgumentError);
}
} // namespace
} // namespace Engine::Testing
