#pragma once
// Base of the rules of games with one human player: a mission that fails or succeeds, and a
// restart the result screen may ask for.
#include "core/Fields.h"
#include "match/rules/RulesProcessor.h"

namespace Vostrel::Rules::SinglePlayer
{
class OfflineRulesProcessor : public RulesProcessor
{
public:
    bool m_MissionFailed = false;

    static void Reflect(Engine::Fields<OfflineRulesProcessor>& f) { f.Base<RulesProcessor>(); }

    bool hasWinner() const override { return !m_MissionFailed; }
    bool IsEndOfRound() override { return m_MatchOver; }
    // The result screen's retry; this base has nothing to restart.
    virtual void ResetGame() {}
};
} // namespace Vostrel::Rules::SinglePlayer
