#pragma once
// Keys, mouse buttons and controller buttons by name. Letter and digit keys are
// physical positions, so W/A/S/D stay under the left hand on any keyboard layout.
#include <cstdint>
#include <string_view>

namespace Engine
{
enum class KeyCode : uint16_t
{
    None,
    Backspace,
    Tab,
    Return,
    Escape,
    Space,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    Minus,
    Equals,
    Comma,
    Period,
    Slash,
    KeypadEnter,
    Mouse0,
    Mouse1,
    Mouse2,
    Mouse3,
    Mouse4, // left, right, middle, back, forward
    // Controller buttons in SDL's GameController order: A, B, X, Y, Back, Guide, Start,
    // left stick, right stick, left shoulder, right shoulder, d-pad up, down, left, right.
    JoystickButton0,
    JoystickButton1,
    JoystickButton2,
    JoystickButton3,
    JoystickButton4,
    JoystickButton5,
    JoystickButton6,
    JoystickButton7,
    JoystickButton8,
    JoystickButton9,
    JoystickButton10,
    JoystickButton11,
    JoystickButton12,
    JoystickButton13,
    JoystickButton14,
    Count,
};

constexpr int KEY_CODE_COUNT = static_cast<int>(KeyCode::Count);

constexpr KeyCode MouseKey(int button)
{
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}
constexpr KeyCode JoystickKey(int button)
{
    return static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + button);
}
} // namespace Engine
