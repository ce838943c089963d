/*
 * Counts m_Timer down by frame time and calls TimeUp once when it reaches zero. Without a rules
 * processor the clock simply runs.
 */
#include "singleplayer/objectives/TimedObjective.h"

#include "core/Format.h"
#include "scene/Clock.h"
#include "singleplayer/rules/SinglePlayerRulesProcessor.h"

namespace Vostrel::Rules::SinglePlayer::Objectives
{
void TimedObjective::Awake()
{
    // Update eats into m_Timer, so the texts need the starting value kept apart.
    m_MaxTime = m_Timer;
}

void TimedObjective::Update()
{
    if (!m_MustCountDown)
        return;
    // The clock runs with play: not before the start, and not once the mission is decided.
    if (m_RulesProcessor && (!m_RulesProcessor->canStartGame() || m_RulesProcessor->objectivesFrozen()))
    {
        // A decided mission stops the clock for good, whereas waiting for the start only skips the
        // frame.
        if (m_RulesProcessor->objectivesFrozen())
            m_MustCountDown = false;
        return;
    }
    m_Timer -= Engine::Time::deltaTime();
    if (m_Timer <= 0)
    {
        // Cleared before the call, so later frames cannot report it again.
        m_MustCountDown = false;
        TimeUp();
    }
}

std::string TimedObjective::TimedText(const std::string& authored, const char* suffix,
                                      const char* fallback) const
{
    if (authored.empty())
        return Engine::Format(fallback, m_MaxTime);
    return authored + Engine::Format(suffix, m_MaxTime);
}
} // namespace Vostrel::Rules::SinglePlayer::Objectives
