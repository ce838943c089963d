#pragma once
// One objective row: its text and, where the row has them, its gear reward and achieved mark.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

namespace Engine
{
class GameObject;
namespace UI
{
class Text;
}
} // namespace Engine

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

    static void Reflect(Engine::Fields<ObjectiveUI>& f);

    // The summary on the HUD, the description on the briefing.
    void Setup(const Rules::SinglePlayer::Objectives::_Objective& objective, bool useSummary);
};
} // namespace Vostrel::UI
