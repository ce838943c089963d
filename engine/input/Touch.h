#pragma once
// One finger on the screen this frame. Positions are pixels from the bottom-left corner.
#include <glm/vec2.hpp>

namespace Engine
{
enum class TouchPhase
{
    Began,      // touched down this frame
    Moved,      // moved this frame
    Stationary, // held without moving this frame
    Ended,      // lifted this frame
    Canceled,   // the system took the finger away (focus loss, mouse-as-touch switched off)
};

struct Touch
{
    int fingerId = 0; // stable while the finger stays down; ids are reused afterwards
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f}; // movement since the previous frame
};

// What an injected finger does (tests, tools).
enum class TouchAction
{
    Down,
    Move,
    Up,
    Cancel,
};
} // namespace Engine
