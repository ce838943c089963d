#include "singleplayer/objectives/_Objective.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "singleplayer/IsTank.h"
#include "singleplayer/TargetNpc.h"
#include "singleplayer/rules/SinglePlayerRulesProcessor.h"

ENGINE_REGISTER_COMPONENT(Vostrel::Rules::SinglePlayer::Objectives::_Objective, "_Objective");

namespace Vostrel::Rules::SinglePlayer::Objectives
{
void _Objective::SetRulesProcessor(SinglePlayerRulesProcessor* rules)
{
    m_RulesProcessor = rules;
}

bool _Objective::outcomeFrozen() const
{
    return m_RulesProcessor && m_RulesProcessor->objectivesFrozen();
}

void _Objective::Achieved()
{
    if (outcomeFrozen())
        return;
    if (m_LockState != LockState::PreviouslyUnlocked)
        m_LockState = LockState::NewlyUnlocked;
    if (m_RulesProcessor)
        m_RulesProcessor->ObjectiveAchieved(*this);
}

void _Objective::Failed()
{
    if (outcomeFrozen())
        return;
    if (m_LockState != LockState::PreviouslyUnlocked)
        m_LockState = LockState::Locked;
    if (m_RulesProcessor)
        m_RulesProcessor->ObjectiveFailed(*this);
}

void _Objective::TrySetLockState(LockState newState, LockState blockingState)
{
    if (m_LockState != blockingState)
        m_LockState = newState;
}

bool _Objective::IsTank(const Engine::GameObject& obj)
{
    return Vostrel::SinglePlayer::IsTank(obj);
}

bool _Objective::IsTarget(const Engine::GameObject& obj)
{
    auto* target = obj.GetComponentInParent<Vostrel::SinglePlayer::TargetNpc>();
    return target && target->isPrimaryObjective();
}

bool _Objective::IsTarget(const Vostrel::SinglePlayer::Npc& npc)
{
    auto* target = dynamic_cast<const Vostrel::SinglePlayer::TargetNpc*>(&npc);
    return target && target->isPrimaryObjective();
}
} // namespace Vostrel::Rules::SinglePlayer::Objectives
