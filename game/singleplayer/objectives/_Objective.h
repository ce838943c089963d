#pragma once
// Base of a mission objective; the first objective of a level is its main one.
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
    std::string m_Description; // the briefing's text
    std::string m_Summary;     // the HUD's short text

    static void Reflect(Engine::Fields<_Objective>& f)
    {
        f.Field("m_IsPrimaryObjective", &_Objective::m_IsPrimaryObjective)
            .Field("m_GearReward", &_Objective::m_GearReward)
            .Field("m_Description", &_Objective::m_Description)
            .Field("m_Summary", &_Objective::m_Summary);
    }

    bool isPrimaryObjective() const { return m_IsPrimaryObjective; }
    virtual LockState lockState() const { return m_LockState; }
    virtual std::string objectiveDescription() const { return m_Description; }
    virtual std::string objectiveSummary() const { return m_Summary; }
};
} // namespace Vostrel::Rules::SinglePlayer::Objectives
