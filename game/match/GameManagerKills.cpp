// Kills, announcements, respawns and the score relay of the match.
#include "analytics/AnalyticsHelper.h"
#include "analytics/HeatmapsHelper.h"
#include "core/Log.h"
#include "map/SpawnManager.h"
#include "match/GameManager.h"
#include "match/GameSettings.h"
#include "match/RespawningTank.h"
#include "match/rules/RulesProcessor.h"
#include "networking/MatchEventLog.h"
#include "scene/World.h"
#include "tank/TankHealth.h"
#include "tank/TankManager.h"
#include "ui/HUDMultiplayerScore.h"
#include "ui/InGameLeaderboardModal.h"
#include "ui/InGameNotificationManager.h"

#include <algorithm>

namespace Vostrel
{
namespace
{
// Without a GameSettings instance the answer is false, so callers treat the match as multiplayer.
bool IsSinglePlayer()
{
    GameSettings* settings = GameSettings::s_Instance();
    return settings && settings->isSinglePlayer();
}
} // namespace

// Reorders the shared static list in place, so the order also holds for later calls to Tanks()
// until the next sort. Scores 3, 7, 5 end up as 7, 5, 3.
void GameManager::SortTanks()
{
    Tanks(); // drops destroyed entries
    // The comparator dereferences both refs, so destroyed entries have to be gone before the sort
    // starts. A negative difference puts a first: scores 7 and 4 give 4 - 7 = -3, so 7 leads.
    // Equal scores give 0 and therefore false, as std::sort requires.
    std::sort(s_Tanks.begin(), s_Tanks.end(),
              [](const Engine::Ref<TankManager>& a, const Engine::Ref<TankManager>& b)
              { return b->score() - a->score() < 0; });
}

// Linear search over the live tanks. A miss is logged and returns null, which both HandleKill and
// RpcRespawnTank check before using the result.
GameManager::TankManager* GameManager::GetTankByPlayerNumber(int playerNumber)
{
    for (TankManager* tank : Tanks())
        if (tank->playerNumber() == playerNumber)
            return tank;
    Engine::Log::Warning("Could NOT find tank!");
    return nullptr;
}

// Lets the rules score the kill first, then announces and reports it, and finally refreshes the
// ranking and the HUD list. If no tank matches the killer's number, scoring and reporting are
// skipped but the refresh still runs.
void GameManager::HandleKill(TankManager& killed)
{
    // -1 stands in when the tank has no health component; unless a tank carries that number, the
    // lookup below returns null and nobody is scored.
    const int killerNumber = killed.health() ? killed.health()->lastDamagedByPlayerNumber() : -1;
    Networking::MatchEventLog::Report("HandleKill", "killerNumber", killerNumber, "killedNumber",
                                      killed.playerNumber());
    TankManager* killer = GetTankByPlayerNumber(killerNumber);
    if (killer && m_RulesProcessor)
    {
        const bool multiplayer = !IsSinglePlayer();
        // A suicide is recognised by equal player numbers, and it goes to a different rules call
        // than a kill, so the rules decide what each is worth.
        if (killer->playerNumber() == killed.playerNumber())
        {
            m_RulesProcessor->HandleSuicide(*killer);
            if (multiplayer && m_KillLogPhrases)
                SendRpc(&GameManager::RpcAnnounceKill, m_KillLogPhrases->_getRandomKamikazePhrase(
                                                           killer->playerName(), killer->playerColor()));
        }
        else
        {
            m_RulesProcessor->HandleKillerScore(*killer, killed);
            if (multiplayer && m_KillLogPhrases)
                SendRpc(&GameManager::RpcAnnounceKill,
                        m_KillLogPhrases->_getRandomDeathPhrase(killer->playerName(), killer->playerColor(),
                                                                killed.playerName(), killed.playerColor()));
        }
        ReportKill(*killer, killed, multiplayer);
    }
    // Must follow the rules calls above, which may change scores, and precede the HUD list, so
    // that the list is rebuilt from tanks already in their new order.
    SortTanks();
    if (m_RulesProcessor)
        m_RulesProcessor->RegenerateHudScoreList();
}

// Sends the statistics for one death. Nothing is reported until both the settings and a map exist,
// because every event carries the map id.
void GameManager::ReportKill(const TankManager& killer, const TankManager& killed, bool multiplayer) const
{
    GameSettings* settings = GameSettings::s_Instance();
    if (!settings || !settings->map())
        return;
    const std::string& mapId = settings->map()->id();
    // The weapon is read from the victim's health, which remembers the last explosion that damaged
    // it; the id is empty if there is no health component.
    const std::string weaponId =
        killed.health() ? killed.health()->lastDamagedByExplosionId() : std::string();
    // In single player only suicides are reported; any other death leaves here without an event.
    if (!multiplayer)
    {
        if (killer.playerNumber() == killed.playerNumber())
            AnalyticsHelper::SinglePlayerSuicide(mapId, weaponId);
        return;
    }
    const std::string modeId = settings->mode() ? settings->mode()->id() : std::string();
    const std::string& killerTankId = killer.playerTankType().id;
    if (killer.playerNumber() == killed.playerNumber())
    {
        AnalyticsHelper::MultiplayerSuicide(mapId, modeId, killerTankId, weaponId);
        HeatmapsHelper::MultiplayerSuicide(mapId, modeId, killerTankId, weaponId,
                                           killer.transform().position());
        return;
    }
    const std::string& killedTankId = killed.playerTankType().id;
    AnalyticsHelper::MultiplayerTankKilled(mapId, modeId, killedTankId, killerTankId, weaponId);
    // One kill yields two heatmap points: the death at the victim's position and, below, the kill
    // at the killer's position.
    HeatmapsHelper::MultiplayerDeath(mapId, modeId, killedTankId, killerTankId, weaponId,
                                     killed.transform().position());
    HeatmapsHelper::MultiplayerKill(mapId, modeId, killedTankId, killerTankId, weaponId,
                                    killer.transform().position());
}

// The spawn point is picked once here and its index sent along, so all devices place the tank at
// the same point. Once the rules declare the match over, no new respawn is started.
void GameManager::RespawnTank(int playerNumber, bool showLeaderboard)
{
    if (!m_RulesProcessor || m_RulesProcessor->matchOver())
        return;
    Map::SpawnManager* spawns = Map::SpawnManager::s_Instance();
    const int index = spawns ? spawns->GetRandomEmptySpawnPointIndex() : 0;
    SendRpc(&GameManager::RpcRespawnTank, playerNumber, showLeaderboard, index);
}

void GameManager::ServerResetAllTanks()
{
    ENGINE_SERVER_ONLY();
    Engine::Log::Debug("ServerResetAllTanks");
    // Done before the loop, since each RespawnTank call below asks for an empty spawn point.
    if (Map::SpawnManager* spawns = Map::SpawnManager::s_Instance())
        spawns->CleanupSpawnPoints();
    // Passing false skips the leaderboard step, so these tanks start with Prespawn and the shorter
    // chain of timers.
    for (TankManager* tank : Tanks())
        RespawnTank(tank->playerNumber(), false);
}

void GameManager::UpdateHudScore(const std::vector<Engine::Color>& teamColours,
                                 const std::vector<int>& scores)
{
    if (IsSinglePlayer())
        return;
    SendRpc(&GameManager::RpcUpdateHudScore, teamColours, scores);
}

// Returns a rank counted from 1, or 0 for a null or unlisted tank. With scores 9, 6 and 2, the
// tank with 6 gets index 1 and so position 2.
int GameManager::GetPlayerPosition(TankManager* tank)
{
    // The host's list is sorted in HandleKill, which clients do not rely on, so they sort their
    // own copy before looking up the rank.
    if (!isServer())
        SortTanks();
    std::vector<TankManager*> tanks = Tanks();
    auto it = std::find(tanks.begin(), tanks.end(), tank);
    return it == tanks.end() || !tank ? 0 : static_cast<int>(it - tanks.begin()) + 1;
}

void GameManager::ShowLeaderboard(TankManager* tank, const std::string& heading)
{
    // The RPC that leads here runs on every device, so the authority check limits the modal to the
    // device that controls the tank. A finished match also blocks it.
    if (!tank || tank->removedTank() || !tank->hasAuthority() || m_GameIsFinished)
        return;
    Engine::Log::Debug("[match] leaderboard: " + heading);
    if (UI::InGameLeaderboardModal* leaderboard = UI::InGameLeaderboardModal::s_Instance())
        leaderboard->Show(heading);
}

void GameManager::ClearLeaderboard(TankManager* tank)
{
    // Same conditions as ShowLeaderboard, so a respawn that completes after the match has finished
    // leaves the modal untouched.
    if (!tank || tank->removedTank() || !tank->hasAuthority() || m_GameIsFinished)
        return;
    if (UI::InGameLeaderboardModal* leaderboard = UI::InGameLeaderboardModal::s_Instance())
        leaderboard->Hide();
}

void GameManager::AssignMoney()
{
    for (TankManager* tank : Tanks())
        tank->AssignMoneyToPlayerData();
}

// The text arrives fully composed, so the randomly chosen phrase is the same on all devices.
void GameManager::RpcAnnounceKill(std::string msg)
{
    Networking::MatchEventLog::Report("RpcAnnounceKill", "msg", msg);
    Engine::Log::Debug("[match] " + msg);
    if (UI::InGameNotificationManager* notifications = UI::InGameNotificationManager::s_Instance())
        notifications->Notify(msg);
}

// Each device runs its own respawn cycle for the tank, found by number in its local list. An
// unknown number or an unset template ends the call with nothing spawned.
void GameManager::RpcRespawnTank(int playerNumber, bool showLeaderboard, int spawnPointIndex)
{
    Networking::MatchEventLog::Report("RpcRespawnTank", "playerNumber", playerNumber, "showLeaderboard",
                                      showLeaderboard, "spawnPointIndex", spawnPointIndex);
    TankManager* tank = GetTankByPlayerNumber(playerNumber);
    if (!tank)
        return;
    if (!m_RespawningTankTemplate)
    {
        Engine::Log::Error("[match] GameManager has no m_RespawningTankTemplate; tank " +
                           std::to_string(playerNumber) + " cannot respawn");
        return;
    }
    Map::SpawnManager* spawns = Map::SpawnManager::s_Instance();
    // May stay null without a spawn manager; the cycle accepts that and respawns the tank where it
    // is.
    Engine::Transform* point = spawns ? spawns->GetSpawnPointTransformByIndex(spawnPointIndex) : nullptr;
    // Every respawn gets its own object, which holds the timers and destroys itself in its last
    // step.
    Engine::GameObject& cycle = world().Instantiate(m_RespawningTankTemplate->gameObject());
    cycle.GetComponent<RespawningTank>()->StartRespawnCycle(*tank, *this, showLeaderboard, point);
}

void GameManager::RpcUpdateHudScore(std::vector<Engine::Color> teamColours, std::vector<int> scores)
{
    Networking::MatchEventLog::Report("RpcUpdateHudScore", "teamColours", teamColours, "scores", scores);
    if (m_MpScoreDisplay)
        m_MpScoreDisplay->UpdateScoreDisplay(teamColours, scores);
    if (teamColours.size() != scores.size())
    {
        Engine::Log::Warning("Score arrays different size");
        return;
    }
    // Colour and score are paired by index, so this is reached only with equal lengths: scores {3,
    // 1} give 3 to the first colour and 1 to the second. Colours not in the message keep their
    // stored score.
    for (size_t i = 0; i < scores.size(); ++i)
        m_ColorScoreDictionary.Set(teamColours[i], scores[i]);
}
} // namespace Vostrel
