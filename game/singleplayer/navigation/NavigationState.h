/*
 * Update leaves StartUp, Turn leads to Moving, and Complete stops the driving.
 */
#pragma once
#include <cstdint>

namespace Vostrel::Rules::SinglePlayer
{
enum class NavigationState : int32_t
{
    StartUp = 0,
    Moving = 1,
    Turning = 2,
    Complete = 3,
};
} // namespace Vostrel::Rules::SinglePlayer
