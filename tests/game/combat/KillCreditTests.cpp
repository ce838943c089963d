// Blasts ending tanks on a host: who is credited, and the death blast of the tank itself.
#include "CombatMatch.h"
#include "core/Log.h"
#include "explosions/ExplosionManager.h"
#include "explosions/ExplosionSettings.h"
#include "tank/IDamageObject.h"

namespace VostrelTest
{
namespace
{
using Vostrel::TankControllers::TankHealth;

// Starts each test with Ann and Bea 20 units apart on the open field, so a blast of radius 3 on
// one leaves the other alone.
class KillCreditTest : public CombatMatch
{
protected:
    void SetUp() override
    {
        StartMatch();
        Place(Tank(0), {-10, 0, 0});
        Place(Tank(1), {10, 0, 0});
    }
    TankHealth& Health(int player) { return *Tank(player).health(); }
};

// A blast owned by a player, by nobody and by a turret, each ending Bea's tank.
TEST_F(KillCreditTest, WhoIsCreditedWithAKill)
{
    using Vostrel::TankControllers::DamageOwner::NO_PLAYER;
    using Vostrel::TankControllers::DamageOwner::TURRET;
    // The scores are changes within one case. The blast owned by nobody is recorded under the
    // victim's own number, 1, and costs Bea a point; the turret keeps its own number and moves no
    // score.
    const struct
    {
        const char* name;
        int owner;
        int recorded; // what the victim remembers
        int annScore; // Ann's score after
        int beaScore; // Bea's score after
        bool announced;
    } cases[] = {
        {"Ann's shell", 0, 0, 1, 0, true},
        {"a mine nobody set off", NO_PLAYER, 1, 0, -1, true},
        {"a turret", TURRET, TURRET, 0, 0, false},
    };
    auto* explosions = Vostrel::Explosions::ExplosionManager::s_Instance();
    ASSERT_NE(explosions, nullptr) << "the arena spawns the explosion manager";
    Vostrel::Explosions::ExplosionSettings blast;
    blast.id = "testblast";
    blast.explosionRadius = 3;
    blast.damage = 10000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Scores carry over from case to case: Ann starts the second one with the point from the
        // first.
        int annBefore = Tank(0).score(), beaBefore = Tank(1).score();
        host().RunFor(6); // Bea is back from any earlier death
        ASSERT_TRUE(Health(1).isAlive());
        // A respawn puts her on a spawn point in the arena, so she has to be brought back to the
        // field.
        Place(Tank(1), {10, 0, 0});
        // A new capture for each case, so an announcement from an earlier kill cannot count for
        // this one.
        Engine::LogCapture log;
        explosions->SpawnExplosion(Tank(1).transform().position(), {0, 1, 0}, nullptr, c.owner, blast, false);
        host().RunFrames(3);
        EXPECT_TRUE(Health(1).IsPlayerDead());
        EXPECT_EQ(Health(1).lastDamagedByPlayerNumber(), c.recorded);
        EXPECT_EQ(Health(1).lastDamagedByExplosionId(), "testblast");
        EXPECT_TRUE(log.Contains("Destroyed by playerNumber = " + std::to_string(c.recorded)));
        EXPECT_EQ(Tank(0).score() - annBefore, c.annScore);
        EXPECT_EQ(Tank(1).score() - beaBefore, c.beaScore);
        bool announced = false;
        for (const Engine::LogLine& line : log.Lines())
            announced |= line.text.rfind("[match] ", 0) == 0 && line.text.find("Bea") != std::string::npos;
        EXPECT_EQ(announced, c.announced);
        if (c.owner == TURRET)
        {
            EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Could NOT find tank!"));
        }
    }
}

TEST_F(KillCreditTest, TheDeathBlastHurtsNeighboursInTheDeadTanksName)
{
    Place(Tank(0), {12, 0, 0}); // two units from Bea
    float annFull = Health(0).currentHealth();
    // Ann is named as the attacker before the damage that kills, so Bea's death is Ann's doing.
    // The blast that follows must still reach Ann under Bea's number, 1, and not under her own.
    Health(1).SetDamagedBy(0, "shell");
    // One point more than what is left, so the kill does not depend on the tank's full health.
    Health(1).Damage(Health(1).currentHealth() + 1);
    host().RunFrames(3);
    EXPECT_LT(Health(0).currentHealth(), annFull);
    EXPECT_EQ(Health(0).lastDamagedByPlayerNumber(), 1);
    EXPECT_EQ(Health(0).lastDamagedByExplosionId(), "tankexplosion");
}
} // namespace
} // namespace VostrelTest
