/*
 * Checks the maths helpers: scalar and angle functions, damped motion, quaternion building and
 * vector operations. Many expected values are worked out by hand, while others come from
 * properties, such as a rotation rebuilt from its own angles being the same rotation. The damping
 * tests run frame by frame and feed the value and velocity back in, since SmoothDamp keeps its
 * state in the caller's velocity variable. Angles are in degrees, except for the vector form of
 * RotateTowards, which takes radians.
 */
#include "core/Maths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Engine;

namespace
{
// The tolerance is absolute and applies to each axis separately, so it suits vectors of moderate
// length.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same orientation (q and -q are the same rotation).
void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected, float degrees = 0.01f)
{
    // Rounding can push the dot product slightly above 1, where acos gives NaN, hence the clamp.
    // The absolute value makes q and -q count as equal, and 2 * acos turns the dot product into
    // the angle between the rotations.
    const double dot =
        std::min(1.0, std::fabs(double(glm::dot(glm::normalize(actual), glm::normalize(expected)))));
    EXPECT_LE(2.0 * std::acos(dot) * Mathf::Rad2Deg, degrees) << "rotations differ";
}
} // namespace

// The call is stored as a function and runs inside the checking loop, so a result is computed
// right where its name is reported.
struct ScalarCase
{
    const char* name;
    std::function<float()> compute;
    float expected;
};

TEST(Mathf, ScalarHelpers)
{
    // Angle differences lie in a half-open range where a half turn is +180, not -180. LerpAngle
    // adds half of the 20 degree difference to 350 and returns 360 without wrapping, while
    // MoveTowardsAngle returns the target itself, 10 and not 370, once it is in reach. Repeat(-1,
    // 3) is 2, not a negative remainder. PingPong(3, 2) has turned back at 2 and come down to 1.
    // InverseLerp(20, 10, 12) is -8 / -10 = 0.8, and equal ends give 0 instead of dividing by
    // zero.
    const std::vector<ScalarCase> cases = {
        {"DeltaAngle wraps forward", [] { return Mathf::DeltaAngle(350.0f, 10.0f); }, 20.0f},
        {"DeltaAngle wraps backward", [] { return Mathf::DeltaAngle(10.0f, 350.0f); }, -20.0f},
        {"DeltaAngle half turn", [] { return Mathf::DeltaAngle(0.0f, 180.0f); }, 180.0f},
        {"DeltaAngle many turns", [] { return Mathf::DeltaAngle(720.0f, -30.0f); }, -30.0f},
        {"LerpAngle short way", [] { return Mathf::LerpAngle(350.0f, 10.0f, 0.5f); }, 360.0f},
        {"LerpAngle clamps t", [] { return Mathf::LerpAngle(0.0f, 90.0f, 2.0f); }, 90.0f},
        {"MoveTowards stops at target", [] { return Mathf::MoveTowards(0.0f, 1.0f, 5.0f); }, 1.0f},
        {"MoveTowards steps", [] { return Mathf::MoveTowards(3.0f, -1.0f, 0.5f); }, 2.5f},
        {"MoveTowardsAngle across 0", [] { return Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f); }, 355.0f},
        {"MoveTowardsAngle lands", [] { return Mathf::MoveTowardsAngle(350.0f, 10.0f, 30.0f); }, 10.0f},
        {"Repeat positive", [] { return Mathf::Repeat(7.5f, 3.0f); }, 1.5f},
        {"Repeat negative", [] { return Mathf::Repeat(-1.0f, 3.0f); }, 2.0f},
        {"PingPong rising", [] { return Mathf::PingPong(1.5f, 2.0f); }, 1.5f},
        {"PingPong falling", [] { return Mathf::PingPong(3.0f, 2.0f); }, 1.0f},
        {"PingPong next cycle", [] { return Mathf::PingPong(4.5f, 2.0f); }, 0.5f},
        {"InverseLerp middle", [] { return Mathf::InverseLerp(10.0f, 20.0f, 15.0f); }, 0.5f},
        {"InverseLerp reversed", [] { return Mathf::InverseLerp(20.0f, 10.0f, 12.0f); }, 0.8f},
        {"InverseLerp clamps", [] { return Mathf::InverseLerp(0.0f, 1.0f, 3.0f); }, 1.0f},
        {"InverseLerp equal ends", [] { return Mathf::InverseLerp(2.0f, 2.0f, 2.0f); }, 0.0f},
        {"Clamp01 low", [] { return Mathf::Clamp01(-0.5f); }, 0.0f},
        {"Clamp01 high", [] { return Mathf::Clamp01(1.5f); }, 1.0f},
        {"Lerp clamps", [] { return Mathf::Lerp(0.0f, 10.0f, -1.0f); }, 0.0f},
        {"Sign of zero", [] { return Mathf::Sign(0.0f); }, 1.0f},
        {"Sign of negative", [] { return Mathf::Sign(-0.001f); }, -1.0f},
    };
    for (const ScalarCase& c : cases)
        EXPECT_NEAR(c.compute(), c.expected, 1e-4f) << c.name;
}

TEST(Mathf, ApproximatelyAndEpsilon)
{
    EXPECT_EQ(Mathf::Epsilon, 1.401298e-45f);
    EXPECT_GT(Mathf::Epsilon, 0.0f);
    // Epsilon is the smallest positive float, a denormal, so half of it rounds to zero.
    EXPECT_EQ(Mathf::Epsilon / 2.0f, 0.0f);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    // The allowed gap grows with the values: 0.5 is accepted at a million, while 0.0001 is too
    // much at 1.
    EXPECT_TRUE(Mathf::Approximately(1000000.0f, 1000000.5f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, Mathf::Epsilon));
    // Close to zero the gap shrinks to a few epsilons, and 1e-30 is enormous compared with
    // 1.4e-45.
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
}

// An infinite maxSpeed means no speed limit; the frame counts below rely on dividing by it giving
// 0.
struct DampCase
{
    float framesPerSecond;
    float smoothTime;
    float maxSpeed;
};

class SmoothDampTest : public ::testing::TestWithParam<DampCase>
{
};

TEST_P(SmoothDampTest, FloatConvergesWithoutOvershoot)
{
    const DampCase c = GetParam();
    const float dt = 1.0f / c.framesPerSecond;
    for (const float target : {10.0f, -10.0f})
    {
        float value = 0.0f, velocity = 0.0f;
        // Allows twelve smooth times plus twice the time needed to cover the distance of 10 at
        // full speed. With 60 frames per second, a smooth time of 1 and a speed of 5 that is 12 +
        // 4 = 16 seconds, about 960 frames.
        const int frames = static_cast<int>(std::ceil((c.smoothTime * 12.0f + 20.0f / c.maxSpeed) / dt));
        for (int i = 0; i < frames; ++i)
        {
            const float previous = value;
            value = Mathf::SmoothDamp(value, target, velocity, c.smoothTime, c.maxSpeed, dt);
            ASSERT_TRUE(std::isfinite(value) && std::isfinite(velocity));
            // Always between the start and the target, and never moving away from the target.
            ASSERT_LE(std::fabs(target - value), std::fabs(target - previous) + 1e-5f) << "frame " << i;
            // Multiplying by the target's sign mirrors the run towards -10, so the same two bounds
            // serve both directions.
            ASSERT_GE(value * Mathf::Sign(target), -1e-5f) << "frame " << i;
            // No tolerance here: the value must not pass the target even by a rounding error.
            ASSERT_LE(value * Mathf::Sign(target), std::fabs(target)) << "overshoot at frame " << i;
            // One percent and a small constant allow for rounding. Without a speed limit the right
            // side is infinite and the check passes.
            ASSERT_LE(std::fabs(value - previous), c.maxSpeed * dt * 1.01f + 1e-4f)
                << "too fast at frame " << i;
        }
        EXPECT_NEAR(value, target, 1e-2f);
    }
}

TEST_P(SmoothDampTest, VectorConvergesWithoutOvershoot)
{
    const DampCase c = GetParam();
    const float dt = 1.0f / c.framesPerSecond;
    // The length is exactly 13 (9 + 16 + 144 = 169), and the mixed signs catch an axis that is
    // handled differently.
    const Vector3 target(3.0f, -4.0f, 12.0f);
    const float distance = glm::length(target);
    Vector3 value(0.0f), velocity(0.0f);
    const int frames =
        static_cast<int>(std::ceil((c.smoothTime * 12.0f + distance * 2.0f / c.maxSpeed) / dt));
    for (int i = 0; i < frames; ++i)
    {
        const Vector3 previous = value;
        value = Mathf::SmoothDamp(value, target, velocity, c.smoothTime, c.maxSpeed, dt);
        ASSERT_LE(glm::length(target - value), glm::length(target - previous) + 1e-5f) << "frame " << i;
        // Never past the target along the approach.
        ASSERT_LE(glm::dot(value, target / distance), distance + 1e-4f) << "overshoot at frame " << i;
        // The limit applies to the length of the step, not to each axis, so a diagonal move is no
        // faster.
        ASSERT_LE(glm::length(value - previous), c.maxSpeed * dt * 1.01f + 1e-4f)
            << "too fast at frame " << i;
    }
    EXPECT_LT(glm::length(value - target), 1e-2f);
}

// The first four have no speed limit and the last two do. At 10 frames per second with a smooth
// time of 0.05, one frame lasts twice the smooth time, which tests stability with coarse steps.
INSTANTIATE_TEST_SUITE_P(FrameRates, SmoothDampTest,
                         ::testing::Values(DampCase{30.0f, 0.3f, Mathf::Infinity},
                                           DampCase{60.0f, 0.3f, Mathf::Infinity},
                                           DampCase{144.0f, 0.3f, Mathf::Infinity},
                                           DampCase{10.0f, 0.05f, Mathf::Infinity},
                                           DampCase{60.0f, 1.0f, 5.0f}, DampCase{20.0f, 0.5f, 2.0f}));

TEST(Mathf, SmoothDampArrivingFastStopsAtTheTarget)
{
    // Velocity carried over from chasing a target that then stopped close by.
    for (const float dt : {1.0f / 30.0f, 1.0f / 60.0f, 0.1f})
    {
        // At a speed of 100 a frame of 0.1 seconds would cover 10 units, far past the target 1
        // unit away.
        float value = 0.0f, velocity = 100.0f;
        Vector3 value3(0.0f), velocity3(0.0f, 0.0f, 100.0f);
        for (int i = 0; i < 100; ++i)
        {
            value = Mathf::SmoothDamp(value, 1.0f, velocity, 0.3f, Mathf::Infinity, dt);
            ASSERT_LE(value, 1.0f) << "dt " << dt << " frame " << i;
            value3 = Mathf::SmoothDamp(value3, Vector3(0, 0, 1), velocity3, 0.3f, Mathf::Infinity, dt);
            ASSERT_LE(value3.z, 1.0f) << "dt " << dt << " frame " << i;
        }
        // Exact equality is intended: the value must settle on the target itself, and the leftover
        // velocity must be cleared so that it cannot push the value on later.
        EXPECT_EQ(value, 1.0f);
        EXPECT_EQ(velocity, 0.0f);
        EXPECT_EQ(value3, Vector3(0, 0, 1));
    }
}

TEST(Mathf, SmoothDampWithNoFrameTimeChangesNothing)
{
    // Value and target are equal and the frame time is 0, so a velocity derived from movement over
    // time would be 0 / 0, which is NaN. The old velocity must survive.
    float velocity = 2.0f;
    EXPECT_EQ(Mathf::SmoothDamp(1.0f, 1.0f, velocity, 0.3f, Mathf::Infinity, 0.0f), 1.0f);
    EXPECT_EQ(velocity, 2.0f);
    Vector3 velocity3(1.0f);
    EXPECT_EQ(Mathf::SmoothDamp(Vector3(1.0f), Vector3(1.0f), velocity3, 0.3f, Mathf::Infinity, 0.0f),
              Vector3(1.0f));
    EXPECT_EQ(velocity3, Vector3(1.0f));
}

TEST(Mathf, SmoothDampAngleTurnsTheShortWay)
{
    float angle = 350.0f, velocity = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        const float previous = angle;
        angle = Mathf::SmoothDampAngle(angle, 10.0f, velocity, 0.2f, Mathf::Infinity, 1.0f / 60.0f);
        // The short way from 350 to 10 goes up through 360, so the angle may only grow. It ends
        // near 370, which is why the final check wraps it first.
        ASSERT_GE(angle, previous) << "turned the long way at frame " << i;
    }
    EXPECT_NEAR(Mathf::Repeat(angle, 360.0f), 10.0f, 1e-2f);
}

TEST(Mathf, AxisConventions)
{
    // +90 about +Y turns forward into right; +90 about X pitches forward down.
    ExpectNear(Mathf::AngleAxis(90.0f, Mathf::Up) * Mathf::Forward, Mathf::Right);
    // The same yaw built from Euler angles, so Euler and AngleAxis must agree on the direction of
    // a positive turn.
    ExpectNear(Mathf::Euler(0.0f, 90.0f, 0.0f) * Mathf::Forward, Vector3(1, 0, 0));
    ExpectNear(Mathf::Euler(90.0f, 0.0f, 0.0f) * Mathf::Forward, Vector3(0, -1, 0));
    // Positive roll lifts the right side: +X turns into +Y.
    ExpectNear(Mathf::Euler(0.0f, 0.0f, 90.0f) * Mathf::Right, Vector3(0, 1, 0));
}

TEST(Mathf, EulerAppliesZThenXThenY)
{
    // X first then Y leaves the pitched-down vector pointing down; Y first would keep it level.
    ExpectNear(Mathf::Euler(90.0f, 90.0f, 0.0f) * Mathf::Forward, Vector3(0, -1, 0));
    // Z first then Y: right rolls up to +Y and yaw leaves it there.
    ExpectNear(Mathf::Euler(0.0f, 90.0f, 90.0f) * Mathf::Right, Vector3(0, 1, 0));
    // Z first then X: right rolls to +Y, then pitch takes +Y to +Z.
    ExpectNear(Mathf::Euler(90.0f, 0.0f, 90.0f) * Mathf::Right, Vector3(0, 0, 1));
}

TEST(Mathf, EulerAnglesRoundTrip)
{
    // All pitches lie below 90 or above 270. In between, another set of three angles describes the
    // same rotation, and comparing axis by axis would fail although the result is right. 89 and
    // 271 come close to that border.
    const std::vector<Vector3> angles = {
        {0, 0, 0},      {30, 0, 0},     {0, 45, 0},     {0, 0, 60},  {10, 20, 30},
        {80, 170, 250}, {300, 10, 359}, {45, 270, 180}, {89, 12, 3}, {271, 200, 100},
    };
    for (const Vector3& a : angles)
    {
        const Vector3 back = Mathf::EulerAngles(Mathf::Euler(a));
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_GE(back[i], 0.0f);
            // The upper end is excluded, so a full turn has to come back as 0.
            EXPECT_LT(back[i], 360.0f);
            // Comparing through DeltaAngle accepts 359.99 for an expected 0, which a plain
            // subtraction would not.
            EXPECT_NEAR(std::fabs(Mathf::DeltaAngle(back[i], a[i])), 0.0f, 0.05f)
                << "axis " << i << " of (" << a.x << ", " << a.y << ", " << a.z << ")";
        }
    }
    // Negative input comes back in 0..360.
    const Vector3 wrapped = Mathf::EulerAngles(Mathf::Euler(-30.0f, -90.0f, 0.0f));
    // -30 + 360 = 330, and likewise -90 becomes 270.
    EXPECT_NEAR(wrapped.x, 330.0f, 0.01f);
    EXPECT_NEAR(wrapped.y, 270.0f, 0.01f);
    // Straight up or down: the angles differ but build the same rotation.
    for (const Vector3& a : {Vector3(90, 30, 20), Vector3(-90, 10, 50)})
        ExpectSameRotation(Mathf::Euler(Mathf::EulerAngles(Mathf::Euler(a))), Mathf::Euler(a), 0.1f);
}

TEST(Mathf, LookRotationPointsForwardWithUpKept)
{
    // Includes straight up, straight down and almost straight down, where world up is parallel or
    // nearly parallel to the direction and cannot fix the roll alone.
    const std::vector<Vector3> directions = {{0, 0, 1},     {1, 0, 0}, {0, 0, -1}, {1, 1, 1},
                                             {-3, 0.5f, 2}, {0, 1, 0}, {0, -1, 0}, {0.01f, -1, 0}};
    for (const Vector3& d : directions)
    {
        const Quaternion q = Mathf::LookRotation(d);
        ExpectNear(q * Mathf::Forward, glm::normalize(d));
        const Vector3 up = q * Mathf::Up;
        // Forward and up must stay perpendicular for vertical directions too.
        EXPECT_NEAR(glm::dot(up, q * Mathf::Forward), 0.0f, 1e-5f);
        // Looking straight up or down leaves the rotated up horizontal, with a y of 0, so the
        // upright checks apply only to directions that are not close to vertical.
        if (std::fabs(glm::normalize(d).y) < 0.99f)
        {
            // The rotated up stays in the plane of world up and forward, on the upper side.
            EXPECT_GT(up.y, 0.0f);
            // A level right axis means that no roll was added.
            EXPECT_NEAR(glm::dot(q * Mathf::Right, Mathf::Up), 0.0f, 1e-5f);
        }
    }
    // A zero direction cannot be normalised; the result is the identity, not NaN.
    EXPECT_EQ(Mathf::LookRotation(Vector3(0.0f)), Mathf::Identity);
}

TEST(Mathf, LookRotationRebuildsEulerRotations)
{
    for (const Vector3& a :
         {Vector3(10, 20, 30), Vector3(-45, 135, 0), Vector3(60, -100, 170), Vector3(0, 0, 0)})
    {
        // Forward alone would lose the roll, the third angle. Passing the rotated up vector as
        // well fixes all three axes, so the original rotation must come back.
        const Quaternion q = Mathf::Euler(a);
        ExpectSameRotation(Mathf::LookRotation(q * Mathf::Forward, q * Mathf::Up), q);
    }
}

TEST(Mathf, FromToRotationTurnsOneDirectionIntoAnother)
{
    // Lengths differ on purpose, since only direction counts. Opposite pairs have no unique
    // turning axis, because the cross product is zero, and any perpendicular axis is acceptable.
    const std::vector<std::pair<Vector3, Vector3>> pairs = {
        {{1, 0, 0}, {0, 1, 0}},     {{0, 0, 1}, {0, 0, 2}},  {{0, 0, 1}, {0, 0, -1}},
        {{1, 2, 3}, {-3, 1, 0.5f}}, {{1, 0, 0}, {-1, 0, 0}}, {{0, 1, 0}, {0, -5, 0}}};
    for (const auto& [from, to] : pairs)
    {
        const Quaternion q = Mathf::FromToRotation(from, to);
        ExpectNear(q * glm::normalize(from), glm::normalize(to));
        // Reaching the right direction is not enough: the rotation's own angle must equal the
        // angle between the vectors, so it has no extra twist around the target.
        EXPECT_NEAR(Mathf::Angle(Mathf::Identity, q), Mathf::Angle(from, to), 0.05f);
    }
}

TEST(Mathf, QuaternionRotateTowardsStepsAndStopsAtTarget)
{
    const Quaternion target = Mathf::Euler(0.0f, 90.0f, 0.0f);
    Quaternion q = Mathf::Identity;
    // Eight steps of 10 degrees leave 10 of the 90, always measured against the target.
    for (int step = 1; step <= 8; ++step)
    {
        q = Mathf::RotateTowards(q, target, 10.0f);
        EXPECT_NEAR(Mathf::Angle(q, target), 90.0f - 10.0f * step, 0.05f) << "step " << step;
    }
    // The step of 15 is larger than the 10 degrees left, so it must return the target exactly, not
    // something close to it.
    q = Mathf::RotateTowards(q, target, 15.0f);
    EXPECT_EQ(q, target);
    EXPECT_EQ(Mathf::RotateTowards(q, target, 15.0f), target);
}

TEST(Mathf, VectorRotateTowardsTurnsAndResizesWithinLimits)
{
    // Turning 90 degrees at 0.1 radians takes 16 steps and growing from length 1 to 5 at 0.5 takes
    // 8, so 40 steps are plenty.
    const Vector3 target(0.0f, 0.0f, 5.0f);
    Vector3 v(1.0f, 0.0f, 0.0f);
    for (int i = 0; i < 40; ++i)
    {
        const Vector3 next = Mathf::RotateTowards(v, target, 0.1f, 0.5f);
        // The step limit is in radians while Angle returns degrees, hence the conversion. Turn and
        // length are limited separately.
        EXPECT_LE(Mathf::Angle(v, next), 0.1f * Mathf::Rad2Deg + 1e-3f);
        EXPECT_LE(std::fabs(glm::length(next) - glm::length(v)), 0.5f + 1e-5f);
        v = next;
    }
    ExpectNear(v, target, 1e-4f);
    // Opposite directions still turn.
    const Vector3 turned = Mathf::RotateTowards(Vector3(1, 0, 0), Vector3(-1, 0, 0), 0.5f, 0.0f);
    // The length limit is 0 here, so the vector turns by half a radian and keeps its length of 1.
    EXPECT_NEAR(Mathf::Angle(Vector3(1, 0, 0), turned), 0.5f * Mathf::Rad2Deg, 1e-3f);
    EXPECT_NEAR(glm::length(turned), 1.0f, 1e-5f);
}

TEST(Mathf, VectorAngles)
{
    EXPECT_NEAR(Mathf::Angle(Vector3(1, 0, 0), Vector3(0, 0, 3)), 90.0f, 1e-4f);
    EXPECT_NEAR(Mathf::Angle(Vector3(1, 0, 0), Vector3(-2, 0, 0)), 180.0f, 1e-4f);
    // A zero vector has no direction, and the angle is defined as 0 instead of NaN.
    EXPECT_EQ(Mathf::Angle(Vector3(0.0f), Vector3(1, 0, 0)), 0.0f);
    // Signed angle agrees with AngleAxis: turning by it about the axis maps from onto to.
    const std::vector<std::pair<Vector3, Vector3>> pairs = {
        {{0, 0, 1}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 1}}, {{1, 0, 1}, {-1, 0, 0.2f}}, {{0, 0, 1}, {-1, 0, -1}}};
    for (const auto& [from, to] : pairs)
    {
        // The sign depends on the axis: seen about +Y, forward to right is +90 and right to
        // forward is -90.
        const float signedAngle = Mathf::SignedAngle(from, to, Mathf::Up);
        ExpectNear(Mathf::AngleAxis(signedAngle, Mathf::Up) * glm::normalize(from), glm::normalize(to),
                   1e-4f);
    }
    // A fixed number pins the sign, independent of AngleAxis.
    EXPECT_NEAR(Mathf::SignedAngle(Vector3(0, 0, 1), Vector3(1, 0, 0), Mathf::Up), 90.0f, 1e-4f);
}

TEST(Mathf, QuaternionAngleAndSlerp)
{
    const Quaternion a = Mathf::Identity;
    const Quaternion b = Mathf::Euler(0.0f, 90.0f, 0.0f);
    EXPECT_NEAR(Mathf::Angle(a, b), 90.0f, 1e-3f);
    // Negating all four components gives the same rotation, so the angle must not come out as 270.
    EXPECT_NEAR(Mathf::Angle(a, -b), 90.0f, 1e-3f);
    // Exactly 0 is asked for, although acos of a dot product a hair below 1 would give a small
    // angle.
    EXPECT_EQ(Mathf::Angle(b, b), 0.0f);
    // Halfway to 90 degrees is 45. The factor is held to 0..1, so 3 ends on b and does not turn
    // past it.
    ExpectSameRotation(Mathf::Slerp(a, b, 0.5f), Mathf::Euler(0.0f, 45.0f, 0.0f));
    ExpectSameRotation(Mathf::Slerp(a, b, 3.0f), b);
    // The negated quaternion is the same rotation; the path still goes the short way.
    ExpectSameRotation(Mathf::Slerp(a, -b, 0.5f), Mathf::Euler(0.0f, 45.0f, 0.0f));
}

TEST(Mathf, VectorHelpers)
{
    ExpectNear(Mathf::Reflect(Vector3(1, -1, 0), Vector3(0, 1, 0)), Vector3(1, 1, 0));
    // The normal has length 2 and need not be normalised: 4 / 4 of (0, 2, 0) is taken away,
    // leaving (1, 0, 3). A zero normal defines no plane and leaves the vector unchanged.
    ExpectNear(Mathf::ProjectOnPlane(Vector3(1, 2, 3), Vector3(0, 2, 0)), Vector3(1, 0, 3));
    ExpectNear(Mathf::ProjectOnPlane(Vector3(1, 2, 3), Vector3(0.0f)), Vector3(1, 2, 3));
    ExpectNear(Mathf::Project(Vector3(1, 2, 3), Vector3(0, 0, 5)), Vector3(0, 0, 3));
    // Length 5 is cut to 2.5, so the components are halved; a length of 0.5 is under the limit and
    // stays.
    ExpectNear(Mathf::ClampMagnitude(Vector3(3, 0, 4), 2.5f), Vector3(1.5f, 0, 2));
    ExpectNear(Mathf::ClampMagnitude(Vector3(0.3f, 0, 0.4f), 2.5f), Vector3(0.3f, 0, 0.4f));
    EXPECT_NEAR(glm::length(Mathf::ClampMagnitude(Vector2(3, 4), 1.0f)), 1.0f, 1e-6f);
    ExpectNear(Mathf::MoveTowards(Vector3(0.0f), Vector3(0, 0, 10), 4.0f), Vector3(0, 0, 4));
    // A step longer than the distance lands on the target and does not pass it.
    ExpectNear(Mathf::MoveTowards(Vector3(0.0f), Vector3(0, 0, 10), 40.0f), Vector3(0, 0, 10));
}
