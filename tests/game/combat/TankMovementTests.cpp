// Driving on a host: the heading convention, turning and moving, the dead zone, nitro.
#include "CombatMatch.h"
#include "audio/AudioSource.h"
#include "camera/ScreenShakeController.h"
#include "core/Maths.h"
#include "render/Camera.h"

namespace VostrelTest
{
namespace
{
using Vostrel::TankControllers::TankMovement;

// The facing of the hull, which is opposite to the direction of travel: a tank steered toward +z
// ends up with this near (0, 0, -1).
glm::vec3 Forward(TankManager& tank)
{
    return tank.transform().forward();
}

TEST(TankHeading, ZeroFacesPlusZAndNinetyPlusX)
{
    const struct
    {
        // Ground direction as (x, z). Headings grow from +z toward +x, so (1, 0) gives 90 and (-1,
        // 1) gives -45.
        glm::vec2 direction;
        float heading;
    } cases[] = {{{0, 1}, 0}, {{1, 0}, 90}, {{0, -1}, 180}, {{-1, 0}, 270}, {{1, 1}, 45}, {{-1, 1}, -45}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.direction.x << "," << c.direction.y);
        // Compared as a difference on the circle, so -90 and 270 count as the same heading for the
        // (-1, 0) row.
        EXPECT_NEAR(Engine::Mathf::DeltaAngle(TankMovement::Heading(c.direction), c.heading), 0.0f, 1e-3f);
        // Ties the number to the engine's own rotations: turning Forward about Up by the heading
        // must give the direction back. The direction is normalised first because (1, 1) is longer
        // than 1 and would spoil the dot product.
        glm::vec3 facing = Engine::Mathf::AngleAxis(TankMovement::Heading(c.direction), Engine::Mathf::Up) *
                           Engine::Mathf::Forward;
        EXPECT_NEAR(glm::dot(glm::vec2(facing.x, facing.z), glm::normalize(c.direction)), 1.0f, 1e-5f);
    }
}

class TankMovementTest : public CombatMatch
{
protected:
    void SetUp() override
    {
        StartMatch();
        // Parks the second tank on the -z side, behind the tests that drive toward +z.
        Place(Tank(1), {0, 0, -30});
    }
};

TEST_F(TankMovementTest, UpTurnsTheHullAroundAndDrivesTowardPlusZAtItsSpeed)
{
    TankManager& tank = Tank(0);
    // Starts facing +x, so the hull has a quarter turn to make before it faces -z, the pose for
    // driving toward +z.
    Place(tank, {0, 0, 0}, 90);
    // The turn gets its own 1.5 seconds, so that the measured second below starts with the hull
    // settled. A dot product above 0.9999 means within about 0.8 degrees.
    Steer(tank, {0, 1}, 1.5f);
    EXPECT_GT(glm::dot(Forward(tank), glm::vec3(0, 0, -1)), 0.9999f) << "the hull backs toward where it goes";

    glm::vec3 before = tank.transform().position();
    // Fifty steps of 0.02 seconds make one second, so the distance covered can be compared with
    // the speed directly.
    SteerSteps(tank, {0, 1}, 50); // one second
    glm::vec3 moved = tank.transform().position() - before;
    float speed = tank.playerTankType().speed;
    EXPECT_NEAR(moved.z, speed, 1e-3f);
    EXPECT_NEAR(moved.x, 0.0f, 1e-3f);
}

TEST_F(TankMovementTest, TurnsAtItsTurnRateAndSpeedDoesNotMatterForTurning)
{
    TankManager& tank = Tank(0);
    Place(tank, {0, 0, 0}, 180); // hull facing -z: already set for going +z
    // Takes the speed to zero but leaves the turn rate alone, which is what lets the test watch a
    // turn without any travel.
    tank.movement()->DisableMovement();
    EXPECT_EQ(tank.movement()->speed(), 0.0f);
    glm::vec3 before = tank.transform().position();
    // Asking for +x means turning 90 degrees: a quarter turn at the tank's rate.
    float rate = tank.playerTankType().turnRate;
    // At `rate` degrees a second this lasts just long enough for half of the quarter turn. The 5
    // degree tolerance is there because the time need not be a whole number of physics steps.
    Steer(tank, {1, 0}, 45.0f / rate);
    float turned = Engine::Mathf::Angle(Forward(tank), glm::vec3(0, 0, -1));
    EXPECT_NEAR(turned, 45.0f, 5.0f);
    // Twice the time the remaining 45 degrees need, so the turn has to finish and then hold. The
    // hull ends facing -x because the requested travel is toward +x.
    Steer(tank, {1, 0}, 90.0f / rate);
    EXPECT_GT(glm::dot(Forward(tank), glm::vec3(-1, 0, 0)), 0.9999f);
    EXPECT_LT(glm::distance(tank.transform().position(), before), 1e-3f) << "no speed, no travel";
    EXPECT_FALSE(tank.movement()->m_MovementAudio->enabled()) << "a stopped tank is silent";
}

TEST_F(TankMovementTest, InputIsNormalisedAndASmallOneIsNone)
{
    TankManager& tank = Tank(0);
    Place(tank, {0, 0, 0}, 0);
    // (1, 1) is about 1.414 long and is cut to 1, while 0.6 is already short enough and stays as
    // it is.
    tank.movement()->SetDesiredMovementDirection({1, 1});
    EXPECT_NEAR(glm::length(tank.movement()->desiredDirection()), 1.0f, 1e-6f);
    tank.movement()->SetDesiredMovementDirection({0.6f, 0.0f});
    EXPECT_NEAR(glm::length(tank.movement()->desiredDirection()), 0.6f, 1e-6f)
        << "short input keeps its length";

    // Both position and rotation are kept, because input inside the dead zone must neither drive
    // the tank nor start turning it.
    glm::vec3 before = tank.transform().position();
    glm::quat facing = tank.transform().rotation();
    Steer(tank, {0.05f, 0.0f}, 1.0f);
    EXPECT_FALSE(tank.movement()->isMoving());
    EXPECT_EQ(tank.transform().position(), before);
    EXPECT_LT(Engine::Mathf::Angle(tank.transform().rotation(), facing), 1e-3f);

    // Diagonal input drives at the tank's speed, not faster.
    Steer(tank, {1, 1}, 2.0f);
    // Taken again after two seconds of steering, so the turn from yaw 0 to the diagonal is not
    // part of the measured distance.
    before = tank.transform().position();
    SteerSteps(tank, {1, 1}, 50);
    EXPECT_NEAR(glm::distance(tank.transform().position(), before), tank.playerTankType().speed, 1e-3f);
}

TEST_F(TankMovementTest, InputStopsWhenNoModuleAsksAnyMore)
{
    TankManager& tank = Tank(0);
    Place(tank, {0, 0, 0}, 180);
    Steer(tank, {0, 1}, 0.5f);
    // Nothing asks for movement during these frames, so the direction left by Steer has to be
    // dropped by the tank itself.
    host().RunFrames(2);
    EXPECT_FALSE(tank.movement()->isMoving());
    glm::vec3 stopped = tank.transform().position();
    host().RunFor(0.5f);
    // Exact equality: after stopping, the tank must not creep at all during half a second.
    EXPECT_EQ(tank.transform().position(), stopped);
}

TEST_F(TankMovementTest, NitroMultipliesOncePerBoostAndItsBudgetIsCapped)
{
    TankMovement& movement = *Tank(0).movement();
    float speed = movement.originalSpeed(), turn = movement.originalTurnRate();
    std::vector<float> fractions;
    movement.nitroChanged.Add([&](float f) { fractions.push_back(f); });

    movement.SetMovementPowerupVariables(20, 1.5f, 1.25f);
    EXPECT_FLOAT_EQ(movement.speed(), speed * 1.5f);
    EXPECT_FLOAT_EQ(movement.turnSpeed(), turn * 1.25f);
    EXPECT_FLOAT_EQ(movement.powerupDistance(), 20);
    // 20 + 40 would be 60, which the cap cuts to 50. If the factors were applied again, the speed
    // would be 2.25 times the original instead of 1.5.
    movement.SetMovementPowerupVariables(40, 1.5f, 1.25f);
    EXPECT_FLOAT_EQ(movement.speed(), speed * 1.5f) << "a second nitro only adds budget";
    EXPECT_FLOAT_EQ(movement.powerupDistance(), 50) << "capped";
    // Checked before SetDefaults, so a notification from the reset cannot upset the count, and as
    // an ASSERT because the next lines index the list.
    ASSERT_EQ(fractions.size(), 2u);
    // The event carries the share of the cap and not the distance: 20 of 50 is 0.4.
    EXPECT_FLOAT_EQ(fractions[0], 20.0f / 50);
    EXPECT_FLOAT_EQ(fractions[1], 1.0f);

    movement.SetDefaults();
    EXPECT_FLOAT_EQ(movement.speed(), speed);
    EXPECT_FLOAT_EQ(movement.powerupDistance(), 0);
}

TEST_F(TankMovementTest, TheBudgetFallsByTheSquareOfEachStep)
{
    TankManager& tank = Tank(0);
    TankMovement& movement = *tank.movement();
    Place(tank, {0, 0, -20}, 180);
    // 15 units a second is 0.3 units a physics step.
    movement.SetMovementPowerupVariables(50, 15.0f / movement.originalSpeed(), 1);
    // Lets the velocity settle at the boosted speed before single steps are measured.
    Steer(tank, {0, 1}, 0.2f);
    for (int step = 0; step < 10; ++step)
    {
        float before = movement.powerupDistance();
        // Exactly one physics step, so the drop in budget belongs to one move: 0.3 squared is
        // 0.09. A plain distance would have cost 0.3.
        SteerSteps(tank, {0, 1}, 1);
        SCOPED_TRACE(step);
        EXPECT_NEAR(glm::length(movement.velocity()), 0.3f, 1e-3f);
        EXPECT_NEAR(before - movement.powerupDistance(), 0.09f, 1e-3f);
    }
    // Burnt out: the tank type's speeds come back.
    movement.SetMovementPowerupVariables(-movement.powerupDistance() + 0.05f, 1, 1);
    Steer(tank, {0, 1}, 0.1f);
    EXPECT_EQ(movement.powerupDistance(), 0.0f);
    EXPECT_FLOAT_EQ(movement.speed(), movement.originalSpeed());
}

TEST_F(TankMovementTest, BoostShakesTheCameraOnlyWhileSteeringWithBudget)
{
    using Vostrel::CameraControl::ScreenShakeController;
    // The loaded arena may already have a shake controller, and the tank's boost works with the
    // shared instance, so one is made only when there is none.
    if (!ScreenShakeController::s_InstanceExists())
    {
        auto& eye = host().world().CreateGameObject("ShakeCamera");
        eye.AddComponent<Engine::Camera>();
        eye.AddComponent<ScreenShakeController>();
    }
    ScreenShakeController& camera = *ScreenShakeController::s_Instance();
    auto perpetual = [&]
    {
        int count = 0;
        // A negative maxDuration marks a shake that runs until it is stopped. Timed shakes are
        // passed over, so something else shaking the camera does not change the count.
        for (const auto& shake : camera.currentShakes())
            if (shake.maxDuration < 0)
            {
                EXPECT_EQ(shake.direction, glm::vec2(1, 0));
                ++count;
            }
        return count;
    };
    TankManager& tank = Tank(0);
    Place(tank, {0, 0, -20}, 180);
    Steer(tank, {0, 1}, 0.3f);
    EXPECT_EQ(perpetual(), 0) << "no budget, no shake";
    tank.movement()->SetMovementPowerupVariables(30, 1.5f, 1);
    // Steering goes on for many physics steps here, so a shake added on each step would show up as
    // a count well above one.
    Steer(tank, {0, 1}, 0.3f);
    EXPECT_EQ(perpetual(), 1) << "one shake for the whole boost";
    host().RunFrames(3);
    EXPECT_EQ(perpetual(), 0) << "letting go stops it";
}

TEST_F(TankMovementTest, EngineIdlesStartsDrivesAndRoarsWithNitro)
{
    TankManager& tank = Tank(0);
    TankMovement& movement = *tank.movement();
    Engine::AudioSource& engine = *movement.m_MovementAudio;
    Place(tank, {0, 0, -20}, 180);
    host().RunFrames(2);
    EXPECT_EQ(engine.clip(), movement.m_EngineIdling);
    // Kept short so that the starting clip is still playing when it is checked; it does not loop.
    Steer(tank, {0, 1}, 0.1f);
    EXPECT_EQ(engine.clip(), movement.m_EngineStartDriving);
    EXPECT_FALSE(engine.loop());
    // Outlasts the starting clip by 0.2 seconds, whatever its length, so the looping drive clip
    // must have taken over.
    Steer(tank, {0, 1}, movement.m_EngineStartDriving->length() + 0.2f);
    EXPECT_EQ(engine.clip(), movement.m_EngineDriving);
    EXPECT_TRUE(engine.loop());
    movement.SetMovementPowerupVariables(30, 1.5f, 1);
    Steer(tank, {0, 1}, 0.1f);
    EXPECT_EQ(engine.clip(), movement.m_NitroDriving);
    host().RunFrames(3);
    EXPECT_EQ(engine.clip(), movement.m_EngineIdling);
}
} // namespace
} // namespace VostrelTest
