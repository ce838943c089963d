// The ballistic solver against the equations of motion it claims to solve.
#include "core/Maths.h"
#include "physics/Physics.h"
#include "scene/World.h"
#include "shells/FiringLogic.h"
#include "shells/Shell.h"

#include <gtest/gtest.h>

namespace
{
using Vostrel::Shells::FiringLogic;
using Vostrel::Shells::Shell;

// One shot for the solver: angle is the elevation in degrees, and speedModifier multiplies gravity
// for the shell.
struct ArcCase
{
    const char* name;
    glm::vec3 fire;
    glm::vec3 target;
    float angle;
    float speedModifier;
};

// Height of the arc when it has covered the horizontal distance to the target.
float HeightAtTarget(const glm::vec3& v, const glm::vec3& fire, const glm::vec3& target, float g)
{
    // The horizontal speed never changes in flight, so distance over speed gives the time. With 10
    // units at 45 degrees both speeds are about 7.0, t is about 1.43, and 7.0 * t - 4.905 * t * t
    // comes back to 0. A purely vertical velocity would divide by zero.
    float d = glm::length(glm::vec2(target.x - fire.x, target.z - fire.z));
    float t = d / glm::length(glm::vec2(v.x, v.z));
    return fire.y + v.y * t - 0.5f * g * t * t;
}

class FiringLogicTest : public ::testing::Test
{
protected:
    Engine::World m_World{Engine::WorldOptions{{}, true}};
    // Declared after the world it refers to, so it is built second and destroyed first.
    Engine::World::Scope m_Scope{m_World};
};

TEST_F(FiringLogicTest, TenUnitsAtFortyFiveDegreesNeedsTheSquareRootOfTenG)
{
    Engine::Physics::SetGravity({0, -9.81f, 0});
    // With no shell, plain gravity applies. On level ground at 45 degrees the speed is
    // sqrt(distance * g) = sqrt(98.1), about 9.90.
    auto v = FiringLogic::CalculateFireVector(nullptr, {10, 0, 0}, {0, 0, 0}, 45);
    ASSERT_TRUE(v);
    EXPECT_NEAR(glm::length(*v), 9.90f, 0.005f);
    EXPECT_NEAR(FiringLogic::s_InitialVelocity, std::sqrt(98.1f), 1e-4f);
    // Aimed along +x, elevated by 45 degrees.
    EXPECT_NEAR(v->x, v->y, 1e-4f);
    EXPECT_NEAR(v->z, 0.0f, 1e-5f);
}

TEST_F(FiringLogicTest, EveryArcPassesThroughItsTarget)
{
    Engine::Physics::SetGravity({0, -9.81f, 0});
    const ArcCase cases[] = {
        {"flat, steep lob", {0, 1, 0}, {8, 0, 6}, 70, 1},
        {"flat, full charge", {0, 1, 0}, {-12, 0, 3}, 20, 1},
        {"downhill", {2, 5, 2}, {-6, 0, 9}, 35, 1},
        {"uphill within the angle", {0, 0, 0}, {10, 3, 0}, 50, 1},
        {"heavy shell falls twice as fast", {0, 1, 0}, {0, 0, 10}, 45, 2},
        {"heavy shell, shallow", {1, 1, 1}, {-9, 0, -4}, 25, 2},
    };
    for (const ArcCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto& go = m_World.CreateGameObject("Shell");
        Shell* shell = go.AddComponent<Shell>();
        shell->m_SpeedModifier = c.speedModifier;
        auto v = FiringLogic::CalculateFireVector(shell, c.target, c.fire, c.angle);
        ASSERT_TRUE(v);
        EXPECT_NEAR(HeightAtTarget(*v, c.fire, c.target, 9.81f * c.speedModifier), c.target.y, 1e-3f);
        float elevation = std::atan2(v->y, glm::length(glm::vec2(v->x, v->z))) * Engine::Mathf::Rad2Deg;
        // Many arcs pass through one target, each with its own angle and speed, so the height
        // check alone would accept a wrong elevation.
        EXPECT_NEAR(elevation, c.angle, 1e-3f);
        // Same direction on the ground as the target.
        glm::vec2 flat = glm::normalize(glm::vec2(c.target.x - c.fire.x, c.target.z - c.fire.z));
        EXPECT_NEAR(glm::dot(glm::normalize(glm::vec2(v->x, v->z)), flat), 1.0f, 1e-5f);
        EXPECT_NEAR(FiringLogic::s_InitialVelocity, glm::length(*v), 1e-3f);
    }
}

TEST_F(FiringLogicTest, NoRealArcMeansNoShot)
{
    Engine::Physics::SetGravity({0, -9.81f, 0});
    const ArcCase cases[] = {
        {"straight above", {0, 0, 0}, {0, 5, 0}, 45, 1},
        {"straight below", {0, 5, 0}, {0, 0, 0}, 45, 1},
        {"above the line of the angle", {0, 0, 0}, {5, 6, 0}, 45, 1},
        {"on the line of the angle", {0, 0, 0}, {5, 5, 0}, 45, 1},
        {"vertical launch", {0, 0, 0}, {5, 0, 0}, 90, 1},
        {"past vertical", {0, 0, 0}, {5, 0, 0}, 120, 1},
    };
    // A marker value: a refused shot must leave the last valid speed untouched.
    FiringLogic::s_InitialVelocity = 42;
    for (const ArcCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // At 45 degrees the line of fire climbs 5 over a distance of 5. A target at height 5
        // leaves no room for any drop and would need infinite speed; at height 6 the squared speed
        // would be negative. Straight up or down there is no horizontal distance to cover.
        EXPECT_FALSE(FiringLogic::CalculateFireVector(nullptr, c.target, c.fire, c.angle));
        EXPECT_EQ(FiringLogic::s_InitialVelocity, 42.0f);
    }
}
} // namespace
