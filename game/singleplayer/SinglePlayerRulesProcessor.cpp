/*
 * Turns the mission's objective templates into live objects: Start runs the base rules first, then
 * copies each set template under this object's transform and keeps the objective component of the
 * copy. objectives() reads the templates themselves, so progress made by the copies has to be read
 * through objectiveInstances().
 */
#include "singleplayer/SinglePlayerRulesProcessor.h"

#include "match/GameSettings.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "singleplayer/objectives/_Objective.h"

ENGINE_REGISTER_COMPONENT(Vostrel::Rules::SinglePlayer::SinglePlayerRulesProcessor,
                          "SinglePlayerRulesProcessor");

namespace Vostrel::Rules::SinglePlayer
{
std::vector<Objectives::_Objective*> SinglePlayerRulesProcessor::objectives() const
{
    std::vector<Objectives::_Objective*> result;
    // An unset entry still yields a null here, so positions match m_Objectives and entry 0 stays
    // the main objective; CreateObjectives skips such entries instead.
    for (const auto& objective : m_Objectives)
        result.push_back(objective ? objective->GetComponent<Objectives::_Objective>() : nullptr);
    return result;
}

std::string SinglePlayerRulesProcessor::GetRoundMessage() const
{
    const GameSettings* settings = GameSettings::s_Instance();
    return settings && settings->map() ? settings->map()->name() : std::string();
}

void SinglePlayerRulesProcessor::Start()
{
    RulesProcessor::Start();
    CreateObjectives();
}

void SinglePlayerRulesProcessor::CreateObjectives()
{
    // Emptied first so that a repeated call does not list earlier copies again.
    m_ObjectiveInstances.clear();
    for (const auto& objective : m_Objectives)
    {
        if (!objective)
            continue;
        Engine::GameObject& copy = world().Instantiate(*objective, &transform());
        m_ObjectiveInstances.emplace_back(copy.GetComponent<Objectives::_Objective>());
    }
}
} // namespace Vostrel::Rules::SinglePlayer
