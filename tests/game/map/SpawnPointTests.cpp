/*
 * Checks how spawn points keep track of the tanks standing on them and how the manager hands out
 * empty ones. A small scene holds three points 10 units apart with trigger boxes, and a single
 * tank is moved between them. Physics contacts raise and lower a zone's count and tell the tank
 * which point it is on, so frames must run after each move before the zones are read. The manager
 * also marks a point it has handed out as dirty, which keeps it from being chosen twice before a
 * tank gets there.
 */
#include "map/SpawnManager.h"
#include "physics/Rigidbody.h"
#include "support/WorldFixture.h"
#include "tank/TankHealth.h"

#include <gtest/gtest.h>
#include <set>

using namespace Vostrel;

namespace
{
class SpawnPoints : public Engine::Testing::WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        std::string points;
        // The points stand at x = 0, 10 and 20 with zones 4 wide, so the tank, 2 wide, touches one
        // zone at most when it stands on a point.
        for (int i = 0; i < 3; ++i)
            points += std::string(i ? "," : "") + R"({"name": "P)" + std::to_string(i) +
                      R"(", "position": [)" + std::to_string(i * 10) +
                      R"(, 0, 0], "components": [{"type": "SpawnPoint"},
                      {"type": "BoxCollider", "m_IsTrigger": true, "m_Size": [4, 2, 4], "m_Center": [0, 1, 0]}]})";
        // The inactive fourth point is there to be left out of the count. The scene has no ground,
        // so gravity is off to keep the tank in the zones.
        WriteScene("Arena",
                   R"({"objects": [
            {"name": "Spawns", "components": [{"type": "SpawnManager"}], "children": [)" +
                       points +
                       R"(, {"name": "Hidden", "active": false, "components": [{"type": "SpawnPoint"}]}]},
            {"name": "Tank", "position": [0, 0, 0], "components": [
                {"type": "Rigidbody", "m_UseGravity": false, "m_Constraints": 84},
                {"type": "BoxCollider", "m_Size": [2, 1, 2], "m_Center": [0, 0.5, 0]},
                {"type": "TankHealth"}]}]})");
        Load("Arena");
        // The first contacts are reported while these frames run; the tests rely on point 0 being
        // taken from the start.
        RunFrames(3);
    }
    Map::SpawnManager& spawns() { return *Map::SpawnManager::s_Instance(); }
    Map::SpawnPoint& Point(int i) { return *spawns().GetSpawnPointByIndex(i); }
    // Moves the body at once instead of driving it, then runs frames so that leaving the old zone
    // and entering the new one are both noticed.
    void MoveTank(float x)
    {
        world().Find("Tank")->GetComponent<Engine::Rigidbody>()->SetPosition({x, 0, 0});
        RunFrames(3);
    }
};
} // namespace

TEST_F(SpawnPoints, OnlyActiveDescendantsCountAndBadIndicesAreRefused)
{
    EXPECT_EQ(spawns().spawnPoints.size(), 3u);
    Engine::LogCapture log;
    // Three points have indices 0 to 2, so 3 is the first bad one; it gives null and a warning.
    EXPECT_EQ(spawns().GetSpawnPointTransformByIndex(3), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "spawn point 3 does not exist"));
}

TEST_F(SpawnPoints, AZoneIsTakenWhileATankSitsInItAndFreedWhenItDrivesOut)
{
    auto* tank = world().Find("Tank")->GetComponent<TankControllers::TankHealth>();
    EXPECT_FALSE(Point(0).isEmptyZone());
    EXPECT_EQ(Point(0).numberOfTanksInZone(), 1);
    EXPECT_EQ(tank->currentSpawnPoint(), &Point(0));
    MoveTank(10);
    EXPECT_TRUE(Point(0).isEmptyZone());
    EXPECT_FALSE(Point(1).isEmptyZone());
    EXPECT_EQ(tank->currentSpawnPoint(), &Point(1));
    // x = -30 is outside all three zones, so the tank ends up with no spawn point.
    MoveTank(-30);
    EXPECT_EQ(tank->currentSpawnPoint(), nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Point(i).isEmptyZone()) << i;
}

TEST_F(SpawnPoints, ChosenPointsAreDirtyUntilATankComesOrGoes)
{
    // The tank sits on point 0: two empty points, chosen once each, then there is none left.
    std::set<int> chosen = {spawns().GetRandomEmptySpawnPointIndex(),
                            spawns().GetRandomEmptySpawnPointIndex()};
    // The order is random, so the two picks are compared as a set; picking one point twice would
    // leave a single element.
    EXPECT_EQ(chosen, (std::set<int>{1, 2}));
    EXPECT_EQ(spawns().GetRandomEmptySpawnPointIndex(), 0) << "no empty point: 0, occupied or not";
    MoveTank(20); // arriving on a dirty point leaves it taken; leaving point 0 frees it
    EXPECT_TRUE(Point(0).isEmptyZone());
    EXPECT_FALSE(Point(2).isEmptyZone());
}

TEST_F(SpawnPoints, CleanupEmptiesEveryZoneUntilATankMovesAgain)
{
    // Marks one point dirty, so the cleanup has a mark to clear as well as the tank's count.
    spawns().GetRandomEmptySpawnPointIndex();
    spawns().CleanupSpawnPoints();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Point(i).isEmptyZone()) << "even the one the tank stands on: " << i;
    // The tank never left the zone, so no new contact arrives to count it again.
    RunFrames(3);
    EXPECT_TRUE(Point(0).isEmptyZone()) << "standing still changes nothing";
    Point(0).Decrement();
    EXPECT_EQ(Point(0).numberOfTanksInZone(), 0) << "never below zero";
}
