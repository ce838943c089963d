#pragma once
// Two or more teams, told apart by colour; first team to the kill limit wins.
#include "match/ColorDictionary.h"
#include "match/rules/RulesProcessor.h"
#include "match/rules/Team.h"

namespace Vostrel::Rules
{
class TeamDeathmatch : public RulesProcessor
{
public:
    int m_KillLimit = 20;
    std::vector<Team> m_Teams;

    static void Reflect(Engine::Fields<TeamDeathmatch>& f)
    {
        f.Base<RulesProcessor>()
            .Field("m_KillLimit", &TeamDeathmatch::m_KillLimit)
            .Field("m_Teams", &TeamDeathmatch::m_Teams);
    }

    int scoreTarget() const override { return m_KillLimit; }
    std::string winnerId() const override;
    void StartRound() override { RegenerateHudScoreList(); }
    bool IsEndOfRound() override { return m_MatchOver; }
    void TankDies(TankManager& tank) override;
    void HandleKillerScore(TankManager& killer, TankManager& killed) override;
    void TankDisconnected(TankManager& tank) override;
    std::vector<UI::LeaderboardElement> GetLeaderboardElements() const override;
    void SetupColorProvider() override;
    void RegenerateHudScoreList() override;
    int GetRank(int tankIndex) const override;
    std::string GetAwardText(int rank) const override
    {
        return rank == 1 ? "Your team won " : "Your team lost ";
    }
    int GetAwardAmount(int rank) const override { return rank < 1 ? 0 : 100 / (3 * rank - 2); }
    const Team* winningTeam() const { return m_WinningTeam; }

protected:
    // The working copy's creation step: maps each team colour to the first team wearing it.
    void Awake() override;
    virtual void IncrementTeamScore(TankManager& killer, TankManager& killed);
    std::vector<Engine::Color> GetColors() const;

private:
    Team* m_WinningTeam = nullptr;            // into m_Teams
    ColorDictionary<size_t> m_TeamDictionary; // colour -> index into m_Teams
};
} // namespace Vostrel::Rules
