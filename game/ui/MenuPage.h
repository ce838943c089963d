#pragma once
#include <cstdint>

namespace Vostrel::UI
{
// The page the menu opens when its scene loads.
enum class MenuPage : int32_t
{
    Home = 0,
    SinglePlayer = 1,
    Lobby = 2,
    CustomizationPage = 3,
};
} // namespace Vostrel::UI
