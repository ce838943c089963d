/*
 * Fills the mission briefing from the rules processor. Setup runs the base setup first, then
 * creates the headings and the objective rows under m_ObjectiveList, with the first objective as
 * the main one and the rest as bonus. It ends by writing the round message, in upper case, into
 * the level name.
 */
#include "ui/SinglePlayerStartGameModal.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "singleplayer/SinglePlayerRulesProcessor.h"
#include "singleplayer/objectives/_Objective.h"
#include "ui/TextCase.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::SinglePlayerStartGameModal, "SinglePlayerStartGameModal");

namespace Vostrel::UI
{
void SinglePlayerStartGameModal::Setup(Rules::SinglePlayer::OfflineRulesProcessor* rulesProcessor)
{
    StartGameModal::Setup(rulesProcessor);
    auto* rules = dynamic_cast<Rules::SinglePlayer::SinglePlayerRulesProcessor*>(rulesProcessor);
    // Another kind of processor still gets the base setup, but no headings or rows.
    if (!rules)
        return;
    m_SinglePlayerRulesProcessor = rules;
    CreateHeading(MAIN_OBJECTIVE_HEADING);
    const auto& objectives = rules->objectiveInstances();
    for (size_t i = 0; i < objectives.size(); ++i)
    {
        if (i == 1)
            CreateHeading(BONUS_OBJECTIVES_HEADING);
        const ObjectiveUI* rowTemplate = (i == 0 ? m_PrimaryObjectiveUiElement : m_ObjectiveUiElement).Get();
        // A null objective leaves out its row but keeps its index, so the second entry is still a
        // bonus one.
        if (rowTemplate && objectives[i])
            AddObjectiveRow(*rowTemplate, *objectives[i]);
    }
    if (m_LevelName)
        m_LevelName->SetText(ToUpperInvariant(rules->GetRoundMessage()));
}

void SinglePlayerStartGameModal::AddObjectiveRow(const ObjectiveUI& rowTemplate,
                                                 const Rules::SinglePlayer::Objectives::_Objective& objective)
{
    Engine::GameObject& row = world().Instantiate(rowTemplate.gameObject(), m_ObjectiveList.Get());
    if (auto* ui = row.GetComponent<ObjectiveUI>())
        ui->Setup(objective, false);
}

void SinglePlayerStartGameModal::CreateHeading(const std::string& text)
{
    if (!m_AchievementHeadingTemplate)
        return;
    Engine::GameObject& heading = world().Instantiate(*m_AchievementHeadingTemplate, m_ObjectiveList.Get());
    // The label is looked for beneath the heading's children, and only the first one found gets
    // the text.
    for (Engine::Transform* child : heading.transform().children())
        if (auto* label = child->gameObject().GetComponentInChildren<Engine::UI::Text>(true))
        {
            label->SetText(text);
            break;
        }
}
} // namespace Vostrel::UI
