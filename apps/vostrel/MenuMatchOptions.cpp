/*
 * Turns match events and frame ends into the behaviour asked for on the command line. The event
 * callback only raises a flag; the end-of-frame hook, which has the world's clock, turns it into a
 * deadline and reports the results once that passes. The same hook keeps looking for own tanks
 * without a bot, and each scene load applies the kill limit again.
 */
#include "MenuMatchOptions.h"

#include "MatchSteering.h"
#include "core/Log.h"
#include "match/GameSettings.h"
#include "networking/MatchEventLog.h"
#include "scene/Clock.h"
#include "scene/World.h"

using Vostrel::Networking::MatchEventLog;

namespace
{
// Ranks and awards reach every device a moment after the match ends.
constexpr double RESULTS_DELAY = 1.5;
} // namespace

MenuMatchOptions::MenuMatchOptions(const NetPlayArguments& net) : m_Net(net)
{
    if (!m_Net.eventsFile.empty())
        MatchEventLog::Open(m_Net.eventsFile);
    // Subscribing comes after Open, so when Open throws no callback is left holding a dead object.
    m_EventHandle = MatchEventLog::reported().Add(
        [this](const nlohmann::ordered_json& line)
        {
            if (line.value("event", "") == "RpcGameEnd")
                m_GameEnded = true;
        });
}

MenuMatchOptions::~MenuMatchOptions()
{
    MatchEventLog::reported().Remove(m_EventHandle);
    if (!m_Net.eventsFile.empty())
        MatchEventLog::Close();
}

void MenuMatchOptions::OnSceneLoaded(Engine::World&, const std::string&)
{
    // The mode list lives with the menus; whichever mode the player picks ends at the limit.
    if (Vostrel::GameSettings* settings = Vostrel::GameSettings::s_Instance(); settings && m_Net.killLimit)
        MatchSteering::SetKillLimit(*settings, *m_Net.killLimit);
}

void MenuMatchOptions::OnEndOfFrame(Engine::World& world)
{
    const double now = world.clock().unscaledTime;
    if (m_GameEnded)
    {
        // An end seen at 40.0 reports at 41.5; a further end before then moves the deadline.
        m_GameEnded = false;
        m_ResultsAt = now + RESULTS_DELAY;
    }
    if (m_ResultsAt > 0 && now >= m_ResultsAt)
    {
        m_ResultsAt = 0;
        MatchSteering::ReportResults();
    }
    if (!m_Net.bot || m_NoBot)
        return;
    const int switched = MatchSteering::DriveOwnTanksByBot();
    // A negative answer is final: m_NoBot stops later frames from asking and warning again, while
    // 0 just means nothing to switch on this frame.
    if (switched < 0)
    {
        Engine::Log::Warning("--bot: the tank template has no TankBotInput; the tank waits for orders");
        m_NoBot = true;
    }
    else if (switched > 0)
        Engine::Log::Debug("--bot: a bot drives this device's tank");
}
