#include "singleplayer/rules/SinglePlayerRulesProcessor.h"

#include "scene/ComponentRegistry.h"
#include "singleplayer/objectives/_Objective.h"

ENGINE_REGISTER_COMPONENT(Vostrel::Rules::SinglePlayer::SinglePlayerRulesProcessor,
                          "SinglePlayerRulesProcessor");

namespace Vostrel::Rules::SinglePlayer
{
std::vector<Objectives::_Objective*> SinglePlayerRulesProcessor::objectives() const
{
    std::vector<Objectives::_Objective*> live;
    for (const auto& objective : m_ObjectiveInstances)
        if (objective)
            live.push_back(objective.Get());
    return live;
}

void SinglePlayerRulesProcessor::AddObjective(Objectives::_Objective& objective)
{
    m_ObjectiveInstances.emplace_back(&objective);
}
} // namespace Vostrel::Rules::SinglePlayer
