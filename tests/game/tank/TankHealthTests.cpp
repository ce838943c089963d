/*
 * Tests how a tank takes damage, dies and earns or loses score, on a hosted two-player
 * free-for-all that has reached the playing state. The hits land on the tank of player 1: a test
 * names the source with SetDamagedBy where credit matters, then calls Damage. Deaths and scores
 * are checked after one more frame has run.
 */
#include "core/Log.h"
#include "game/support/HostMatch.h"
#include "match/GameManager.h"
#include "networking/NetworkPlayer.h"
#include "tank/TankHealth.h"
#include "tank/TankManager.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using VostrelTest::HostMatch;

namespace
{
class HealthOnHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Host.StartLobby({"Ann", "Bea"}, "ffa");
        m_Host.Player(1).CmdChangeTank(1); // the trooper: 100 hit points
        m_Host.StartMatch("Dunes");
        ASSERT_TRUE(m_Host.RunUntil([&] { return m_Host.Match().state() == GameState::Playing; }));
    }
    TankControllers::TankHealth& bea() { return *m_Host.Tank(1).health(); }
    HostMatch m_Host;
};
} // namespace

TEST_F(HealthOnHost, TheShieldTakesDamageFirst)
{
    struct Case
    {
        float shield, hit, shieldAfter, healthAfter;
    };
    ASSERT_FLOAT_EQ(bea().startingHealth(), 100);
    // With shield 40 and hit 50, the shield absorbs 40 and the other 10 come off the health, 100
    // to 90. The 40/40 row is the boundary: the shield is used up and nothing spills over.
    for (Case c : {Case{40, 50, 0, 90}, Case{40, 30, 10, 100}, Case{40, 40, 0, 100}, Case{0, 25, 0, 75}})
    {
        // Undoes the previous row's damage, because every row expects to start from 100 health.
        bea().SetDefaults();
        bea().SetShieldLevel(c.shield);
        bea().SetDamagedBy(0, "test");
        bea().Damage(c.hit);
        EXPECT_FLOAT_EQ(bea().shieldLevel(), c.shieldAfter) << c.shield << "/" << c.hit;
        EXPECT_FLOAT_EQ(bea().currentHealth(), c.healthAfter) << c.shield << "/" << c.hit;
    }
}

TEST_F(HealthOnHost, OverkillLeavesNegativeHealthAndOneDeath)
{
    const float full = bea().startingHealth();
    int deaths = 0;
    bea().playerDeath.Add([&] { ++deaths; });
    bea().SetDamagedBy(0, "test");
    // The hit is 150 against 100 health, and the result is not clamped at zero: -50 remains.
    bea().Damage(full + 50);
    m_Host.RunFrames(1);
    EXPECT_FLOAT_EQ(bea().currentHealth(), -50);
    EXPECT_TRUE(bea().IsPlayerDead());
    EXPECT_FALSE(bea().isAlive());
    bea().Damage(10);
    m_Host.RunFrames(1);
    EXPECT_EQ(deaths, 1) << "a hit on a dead tank runs no second death";
    EXPECT_EQ(m_Host.Tank(0).score(), 1) << "and scores no second kill";
}

TEST_F(HealthOnHost, DamageCreditedToNobodyIsTheVictimsOwn)
{
    Engine::LogCapture log;
    bea().SetDamagedBy(TankControllers::TankHealth::TANK_SUICIDE_INDEX, "mine");
    // The suicide index is not stored as it is but replaced by the victim's own number, 1, so the
    // death below costs that same player a point.
    EXPECT_EQ(bea().lastDamagedByPlayerNumber(), 1);
    EXPECT_EQ(bea().lastDamagedByExplosionId(), "mine");
    EXPECT_TRUE(log.Contains("Destroyed by playerNumber = 1"));
    bea().Damage(1000);
    m_Host.RunFrames(1);
    EXPECT_EQ(m_Host.Tank(1).score(), -1) << "a suicide in free-for-all";
}

TEST_F(HealthOnHost, ATurretKillCreditsNobody)
{
    Engine::LogCapture log;
    // No player has number 9999, so the lookup of the killer fails with a warning and, unlike a
    // suicide, leaves both scores at 0.
    bea().SetDamagedBy(9999, "turret");
    bea().Damage(1000);
    m_Host.RunFrames(1);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Could NOT find tank!"));
    EXPECT_EQ(m_Host.Tank(0).score(), 0);
    EXPECT_EQ(m_Host.Tank(1).score(), 0);
}

TEST_F(HealthOnHost, AnInvulnerableTankIgnoresDamage)
{
    bea().SetInvulnerable(true);
    bea().Damage(1000);
    EXPECT_FLOAT_EQ(bea().currentHealth(), bea().startingHealth());
}
