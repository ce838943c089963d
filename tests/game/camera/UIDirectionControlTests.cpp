/*
 * Checks that a child carrying the direction control keeps its world rotation and world-space
 * offset while its parent turns and moves, and that the rotation half can be switched off alone.
 * Each test poses the child locally, adds the control and runs a frame before the parent turns,
 * then another before world poses are read.
 */
#include "core/Maths.h"
#include "support/WorldFixture.h"
#include "ui/UIDirectionControl.h"

#include <gtest/gtest.h>

namespace
{
class UprightWidget : public Engine::Testing::WorldFixture
{
};

bool SameRotation(const glm::quat& a, const glm::quat& b)
{
    // Compares by the angle between the two, so rounding in the quaternion products does not fail
    // a test.
    return Engine::Mathf::Angle(a, b) < 0.01f;
}
} // namespace

TEST_F(UprightWidget, KeepsItsAuthoredRotationAndOffsetUnderATurningParent)
{
    Engine::GameObject& tank = world().CreateGameObject("Tank");
    tank.transform().SetPosition({3, 0, 4});
    Engine::GameObject& bar = world().CreateGameObject("HealthBar");
    bar.transform().SetParent(&tank.transform(), false);
    bar.transform().SetLocalPosition({0, 2, -1});
    const glm::quat authored = Engine::Mathf::Euler(90, 0, 0);
    bar.transform().SetLocalRotation(authored);
    bar.AddComponent<Vostrel::UI::UIDirectionControl>();
    RunFrames(1);

    for (float heading : {30.0f, 135.0f, 270.0f})
    {
        tank.transform().SetRotation(Engine::Mathf::AngleAxis(heading, Engine::Mathf::Up));
        // The moves add up: x goes from 3 to 4, 5 and 6.
        tank.transform().SetPosition(tank.transform().position() + glm::vec3(1, 0, 0));
        RunFrames(1);
        EXPECT_TRUE(SameRotation(bar.transform().rotation(), authored)) << "heading " << heading;
        const glm::vec3 offset = bar.transform().position() - tank.transform().position();
        EXPECT_NEAR(offset.x, 0, 1e-4f);
        EXPECT_NEAR(offset.y, 2, 1e-4f);
        // A rigidly attached child would have z = +0.71 at heading 135.
        EXPECT_NEAR(offset.z, -1, 1e-4f) << "the offset ignores the parent's turn";
    }
}

TEST_F(UprightWidget, EachHalfCanBeSwitchedOff)
{
    Engine::GameObject& tank = world().CreateGameObject("Tank");
    Engine::GameObject& label = world().CreateGameObject("Label");
    label.transform().SetParent(&tank.transform(), false);
    label.transform().SetLocalPosition({0, 0, 2});
    auto* control = label.AddComponent<Vostrel::UI::UIDirectionControl>();
    control->m_UseRelativeRotation = false;
    RunFrames(1);
    tank.transform().SetRotation(Engine::Mathf::AngleAxis(90, Engine::Mathf::Up));
    RunFrames(1);
    EXPECT_TRUE(SameRotation(label.transform().rotation(), tank.transform().rotation()))
        << "turns with its parent";
    // Without the control the quarter turn would swing (0, 0, 2) onto the x axis, leaving z at 0.
    EXPECT_NEAR(label.transform().position().z, 2, 1e-4f) << "but keeps its offset";
}
