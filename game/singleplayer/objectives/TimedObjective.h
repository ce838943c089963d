#pragma once
// What the two timer objectives share: a countdown of game time that starts with play, and
// texts that show the starting time. Each says what running out means.
#include "singleplayer/objectives/_Objective.h"

namespace Vostrel::Rules::SinglePlayer::Objectives
{
class TimedObjective : public _Objective
{
public:
    float m_Timer = 30; // seconds
    std::string m_ObjectiveDescriptionText;
    std::string m_ObjectiveSummaryText;

    static void Reflect(Engine::Fields<TimedObjective>& f)
    {
        f.Base<_Objective>()
            .Field("m_Timer", &TimedObjective::m_Timer)
            .Field("m_ObjectiveDescriptionText", &TimedObjective::m_ObjectiveDescriptionText)
            .Field("m_ObjectiveSummaryText", &TimedObjective::m_ObjectiveSummaryText);
    }

    float timeLeft() const { return m_Timer; }
    float maxTime() const { return m_MaxTime; }
    bool mustCountDown() const { return m_MustCountDown; }

    void Update() override;

protected:
    virtual void TimeUp() = 0;
    // The authored text followed by the time, or the fallback pattern without one.
    std::string TimedText(const std::string& authored, const char* suffix, const char* fallback) const;
    void Awake() override;

    float m_MaxTime = 0;
    bool m_MustCountDown = true;
};
} // namespace Vostrel::Rules::SinglePlayer::Objectives
