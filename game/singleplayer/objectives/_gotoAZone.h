#pragma once
// Achieved when a tank reaches a target zone (collectibles do not count).
#include "singleplayer/objectives/_Objective.h"

namespace Vostrel::Rules::SinglePlayer::Objectives
{
class _gotoAZone : public _Objective
{
public:
    static void Reflect(Engine::Fields<_gotoAZone>& f) { f.Base<_Objective>(); }

    std::string objectiveDescription() const override { return "Find the stop location"; }
    std::string objectiveSummary() const override { return objectiveDescription(); }
    void EntersZone(Engine::GameObject& obj, Vostrel::SinglePlayer::TargetZone& zone) override;
};
} // namespace Vostrel::Rules::SinglePlayer::Objectives
