/*
 * Starts out achieved and turns the end of the inherited countdown into a failure. Authored texts
 * get the starting time appended; empty ones use the built-in sentences.
 */
#pragma once
// Holds from the start; lost when its countdown runs out.
#include "singleplayer/objectives/TimedObjective.h"

namespace Vostrel::Rules::SinglePlayer::Objectives
{
class _failTimeGame : public TimedObjective
{
public:
    static void Reflect(Engine::Fields<_failTimeGame>& f) { f.Base<TimedObjective>(); }

    std::string objectiveDescription() const override
    {
        return TimedText(m_ObjectiveDescriptionText, " {0} seconds",
                         "Complete the main objective in {0} seconds");
    }
    std::string objectiveSummary() const override
    {
        return TimedText(m_ObjectiveSummaryText, " {0}s", "Finish in: {0}s");
    }

protected:
    void Awake() override
    {
        // Stores the starting time; without this call the texts would show 0.
        TimedObjective::Awake();
        TrySetNewlyUnlocked();
    }
    void TimeUp() override { Failed(); }
};
} // namespace Vostrel::Rules::SinglePlayer::Objectives
