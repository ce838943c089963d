/*
 * Gives players different palette colours for as long as one is free. Colours in use are kept as
 * palette indices with no record of who holds them, so a player's present colour is looked up by
 * value on each request.
 */
#include "match/rules/PlayerColorProvider.h"

#include "core/Log.h"
#include "core/Random.h"
#include "networking/NetworkPlayer.h"

#include <algorithm>

namespace Vostrel::UI
{
const std::array<Engine::Color, 9> PlayerColorProvider::m_Colors = {
    Engine::Color(0, 0, 0, 1),
    Engine::Color(0, 0, 1, 1),
    Engine::Color(0, 1, 1, 1),
    Engine::Color(0.5f, 0.5f, 0.5f, 1),
    Engine::Color(0, 1, 0, 1),
    Engine::Color(1, 0, 1, 1),
    Engine::Color(1, 0, 0, 1),
    Engine::Color(1, 1, 1, 1),
    Engine::Color(1, 0.92156863f, 0.015686275f, 1),
};

bool PlayerColorProvider::InUse(int index) const
{
    return std::find(m_ColorsInUse.begin(), m_ColorsInUse.end(), index) != m_ColorsInUse.end();
}

Engine::Color PlayerColorProvider::ServerGetColor(Networking::NetworkPlayer& player)
{
    const int count = static_cast<int>(m_Colors.size());
    auto current = std::find(m_Colors.begin(), m_Colors.end(), player.color());
    int index;
    if (current == m_Colors.end())
        index = Engine::Random::Range(0, count);
    else
    {
        // The player's own colour is released before the search, which tests it last. A player
        // holding index 4 tries 5 to 8, then 0 to 4, and so gets 4 back if the others are taken.
        index = static_cast<int>(current - m_Colors.begin());
        std::erase(m_ColorsInUse, index);
    }
    // With every colour taken (players left without a new choice of mode) the player keeps
    // stepping through the palette from where it stood instead of searching for ever.
    for (int tries = 0; tries < count; ++tries)
    {
        // The step comes before the test, so a start at 8 tries 0 first.
        index = (index + 1) % count;
        if (!InUse(index))
        {
            m_ColorsInUse.push_back(index);
            return m_Colors[static_cast<size_t>(index)];
        }
    }
    Engine::Log::Warning("[rules] every palette colour is in use; the player's colour is shared");
    // Nine steps have brought index back to its start; it is already in the list and is not added
    // again.
    return m_Colors[static_cast<size_t>(index)];
}
} // namespace Vostrel::UI
