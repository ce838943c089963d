/*
 * Adds a failure and its own texts to _targetElimination. The rules report zone entries, and only
 * the mission's target matters among them.
 */
#pragma once
// Destroy the mission's target before it reaches its destination.
#include "singleplayer/objectives/_targetElimination.h"

namespace Vostrel::Rules::SinglePlayer::Objectives
{
class _destroyTheGuardians : public _targetElimination
{
public:
    static void Reflect(Engine::Fields<_destroyTheGuardians>& f) { f.Base<_targetElimination>(); }

    std::string objectiveDescription() const override
    {
        return "Destroy the target before it gets to its destination";
    }
    std::string objectiveSummary() const override { return "Defeat the target"; }
    void EntersZone(Engine::GameObject& obj, Vostrel::SinglePlayer::TargetZone&) override
    {
        // Other NPCs and the player may cross zones freely; the target fails the objective in
        // whichever zone it enters.
        if (IsTarget(obj))
            Failed();
    }
};
} // namespace Vostrel::Rules::SinglePlayer::Objectives
