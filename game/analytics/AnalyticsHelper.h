/*
 * Offers static calls through which game code reports play, split between single-player levels and
 * multiplayer matches. Each call packs its arguments into a parameter list and ends in
 * LogCustomEvent, which is public too, so an event without a method of its own can still be sent.
 * The list builders for kills and suicides are also public: the heatmap code takes its kill list
 * from here, which keeps the keys of both kinds of report alike. The class holds no state, so its
 * calls need no set-up and no order among themselves.
 */
#pragma once
// How the game is played, as named custom events with their parameters in a fixed order.
#include "app/Analytics.h"

#include <string>

namespace Vostrel
{
class AnalyticsHelper
{
public:
    // Everything here is static, so an instance would have no use; deleting the constructor turns
    // an attempt to create one into a compile error.
    AnalyticsHelper() = delete;

    // The caller says whether the game is single player (the network game type at the call).
    static void PlayerUsedTankInGame(const std::string& tankId, bool isSinglePlayer);
    static void PlayerUsedDecorationInGame(const std::string& decorationId, bool isSinglePlayer);

    static void SinglePlayerLevelStarted(const std::string& mapId);
    static void SinglePlayerLevelCompleted(const std::string& mapId, int stars);
    static void SinglePlayerLevelFailed(const std::string& mapId);
    static void SinglePlayerLevelQuit(const std::string& mapId);
    static void SinglePlayerSuicide(const std::string& mapId, const std::string& weaponId);

    static void MultiplayerGameStarted(const std::string& mapId, const std::string& modeId,
                                       int numberOfPlayers);
    // The player count and the time are neighbouring ints, so a swapped pair compiles and reports
    // wrong figures.
    static void MultiplayerGameCompleted(const std::string& mapId, const std::string& modeId,
                                         int numberOfPlayers, int timeInSeconds,
                                         const std::string& winningTankId);
    static void MultiplayerGamePlayerBailed(const std::string& mapId, const std::string& modeId,
                                            int numberOfPlayers, int timeInSeconds, int playerPosition,
                                            const std::string& playerTankId);
    static void MultiplayerSuicide(const std::string& mapId, const std::string& modeId,
                                   const std::string& playerTankId, const std::string& weaponId);
    static void MultiplayerTankKilled(const std::string& mapId, const std::string& modeId,
                                      const std::string& killedTankId, const std::string& killerTankId,
                                      const std::string& weaponId);

    static void LogCustomEvent(const std::string& eventName,
                               const Engine::App::AnalyticsParameters& eventData);

    // The parameters a kill and a suicide are reported with, heatmaps included.
    static Engine::App::AnalyticsParameters
    GetKillEventData(const std::string& mapId, const std::string& modeId, const std::string& killedTankId,
                     const std::string& killerTankId, const std::string& weaponId);
    static Engine::App::AnalyticsParameters GetSuicideEventData(const std::string& mapId,
                                                                const std::string& modeId,
                                                                const std::string& playerTankId,
                                                                const std::string& weaponId);

private:
    // The first three keys the match events share.
    static Engine::App::AnalyticsParameters
    GetBaseGameEventData(const std::string& mapId, const std::string& modeId, int numberOfPlayers);
};
} // namespace Vostrel
