/*
 * Extends the base briefing with a level name and a list of objectives. Setup is the entry point:
 * it keeps the processor it is given if the type fits, and creates the list through the two
 * private helpers from the reflected templates.
 */
#pragma once
// The mission briefing: the level's name and its main and bonus objectives.
#include "scene/RefFields.h"
#include "ui/ObjectiveUI.h"
#include "ui/StartGameModal.h"
#include "ui/Text.h"

#include <string>

namespace Vostrel::Rules::SinglePlayer
{
class SinglePlayerRulesProcessor;
}

namespace Vostrel::UI
{
class SinglePlayerStartGameModal : public StartGameModal
{
public:
    static inline const std::string MAIN_OBJECTIVE_HEADING = "MAIN OBJECTIVE";
    static inline const std::string BONUS_OBJECTIVES_HEADING = "BONUS OBJECTIVES";

    Engine::Ref<Engine::UI::Text> m_LevelName;
    // Row templates for bonus objectives and for the main one, in that order.
    Engine::Ref<ObjectiveUI> m_ObjectiveUiElement, m_PrimaryObjectiveUiElement;
    // Held as an object, not as a Text, since the label sits somewhere below it.
    Engine::Ref<Engine::GameObject> m_AchievementHeadingTemplate;
    Engine::Ref<Engine::Transform> m_ObjectiveList;
    Engine::Ref<Rules::SinglePlayer::SinglePlayerRulesProcessor> m_SinglePlayerRulesProcessor;

    static void Reflect(Engine::Fields<SinglePlayerStartGameModal>& f)
    {
        // m_SinglePlayerRulesProcessor is left out because Setup assigns it at run time.
        f.Base<StartGameModal>()
            .Field("m_LevelName", &SinglePlayerStartGameModal::m_LevelName)
            .Field("m_ObjectiveUiElement", &SinglePlayerStartGameModal::m_ObjectiveUiElement)
            .Field("m_PrimaryObjectiveUiElement", &SinglePlayerStartGameModal::m_PrimaryObjectiveUiElement)
            .Field("m_AchievementHeadingTemplate", &SinglePlayerStartGameModal::m_AchievementHeadingTemplate)
            .Field("m_ObjectiveList", &SinglePlayerStartGameModal::m_ObjectiveList);
    }

    void Setup(Rules::SinglePlayer::OfflineRulesProcessor* rulesProcessor) override;

private:
    void CreateHeading(const std::string& text);
    void AddObjectiveRow(const ObjectiveUI& rowTemplate,
                         const Rules::SinglePlayer::Objectives::_Objective& objective);
};
} // namespace Vostrel::UI
