#pragma once
// First player to the kill limit wins; a suicide costs a point; the dead respawn.
#include "match/rules/RulesProcessor.h"

namespace Vostrel::Rules
{
class FreeForAll : public RulesProcessor
{
public:
    int m_KillLimit = 20;

    static void Reflect(Engine::Fields<FreeForAll>& f)
    {
        f.Base<RulesProcessor>().Field("m_KillLimit", &FreeForAll::m_KillLimit);
    }

    int scoreTarget() const override { return m_KillLimit; }
    void StartRound() override { RegenerateHudScoreList(); }
    bool IsEndOfRound() override { return m_MatchOver; }
    void TankDies(TankManager& tank) override;
    void HandleKillerScore(TankManager& killer, TankManager& killed) override;
    void HandleSuicide(TankManager& killer) override;
    void TankDisconnected(TankManager&) override { RegenerateHudScoreList(); }
};
} // namespace Vostrel::Rules
