/*
 * Proposes a team colour for a player and refuses a change that would leave everyone on one team.
 * Players are recorded at their first request, and their present colours are read from the players
 * themselves. The caller therefore has to apply a returned colour before the next request for the
 * result to count.
 */
#include "match/rules/TeamColorProvider.h"

#include "core/Random.h"
#include "networking/NetworkPlayer.h"

#include <algorithm>

namespace Vostrel::UI
{
TeamColorProvider::TeamColorProvider() : m_Colors{Engine::Color::red, Engine::Color::blue} {}

void TeamColorProvider::Reset()
{
    m_Players.clear();
    // No index equals -1, so the first draw after a reset is unrestricted.
    m_LastUsedColorIndex = -1;
}

// Looking up an unknown player also adds it, so it counts in the team check from then on.
int TeamColorProvider::IndexOfPlayer(Networking::NetworkPlayer& player)
{
    for (size_t i = 0; i < m_Players.size(); ++i)
        if (m_Players[i].Get() == &player)
            return static_cast<int>(i);
    m_Players.emplace_back(&player);
    return static_cast<int>(m_Players.size()) - 1;
}

Engine::Color TeamColorProvider::ServerGetColor(Networking::NetworkPlayer& player)
{
    const int playerIndex = IndexOfPlayer(player);
    const int count = static_cast<int>(m_Colors.size());
    if (count == 0)
        return player.color();
    // A player already on a team moves one along: with two teams, index 1 gives (1 + 1) % 2 = 0.
    auto current = std::find(m_Colors.begin(), m_Colors.end(), player.color());
    int index;
    if (current == m_Colors.end())
    {
        // A single team cannot differ from the last one used; take it rather than draw for ever.
        do
            index = Engine::Random::Range(0, count);
        while (count > 1 && index == m_LastUsedColorIndex);
        m_LastUsedColorIndex = index;
    }
    else
        index = (static_cast<int>(current - m_Colors.begin()) + 1) % count;
    const Engine::Color& colour = m_Colors[static_cast<size_t>(index)];
    // A refused player keeps its present colour.
    return CanUseColor(colour, playerIndex) ? colour : player.color();
}

bool TeamColorProvider::CanUseColor(const Engine::Color& colour, int playerIndex) const
{
    // A lone player has nobody to be balanced against.
    if (m_Players.size() == 1)
        return true;
    for (size_t i = 0; i < m_Players.size(); ++i)
    {
        if (static_cast<int>(i) == playerIndex || !m_Players[i])
            continue;
        // One other player of a different colour is enough. If the others are all blue, a request
        // that leads to blue is refused.
        if (!(m_Players[i]->color() == colour))
            return true;
    }
    return false;
}
} // namespace Vostrel::UI
