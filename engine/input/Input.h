#pragma once
// Input of the current world, for game code: axes, keys, buttons, mouse and touches.
// State changes once per frame, before the fixed steps and Update.
//
// Axes: "Horizontal" (A/D, Left/Right arrows, controller left stick and d-pad) and
// "Vertical" (W/S, Up/Down, the same stick and d-pad, up positive).
// Buttons: "Fire1" (left mouse, left Ctrl, controller A), "Submit" (Return, keypad Enter,
// controller A), "Cancel" (Escape, controller B), "Jump" (Space, controller Y).
// Controller B and Back also hold KeyCode::Escape, the back key.
#include "input/KeyCode.h"
#include "input/Touch.h"

#include <glm/vec2.hpp>
#include <string_view>

namespace Engine::Input
{
// -1, 0 or 1 for keys (both directions held: 0); the stick's value with a dead zone.
float GetAxisRaw(std::string_view axis);
// Moves toward the raw value (3 units per second; through zero at once on a reversal).
float GetAxis(std::string_view axis);
// The axis from the keyboard alone (-1, 0 or 1): a controller's stick and d-pad left out.
float GetKeyboardAxisRaw(std::string_view axis);

bool GetKey(KeyCode key);
bool GetKeyDown(KeyCode key); // went down this frame
bool GetKeyUp(KeyCode key);   // went up this frame
bool GetButton(std::string_view button);
bool GetButtonDown(std::string_view button);
bool GetButtonUp(std::string_view button);
bool anyKey();     // any key, button or finger held
bool anyKeyDown(); // any went down this frame, touches included

// 0 left, 1 right, 2 middle.
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
int GetMouseButtonPresses(int button); // went down this many times this frame, up again or not
glm::vec2 mousePosition();             // pixels from the bottom-left corner
glm::vec2 mouseScrollDelta();          // wheel notches this frame, y up
bool mousePresent();

bool touchSupported();
int touchCount();
Touch GetTouch(int index); // IndexError outside 0..touchCount()-1
// The left mouse button acts as one finger (the --touch switch); the mouse then
// reports no buttons and mousePresent() is false.
void SetMouseAsTouch(bool enabled);
bool mouseAsTouch();
// Touches never turn into mouse events (SDL's emulation stays off); kept for callers
// that ask for it explicitly.
void SetSimulateMouseWithTouches(bool enabled);

int controllerCount();
enum class Stick
{
    Left = 0,
    Right = 1
};
enum class Trigger
{
    Left = 0,
    Right = 1
};
// A controller stick without a dead zone: x right, y up, length at most 1.
glm::vec2 GetStick(Stick stick);
// 0 released to 1 fully pressed.
float GetTrigger(Trigger trigger);
} // namespace Engine::Input

namespace Engine::Screen
{
int width();  // pixels; 1280 when there is no window
int height(); // pixels; 720 when there is no window
float dpi();  // dots per inch; 0 when unknown
} // namespace Engine::Screen
