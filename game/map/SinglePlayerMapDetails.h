#pragma once
// A single-player level: a map with a medal requirement and its own rules.
#include "map/MapDetails.h"
#include "match/rules/RulesProcessor.h"

namespace Vostrel::Map
{
class SinglePlayerMapDetails : public MapDetails
{
public:
    int medalCountRequired() const { return m_MedalCountRequired; }
    Rules::RulesProcessor* rulesProcessor() const { return m_RulesProcessor.Get(); }

    static void Reflect(Engine::Fields<SinglePlayerMapDetails>& f)
    {
        f.Base<MapDetails>()
            .Field("m_MedalCountRequired", &SinglePlayerMapDetails::m_MedalCountRequired)
            .Field("m_RulesProcessor", &SinglePlayerMapDetails::m_RulesProcessor);
    }

protected:
    int m_MedalCountRequired = 0;
    Engine::Ref<Rules::RulesProcessor> m_RulesProcessor;
};
} // namespace Vostrel::Map
