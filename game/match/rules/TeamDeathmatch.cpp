/*
 * Scores kills for teams recognised by colour and ends the match when one team reaches the limit.
 * Awake builds the colour map that team scoring and the score display look teams up in, so it must
 * run before either. Personal scores live on the tanks and team scores in m_Teams; a kill can
 * change both.
 */
#include "match/rules/TeamDeathmatch.h"

#include "match/GameManager.h"
#include "match/rules/TeamColorProvider.h"
#include "scene/ComponentRegistry.h"
#include "tank/TankManager.h"

namespace Vostrel::Rules
{
ENGINE_REGISTER_COMPONENT(Vostrel::Rules::TeamDeathmatch, "TeamDeathmatch");

void TeamDeathmatch::Awake()
{
    // The check keeps the earlier entry: if teams 0 and 2 share a colour, it stays mapped to 0.
    for (size_t i = 0; i < m_Teams.size(); ++i)
        if (!m_TeamDictionary.Contains(m_Teams[i].m_TeamColor))
            m_TeamDictionary.Set(m_Teams[i].m_TeamColor, i);
}

std::string TeamDeathmatch::winnerId() const
{
    return m_WinningTeam ? m_WinningTeam->teamName() : std::string();
}

void TeamDeathmatch::TankDies(TankManager& tank)
{
    RulesProcessor::TankDies(tank);
    m_GameManager->RespawnTank(tank.playerNumber(), true);
}

void TeamDeathmatch::HandleKillerScore(TankManager& killer, TankManager& killed)
{
    // Killing a team mate costs the killer a point and leaves the team's score as it was.
    if (killer.playerColor() == killed.playerColor())
        killer.DecrementScore();
    else
        killer.IncrementScore();
    IncrementTeamScore(killer, killed);
    RegenerateHudScoreList();
}

void TeamDeathmatch::IncrementTeamScore(TankManager& killer, TankManager& killed)
{
    const size_t* team = m_TeamDictionary.Find(killer.playerColor());
    // A killer whose colour matches no team adds to no team's score, though its own score has
    // already changed.
    if (!team || killer.playerColor() == killed.playerColor())
        return;
    Team& scoring = m_Teams[*team];
    scoring.IncrementScore();
    if (scoring.score() >= m_KillLimit)
    {
        m_MatchOver = true;
        // Points into m_Teams, so that vector must not grow or shrink once a winner is set.
        m_WinningTeam = &scoring;
    }
}

void TeamDeathmatch::TankDisconnected(TankManager&)
{
    // Counts teams that still have a tank. The inner loop stops at the first match, so a team with
    // three tanks counts once.
    int teamsWithTanks = 0;
    for (const Engine::Color& colour : GetColors())
    {
        for (TankManager* tank : GameManager::Tanks())
            if (tank->playerColor() == colour)
            {
                ++teamsWithTanks;
                break;
            }
    }
    // Exactly one remaining team means nobody is left to play against.
    if (teamsWithTanks == 1)
        m_GameManager->HandleEveryoneBailed();
}

std::vector<UI::LeaderboardElement> TeamDeathmatch::GetLeaderboardElements() const
{
    std::vector<UI::LeaderboardElement> elements;
    // Scores held by the manager take precedence. Without a manager, or for a colour it has no
    // score for, the team's own count is used.
    const ColorDictionary<int>* received = m_GameManager ? &m_GameManager->colorScoreDictionary() : nullptr;
    for (const Team& team : m_Teams)
    {
        const int* last = received ? received->Find(team.m_TeamColor) : nullptr;
        elements.emplace_back(team.teamName(), team.m_TeamColor, last ? *last : team.score());
    }
    SortLeaderboard(elements);
    return elements;
}

void TeamDeathmatch::SetupColorProvider()
{
    // The provider remembers its players, so a second call must not replace it.
    if (m_ColorProvider)
        return;
    auto provider = std::make_unique<UI::TeamColorProvider>();
    // Done before the move, since m_ColorProvider has the interface type, which lacks SetupColors.
    provider->SetupColors(GetColors());
    m_ColorProvider = std::move(provider);
}

void TeamDeathmatch::RegenerateHudScoreList()
{
    if (!m_GameManager)
        return;
    // One entry for each team in m_Teams order, where the base version sends one for each tank.
    std::vector<Engine::Color> colours = GetColors();
    std::vector<int> scores;
    const int n = m_TeamDictionary.Count();
    for (int i = 0; i < n && i < static_cast<int>(colours.size()); ++i)
    {
        const size_t* team = m_TeamDictionary.Find(colours[static_cast<size_t>(i)]);
        scores.push_back(team ? m_Teams[*team].score() : 0);
    }
    m_GameManager->UpdateHudScore(colours, scores);
}

// Ranks are 1 for the winning team and 2 for the rest, so GetAwardAmount gives 100 / 1 = 100 or
// 100 / 4 = 25. With no winning team, or an index outside the tank list, the answer is 2.
int TeamDeathmatch::GetRank(int tankIndex) const
{
    const auto& tanks = GameManager::Tanks();
    if (!m_WinningTeam || tankIndex < 0 || tankIndex >= static_cast<int>(tanks.size()))
        return 2;
    return tanks[static_cast<size_t>(tankIndex)]->playerColor() == m_WinningTeam->m_TeamColor ? 1 : 2;
}

std::vector<Engine::Color> TeamDeathmatch::GetColors() const
{
    std::vector<Engine::Color> colours;
    for (const Team& team : m_Teams)
        colours.push_back(team.m_TeamColor);
    return colours;
}
} // namespace Vostrel::Rules
