/*
 * Plays team deathmatch on a host with four tanks and follows points from kills to player scores,
 * team scores, ranks, awards and the leaderboard. The fixture lowers the kill limit, starts the
 * match and works out which colour and name belong to which team. Team scores are read from the
 * match's colour-keyed table, player scores from the tanks. A second test removes players to see
 * when a team counts as gone.
 */
#include "core/Log.h"
#include "game/support/HostMatch.h"
#include "match/GameManager.h"
#include "match/rules/TeamDeathmatch.h"
#include "net/NetworkServer.h"
#include "networking/NetworkPlayer.h"
#include "tank/TankManager.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using VostrelTest::HostMatch;

namespace
{
class TeamDeathmatchMatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Host.StartLobby({"Ann", "Bea", "Cid", "Dan"}, "tdm");
        // Set on the template between lobby and start: the lobby has to select tdm for the cast in
        // rules() to hold, and the match has to begin with the lower limit.
        rules().m_KillLimit = 2;
        m_Host.StartMatch("Oasis");
        ASSERT_TRUE(m_Host.RunUntil([&] { return m_Host.Match().state() == GameState::Playing; }));
        // Newcomers alternate between the two teams.
        m_TeamA = m_Host.Tank(0).playerColor();
        m_TeamB = m_Host.Tank(1).playerColor();
        // The tests rely on tanks 0 and 2 facing 1 and 3, so a changed team assignment stops them
        // here and not in a misleading score check.
        ASSERT_FALSE(m_TeamA == m_TeamB);
        ASSERT_TRUE(m_Host.Tank(2).playerColor() == m_TeamA);
        ASSERT_TRUE(m_Host.Tank(3).playerColor() == m_TeamB);
        // The conditional yields one of the two name strings to assign to, so each name ends up
        // beside its colour whatever order the teams are listed in.
        for (const Rules::Team& team : rules().m_Teams)
            (team.m_TeamColor == m_TeamA ? m_NameA : m_NameB) = team.teamName();
    }
    Rules::TeamDeathmatch& rules() { return static_cast<Rules::TeamDeathmatch&>(m_Host.modeTemplate()); }
    // Gives -1 when the colour has no entry yet, which keeps a missing team score apart from a
    // real 0.
    int TeamScore(const Engine::Color& colour)
    {
        const int* score = m_Host.Match().colorScoreDictionary().Find(colour);
        return score ? *score : -1;
    }

    HostMatch m_Host;
    Engine::Color m_TeamA, m_TeamB;
    std::string m_NameA, m_NameB;
};
} // namespace

TEST_F(TeamDeathmatchMatch, TeamKillsCostThePlayerAndTheFirstTeamToTheLimitWins)
{
    // Ann destroys her team-mate Cid: she loses a point, her team gains nothing.
    m_Host.Kill(0, m_Host.Tank(2));
    m_Host.RunFrames(2);
    EXPECT_EQ(m_Host.Tank(0).score(), -1);
    EXPECT_EQ(TeamScore(m_TeamA), 0);
    EXPECT_EQ(TeamScore(m_TeamB), 0);
    // Bea destroys herself: no score changes.
    m_Host.Kill(1, m_Host.Tank(1));
    m_Host.RunFrames(2);
    EXPECT_EQ(m_Host.Tank(1).score(), 0);
    EXPECT_EQ(TeamScore(m_TeamB), 0);
    // Cid and Bea have both died by now and are needed again, Bea as a target and Cid as a
    // destroyer, so the match runs on long enough for them to return.
    m_Host.RunFor(6);
    // Ann and then Cid destroy tanks of the other team: theirs reaches the limit of 2.
    m_Host.Kill(0, m_Host.Tank(1));
    m_Host.RunFrames(2);
    // Ann stood at -1 after hitting her team-mate, so this kill brings her to 0 while her team
    // goes from 0 to 1.
    EXPECT_EQ(m_Host.Tank(0).score(), 0);
    EXPECT_EQ(TeamScore(m_TeamA), 1);
    m_Host.Kill(2, m_Host.Tank(3));
    ASSERT_TRUE(m_Host.RunUntil([&] { return m_Host.Match().state() == GameState::PostGame; }, 3));
    EXPECT_EQ(TeamScore(m_TeamA), 2);
    // In this mode the winner's id is the team name, not a player's.
    EXPECT_EQ(m_Host.Match().rulesProcessor()->winnerId(), m_NameA);

    struct Expected
    {
        int player, rank, award;
    };
    // Rank and award belong to the team: Ann at 0 points gets the same first rank and 100 as Cid,
    // and both losers get 25.
    for (Expected e : {Expected{0, 1, 100}, Expected{2, 1, 100}, Expected{1, 2, 25}, Expected{3, 2, 25}})
    {
        EXPECT_EQ(m_Host.Tank(e.player).rank(), e.rank) << e.player;
        EXPECT_EQ(m_Host.Tank(e.player).awardCurrency(), e.award) << e.player;
    }
    EXPECT_EQ(rules().GetAwardText(1), "Your team won ");
    EXPECT_EQ(rules().GetAwardText(2), "Your team lost ");
    // The template's leaderboard, as every device shows it, reads the relayed team scores.
    rules().SetGameManager(&m_Host.Match());
    std::vector<UI::LeaderboardElement> board = rules().GetLeaderboardElements();
    // Asserted before indexing, as the lines below read both elements.
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0].description, m_NameA);
    EXPECT_EQ(board[0].score, 2);
    EXPECT_EQ(board[1].description, m_NameB);
    EXPECT_EQ(board[1].score, 0);
}

// Tanks 1 and 3 form one team. Its first departure changes nothing, and the second leaves a single
// team, which is enough for the bail-out.
TEST_F(TeamDeathmatchMatch, TheLastPlayerOfATeamLeavingStartsTheBailOut)
{
    Engine::Net::NetworkServer::Destroy(m_Host.Tank(1).gameObject());
    m_Host.RunFrames(2);
    EXPECT_FALSE(m_Host.Match().hasEveryoneBailed()) << "Dan is still on Bea's team";
    Engine::Net::NetworkServer::Destroy(m_Host.Tank(3).gameObject());
    m_Host.RunFrames(2);
    EXPECT_TRUE(m_Host.Match().hasEveryoneBailed()) << "two players remain, but only one team";
}
