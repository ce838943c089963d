// Transform synchronisation: followers with rigid bodies.
#include "NetTestSupport.h"
#include "net/NetworkServer.h"
#include "net/NetworkTransform.h"
#include "net/PoseCodec.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"

using namespace NetTest;

// Fixture that adds one template, a unit box crate with a rigid body and a 20 Hz transform sender,
// to the test content once the base fixture is set up. Only the first test below uses it; the
// second works with a pickup.
class TransformSync : public NetFixture
{
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        m_Content.Write("templates/items/Crate.json",
                        R"({"name": "Crate", "components": [{"type": "NetworkIdentity"},
                            {"type": "Rigidbody"}, {"type": "BoxCollider", "m_Size": [1, 1, 1]},
                            {"type": "NetworkTransform", "m_SendRate": 20, "m_InterpolationDelay": 0.05}]})");
    }
};

TEST_F(TransformSync, AFollowersBodyIsKinematicMovedInStepsAndPushesWhatItMeets)
{
    Device& host = AddHost();
    Device& a = AddClient();
    GameObject* crate = nullptr;
    {
        World::Scope scope(host.world());
        crate = &host.world().InstantiateTemplate("items/Crate");
        ASSERT_TRUE(NetworkServer::Spawn(*crate));
        // Simulated on the host: sliding along x with no gravity.
        Rigidbody* body = crate->GetComponent<Rigidbody>();
        // With no gravity and a constant 3 m/s the host's crate keeps y at 0, so the guest's copy
        // can be checked against fixed numbers: velocity x near 3, y near 0.
        body->SetUseGravity(false);
        body->SetVelocity({3, 0, 0});
    }
    uint32_t id = crate->GetComponent<NetworkIdentity>()->netId();
    ASSERT_TRUE(PumpUntil([&] { return a.net().FindLocalObject(id) != nullptr; }));
    GameObject& copy = a.net().FindLocalObject(id)->gameObject();
    Rigidbody* copyBody = copy.GetComponent<Rigidbody>();
    // The host switched gravity off on its own instance only. The copy still has it on, so the
    // later checks that y stays 0 show that the kinematic state, not this setting, keeps the copy
    // from falling.
    EXPECT_TRUE(copyBody->useGravity()) << "the template's own setting";

    // A ball of the guest's own in the crate's path.
    GameObject* ball = nullptr;
    {
        World::Scope scope(a.world());
        ball = &a.world().CreateGameObject("Ball");
        // The crate is half a unit deep and the ball has radius 0.25, so they touch when the
        // copy's centre reaches 2.5 - 0.25 - 0.5 = 1.75. The checks made once x passes 1.0
        // therefore describe the copy before contact.
        ball->transform().SetPosition({2.5f, 0, 0});
        ball->AddComponent<SphereCollider>()->SetRadius(0.25f);
        Rigidbody* b = ball->AddComponent<Rigidbody>();
        b->SetUseGravity(false);
    }
    Rigidbody* ballBody = ball->GetComponent<Rigidbody>();
    ASSERT_TRUE(PumpUntil([&] { return copy.transform().position().x > 1.0f; }));
    EXPECT_TRUE(copyBody->isKinematic());
    EXPECT_NEAR(copy.transform().position().y, 0.0f, 1e-3f) << "gravity does not act on a follower";
    glm::vec3 v = copyBody->velocity();
    EXPECT_NEAR(v.x, 3.0f, 0.3f);
    EXPECT_NEAR(v.y, 0.0f, 1e-3f);
    ASSERT_TRUE(PumpUntil([&] { return ballBody->velocity().x > 1.0f; }, 3.0))
        << "the follower sweeps into the ball and pushes it";
    EXPECT_NEAR(copy.transform().position().y, 0.0f, 1e-3f) << "nor do contacts";
}

TEST_F(TransformSync, AGuestSeesQuantisedPosesAsSmoothMotion)
{
    Device& host = AddHost();
    Device& a = AddClient();
    TestPlayer* pickup = SpawnOnHost(host, "items/Pickup", "pickup");
    ASSERT_TRUE(PumpUntil([&] { return a.PlayerWithNetId(pickup->netId()) != nullptr; }));
    Transform& copy = a.PlayerWithNetId(pickup->netId())->transform();
    // 3 m/s along x with a slow turn, sent 20 times a second; the guest draws 60 frames a second.
    const float perFrame = 3.0f / 60.0f;
    std::vector<float> steps;
    float previous = copy.position().x;
    for (int f = 0; f < 120; ++f)
    {
        // The x position gains 0.05 per frame while y and z stay fixed, so a drift on those two
        // axes can only come from the codec or the interpolation.
        pickup->transform().SetPositionAndRotation(
            {f * perFrame, 0.5f, 7.3f}, glm::angleAxis(glm::radians(f * 0.5f), glm::vec3(0, 1, 0)));
        Step(1);
        if (f >= 30) // past the first poses
            steps.push_back(copy.position().x - previous);
        // Updated in the skipped frames too, so the first recorded step, at frame 30, spans one
        // frame and not thirty.
        previous = copy.position().x;
    }
    // A pose goes out on about one frame in three. A copy that simply jumped to the latest pose
    // would move 0, 0, 0.15; the tolerance accepts only 0.0375 to 0.0625 per frame.
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_NEAR(steps[i], perFrame, perFrame * 0.25f) << "frame " << i + 30 << ": no stalls or jumps";
    EXPECT_NEAR(copy.position().z, 7.3f, PoseCodec::POSITION_PRECISION);
    EXPECT_NEAR(copy.position().y, 0.5f, PoseCodec::POSITION_PRECISION);
}
