#pragma once
#include <cstdint>

namespace Vostrel::UI
{
// The state of a fader.
enum class Fade : int32_t
{
    None = 0, // idle
    In = 1,   // alpha rising to 1
    Out = 2,  // alpha falling to the fade-out value
};
} // namespace Vostrel::UI
