/*
 * Reports deaths, kills and suicides together with the place where they happened. Each method
 * names its event and gathers the parameters, then LogHeatmapEvent adds the time since level load
 * and passes everything to the engine. Kill and death events take their list from AnalyticsHelper,
 * so they carry the same keys as the custom kill event.
 */
#include "analytics/HeatmapsHelper.h"

#include "analytics/AnalyticsHelper.h"
#include "scene/Clock.h"

namespace Vostrel
{
using Engine::App::AnalyticsParameters;

void HeatmapsHelper::LogHeatmapEvent(const std::string& eventName, const glm::vec3& position,
                                     const AnalyticsParameters& parameters)
{
    // The time is read during this call, so an event has to be reported as it happens; a delayed
    // report would carry a later time.
    Engine::App::Analytics::HeatmapEvent(eventName, position, Engine::Time::timeSinceLevelLoad(), parameters);
}

void HeatmapsHelper::SinglePlayerDeath(const std::string& mapId, const glm::vec3& position)
{
    LogHeatmapEvent("SinglePlayerDeath", position, {{"mapId", mapId}});
}

void HeatmapsHelper::MultiplayerDeath(const std::string& mapId, const std::string& modeId,
                                      const std::string& killedTankId, const std::string& killerTankId,
                                      const std::string& weaponId, const glm::vec3& position)
{
    LogHeatmapEvent("MultiplayerDeath", position,
                    AnalyticsHelper::GetKillEventData(mapId, modeId, killedTankId, killerTankId, weaponId));
}

// Sends the same five parameters as MultiplayerDeath; only the event name and the position picked
// by the caller tell the two apart.
void HeatmapsHelper::MultiplayerKill(const std::string& mapId, const std::string& modeId,
                                     const std::string& killedTankId, const std::string& killerTankId,
                                     const std::string& weaponId, const glm::vec3& position)
{
    LogHeatmapEvent("MultiplayerKill", position,
                    AnalyticsHelper::GetKillEventData(mapId, modeId, killedTankId, killerTankId, weaponId));
}

void HeatmapsHelper::MultiplayerSuicide(const std::string& mapId, const std::string& modeId,
                                        const std::string& playerTankId, const std::string& weaponId,
                                        const glm::vec3& position)
{
    // Keys and order match AnalyticsHelper::GetSuicideEventData; a change to one list needs the
    // same change in the other for the two reports to stay alike.
    LogHeatmapEvent(
        "MultiplayerSuicide", position,
        {{"mapId", mapId}, {"modeId", modeId}, {"playerTankId", playerTankId}, {"weaponId", weaponId}});
}
} // namespace Vostrel
