#include "ui/ObjectiveUI.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "singleplayer/objectives/_Objective.h"

#include <string>

ENGINE_REGISTER_COMPONENT(Vostrel::UI::ObjectiveUI, "ObjectiveUI");

namespace Vostrel::UI
{
using Rules::SinglePlayer::Objectives::LockState;

void ObjectiveUI::Setup(const Rules::SinglePlayer::Objectives::_Objective& objective, bool useSummary)
{
    if (m_SummaryText)
        m_SummaryText->SetText(useSummary ? objective.objectiveSummary() : objective.objectiveDescription());
    if (!m_RewardText || !m_AchievedImage)
        return;
    const bool achievedBefore = objective.lockState() == LockState::PreviouslyUnlocked;
    m_AchievedImage->SetActive(achievedBefore);
    m_RewardText->SetText(achievedBefore ? "0" : std::to_string(objective.m_GearReward));
    if (Engine::Transform* parent = m_RewardText->transform().parent())
        parent->gameObject().SetActive(!achievedBefore);
}
} // namespace Vostrel::UI
