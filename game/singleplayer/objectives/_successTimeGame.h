/*
 * Turns the end of the inherited countdown into success; the timing stays in TimedObjective, while
 * this class supplies the wording and the outcome.
 */
#pragma once
// Achieved when its countdown runs out: survive until then.
#include "singleplayer/objectives/TimedObjective.h"

namespace Vostrel::Rules::SinglePlayer::Objectives
{
class _successTimeGame : public TimedObjective
{
public:
    static void Reflect(Engine::Fields<_successTimeGame>& f) { f.Base<TimedObjective>(); }

    std::string objectiveDescription() const override
    {
        return TimedText(m_ObjectiveDescriptionText, " {0} seconds", "Endure to the end for {0} seconds");
    }
    std::string objectiveSummary() const override
    {
        return TimedText(m_ObjectiveSummaryText, " {0}s", "Stay alive for: {0}s");
    }

protected:
    // Running out of time is the win here, so this class has no failing path of its own.
    void TimeUp() override { Achieved(); }
};
} // namespace Vostrel::Rules::SinglePlayer::Objectives
