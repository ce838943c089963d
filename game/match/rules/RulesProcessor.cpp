/*
 * Supplies the defaults that modes inherit: colours, leaderboard, score display, award texts and
 * leaving the game. Leaderboard and score display are built afresh from the manager's tank list on
 * each call. Deaths and exits go to the game manager, so SetGameManager must come before them,
 * while the leaderboard, colour and award calls work without it.
 */
#include "match/rules/RulesProcessor.h"

#include "core/Format.h"
#include "match/GameManager.h"
#include "match/rules/PlayerColorProvider.h"
#include "scene/ComponentRegistry.h"
#include "tank/TankManager.h"

#include <algorithm>
#include <cmath>

namespace Vostrel::Rules
{
ENGINE_REGISTER_COMPONENT(Vostrel::Rules::RulesProcessor, "RulesProcessor");

void RulesProcessor::Reflect(Engine::Fields<RulesProcessor>& f)
{
    f.Field("m_ReturnPage", &RulesProcessor::m_ReturnPage);
}

void RulesProcessor::SetGameManager(GameManager* gameManager)
{
    if (!m_GameManager)
        m_GameManager = gameManager;
}

UI::IColorProvider& RulesProcessor::GetColorProvider()
{
    // A virtual call, so a mode's override decides which provider exists before it is
    // dereferenced.
    SetupColorProvider();
    return *m_ColorProvider;
}

void RulesProcessor::SetupColorProvider()
{
    // An existing provider is kept, because replacing it would forget the colours already given
    // out.
    if (!m_ColorProvider)
        m_ColorProvider = std::make_unique<UI::PlayerColorProvider>();
}

std::string RulesProcessor::winnerId() const
{
    return m_Winner ? m_Winner->playerTankType().id : std::string();
}

void RulesProcessor::TankDies(TankManager& tank)
{
    m_GameManager->HandleKill(tank);
}

void RulesProcessor::SortLeaderboard(std::vector<UI::LeaderboardElement>& elements)
{
    // LeaderboardSort gives b minus a, so scores 5 and 3 yield -2 and the 5 comes first. Equal
    // scores may end up in either order.
    std::sort(elements.begin(), elements.end(),
              [](const UI::LeaderboardElement& a, const UI::LeaderboardElement& b)
              { return LeaderboardSort(a, b) < 0; });
}

std::vector<UI::LeaderboardElement> RulesProcessor::GetLeaderboardElements() const
{
    std::vector<UI::LeaderboardElement> elements;
    for (TankManager* tank : GameManager::Tanks())
        elements.emplace_back(tank->playerName(), tank->playerColor(), tank->score());
    SortLeaderboard(elements);
    return elements;
}

void RulesProcessor::Bail()
{
    m_GameManager->ExitGame(m_ReturnPage);
}

void RulesProcessor::CompleteGame()
{
    m_GameManager->ExitGame(m_ReturnPage);
}

void RulesProcessor::RegenerateHudScoreList()
{
    // An instance without a manager has no display to update, so this call does nothing.
    if (!m_GameManager)
        return;
    std::vector<Engine::Color> colours;
    std::vector<int> scores;
    for (TankManager* tank : GameManager::Tanks())
    {
        // The two lists run in parallel: the same position in both belongs to the same tank.
        colours.push_back(tank->playerColor());
        scores.push_back(tank->score());
    }
    m_GameManager->UpdateHudScore(colours, scores);
}

std::string RulesProcessor::GetAwardText(int rank) const
{
    static const char* const suffixes[] = {"st", "nd", "rd", "th"};
    // Ranks past the table (more than four players) read "th" as English does.
    const char* suffix = rank >= 1 && rank <= 4 ? suffixes[rank - 1] : "th";
    return Engine::Format("You ranked {0}{1}", rank, std::string(suffix));
}

int RulesProcessor::GetAwardAmount(int rank) const
{
    // Without this, rank 0 would earn 200, as the power becomes one half.
    if (rank < 1)
        return 0;
    // Each rank earns half of the one before, rounded down: 100, 50, 25, then 12 from 12.5.
    return static_cast<int>(std::floor(100.0 / std::pow(2.0, rank - 1)));
}
} // namespace Vostrel::Rules
