/*
 * Two world events decide this escort objective: the target entering a zone achieves it, and the
 * target's death fails it.
 */
#pragma once
// Bring the mission's target (a friend) to its destination alive.
#include "singleplayer/objectives/_Objective.h"

namespace Vostrel::Rules::SinglePlayer::Objectives
{
class _teamProtector : public _Objective
{
public:
    static void Reflect(Engine::Fields<_teamProtector>& f) { f.Base<_Objective>(); }

    std::string objectiveDescription() const override { return "Protect your team to its destination"; }
    std::string objectiveSummary() const override { return "Protect your team"; }
    void EntersZone(Engine::GameObject& obj, Vostrel::SinglePlayer::TargetZone&) override
    {
        // The zone itself is not examined, so whichever zone reports the target counts as the
        // destination.
        if (IsTarget(obj))
            Achieved();
    }
    void DestroyNpc(Vostrel::SinglePlayer::Npc& npc) override
    {
        if (IsTarget(npc))
            Failed();
    }
};
} // namespace Vostrel::Rules::SinglePlayer::Objectives
