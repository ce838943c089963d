// Whole fights on a host in an arena from the map list: aimed shells until a kill, and bots
// fighting to the kill limit.
#include "CombatMatch.h"
#include "core/Log.h"
#include "core/Random.h"
#include "map/SpawnManager.h"
#include "map/SpawnPoint.h"
#include "match/rules/RulesProcessor.h"
#include "tank/TankBotInput.h"

namespace VostrelTest
{
namespace
{
using Vostrel::GameState;

class CombatMatchTest : public CombatMatch
{
};

TEST_F(CombatMatchTest, ShellsFiredAtATankKillItAndItComesBackOnAFreeSpawnPoint)
{
    StartMatch();
    TankManager& ann = Tank(0);
    TankManager& bea = Tank(1);
    // Both where the match put them, in the arena: Ann lobs shells at Bea until Bea dies.
    glm::vec3 beaAt = bea.transform().position();
    Engine::LogCapture log;
    int shots = 0, respawns = 0;
    bea.health()->playerReset.Add([&] { ++respawns; });
    while (bea.health()->isAlive() && shots < 20)
    {
        host().RunUntil([&] { return ann.shooting()->reloadTime() <= 0; });
        FireAt(ann, beaAt, 0.1f);
        ++shots;
        host().RunFor(1.5f); // the shell lands
    }
    ASSERT_FALSE(bea.health()->isAlive()) << "still alive after " << shots << " shots";
    EXPECT_GT(shots, 1) << "one shell should not be enough";
    EXPECT_EQ(bea.health()->lastDamagedByPlayerNumber(), 0);
    EXPECT_EQ(ann.score(), 1);
    bool announced = false;
    for (const Engine::LogLine& line : log.Lines())
        announced |= line.text.rfind("[match] ", 0) == 0 && line.text.find("Ann") != std::string::npos &&
                     line.text.find("Bea") != std::string::npos;
    EXPECT_TRUE(announced) << "every device is told who destroyed whom";

    // Back after the respawn sequence, on a spawn point nobody stood on.
    Vostrel::Map::SpawnManager* spawns = Vostrel::Map::SpawnManager::s_Instance();
    glm::vec3 annAt = ann.transform().position();
    ASSERT_TRUE(host().RunUntil([&] { return bea.health()->isAlive() && respawns > 0; }, 8));
    host().RunFor(1);
    EXPECT_TRUE(bea.movement()->enabled());
    glm::vec3 back = bea.transform().position();
    bool onASpawnPoint = false;
    for (auto& point : spawns->spawnPoints)
        onASpawnPoint |= glm::distance(point->spawnPointTransform().position(), back) < 0.01f;
    EXPECT_TRUE(onASpawnPoint);
    EXPECT_GT(glm::distance(back, annAt), 1.0f) << "not on Ann's point";
}

TEST_F(CombatMatchTest, BotsFightUntilOneReachesTheKillLimit)
{
    Engine::Random::Seed(20261224);
    StartMatch({"Ann", "Bea", "Cid", "Dee"}, 3);
    for (int p = 0; p < 4; ++p)
        Tank(p).gameObject().AddComponent<Vostrel::TankControllers::TankBotInput>();
    Vostrel::GameManager& match = host().Match();
    ASSERT_TRUE(host().RunUntil([&] { return match.state() == GameState::PostGame; }, 300))
        << "no bot reached 3 kills in five minutes";
    int best = -100;
    for (int p = 0; p < 4; ++p)
        best = std::max(best, Tank(p).score());
    // One blast may take two tanks at once, so the winner can pass the limit by a kill; and a
    // shell of its own still in flight may take a point back before the match closes.
    EXPECT_GE(best, 2);
    EXPECT_LE(best, 4);
    EXPECT_TRUE(match.rulesProcessor()->hasWinner());
}

TEST_F(CombatMatchTest, BotsDestroyEachOtherFarMoreOftenThanThemselves)
{
    // A bot that lobs into a wall at its muzzle, into a tank beside it, or drives under its own
    // shell loses a point: a free-for-all to a small limit then drags on for minutes.
    Engine::Random::Seed(20261225);
    StartMatch({"Ann", "Bea", "Cid", "Dee"}, 100);
    int kills = 0, ownGoals = 0;
    for (int p = 0; p < 4; ++p)
    {
        TankManager& tank = Tank(p);
        tank.gameObject().AddComponent<Vostrel::TankControllers::TankBotInput>();
        tank.health()->playerDeath.Add(
            [&, p] { ++(tank.health()->lastDamagedByPlayerNumber() == p ? ownGoals : kills); });
    }
    host().RunFor(300);
    EXPECT_GE(kills, 12) << "bots that never hit anything would pass the rest";
    EXPECT_LE(ownGoals * 3, kills) << kills << " kills against " << ownGoals << " own goals";
}
} // namespace
} // namespace VostrelTest
