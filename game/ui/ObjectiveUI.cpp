/*
 * Fills one objective row from an objective. The text is set first and on its own; the reward and
 * the achieved mark are then switched as a pair, so that one shows while the other is hidden.
 */
#include "ui/ObjectiveUI.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "singleplayer/objectives/_Objective.h"
#include "ui/Text.h"

namespace Vostrel::UI
{
ENGINE_REGISTER_COMPONENT(Vostrel::UI::ObjectiveUI, "ObjectiveUI");

void ObjectiveUI::Reflect(Engine::Fields<ObjectiveUI>& f)
{
    f.Field("m_SummaryText", &ObjectiveUI::m_SummaryText)
        .Field("m_RewardText", &ObjectiveUI::m_RewardText)
        .Field("m_AchievedImage", &ObjectiveUI::m_AchievedImage);
}

void ObjectiveUI::Setup(const Rules::SinglePlayer::Objectives::_Objective& objective, bool useSummary)
{
    using Rules::SinglePlayer::Objectives::LockState;
    if (m_SummaryText)
        m_SummaryText->SetText(useSummary ? objective.objectiveSummary() : objective.objectiveDescription());
    // Both parts are needed for the switch; a row with just one of them keeps it as it was.
    if (!m_RewardText || !m_AchievedImage)
        return;
    // The reward text's parent is toggled, not the text itself, so whatever sits beside the number
    // disappears with it.
    Engine::Transform* rewardParent = m_RewardText->transform().parent();
    const bool achieved = objective.lockState() == LockState::PreviouslyUnlocked;
    m_AchievedImage->SetActive(achieved);
    m_RewardText->SetText(achieved ? "0" : std::to_string(objective.currencyReward()));
    if (rewardParent)
        rewardParent->gameObject().SetActive(!achieved);
}
} // namespace Vostrel::UI
