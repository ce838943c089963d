/*
 * Finds the single player's tank on demand and keeps the reference for later calls.
 */
#include "singleplayer/rules/OfflineRulesProcessor.h"

#include "core/Log.h"
#include "match/GameManager.h"
#include "tank/TankManager.h"

namespace Vostrel::Rules::SinglePlayer
{
TankManager* OfflineRulesProcessor::playerTank()
{
    LazyLoadPlayerTank();
    return m_PlayerTank.Get();
}

void OfflineRulesProcessor::LazyLoadPlayerTank()
{
    if (m_PlayerTank)
        return;
    std::vector<TankManager*> tanks = GameManager::Tanks();
    // With no tank, or with several, the reference stays empty, so the next call searches again.
    if (tanks.size() > 1)
        Engine::Log::Warning("Can't be more than one player in single player game");
    else if (tanks.size() == 1)
        m_PlayerTank = tanks.front();
}
} // namespace Vostrel::Rules::SinglePlayer
