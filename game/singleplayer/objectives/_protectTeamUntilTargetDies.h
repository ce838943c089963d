#pragma once
// Keep the team alive until the mission's target is destroyed: achieved by the target's death
// only while no other target NPC has died.
#include "singleplayer/objectives/_Objective.h"

namespace Vostrel::Rules::SinglePlayer::Objectives
{
class _protectTeamUntilTargetDies : public _Objective
{
public:
    static void Reflect(Engine::Fields<_protectTeamUntilTargetDies>& f) { f.Base<_Objective>(); }

    bool failedObjective() const { return m_FailedObjective; }
    std::string objectiveDescription() const override { return "Protect your team to its destination"; }
    std::string objectiveSummary() const override { return "Protect your team"; }
    void DestroyNpc(Vostrel::SinglePlayer::Npc& npc) override;

private:
    bool m_FailedObjective = false;
};
} // namespace Vostrel::Rules::SinglePlayer::Objectives
