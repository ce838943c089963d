/*
 * Checks how bodies move under gravity, forces, explosions, constraints and kinematic motion, and
 * how the body and its Transform stay in step. The tests share a pattern: build objects, queue a
 * force or set a position, advance whole fixed steps, then compare with values worked out by hand.
 * Forces take effect during a step, so reading a velocity before stepping shows the old value.
 * Table-driven tests destroy their body and step once more between cases, so that one case cannot
 * disturb the next. The final test runs two separate worlds and demands identical results.
 */
#include "PhysicsFixture.h"

#include "physics/ConstantForce.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace Engine::Testing
{
namespace
{
// Adds nothing to the fixture; it gives these tests a suite name of their own.
class PhysicsRigidbodyTest : public PhysicsFixture
{
};

TEST_F(PhysicsRigidbodyTest, BoxFallsOntoGroundAndRests)
{
    Ground();
    GameObject& crate = Object("Crate", {0, 3, 0});
    AddBox(crate, {1, 1, 1});
    Rigidbody& body = AddBody(crate);

    Steps(10);
    EXPECT_LT(crate.transform().position().y, 3.0f) << "the crate should be falling";
    EXPECT_LT(body.velocity().y, -1.0f);

    Steps(150);
    // Resting height is half the crate's edge above the slab's top at y = 0. The tolerance leaves
    // room for slight sinking or a contact gap.
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(body.velocity().y, 0.0f, 0.05f);
    EXPECT_NEAR(body.position().y, crate.transform().position().y, 1e-5f);
}

TEST_F(PhysicsRigidbodyTest, TransformMovedByCodeTeleportsTheBody)
{
    GameObject& ball = Object("Ball", {0, 0, 0});
    AddSphere(ball, 0.5f);
    Rigidbody& body = AddBody(ball, 1, false);
    body.SetVelocity({1, 0, 0});
    Steps(5);
    // Written to the Transform rather than the body, so the next step must pick up the change
    // before it integrates.
    ball.transform().SetPosition({10, 5, 0});
    Steps(1);
    // The step starts from the new place and still moves the ball: 10 + 1 * 0.02 = 10.02. Without
    // gravity y stays at 5.
    EXPECT_NEAR(body.position().x, 10.0f + 0.02f, 1e-4f);
    EXPECT_NEAR(body.position().y, 5.0f, 1e-4f);
    EXPECT_NEAR(body.velocity().x, 1.0f, 1e-4f) << "a teleport keeps the velocity";
}

struct ForceCase
{
    ForceMode mode;
    glm::vec3 input;
    float mass;
    glm::vec3 expectedVelocity; // after one step, no gravity
};

TEST_F(PhysicsRigidbodyTest, ForceModesChangeVelocityAsDocumented)
{
    // Impulse divides by mass, 4 / 2 = 2, while VelocityChange ignores it and gives 4. Force and
    // Acceleration differ in the same way, and are also scaled by the step time.
    const ForceCase cases[] = {
        {ForceMode::Impulse, {4, 0, 0}, 2, {2, 0, 0}},
        {ForceMode::VelocityChange, {4, 0, 0}, 2, {4, 0, 0}},
        {ForceMode::Force, {100, 0, 0}, 2, {1, 0, 0}},        // 100 N / 2 kg * 0.02 s
        {ForceMode::Acceleration, {100, 0, 0}, 2, {2, 0, 0}}, // 100 m/s² * 0.02 s
    };
    for (const ForceCase& c : cases)
    {
        GameObject& go = Object("Body", {0, 10, 0});
        AddSphere(go, 0.5f);
        Rigidbody& body = AddBody(go, c.mass, false);
        body.AddForce(c.input, c.mode);
        EXPECT_EQ(body.velocity(), glm::vec3(0.0f)) << "forces wait for the step";
        Steps(1);
        glm::vec3 v = body.velocity();
        EXPECT_NEAR(v.x, c.expectedVelocity.x, 1e-4f) << "mode " << static_cast<int>(c.mode);
        // If the force were still queued, this second step would double the velocity.
        Steps(1);
        EXPECT_NEAR(body.velocity().x, c.expectedVelocity.x, 1e-4f) << "a force lasts one step only";
        // The next case builds its body at the same point, so this one has to be gone first or the
        // two would overlap.
        world().Destroy(go);
        Steps(1);
    }
}

// With pushed false, the velocity must stay at zero; otherwise the test computes the expected
// value from the other fields.
struct ExplosionCase
{
    glm::vec3 bodyPosition; // explosion at the origin
    float radius;
    float upwards;
    bool pushed;
};

TEST_F(PhysicsRigidbodyTest, ExplosionPushesAwayAndUpWithinTheRadiusOnly)
{
    const ExplosionCase cases[] = {
        {{2, 0, 0}, 5, 1, true},  {{0, 0, -3}, 5, 0, true}, {{6, 0, 0}, 5, 1, false}, // beyond the radius
        {{5, 0, 0}, 5, 1, false}, // at the radius the push has fallen to zero
        {{9, 0, 0}, 0, 1, true},  // radius 0: no falloff
    };
    // With a mass of 1, the impulse equals the change in velocity, so the result can be compared
    // directly.
    const float force = 10; // impulse on a 1 kg body
    for (const ExplosionCase& c : cases)
    {
        GameObject& go = Object("Target", c.bodyPosition);
        AddSphere(go, 0.5f);
        Rigidbody& body = AddBody(go, 1, false);
        body.AddExplosionForce(force, glm::vec3(0.0f), c.radius, c.upwards, ForceMode::Impulse);
        Steps(1);
        glm::vec3 v = body.velocity();
        if (!c.pushed)
        {
            EXPECT_NEAR(glm::length(v), 0.0f, 1e-5f)
                << "body at " << c.bodyPosition.x << "," << c.bodyPosition.z;
        }
        else
        {
            float distance = glm::length(c.bodyPosition);
            // Falloff uses the distance from the real centre to the body's position, not to its
            // surface: the sphere at 5 reaches in to 4.5, yet gets no push at radius 5. A radius
            // of 0 skips the division and keeps full strength.
            float falloff = c.radius > 0 ? 1 - distance / c.radius : 1;
            // The direction is taken from a point lowered by upwards, though the falloff is not.
            // For the body at (2, 0, 0) with radius 5 and upwards 1, the falloff is 1 - 2/5 = 0.6
            // and the direction is (2, 1, 0) normalised, about (0.894, 0.447, 0), so the velocity
            // is about (5.37, 2.68, 0).
            glm::vec3 dir = glm::normalize(c.bodyPosition - glm::vec3(0, -c.upwards, 0));
            glm::vec3 expected = dir * force * falloff;
            EXPECT_NEAR(v.x, expected.x, 1e-3f);
            EXPECT_NEAR(v.y, expected.y, 1e-3f);
            EXPECT_NEAR(v.z, expected.z, 1e-3f);
            EXPECT_GT(glm::dot(v, c.bodyPosition), 0.0f) << "pushed away from the centre";
            if (c.upwards > 0)
            {
                EXPECT_GT(v.y, 0.0f) << "the upward modifier lifts the body";
            }
        }
        world().Destroy(go);
        Steps(1);
    }
}

TEST_F(PhysicsRigidbodyTest, FrozenAxesStayFrozenAndConstraintsRoundTrip)
{
    Ground();
    GameObject& tank = Object("Tank", {0, 0.5f, 0}, "Players");
    AddBox(tank, {1, 1, 2});
    Rigidbody& body = AddBody(tank, 10);
    // Leaves movement along y and z and rotation about y free.
    RigidbodyConstraints frozen = RigidbodyConstraints::FreezePositionX |
                                  RigidbodyConstraints::FreezeRotationX |
                                  RigidbodyConstraints::FreezeRotationZ;
    body.SetConstraints(frozen);
    EXPECT_EQ(body.constraints(), frozen);

    for (int i = 0; i < 30; ++i)
    {
        // Applied again on each pass, since a force lasts one step. The x part pushes against the
        // frozen axis, and the z part drives the free one.
        body.AddForce({500, 0, 300});
        body.AddTorque({200, 50, 200});
        // At an offset of (0.5, 0.5, 0) this force gives a torque of (200, -200, 0): pitch, which
        // must be suppressed, and a yaw that outweighs the +50 from AddTorque. Hence the yaw check
        // below compares the magnitude, not the sign.
        body.AddForceAtPosition({0, 0, 400}, tank.transform().position() + glm::vec3(0.5f, 0.5f, 0));
        Steps(1);
        // Compared exactly, since a frozen axis must not drift even by rounding.
        EXPECT_EQ(tank.transform().position().x, 0.0f);
    }
    EXPECT_GT(tank.transform().position().z, 0.5f) << "the free axis moved";
    glm::vec3 up = tank.transform().up();
    EXPECT_NEAR(up.y, 1.0f, 1e-4f) << "no pitch or roll with x and z rotation frozen";
    EXPECT_GT(std::abs(body.angularVelocity().y), 0.1f) << "yaw stays free";

    // Freezing everything and restoring what was remembered, as game code does.
    RigidbodyConstraints remembered = body.constraints();
    body.SetConstraints(RigidbodyConstraints::FreezeAll);
    // Taken while the body still has speed from the loop, so the exact comparisons below also show
    // that leftover velocity does not move a fully frozen body.
    glm::vec3 held = tank.transform().position();
    glm::quat heldRotation = tank.transform().rotation();
    body.AddForce({0, 0, 5000});
    body.AddTorque({0, 500, 0});
    Steps(5);
    EXPECT_EQ(tank.transform().position(), held);
    EXPECT_EQ(tank.transform().rotation(), heldRotation);
    body.SetConstraints(remembered);
    EXPECT_EQ(body.constraints(), frozen);
}

TEST_F(PhysicsRigidbodyTest, ConstantForceDoublesGravity)
{
    GameObject& plain = Object("Plain", {0, 100, 0});
    AddSphere(plain, 0.2f);
    AddBody(plain, 2);
    GameObject& heavy = Object("Heavy", {5, 100, 0});
    AddSphere(heavy, 0.2f);
    Rigidbody& body = AddBody(heavy, 2);
    // Multiplying gravity by the mass gives a force equal to the weight. The factor 2 - 1 is the
    // extra share, so weight plus force make twice the normal acceleration, whatever gravity is
    // set to.
    heavy.AddComponent<ConstantForce>()->SetForce(physics().gravity() * body.mass() * (2.0f - 1.0f));

    Steps(50);
    float dropPlain = 100 - plain.transform().position().y;
    float dropHeavy = 100 - heavy.transform().position().y;
    // Both start at rest and fall for the same time, so the ratio of the drops equals the ratio of
    // the accelerations.
    EXPECT_NEAR(dropHeavy / dropPlain, 2.0f, 1e-3f);
}

TEST_F(PhysicsRigidbodyTest, KinematicMoveCarriesTheTransformAndPushesBodies)
{
    Ground();
    GameObject& pusher = Object("Pusher", {-3, 0.5f, 0});
    AddBox(pusher, {1, 1, 1});
    Rigidbody& kinematic = AddBody(pusher, 1, true, true);
    GameObject& ball = Object("Ball", {0, 0.5f, 0});
    AddSphere(ball, 0.5f);
    AddBody(ball);
    Steps(10);

    for (int i = 0; i < 100; ++i)
    {
        // Builds on the body's current position, so the move must have been carried out by the
        // previous step: -3 + 100 * 0.05 = 2.
        kinematic.MovePosition(kinematic.position() + glm::vec3(0.05f, 0, 0));
        Steps(1);
    }
    EXPECT_NEAR(pusher.transform().position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(pusher.transform().position().y, 0.5f, 1e-4f) << "kinematic bodies ignore gravity";
    // The pusher's front face ends at 2 + 0.5 = 2.5, so a ball that had been left behind or passed
    // through would fall short of this.
    EXPECT_GT(ball.transform().position().x, 2.4f) << "the ball is pushed ahead of the kinematic box";
}

TEST_F(PhysicsRigidbodyTest, RemovingTheRigidbodyLeavesAStaticCollider)
{
    GameObject& shelf = Object("Shelf", {0, 5, 0});
    AddBox(shelf, {4, 0.5f, 4});
    // Dynamic at first, so the shelf drops a little over five steps. Its height is therefore read
    // after the body is removed instead of being assumed to be 5.
    Rigidbody& shelfBody = AddBody(shelf);
    Steps(5);
    world().Destroy(shelfBody);
    Steps(1);
    float y = shelf.transform().position().y;
    GameObject& crate = Object("Crate", {0, 7, 0});
    AddBox(crate, {1, 1, 1});
    AddBody(crate);
    Steps(100);
    EXPECT_EQ(shelf.transform().position().y, y) << "static now";
    // Half the shelf's thickness, 0.25, plus half the crate's height, 0.5, above the shelf's
    // centre.
    EXPECT_NEAR(crate.transform().position().y, y + 0.25f + 0.5f, 0.03f) << "and still solid";
    EXPECT_EQ(crate.GetComponent<BoxCollider>()->attachedRigidbody(), crate.GetComponent<Rigidbody>());
    EXPECT_EQ(shelf.GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
}

TEST_F(PhysicsRigidbodyTest, ABodyBelowAnotherIsNotDraggedByThePhysicsOfItsParent)
{
    GameObject& tank = Object("Tank", {0, 0, 0});
    AddBox(tank, {1, 1, 1});
    Rigidbody& hull = AddBody(tank, 1, false);
    GameObject& part = world().CreateGameObject("LoosePart", &tank.transform());
    part.transform().SetLocalPosition({0, 3, 0});
    AddBox(part, {0.5f, 0.5f, 0.5f});
    // Dynamic, so physics owns its position even though its Transform hangs below the tank. The
    // mount below is kinematic and follows its parent instead.
    AddBody(part, 1, false);
    GameObject& mount = world().CreateGameObject("Mount", &tank.transform());
    mount.transform().SetLocalPosition({0, -3, 0});
    AddBox(mount, {0.5f, 0.5f, 0.5f});
    AddBody(mount, 1, false, true);

    hull.SetVelocity({5, 0, 0});
    Steps(20);
    // 20 steps of 0.02 s at speed 5 cover 20 * 0.02 * 5 = 2.
    EXPECT_NEAR(tank.transform().position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(part.transform().position().x, 0.0f, 1e-4f) << "a free body stays where physics has it";
    EXPECT_NEAR(part.transform().position().y, 3.0f, 1e-4f);
    EXPECT_NEAR(part.GetComponent<Rigidbody>()->position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(mount.transform().position().x, 2.0f, 1e-3f) << "a kinematic one rides along";
    // One step at speed 5 is 0.1, so the range of 1.79 to 2.01 accepts a body that is level with
    // its Transform or one step behind it.
    EXPECT_NEAR(mount.GetComponent<Rigidbody>()->position().x, 2.0f - 0.1f, 0.11f);

    // Moving the parent by code carries both, as moving any Transform does.
    tank.transform().SetPosition({10, 0, 0});
    Steps(1);
    // The tank jumps from x = 2 to 10, a shift of 8, which takes the loose part from 0 to 8.
    EXPECT_NEAR(part.GetComponent<Rigidbody>()->position().x, 8.0f, 0.01f);
}

TEST_F(PhysicsRigidbodyTest, SameInputsGiveTheSameTrajectory)
{
    auto simulate = [](World& w)
    {
        // More than one world exists at this point, so the scope is opened for the one being
        // simulated before anything is built in it.
        World::Scope scope(w);
        GameObject& ground = w.CreateGameObject("Ground");
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>()->SetSize({20, 1, 20});
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 6; ++i)
        {
            GameObject& go = w.CreateGameObject("Crate");
            go.transform().SetPosition({i * 0.3f, 1.0f + i * 1.1f, 0});
            // Staggered and tilted crates make the outcome depend on many contacts, where a small
            // difference between runs would grow.
            go.transform().SetRotation(glm::quat(glm::vec3(0.3f * i, 0.2f, 0.1f)));
            go.AddComponent<BoxCollider>();
            bodies.push_back(go.AddComponent<Rigidbody>());
        }
        w.RunFrames(200, 0.02f);
        std::vector<glm::vec3> result;
        for (Rigidbody* b : bodies)
            result.push_back(b->position());
        return result;
    };
    // Both worlds read the fixture's content directory, so they start from the same layer file.
    World first(WorldOptions{content().path(), true});
    World second(WorldOptions{content().path(), true});
    // Exact equality is intended: with the same inputs the final positions must match to the last
    // bit, not merely within a tolerance.
    EXPECT_EQ(simulate(first), simulate(second));
}
} // namespace
} // namespace Engine::Testing
