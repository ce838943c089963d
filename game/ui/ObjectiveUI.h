#pragma once
// One objective row: its text, and either its gear reward or the mark of an earlier success.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/Text.h"

namespace Vostrel::Rules::SinglePlayer::Objectives
{
class _Objective;
}

namespace Vostrel::UI
{
class ObjectiveUI : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::UI::Text> m_SummaryText;
    Engine::Ref<Engine::UI::Text> m_RewardText;      // optional
    Engine::Ref<Engine::GameObject> m_AchievedImage; // optional

    static void Reflect(Engine::Fields<ObjectiveUI>& f)
    {
        f.Field("m_SummaryText", &ObjectiveUI::m_SummaryText)
            .Field("m_RewardText", &ObjectiveUI::m_RewardText)
            .Field("m_AchievedImage", &ObjectiveUI::m_AchievedImage);
    }

    // The summary (HUD) or the description (briefing).
    void Setup(const Rules::SinglePlayer::Objectives::_Objective& objective, bool useSummary);
};
} // namespace Vostrel::UI
