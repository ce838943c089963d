#pragma once
// The rules of a mission: its objectives, entry 0 the main objective.
#include "scene/Ref.h"
#include "singleplayer/OfflineRulesProcessor.h"

#include <vector>

namespace Vostrel::Rules::SinglePlayer
{
namespace Objectives
{
class _Objective;
}

class SinglePlayerRulesProcessor : public OfflineRulesProcessor
{
public:
    std::vector<Engine::Ref<Engine::GameObject>> m_Objectives; // templates, in the profile's order

    static void Reflect(Engine::Fields<SinglePlayerRulesProcessor>& f)
    {
        f.Base<OfflineRulesProcessor>().Field("m_Objectives", &SinglePlayerRulesProcessor::m_Objectives);
    }

    // The objective component of each template (null for a template without one).
    std::vector<Objectives::_Objective*> objectives() const;
    int numberOfObjectives() const { return static_cast<int>(m_Objectives.size()); }
    const std::vector<Engine::Ref<Objectives::_Objective>>& objectiveInstances() const
    {
        return m_ObjectiveInstances;
    }
    // The name of the current map.
    std::string GetRoundMessage() const override;

protected:
    void Start() override;

private:
    void CreateObjectives();

    std::vector<Engine::Ref<Objectives::_Objective>> m_ObjectiveInstances;
};
} // namespace Vostrel::Rules::SinglePlayer
