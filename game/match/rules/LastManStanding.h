/*
 * Declares rules in which a tank's score counts rounds won, not kills. The survivor list and the
 * death count belong to one round and are rebuilt when the next one starts.
 */
#pragma once
// Rounds without respawns; the last tank alive wins the round; first to m_RoundsToWin wins.
#include "match/rules/RulesProcessor.h"

namespace Vostrel::Rules
{
class LastManStanding : public RulesProcessor
{
public:
    int m_RoundsToWin = 5;

    static void Reflect(Engine::Fields<LastManStanding>& f)
    {
        f.Base<RulesProcessor>().Field("m_RoundsToWin", &LastManStanding::m_RoundsToWin);
    }

    int scoreTarget() const override { return m_RoundsToWin; }
    void StartRound() override;
    bool IsEndOfRound() override;
    void TankDies(TankManager& tank) override;
    void TankDisconnected(TankManager& tank) override;
    void HandleRoundEnd() override;
    std::string GetRoundEndText() const override;

private:
    void DropFromRound(TankManager& tank);

    int m_NumTanksDead = 0;
    // Tanks still in the round, in the manager's order; the first one left at the end is the
    // winner.
    std::vector<Engine::Ref<TankManager>> m_Tanks;
    // Empty after a draw; set again at each round end.
    Engine::Ref<TankManager> m_RoundWinner;
};
} // namespace Vostrel::Rules
