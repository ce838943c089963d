/*
 * Scores free-for-all kills and suicides, ends the match at the kill limit and asks for a respawn
 * once a death has been handled.
 */
#include "match/rules/FreeForAll.h"

#include "match/GameManager.h"
#include "scene/ComponentRegistry.h"
#include "tank/TankManager.h"

namespace Vostrel::Rules
{
ENGINE_REGISTER_COMPONENT(Vostrel::Rules::FreeForAll, "FreeForAll");

void FreeForAll::TankDies(TankManager& tank)
{
    RulesProcessor::TankDies(tank);
    m_GameManager->RespawnTank(tank.playerNumber(), true);
}

void FreeForAll::HandleKillerScore(TankManager& killer, TankManager&)
{
    killer.IncrementScore();
    // With the default limit of 20, the kill that takes a score from 19 to 20 ends the match.
    if (killer.score() >= m_KillLimit)
    {
        m_Winner = &killer;
        m_MatchOver = true;
    }
}

void FreeForAll::HandleSuicide(TankManager& killer)
{
    killer.DecrementScore();
}
} // namespace Vostrel::Rules
