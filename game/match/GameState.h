#pragma once
#include <cstdint>

namespace Vostrel
{
// The state of the match state machine on the host.
enum class GameState : int32_t
{
    Inactive = 0,
    TimedTransition = 1,
    StartUp = 2,
    Preplay = 3,
    Preround = 4, // defined, never entered
    Playing = 5,
    RoundEnd = 6,
    EndGame = 7,
    PostGame = 8,
    EveryoneBailed = 9,
};
} // namespace Vostrel
