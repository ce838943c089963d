/*
 * Acts on a running match in place of a player or a menu. The functions keep no state of their
 * own: they work on the tanks listed by GameManager or on the settings passed in.
 * DriveOwnTanksByBot can be called on every frame, SetKillLimit belongs before the match, and
 * ReportResults after ranks and awards have arrived.
 */
#include "MatchSteering.h"

#include "match/GameManager.h"
#include "match/GameSettings.h"
#include "match/rules/FreeForAll.h"
#include "match/rules/LastManStanding.h"
#include "match/rules/ModeList.h"
#include "match/rules/TeamDeathmatch.h"
#include "networking/MatchEventLog.h"
#include "tank/TankBotInput.h"
#include "tank/TankManager.h"

#include <algorithm>
#include <utility>

namespace MatchSteering
{
int DriveOwnTanksByBot()
{
    // Every copy of a tank carries the bot, switched off: a networked component added on one
    // device only would make the tank's state differ between devices. The device that controls
    // the tank switches its bot on once the tank is here.
    int switched = 0;
    for (Vostrel::TankControllers::TankManager* tank : Vostrel::GameManager::Tanks())
    {
        auto* bot = tank->GetComponent<Vostrel::TankControllers::TankBotInput>();
        // Bots already on are skipped, so repeated calls return 0. Only a controlled tank without
        // the component gives -1.
        if (!tank->hasAuthority() || (bot && bot->enabled()))
            continue;
        if (!bot)
            return -1;
        bot->SetEnabled(true);
        ++switched;
    }
    return switched;
}

// Changes every mode in the list, not just the selected one. For LastManStanding the limit means
// rounds to win; other rule types, or none, are left alone.
void SetKillLimit(Vostrel::GameSettings& settings, int limit)
{
    if (!settings.m_ModeList)
        return;
    for (int i = 0; i < settings.m_ModeList->Count(); ++i)
    {
        Vostrel::Rules::RulesProcessor* rules = (*settings.m_ModeList)[i].rulesProcessor();
        if (auto* ffa = dynamic_cast<Vostrel::Rules::FreeForAll*>(rules))
            ffa->m_KillLimit = limit;
        else if (auto* tdm = dynamic_cast<Vostrel::Rules::TeamDeathmatch*>(rules))
            tdm->m_KillLimit = limit;
        else if (auto* lms = dynamic_cast<Vostrel::Rules::LastManStanding*>(rules))
            lms->m_RoundsToWin = limit;
    }
}

void ReportResults()
{
    std::vector<Vostrel::TankControllers::TankManager*> tanks = Vostrel::GameManager::Tanks();
    std::sort(tanks.begin(), tanks.end(),
              [](auto* a, auto* b)
              {
                  // Unranked tanks (negative rank) sort last and ties go by player number: ranks
                  // 2, -1, 1 for players 0, 1, 2 give the order 2, 0, 1.
                  auto key = [](auto* t)
                  { return std::make_pair(t->rank() < 0 ? 1 << 30 : t->rank(), t->playerNumber()); };
                  return key(a) < key(b);
              });
    nlohmann::ordered_json players = nlohmann::ordered_json::array();
    for (auto* tank : tanks)
        players.push_back({{"playerNumber", tank->playerNumber()},
                           {"name", tank->playerName()},
                           {"score", tank->score()},
                           {"rank", tank->rank()},
                           {"award", tank->awardCurrency()}});
    Vostrel::Networking::MatchEventLog::Report("MatchResults", "players", players);
}
} // namespace MatchSteering
