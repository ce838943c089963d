/*
 * Offers input and screen queries as free functions, so callers need no reference to a world or
 * its systems. Each function asks Current for the InputSystem of the current world and forwards
 * its arguments and the result. No input state is kept here, and the lookup is repeated on every
 * call, so answers follow the world that is current at that moment.
 */
#include "input/Input.h"

#include "input/InputSystem.h"
#include "scene/World.h"

namespace Engine
{
namespace
{
// Shared by both namespaces below. The reference is used within one call and not stored, so
// nothing here can go on pointing at a former world's system.
InputSystem& Current()
{
    return World::Current().System<InputSystem>();
}
} // namespace

namespace Input
{
float GetAxisRaw(std::string_view axis)
{
    return Current().GetAxisRaw(axis);
}
float GetAxis(std::string_view axis)
{
    return Current().GetAxis(axis);
}
float GetKeyboardAxisRaw(std::string_view axis)
{
    return Current().GetKeyboardAxisRaw(axis);
}
bool GetKey(KeyCode key)
{
    return Current().GetKey(key);
}
bool GetKeyDown(KeyCode key)
{
    return Current().GetKeyDown(key);
}
bool GetKeyUp(KeyCode key)
{
    return Current().GetKeyUp(key);
}
bool GetButton(std::string_view button)
{
    return Current().GetButton(button);
}
bool GetButtonDown(std::string_view button)
{
    return Current().GetButtonDown(button);
}
bool GetButtonUp(std::string_view button)
{
    return Current().GetButtonUp(button);
}
bool anyKey()
{
    return Current().anyKey();
}
bool anyKeyDown()
{
    return Current().anyKeyDown();
}
bool GetMouseButton(int button)
{
    return Current().GetMouseButton(button);
}
bool GetMouseButtonDown(int button)
{
    return Current().GetMouseButtonDown(button);
}
bool GetMouseButtonUp(int button)
{
    return Current().GetMouseButtonUp(button);
}
int GetMouseButtonPresses(int button)
{
    return Current().GetMouseButtonPresses(button);
}
glm::vec2 mousePosition()
{
    return Current().mousePosition();
}
glm::vec2 mouseScrollDelta()
{
    return Current().mouseScrollDelta();
}
bool mousePresent()
{
    return Current().mousePresent();
}
bool touchSupported()
{
    return Current().touchSupported();
}
int touchCount()
{
    return Current().touchCount();
}
Touch GetTouch(int index)
{
    return Current().GetTouch(index);
}
void SetMouseAsTouch(bool enabled)
{
    // Changes a setting on the current world's InputSystem, not one held here for all worlds.
    Current().SetMouseAsTouch(enabled);
}
bool mouseAsTouch()
{
    return Current().mouseAsTouch();
}
int controllerCount()
{
    return Current().controllerCount();
}

glm::vec2 GetStick(Stick stick)
{
    // InputSystem receives the enumerator's number, so renumbering Stick changes which index is
    // asked for.
    return Current().GetStick(static_cast<int>(stick));
}

float GetTrigger(Trigger trigger)
{
    // As with GetStick, the numeric value of Trigger is the index passed on.
    return Current().GetTrigger(static_cast<int>(trigger));
}
} // namespace Input

namespace Screen
{
int width()
{
    // Screen measurements come from the InputSystem too, so they depend on the current world just
    // as the input queries do.
    return Current().screenWidth();
}
int height()
{
    return Current().screenHeight();
}
float dpi()
{
    return Current().screenDpi();
}
} // namespace Screen
} // namespace Engine
