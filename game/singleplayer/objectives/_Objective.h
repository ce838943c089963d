#pragma once
// One objective of a mission. The rules spawn it from its template, pass it the world events
// and read its outcome; entry 0 of a level is its main objective, the others are bonuses.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "singleplayer/objectives/LockState.h"

#include <string>

namespace Engine
{
class GameObject;
}

namespace Vostrel::SinglePlayer
{
class Npc;
class TargetZone;
} // namespace Vostrel::SinglePlayer

namespace Vostrel::Rules::SinglePlayer
{
class SinglePlayerRulesProcessor;
}

namespace Vostrel::Rules::SinglePlayer::Objectives
{
class _Objective : public Engine::Behaviour
{
public:
    bool m_IsPrimaryObjective = false;
    int m_GearReward = 100;
    // Changed by the outcome steps below; the rules and the screens read it through lockState().
    LockState m_LockState = LockState::Locked;

    static void Reflect(Engine::Fields<_Objective>& f)
    {
        f.Field("m_IsPrimaryObjective", &_Objective::m_IsPrimaryObjective)
            .Field("m_GearReward", &_Objective::m_GearReward);
    }

    int currencyReward() const { return m_GearReward; }
    bool isPrimaryObjective() const { return m_IsPrimaryObjective; }

    virtual LockState lockState() const { return m_LockState; }
    virtual std::string objectiveDescription() const { return "An Objective Description"; }
    virtual std::string objectiveSummary() const { return "Short Summary"; }
    virtual void EntersZone(Engine::GameObject&, Vostrel::SinglePlayer::TargetZone&) {}
    virtual void DestroyNpc(Vostrel::SinglePlayer::Npc&) {}
    virtual void SetRulesProcessor(SinglePlayerRulesProcessor* rules);

    void SetPreviouslyUnlocked() { m_LockState = LockState::PreviouslyUnlocked; }

protected:
    // Both do nothing once the mission's outcome is settled: a late event cannot turn a lost
    // mission into a won one, nor take back a medal the end screen is about to pay.
    void Achieved();
    void Failed();
    void TrySetNewlyUnlocked() { TrySetLockState(LockState::NewlyUnlocked, LockState::PreviouslyUnlocked); }
    void TrySetLocked() { TrySetLockState(LockState::Locked, LockState::PreviouslyUnlocked); }
    void TrySetLockState(LockState newState, LockState blockingState);
    bool outcomeFrozen() const;
    // Only tanks reach zones and pick things up.
    static bool IsTank(const Engine::GameObject& obj);
    // The mission's target (a TargetNpc flagged as the objectives' target), if obj is it.
    static bool IsTarget(const Engine::GameObject& obj);
    static bool IsTarget(const Vostrel::SinglePlayer::Npc& npc);

    Engine::Ref<SinglePlayerRulesProcessor> m_RulesProcessor;
};
} // namespace Vostrel::Rules::SinglePlayer::Objectives
