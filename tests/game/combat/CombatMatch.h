#pragma once
// A free-for-all on a host in the "Dunes" arena, in play, with helpers to steer, aim and fire
// the tanks as their input modules would, and a flat test ground far from the arena's obstacles.
#include "game/support/HostMatch.h"
#include "match/GameManager.h"
#include "match/GameState.h"
#include "physics/BoxCollider.h"
#include "physics/Rigidbody.h"
#include "scene/Layers.h"
#include "shells/Shell.h"
#include "tank/TankHealth.h"
#include "tank/TankManager.h"
#include "tank/TankMovement.h"
#include "tank/TankShooting.h"

#include <gtest/gtest.h>
#include <memory>

namespace VostrelTest
{
using Vostrel::TankControllers::TankManager;

class CombatMatch : public ::testing::Test
{
protected:
    // Open ground far from the arena's obstacles.
    static constexpr glm::vec3 kField{400, 0, 400};

    void StartMatch(const std::vector<std::string>& names = {"Ann", "Bea"}, int killLimit = 20);

    HostMatch& host() { return *m_Host; }
    TankManager& Tank(int player) { return m_Host->Tank(player); }
    // Puts a tank on the test field at `offset` from its centre, facing `heading` degrees.
    void Place(TankManager& tank, const glm::vec3& offset, float heading = 0);
    // One frame, the movement asked for as an input module asks: before the frame's steps.
    void Steer(TankManager& tank, glm::vec2 direction, float seconds);
    // The same over exactly `steps` physics steps (one per frame).
    void SteerSteps(TankManager& tank, glm::vec2 direction, int steps);
    // Aims at a point and holds fire for `hold` seconds, then releases.
    void FireAt(TankManager& tank, const glm::vec3& target, float hold = 0.1f);
    std::vector<Vostrel::Shells::Shell*> Shells();

private:
    std::unique_ptr<HostMatch> m_Host;
};
} // namespace VostrelTest
