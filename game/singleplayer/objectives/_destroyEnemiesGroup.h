/*
 * Joins two ends: the inherited DestroyNpc counts towards success, and EntersZone adds a way to
 * fail. The texts replace the inherited ones, so no number is shown.
 */
#pragma once
// Destroy the group of targets before the mission's target reaches its destination.
#include "singleplayer/objectives/_defeatedNPCTotal.h"

namespace Vostrel::Rules::SinglePlayer::Objectives
{
class _destroyEnemiesGroup : public _defeatedNPCTotal
{
public:
    static void Reflect(Engine::Fields<_destroyEnemiesGroup>& f) { f.Base<_defeatedNPCTotal>(); }

    std::string objectiveDescription() const override
    {
        return "Destroy targets before they arrive at their destination";
    }
    std::string objectiveSummary() const override { return "Defeat targets"; }
    void EntersZone(Engine::GameObject& obj, Vostrel::SinglePlayer::TargetZone&) override
    {
        // The zone is not examined: whichever one the target enters counts as its destination.
        if (IsTarget(obj))
            Failed();
    }
};
} // namespace Vostrel::Rules::SinglePlayer::Objectives
