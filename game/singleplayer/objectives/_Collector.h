/*
 * Keeps a running count beside an authored goal. EntersZone raises the count and tests it against
 * the goal, while both texts share one wording.
 */
#pragma once
// Achieved once a tank has picked up enough collectibles.
#include "singleplayer/objectives/_Objective.h"

namespace Vostrel::Rules::SinglePlayer::Objectives
{
class _Collector : public _Objective
{
public:
    // The test runs only after a pickup, so 0 still takes one, just like 1.
    int m_collectedNumber = 1;

    static void Reflect(Engine::Fields<_Collector>& f)
    {
        f.Base<_Objective>().Field("m_collectedNumber", &_Collector::m_collectedNumber);
    }

    int collected() const { return m_Collected; }
    std::string objectiveDescription() const override;
    std::string objectiveSummary() const override { return objectiveDescription(); }
    void EntersZone(Engine::GameObject& obj, Vostrel::SinglePlayer::TargetZone& zone) override;

private:
    int m_Collected = 0;
};
} // namespace Vostrel::Rules::SinglePlayer::Objectives
