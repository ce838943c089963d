/*
 * Runs elimination rounds: StartRound lists the tanks, deaths and disconnections take them off the
 * list, and HandleRoundEnd gives the point to the one left. GetRoundEndText reads what
 * HandleRoundEnd stored, so it has to come after it.
 */
#include "match/rules/LastManStanding.h"

#include "core/Format.h"
#include "match/GameManager.h"
#include "scene/ComponentRegistry.h"
#include "tank/TankManager.h"

namespace Vostrel::Rules
{
ENGINE_REGISTER_COMPONENT(Vostrel::Rules::LastManStanding, "LastManStanding");

void LastManStanding::StartRound()
{
    m_NumTanksDead = 0;
    m_Tanks.clear();
    for (TankManager* tank : GameManager::Tanks())
        m_Tanks.emplace_back(tank);
    RegenerateHudScoreList();
}

bool LastManStanding::IsEndOfRound()
{
    // With four tanks the round ends at the third death. The comparison is >= because the last two
    // may die together, giving four deaths against a threshold of three. The cast keeps the
    // subtraction signed, so an empty list gives -1.
    return m_NumTanksDead >= static_cast<int>(GameManager::Tanks().size()) - 1;
}

void LastManStanding::DropFromRound(TankManager& tank)
{
    std::erase_if(m_Tanks, [&tank](const Engine::Ref<TankManager>& t) { return t.Get() == &tank; });
}

void LastManStanding::TankDies(TankManager& tank)
{
    RulesProcessor::TankDies(tank);
    DropFromRound(tank);
    ++m_NumTanksDead;
}

void LastManStanding::TankDisconnected(TankManager& tank)
{
    DropFromRound(tank);
    RegenerateHudScoreList();
}

void LastManStanding::HandleRoundEnd()
{
    // References to destroyed tanks test false; they go first so that front() is a tank that still
    // exists.
    std::erase_if(m_Tanks, [](const Engine::Ref<TankManager>& t) { return !t; });
    m_RoundWinner = m_Tanks.empty() ? Engine::Ref<TankManager>() : m_Tanks.front();
    if (m_RoundWinner)
    {
        m_RoundWinner->IncrementScore();
        if (m_RoundWinner->score() >= m_RoundsToWin)
        {
            m_MatchOver = true;
            m_Winner = m_RoundWinner;
        }
    }
    // Tanks are reset for another round only while the match is undecided.
    if (!m_MatchOver)
        m_GameManager->ServerResetAllTanks();
}

std::string LastManStanding::GetRoundEndText() const
{
    if (!m_RoundWinner || m_Tanks.empty())
        return "DRAW!";
    return Engine::Format("{0} wins the round!", m_Tanks.front()->playerName());
}
} // namespace Vostrel::Rules
