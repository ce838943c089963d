#pragma once
// The rules of a mission: its live objectives, the first the main one.
#include "scene/Ref.h"
#include "singleplayer/rules/OfflineRulesProcessor.h"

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
    static void Reflect(Engine::Fields<SinglePlayerRulesProcessor>& f) { f.Base<OfflineRulesProcessor>(); }

    // The live objectives in the level's order (destroyed ones are left out).
    std::vector<Objectives::_Objective*> objectives() const;
    void AddObjective(Objectives::_Objective& objective);
    bool missionSuccessfullyCompleted() const { return m_MatchOver && !m_MissionFailed; }

private:
    std::vector<Engine::Ref<Objectives::_Objective>> m_ObjectiveInstances;
};
} // namespace Vostrel::Rules::SinglePlayer
