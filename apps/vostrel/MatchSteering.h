#pragma once
// What the command line changes in a match, shared by the headless network game and the
// windowed menus: a bot at this device's wheel, the kill limit, the final table.
namespace Vostrel
{
class GameSettings;
}

namespace MatchSteering
{
// Switches on the bot of every tank this device controls that has not got it on yet; answers
// how many were switched on, or -1 when the tank template carries no bot.
int DriveOwnTanksByBot();
// Every mode's limit: kills for free-for-all and team deathmatch, round wins for last man standing.
void SetKillLimit(Vostrel::GameSettings& settings, int limit);
// "MatchResults": each tank's number, name, score, rank and award, best first.
void ReportResults();
} // namespace MatchSteering
