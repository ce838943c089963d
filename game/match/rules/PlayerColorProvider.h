#pragma once
// Free-for-all colours: the first free palette colour after a random start; asking again
// moves on to the next free one.
#include "match/rules/IColorProvider.h"

#include <array>
#include <vector>

namespace Vostrel::UI
{
class PlayerColorProvider : public IColorProvider
{
public:
    static const std::array<Engine::Color, 9> m_Colors;

    Engine::Color ServerGetColor(Networking::NetworkPlayer& player) override;
    void Reset() override { m_ColorsInUse.clear(); }
    const std::vector<int>& colorsInUse() const { return m_ColorsInUse; }

private:
    bool InUse(int index) const;

    std::vector<int> m_ColorsInUse;
};
} // namespace Vostrel::UI
