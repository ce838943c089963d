#pragma once
// Where things happen: named position events, each with the seconds since its scene loaded.
#include "app/Analytics.h"

#include <glm/vec3.hpp>
#include <string>

namespace Vostrel
{
class HeatmapsHelper
{
public:
    HeatmapsHelper() = delete;

    static void SinglePlayerDeath(const std::string& mapId, const glm::vec3& position);
    static void MultiplayerDeath(const std::string& mapId, const std::string& modeId,
                                 const std::string& killedTankId, const std::string& killerTankId,
                                 const std::string& weaponId, const glm::vec3& position);
    static void MultiplayerKill(const std::string& mapId, const std::string& modeId,
                                const std::string& killedTankId, const std::string& killerTankId,
                                const std::string& weaponId, const glm::vec3& position);
    static void MultiplayerSuicide(const std::string& mapId, const std::string& modeId,
                                   const std::string& playerTankId, const std::string& weaponId,
                                   const glm::vec3& position);

    // Needs a running world: the scene's age comes from its clock.
    static void LogHeatmapEvent(const std::string& eventName, const glm::vec3& position,
                                const Engine::App::AnalyticsParameters& parameters);
};
} // namespace Vostrel
