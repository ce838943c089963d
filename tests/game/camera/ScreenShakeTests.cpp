/*
 * Starts shakes on a camera held in a fixed rig and reads the result from the camera's local pose,
 * which is zero at rest. Shakes are queued by a call and take effect when a frame runs, where each
 * adds its share to one common vector. An orthographic camera is moved by that vector and a
 * perspective one is tilted. The tests cover strength by distance, stopping by id, adding up,
 * fading, and a missing camera.
 */
#include "camera/ScreenShakeController.h"
#include "core/Log.h"
#include "core/Maths.h"
#include "render/Camera.h"
#include "support/WorldFixture.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

using Vostrel::CameraControl::ScreenShakeController;

namespace
{
// Counts the shakes processed in a frame and what each added.
class RecordingShake : public ScreenShakeController
{
public:
    std::vector<Engine::Vector2> contributions;
    void ProcessShake(ShakeInstance& shake, Engine::Vector2& shakeVector) override
    {
        // The vector already holds what earlier shakes added in this frame, so the difference is
        // the share of this shake alone.
        const Engine::Vector2 before = shakeVector;
        ScreenShakeController::ProcessShake(shake, shakeVector);
        contributions.push_back(shakeVector - before);
    }
};

class ScreenShake : public Engine::Testing::WorldFixture
{
protected:
    // A rig looking straight down on the origin from 20 units up; the shaking camera inside it.
    template <typename T = ScreenShakeController> T& MakeCamera(bool orthographic = true)
    {
        Engine::GameObject& rig = world().CreateGameObject("Rig");
        rig.transform().SetPosition({0, 20, 0});
        // The view's up direction is world +z, so the ground plane fills the picture.
        rig.transform().SetRotation(Engine::Mathf::LookRotation({0, -1, 0}, {0, 0, 1}));
        Engine::GameObject& cam = world().CreateGameObject("Camera");
        cam.transform().SetParent(&rig.transform(), false);
        m_Camera = cam.AddComponent<Engine::Camera>();
        m_Camera->SetOrthographic(orthographic);
        m_Camera->SetOrthographicSize(10);
        T& shake = *cam.AddComponent<T>();
        // The first number is the largest shake: 0.5 units of movement for an orthographic camera,
        // 2 degrees of tilt for a perspective one.
        shake.m_OrthographicSettings = {0.5f, 10};
        shake.m_PerspectiveSettings = {2, 10};
        shake.m_DirectionNoiseScale = 3;
        shake.m_MagnitudeNoiseScale = 5;
        return shake;
    }
    // The depth of 20 equals the rig's height, which puts the point on the ground at y = 0.
    // Viewport (0.5, 0.5) gives the origin.
    glm::vec3 Ground(float vx, float vy) { return m_Camera->ViewportToWorldPoint({vx, vy, 20}); }
    Engine::Transform& cameraTransform() { return m_Camera->transform(); }

    Engine::Camera* m_Camera = nullptr;
};
} // namespace

TEST_F(ScreenShake, ExplosionsAtTheCentreAndAtACornerScaleWithTheirDistance)
{
    ScreenShakeController& shake = MakeCamera();
    // The five-argument form weakens a shake with its distance from the centre of the view; the
    // three-argument form used last keeps full strength anywhere.
    shake.DoShake(Ground(0.5f, 0.5f), 2, 0.3f, 0, 1);
    shake.DoShake(Ground(1, 1), 2, 0.3f, 0, 1);
    shake.DoShake(Ground(1, 0.5f), 2, 0.3f);
    ASSERT_EQ(shake.currentShakes().size(), 3u);

    const auto& centre = shake.currentShakes()[0];
    EXPECT_FLOAT_EQ(centre.magnitude, 2) << "full strength at the centre";
    EXPECT_FLOAT_EQ(centre.maxDuration, 0.3f);
    EXPECT_EQ(centre.direction, Engine::Vector2(0, 0)) << "but no direction to move in";

    const auto& corner = shake.currentShakes()[1];
    EXPECT_NEAR(corner.magnitude, 0, 1e-5f) << "nothing at a corner";
    EXPECT_NEAR(corner.maxDuration, 0.15f, 1e-5f) << "and half the duration";
    // The direction is normalised: a corner lies equally far along both axes, so each part is
    // 1/√2.
    EXPECT_NEAR(corner.direction.x, 0.7071f, 1e-3f);
    EXPECT_NEAR(corner.direction.y, 0.7071f, 1e-3f);

    const auto& right = shake.currentShakes()[2];
    EXPECT_FLOAT_EQ(right.magnitude, 2) << "the plain form does not weaken";
    EXPECT_NEAR(right.direction.x, 1, 1e-4f);
    EXPECT_NEAR(right.direction.y, 0, 1e-4f);
    EXPECT_EQ(right.shakeId, 2) << "ids count up from 0";

    // The centre and corner shakes move nothing; only the right-hand one does, sideways.
    RunFrames(1);
    // The centre shake has strength but no direction and the corner one a direction but no
    // strength, so neither adds to the movement.
    EXPECT_NE(cameraTransform().localPosition().x, 0.0f);
    EXPECT_EQ(cameraTransform().localPosition().z, 0.0f);
}

TEST_F(ScreenShake, APerpetualShakeRunsUntilStoppedById)
{
    ScreenShakeController& shake = MakeCamera();
    const int first = shake.DoPerpetualShake({1, 0}, 1);
    // A magnitude of 0 keeps this shake in the list without moving the camera, so all movement
    // comes from the first one.
    const int second = shake.DoPerpetualShake({0, 1}, 0);
    EXPECT_NE(first, second);
    float largest = 0;
    for (int i = 0; i < 120; ++i)
    {
        RunFrames(1);
        const float moved = glm::length(cameraTransform().localPosition());
        EXPECT_LE(moved, 0.5f + 1e-5f) << "maxShake times a noise value of at most 1";
        // Noise can be close to zero in any single frame, so the largest movement over all 120 is
        // what counts.
        largest = std::max(largest, moved);
    }
    EXPECT_GT(largest, 0.1f) << "two seconds later it still shakes";
    EXPECT_EQ(shake.currentShakes().size(), 2u);

    // The call reports success at once, but the shake leaves the list only when the next frame is
    // processed.
    EXPECT_TRUE(shake.StopShake(first));
    RunFrames(1);
    EXPECT_EQ(shake.currentShakes().size(), 1u) << "gone at the next frame";
    EXPECT_EQ(glm::length(cameraTransform().localPosition()), 0.0f) << "the other one has no magnitude";
    EXPECT_FALSE(shake.StopShake(first)) << "a second stop finds nothing";
    EXPECT_FALSE(shake.StopShake(99));
}

TEST_F(ScreenShake, TenShakesStartedInOneFrameAllAddToThatFrame)
{
    RecordingShake& shake = MakeCamera<RecordingShake>();
    for (int i = 0; i < 10; ++i)
        shake.DoShake(Engine::Vector2(1, 0), 1, 1);
    // Exactly one frame, so that contributions holds one entry for each shake.
    RunFrames(1);
    ASSERT_EQ(shake.contributions.size(), 10u);
    Engine::Vector2 sum(0.0f);
    for (const auto& c : shake.contributions)
    {
        EXPECT_GT(glm::length(c), 0.0f);
        sum += c;
    }
    // The camera's offset is the plain sum of the ten shares, so none is dropped and the total is
    // not capped.
    EXPECT_NEAR(cameraTransform().localPosition().x, sum.x, 1e-5f);
    EXPECT_NEAR(cameraTransform().localPosition().y, sum.y, 1e-5f);
}

TEST_F(ScreenShake, AShakeEndsAfterItsDurationAndFadesOnTheWay)
{
    ScreenShakeController& shake = MakeCamera();
    shake.DoShake(Engine::Vector2(0, 1), 1, 0.3f);
    // 0.28 of 0.3 s is a progress of about 0.93. The further 0.05 s below brings it to 0.33 s,
    // past the end.
    RunFor(0.28f);
    ASSERT_EQ(shake.currentShakes().size(), 1u);
    EXPECT_GT(shake.currentShakes()[0].normalizedProgress(), 0.9f);
    RunFor(0.05f);
    EXPECT_TRUE(shake.currentShakes().empty());
    EXPECT_EQ(cameraTransform().localPosition(), glm::vec3(0.0f)) << "at rest once it is over";
}

TEST_F(ScreenShake, APerspectiveCameraTiltsInsteadOfMoving)
{
    ScreenShakeController& shake = MakeCamera(false);
    shake.DoShake(Engine::Vector2(1, 0), 1, 1);
    RunFrames(3);
    EXPECT_EQ(cameraTransform().localPosition(), glm::vec3(0.0f));
    // The angle to the identity rotation is the whole tilt in degrees, whichever axis it is about.
    const float tilt = Engine::Mathf::Angle(cameraTransform().localRotation(), glm::quat(1, 0, 0, 0));
    EXPECT_GT(tilt, 0.0f);
    EXPECT_LE(tilt, 2.0f + 1e-3f);
}

TEST_F(ScreenShake, WithoutACameraItSwitchesItselfOffAndSaysSo)
{
    // Opened before the component is added, because the message is logged while it is being added.
    Engine::LogCapture log;
    Engine::GameObject& lone = world().CreateGameObject("Lone");
    ScreenShakeController* shake = lone.AddComponent<ScreenShakeController>();
    EXPECT_FALSE(shake->enabled());
    EXPECT_TRUE(log.Contains("No camera for ScreenShakeController."));
    // Methods can still be called on a disabled component, so both calls have to return without
    // queuing anything.
    shake->DoShake(Engine::Vector2(1, 0), 1, 1);
    shake->DoPerpetualShake(Engine::Vector2(1, 0), 1);
    RunFrames(2);
    EXPECT_EQ(lone.transform().localPosition(), glm::vec3(0.0f));
    EXPECT_TRUE(shake->currentShakes().empty()) << "nothing piles up that could never end";
}
