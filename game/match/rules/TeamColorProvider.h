#pragma once
// Team colours: newcomers alternate between teams, a player asking again moves to the next
// team, and no change may put every player on one team.
#include "match/rules/IColorProvider.h"
#include "scene/Ref.h"

#include <vector>

namespace Vostrel::UI
{
class TeamColorProvider : public IColorProvider
{
public:
    TeamColorProvider();

    Engine::Color ServerGetColor(Networking::NetworkPlayer& player) override;
    void Reset() override;
    void SetupColors(std::vector<Engine::Color> colors) { m_Colors = std::move(colors); }

private:
    int IndexOfPlayer(Networking::NetworkPlayer& player);
    bool CanUseColor(const Engine::Color& colour, int playerIndex) const;

    std::vector<Engine::Color> m_Colors;
    std::vector<Engine::Ref<Networking::NetworkPlayer>> m_Players;
    int m_LastUsedColorIndex = -1;
};
} // namespace Vostrel::UI
