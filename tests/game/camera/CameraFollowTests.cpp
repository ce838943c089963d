/*
 * Checks how a camera rig glides over the ground to the tank it follows, and how a rig takes its
 * starting angle. The first test plays a match up to the Playing state, stops game time and
 * measures the remaining ground distance at two moments. The second needs only a bare object in a
 * host's world.
 */
#include "camera/CameraFollow.h"
#include "camera/CameraRigRotationInit.h"
#include "game/support/HostMatch.h"
#include "match/GameManager.h"
#include "scene/Clock.h"
#include "tank/TankManager.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

using namespace Vostrel;
using VostrelTest::HostMatch;

namespace
{
// Leaves out y, since the rig stays at its own height and its full distance to the tank would
// never shrink to nothing.
float GroundDistance(const glm::vec3& a, const glm::vec3& b)
{
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}
} // namespace

TEST(CameraFollow, GlidesOntoTheOwnTankWithItsDampTimeWhileTheGameIsPaused)
{
    HostMatch host;
    host.StartLobby({"Ann", "Bea"}, "ffa");
    host.StartMatch("Dunes");
    ASSERT_TRUE(host.RunUntil([&] { return host.Match().state() == GameState::Playing; }));
    // Both players are local to the host here; the last one in the match's list is followed.
    ASSERT_FALSE(GameManager::s_Tanks.empty());
    TankControllers::TankManager& tank = *GameManager::s_Tanks.back();

    // The arena's rig, put far from the tank.
    ASSERT_TRUE(CameraControl::CameraFollow::s_InstanceExists());
    Engine::GameObject& rig = CameraControl::CameraFollow::s_Instance()->gameObject();
    rig.transform().SetPosition(tank.transform().position() + glm::vec3(-20, 30, -15));
    const float height = rig.transform().position().y;
    const float start = GroundDistance(rig.transform().position(), tank.transform().position());

    // With game time stopped, the rig can only move if it glides on unscaled time.
    Engine::Time::SetTimeScale(0);
    host.RunFor(0.2f);
    // The rig starts 25 units away over the ground (20 and 15 along the axes), so about 10 should
    // be left after 0.2 s.
    const float afterDampTime = GroundDistance(rig.transform().position(), tank.transform().position());
    // A critically damped glide has (1 + 2)e^-2 of the way left after one smoothing time.
    EXPECT_NEAR(afterDampTime / start, 0.406f, 0.05f);
    host.RunFor(1.0f);
    EXPECT_LT(GroundDistance(rig.transform().position(), tank.transform().position()), 0.05f);
    EXPECT_FLOAT_EQ(rig.transform().position().y, height) << "the rig keeps its own height";
    EXPECT_EQ(rig.GetComponent<CameraControl::CameraFollow>()->followed(), &tank.transform());
    // The time scale is static and would otherwise stay at 0 for later tests.
    Engine::Time::SetTimeScale(1);
}

TEST(CameraRigRotationInit, SetsTheRigAngleWhenCreated)
{
    HostMatch host;
    Engine::GameObject& rig = host.world().CreateGameObject("Rig");
    // Inactive while the component is added, so that startEulerRotation is set before the
    // component wakes and applies it.
    rig.SetActive(false);
    rig.AddComponent<CameraControl::CameraRigRotationInit>()->startEulerRotation = {55, 30, 0};
    EXPECT_EQ(rig.transform().rotation(), glm::quat(1, 0, 0, 0));
    rig.SetActive(true);
    EXPECT_NEAR(rig.transform().eulerAngles().x, 55, 1e-3f);
    EXPECT_NEAR(rig.transform().eulerAngles().y, 30, 1e-3f);
}
