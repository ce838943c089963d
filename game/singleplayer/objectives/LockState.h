#pragma once
// How far an objective is achieved: not (yet, or failed) in this run, in an earlier successful
// run (final for the run), or in this run.
#include <cstdint>

namespace Vostrel::Rules::SinglePlayer::Objectives
{
enum class LockState : int32_t
{
    Locked = 0,
    PreviouslyUnlocked = 1,
    NewlyUnlocked = 2,
};
} // namespace Vostrel::Rules::SinglePlayer::Objectives
