/*
 * Plays last-man-standing matches on a host with three tanks and checks round ends, scores, ranks
 * and the match end. The fixture takes the host from lobby to the first playing state; the tests
 * then kill tanks, run a few frames so the rules can react, and read scores and log lines. Rounds
 * build on each other, so the order of kills and waits matters.
 */
#include "core/Log.h"
#include "game/support/HostMatch.h"
#include "map/SpawnManager.h"
#include "match/GameManager.h"
#include "match/rules/LastManStanding.h"
#include "net/NetworkServer.h"
#include "tank/TankDisplay.h"
#include "tank/TankHealth.h"
#include "tank/TankManager.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using VostrelTest::HostMatch;

namespace
{
class LastManStandingMatch : public ::testing::Test
{
protected:
    // The round limit is written to the mode template after the lobby has selected lms, which the
    // static_cast relies on, and before the match starts. A failed ASSERT here makes gtest skip
    // the test body.
    void SetUp() override
    {
        m_Host.StartLobby({"Ann", "Bea", "Cid"}, "lms");
        static_cast<Rules::LastManStanding&>(m_Host.modeTemplate()).m_RoundsToWin = 2;
        m_Host.StartMatch("Glacier");
        ASSERT_TRUE(m_Host.RunUntil([&] { return match().state() == GameState::Playing; }));
    }
    GameManager& match() { return m_Host.Match(); }
    std::vector<int> Scores()
    {
        return {m_Host.Tank(0).score(), m_Host.Tank(1).score(), m_Host.Tank(2).score()};
    }
    // Waits for both the round number and the playing state, since a new number alone does not
    // show that play has begun. It returns void because ASSERT macros need that.
    void PlayRound(int round)
    {
        ASSERT_TRUE(m_Host.RunUntil(
            [&] { return match().round() == round && match().state() == GameState::Playing; }))
            << "round " << round;
    }

    HostMatch m_Host;
};
} // namespace

TEST_F(LastManStandingMatch, RoundsAreWonBySurvivingAndADoubleDeathIsADraw)
{
    Engine::LogCapture log;
    // Round 1: Ann destroys both; kills score nothing, the round win does.
    m_Host.Kill(0, m_Host.Tank(1));
    m_Host.RunFrames(2);
    EXPECT_EQ(match().state(), GameState::Playing) << "one of three dead: the round goes on";
    EXPECT_EQ(Scores(), (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(log.Contains("Bea</color>")) << "kills are still announced";
    // The second death leaves Ann as the only survivor, which ends the round and gives her its
    // single point.
    m_Host.Kill(0, m_Host.Tank(2));
    m_Host.RunFrames(3);
    EXPECT_EQ(Scores(), (std::vector<int>{1, 0, 0}));
    EXPECT_TRUE(log.Contains("ROUND END: Ann wins the round!"));

    // Every tank vanished at once and comes back on a random empty point: moved after 2 s, shown after 2.5 s.
    for (int p = 0; p < 3; ++p)
        EXPECT_FALSE(m_Host.Tank(p).display()->visibleObjectsActive()) << p;
    // 1.9 s is still short of the moment tanks are shown; the further 0.7 s brings the total to at
    // least 2.6 s, past the 2.5 s mark.
    m_Host.RunFor(1.9f);
    EXPECT_FALSE(m_Host.Tank(0).display()->visibleObjectsActive());
    m_Host.RunFor(0.7f);
    for (int p = 0; p < 3; ++p)
    {
        EXPECT_TRUE(m_Host.Tank(p).display()->visibleObjectsActive()) << p;
        EXPECT_TRUE(m_Host.Tank(p).health()->isAlive()) << p;
    }
    PlayRound(2);

    // Round 2: the two survivors die in the same moment.
    log.Clear();
    // No frame runs between these three kills. A frame after the second would find Bea as the sole
    // survivor and could give her the round instead of a draw.
    m_Host.Kill(1, m_Host.Tank(0));
    m_Host.Kill(1, m_Host.Tank(2));
    m_Host.Kill(0, m_Host.Tank(1));
    m_Host.RunFrames(3);
    EXPECT_TRUE(log.Contains("ROUND END: DRAW!"));
    EXPECT_EQ(Scores(), (std::vector<int>{1, 0, 0})) << "nobody scores a draw";
    PlayRound(3);

    // Round 3: Bea survives and wins her first round; Ann's second win then ends the match.
    m_Host.Kill(1, m_Host.Tank(0));
    m_Host.Kill(1, m_Host.Tank(2));
    m_Host.RunFrames(3);
    EXPECT_EQ(Scores(), (std::vector<int>{1, 1, 0}));
    PlayRound(4);
    m_Host.Kill(0, m_Host.Tank(1));
    m_Host.Kill(0, m_Host.Tank(2));
    // Ann's second round win reaches the limit of 2 set in SetUp, so the match goes to PostGame
    // and no fifth round is awaited.
    ASSERT_TRUE(m_Host.RunUntil([&] { return match().state() == GameState::PostGame; }, 3));
    EXPECT_EQ(Scores(), (std::vector<int>{2, 1, 0}));
    // Ranks follow the round wins 2, 1 and 0.
    EXPECT_EQ(m_Host.Tank(0).rank(), 1);
    EXPECT_EQ(m_Host.Tank(1).rank(), 2);
    EXPECT_EQ(m_Host.Tank(2).rank(), 3);
    EXPECT_TRUE(match().rulesProcessor()->hasWinner());
}

TEST_F(LastManStandingMatch, ALeavingTankDropsOutOfTheRound)
{
    // Cid leaves; with Ann and Bea left, one death ends the round.
    Engine::Net::NetworkServer::Destroy(m_Host.Tank(2).gameObject());
    m_Host.RunFrames(2);
    EXPECT_FALSE(match().hasEveryoneBailed());
    // Capturing starts after Cid has left, so the round-end line can only come from Bea's death.
    // Were Cid still counted, that death would leave two tanks and the round would go on.
    Engine::LogCapture log;
    m_Host.Kill(0, m_Host.Tank(1));
    m_Host.RunFrames(3);
    EXPECT_TRUE(log.Contains("ROUND END: Ann wins the round!"));
    EXPECT_EQ(m_Host.Tank(0).score(), 1);
}
