#pragma once
// Base of the mission objectives: whether it decides the mission, its gear reward, and
// whether the player has achieved it (this run or an earlier one).
#include "core/Fields.h"
#include "scene/Behaviour.h"

#include <cstdint>
#include <string>

namespace Vostrel::Rules::SinglePlayer::Objectives
{
enum class LockState : int32_t
{
    Locked = 0,
    PreviouslyUnlocked = 1,
    NewlyUnlocked = 2,
};

class _Objective : public Engine::Behaviour
{
public:
    bool m_IsPrimaryObjective = false;
    int m_GearReward = 100;
    LockState m_LockState = LockState::Locked;

    static void Reflect(Engine::Fields<_Objective>& f)
    {
        f.Field("m_IsPrimaryObjective", &_Objective::m_IsPrimaryObjective)
            .Field("m_GearReward", &_Objective::m_GearReward)
            .Field("m_LockState", &_Objective::m_LockState);
    }

    int currencyReward() const { return m_GearReward; }
    bool isPrimaryObjective() const { return m_IsPrimaryObjective; }
    virtual LockState lockState() const { return m_LockState; }
    // The briefing's long text and the HUD's short one; each kind of objective words its own.
    virtual std::string objectiveDescription() const { return {}; }
    virtual std::string objectiveSummary() const { return {}; }
    void SetPreviouslyUnlocked() { m_LockState = LockState::PreviouslyUnlocked; }
};
} // namespace Vostrel::Rules::SinglePlayer::Objectives
