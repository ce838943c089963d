/*
 * Turns gameplay moments into custom analytics events: each reporting method pairs a fixed event
 * name with key/value parameters and hands both to LogCustomEvent, the single point where this
 * code calls the engine's analytics. Parameter lists for matches, kills and suicides come from
 * small builder functions, so their keys and order are set in one place. Nothing is stored between
 * calls and no call depends on an earlier one; a start event is not matched here with a completed,
 * failed or quit event.
 */
#include "analytics/AnalyticsHelper.h"

namespace Vostrel
{
using Engine::App::AnalyticsParameters;

// Passes the name and the list on unchanged, so the choice and order of keys rest wholly with the
// callers.
void AnalyticsHelper::LogCustomEvent(const std::string& eventName, const AnalyticsParameters& eventData)
{
    Engine::App::Analytics::CustomEvent(eventName, eventData);
}

// Returns a fresh list by value, which lets a caller append its own pairs without touching those
// of another event.
AnalyticsParameters AnalyticsHelper::GetBaseGameEventData(const std::string& mapId, const std::string& modeId,
                                                          int numberOfPlayers)
{
    return {{"mapId", mapId}, {"modeId", modeId}, {"numberOfPlayers", numberOfPlayers}};
}

void AnalyticsHelper::PlayerUsedTankInGame(const std::string& tankId, bool isSinglePlayer)
{
    LogCustomEvent("PlayerUsedTankInGame", {{"tankId", tankId}, {"isSinglePlayer", isSinglePlayer}});
}

void AnalyticsHelper::PlayerUsedDecorationInGame(const std::string& decorationId, bool isSinglePlayer)
{
    LogCustomEvent("PlayerUsedDecorationInGame",
                   {{"decorationId", decorationId}, {"isSinglePlayer", isSinglePlayer}});
}

void AnalyticsHelper::SinglePlayerLevelStarted(const std::string& mapId)
{
    LogCustomEvent("SinglePlayerLevelStarted", {{"mapId", mapId}});
}

// The star count goes out exactly as given, so the caller is responsible for its range.
void AnalyticsHelper::SinglePlayerLevelCompleted(const std::string& mapId, int stars)
{
    LogCustomEvent("SinglePlayerLevelCompleted", {{"mapId", mapId}, {"stars", stars}});
}

void AnalyticsHelper::SinglePlayerLevelFailed(const std::string& mapId)
{
    LogCustomEvent("SinglePlayerLevelFailed", {{"mapId", mapId}});
}

void AnalyticsHelper::SinglePlayerLevelQuit(const std::string& mapId)
{
    LogCustomEvent("SinglePlayerLevelQuit", {{"mapId", mapId}});
}

void AnalyticsHelper::SinglePlayerSuicide(const std::string& mapId, const std::string& weaponId)
{
    LogCustomEvent("SinglePlayerSuicide", {{"mapId", mapId}, {"weaponId", weaponId}});
}

void AnalyticsHelper::MultiplayerGameStarted(const std::string& mapId, const std::string& modeId,
                                             int numberOfPlayers)
{
    LogCustomEvent("MultiplayerGameStarted", GetBaseGameEventData(mapId, modeId, numberOfPlayers));
}

void AnalyticsHelper::MultiplayerGameCompleted(const std::string& mapId, const std::string& modeId,
                                               int numberOfPlayers, int timeInSeconds,
                                               const std::string& winningTankId)
{
    // The shared keys go first and the extras are appended, so a match with 4 players that ran 180
    // seconds is sent as mapId, modeId, numberOfPlayers=4, timeInSeconds=180, winningTankId.
    AnalyticsParameters data = GetBaseGameEventData(mapId, modeId, numberOfPlayers);
    data.emplace_back("timeInSeconds", timeInSeconds);
    data.emplace_back("winningTankId", winningTankId);
    LogCustomEvent("MultiplayerGameCompleted", data);
}

void AnalyticsHelper::MultiplayerGamePlayerBailed(const std::string& mapId, const std::string& modeId,
                                                  int numberOfPlayers, int timeInSeconds, int playerPosition,
                                                  const std::string& playerTankId)
{
    // Here playerPosition and playerTankId follow the same first four keys as in the completed
    // event, giving six pairs in total.
    AnalyticsParameters data = GetBaseGameEventData(mapId, modeId, numberOfPlayers);
    data.emplace_back("timeInSeconds", timeInSeconds);
    data.emplace_back("playerPosition", playerPosition);
    data.emplace_back("playerTankId", playerTankId);
    LogCustomEvent("MultiplayerGamePlayerBailed", data);
}

// One playerTankId stands where the kill list has two tank ids, since a suicide involves a single
// tank.
AnalyticsParameters AnalyticsHelper::GetSuicideEventData(const std::string& mapId, const std::string& modeId,
                                                         const std::string& playerTankId,
                                                         const std::string& weaponId)
{
    return {{"mapId", mapId}, {"modeId", modeId}, {"playerTankId", playerTankId}, {"weaponId", weaponId}};
}

// The killed tank comes before the killer, here and in the callers that pass the ids through; both
// are strings, so the compiler would accept them swapped and the event would blame the wrong tank.
AnalyticsParameters AnalyticsHelper::GetKillEventData(const std::string& mapId, const std::string& modeId,
                                                      const std::string& killedTankId,
                                                      const std::string& killerTankId,
                                                      const std::string& weaponId)
{
    return {{"mapId", mapId},
            {"modeId", modeId},
            {"killedTankId", killedTankId},
            {"killerTankId", killerTankId},
            {"weaponId", weaponId}};
}

void AnalyticsHelper::MultiplayerSuicide(const std::string& mapId, const std::string& modeId,
                                         const std::string& playerTankId, const std::string& weaponId)
{
    LogCustomEvent("MultiplayerSuicide", GetSuicideEventData(mapId, modeId, playerTankId, weaponId));
}

void AnalyticsHelper::MultiplayerTankKilled(const std::string& mapId, const std::string& modeId,
                                            const std::string& killedTankId, const std::string& killerTankId,
                                            const std::string& weaponId)
{
    LogCustomEvent("MultiplayerTankKilled",
                   GetKillEventData(mapId, modeId, killedTankId, killerTankId, weaponId));
}
} // namespace Vostrel
