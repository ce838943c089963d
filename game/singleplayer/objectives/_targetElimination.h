/*
 * Listens for NPC deaths and completes the objective when IsTarget recognises the victim.
 */
#pragma once
// Achieved when the mission's target is destroyed.
#include "singleplayer/objectives/_Objective.h"

namespace Vostrel::Rules::SinglePlayer::Objectives
{
class _targetElimination : public _Objective
{
public:
    static void Reflect(Engine::Fields<_targetElimination>& f) { f.Base<_Objective>(); }

    std::string objectiveDescription() const override { return "Elimination Target!"; }
    std::string objectiveSummary() const override { return objectiveDescription(); }
    void DestroyNpc(Vostrel::SinglePlayer::Npc& npc) override
    {
        // Deaths of other NPCs change nothing, and nothing in this class fails the objective.
        if (IsTarget(npc))
            Achieved();
    }
};
} // namespace Vostrel::Rules::SinglePlayer::Objectives
