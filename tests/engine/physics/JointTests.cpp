/*
 * Checks spring and fixed joints by letting bodies settle and comparing where they end up with
 * simple mechanics. The joints are used in two ways: with a connected body they tie two objects
 * together, and without one they hold the object to a point in the world. Two tests also destroy
 * the joint halfway and show that the body is free afterwards.
 */
#include "PhysicsFixture.h"

#include "physics/FixedJoint.h"
#include "physics/SpringJoint.h"

#include <gtest/gtest.h>

namespace Engine::Testing
{
namespace
{
class PhysicsJointTest : public PhysicsFixture
{
};

TEST_F(PhysicsJointTest, SpringHoldsABodyUntilTheJointIsDestroyed)
{
    GameObject& lamp = Object("Lamp", {0, 5, 0});
    AddSphere(lamp, 0.25f);
    AddBody(lamp, 1);
    auto* spring = lamp.AddComponent<SpringJoint>();
    spring->SetSpring(50);
    spring->SetDamper(2);
    // Three seconds let the damped swing die down to about 0.01, well inside the tolerance.
    Steps(150);
    // Sag under gravity is m g / k = 0.2.
    EXPECT_NEAR(lamp.transform().position().y, 5.0f - 9.81f / 50.0f, 0.05f);
    EXPECT_NEAR(spring->connectedAnchor().y, 5.0f, 1e-4f) << "anchored where the body was";

    world().Destroy(*spring);
    // One second of free fall covers about 4.9 units, taking the lamp from 4.8 to roughly 0; a
    // joint still acting would keep it near 4.8.
    Steps(50);
    EXPECT_LT(lamp.transform().position().y, 1.0f) << "let go, it falls";
}

TEST_F(PhysicsJointTest, SpringBetweenTwoBodiesPullsThemTogether)
{
    GameObject& a = Object("A", {0, 0, 0});
    AddSphere(a, 0.25f);
    AddBody(a, 1, false);
    GameObject& b = Object("B", {3, 0, 0});
    AddSphere(b, 0.25f);
    Rigidbody& bodyB = AddBody(b, 1, false);
    auto* spring = a.AddComponent<SpringJoint>();
    spring->SetConnectedBody(&bodyB);
    spring->SetAutoConfigure(false);
    spring->SetSpring(20);
    spring->SetDamper(5);
    // Equal limits make 1 the single rest length: the spring pulls the bodies in from 3 and pushes
    // back if they come closer than 1.
    spring->SetMinDistance(1);
    spring->SetMaxDistance(1);
    Steps(200);
    float gap = glm::length(b.transform().position() - a.transform().position());
    EXPECT_NEAR(gap, 1.0f, 0.05f);
    // No outside force acts and the masses are equal, so the centre of mass stays put and the sum
    // of the x positions keeps its starting value, 0 + 3.
    EXPECT_NEAR(a.transform().position().x + b.transform().position().x, 3.0f, 1e-3f)
        << "equal and opposite pulls";
}

TEST_F(PhysicsJointTest, FixedJointCarriesTheConnectedBodyAndReleasesItWhenDestroyed)
{
    GameObject& cart = Object("Cart", {0, 0, 0});
    AddBox(cart, {1, 1, 1});
    Rigidbody& cartBody = AddBody(cart, 1, false);
    GameObject& load = Object("Load", {2, 0, 0});
    AddBox(load, {1, 1, 1});
    AddBody(load, 1, false);
    auto* joint = load.AddComponent<FixedJoint>();
    joint->SetConnectedBody(&cartBody);
    Steps(1);
    cartBody.SetVelocity({4, 0, 0});
    Steps(50);
    // Pushed along the line through both, the pair moves as one at half the speed.
    glm::vec3 offset = load.transform().position() - cart.transform().position();
    EXPECT_NEAR(offset.x, 2.0f, 0.01f);
    EXPECT_NEAR(offset.y, 0.0f, 0.01f);
    EXPECT_NEAR(cart.GetComponent<Rigidbody>()->velocity().x, 2.0f, 0.05f);
    EXPECT_NEAR(load.GetComponent<Rigidbody>()->velocity().x, 2.0f, 0.05f);

    world().Destroy(*joint);
    Steps(1);
    // Both bodies still move at about 2 after the release. Stopping the load and sending the cart
    // the other way means that only a joint still in force could move the load; the cart cannot
    // push it, as it drives away.
    load.GetComponent<Rigidbody>()->SetVelocity(glm::vec3(0.0f));
    cartBody.SetVelocity({-4, 0, 0});
    float before = load.transform().position().x;
    Steps(25);
    EXPECT_NEAR(load.transform().position().x, before, 0.01f) << "no longer carried";
}

TEST_F(PhysicsJointTest, FixedJointToTheWorldHoldsAgainstGravity)
{
    GameObject& sign = Object("Sign", {0, 3, 0});
    AddBox(sign, {1, 1, 0.1f});
    AddBody(sign);
    // No connected body is set, which ties the sign to the world. Over two seconds it would
    // otherwise drop nearly 20 units.
    sign.AddComponent<FixedJoint>();
    Steps(100);
    EXPECT_NEAR(sign.transform().position().y, 3.0f, 0.01f);
}
} // namespace
} // namespace Engine::Testing
