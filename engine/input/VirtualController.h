#pragma once
// A game controller made in software: SDL's virtual joystick, so it is a real device that
// every world reading SDL's events picks up (plugged in on Attach, pulled out on Detach or
// destruction). For tests and scripted play; a pad in the hand needs none of this.
#include "input/Input.h"
#include "input/KeyCode.h"

#include <glm/vec2.hpp>
#include <string>

struct _SDL_Joystick;

namespace Engine::Input
{
class VirtualController
{
public:
    VirtualController() = default;
    ~VirtualController();
    VirtualController(const VirtualController&) = delete;
    VirtualController& operator=(const VirtualController&) = delete;

    // Plugs the controller in (initialising SDL's controller support if nobody has). False, with
    // the reason in error(), when SDL cannot make one.
    bool Attach();
    void Detach();
    bool attached() const { return m_Joystick != nullptr; }
    const std::string& error() const { return m_Error; }

    // x right, y up, each -1 to 1.
    void SetStick(Stick stick, glm::vec2 value);
    // 0 released to 1 fully pressed.
    void SetTrigger(Trigger trigger, float value);
    // KeyCode::JoystickButton0 (A) to JoystickButton14 (d-pad right); other keys are ignored.
    void SetButton(KeyCode button, bool down);
    // Every stick centred, triggers and buttons released.
    void Release();

private:
    _SDL_Joystick* m_Joystick = nullptr;
    int m_DeviceIndex = -1;
    bool m_OwnsSubsystem = false;
    std::string m_Error;
};
} // namespace Engine::Input
