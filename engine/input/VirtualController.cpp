/*
 * Feeds made-up controller input to SDL through one virtual joystick. Attach has to succeed first,
 * because the setters and Release do nothing while m_Joystick is null. The setters convert game
 * ranges to SDL's signed 16-bit axes, and readers see the new values once SDL next updates its
 * joysticks. Detach undoes whatever part of Attach was done, so it serves the failure path and the
 * destructor as well.
 */
#include "input/VirtualController.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace Engine::Input
{
namespace
{
// Clamping first keeps the product inside Sint16: 1 gives 32767, 0.5 gives 16384, -1 and anything
// below give -32767. The lowest value, -32768, never comes out of here.
Sint16 AxisFrom(float value)
{
    return static_cast<Sint16>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}
} // namespace

VirtualController::~VirtualController()
{
    Detach();
}

bool VirtualController::Attach()
{
    if (m_Joystick)
        return true;
    // A world without a window has no focus to lose; a test's pad must report anyway.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    {
        m_Error = std::string("[input] no controller support: ") + SDL_GetError();
        return false;
    }
    // SDL counts subsystem inits, so this one is noted at once and Detach gives back exactly one,
    // even when a step below fails.
    m_OwnsSubsystem = true;
    m_DeviceIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
    if (m_DeviceIndex >= 0)
        m_Joystick = SDL_JoystickOpen(m_DeviceIndex);
    if (!m_Joystick)
    {
        // The message is taken before Detach, whose own SDL calls could replace it.
        m_Error = std::string("[input] cannot make a virtual controller: ") + SDL_GetError();
        Detach();
        return false;
    }
    // Zero on a trigger axis means half pressed, so the triggers must be moved to their bottom
    // before the pad is used.
    Release();
    return true;
}

void VirtualController::Detach()
{
    if (m_Joystick)
    {
        // The id has to be read while the joystick is still open; the pointer is no use after the
        // close.
        const SDL_JoystickID id = SDL_JoystickInstanceID(m_Joystick);
        SDL_JoystickClose(m_Joystick);
        m_Joystick = nullptr;
        // The device index may have moved since Attach: find ours by its instance id.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
            {
                SDL_JoystickDetachVirtual(i);
                break;
            }
    }
    else if (m_DeviceIndex >= 0)
        SDL_JoystickDetachVirtual(m_DeviceIndex);
    // With the index, pointer and flag reset, a second Detach finds nothing to do and Attach can
    // start afresh.
    m_DeviceIndex = -1;
    if (m_OwnsSubsystem)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    m_OwnsSubsystem = false;
}

void VirtualController::SetStick(Stick stick, glm::vec2 value)
{
    if (!m_Joystick)
        return;
    const bool left = stick == Stick::Left;
    SDL_JoystickSetVirtualAxis(m_Joystick, left ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX,
                               AxisFrom(value.x));
    // SDL's y grows downward.
    SDL_JoystickSetVirtualAxis(m_Joystick, left ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY,
                               AxisFrom(-value.y));
}

void VirtualController::SetTrigger(Trigger trigger, float value)
{
    if (!m_Joystick)
        return;
    // The virtual device's triggers span the whole axis: its bottom is released.
    const float axis = std::clamp(value, 0.0f, 1.0f) * 2.0f - 1.0f;
    // Released needs its own value: AxisFrom(-1) stops at -32767, one step above the bottom. So 0
    // gives -32768, 0.5 gives 0 and 1 gives 32767.
    SDL_JoystickSetVirtualAxis(m_Joystick,
                               trigger == Trigger::Left ? SDL_CONTROLLER_AXIS_TRIGGERLEFT
                                                        : SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
                               axis <= -1.0f ? Sint16(-32768) : AxisFrom(axis));
}

void VirtualController::SetButton(KeyCode button, bool down)
{
    // The offset from JoystickButton0 is used directly as SDL's button index, so the two enums
    // must keep the same order.
    const int index = static_cast<int>(button) - static_cast<int>(KeyCode::JoystickButton0);
    if (!m_Joystick || index < 0 || index >= SDL_CONTROLLER_BUTTON_MAX)
        return;
    SDL_JoystickSetVirtualButton(m_Joystick, index, down ? 1 : 0);
}

void VirtualController::Release()
{
    if (!m_Joystick)
        return;
    SetStick(Stick::Left, glm::vec2(0.0f));
    SetStick(Stick::Right, glm::vec2(0.0f));
    SetTrigger(Trigger::Left, 0);
    SetTrigger(Trigger::Right, 0);
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        SDL_JoystickSetVirtualButton(m_Joystick, b, 0);
}
} // namespace Engine::Input
