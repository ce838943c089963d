// The SDL side of input: pumping events, translating them, controllers, the window.
#include "core/Log.h"
#include "input/Input.h"
#include "input/InputSystem.h"
#include "input/SdlEvents.h"
#include "scene/World.h"

#include <SDL.h>
#include <algorithm>
#include <glm/geometric.hpp>
#include <cmath>

namespace Engine
{
namespace
{
// StartPumping and StopPumping must use the same mask, because SDL counts each subsystem's starts
// and stops.
constexpr uint32_t SUBSYSTEMS = SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;
// These must equal the constants of the same names in InputSystem.cpp, since both files write the
// same m_Holders bits and finger keys.
constexpr int SOURCE_KEYBOARD = 0;
constexpr int SOURCE_MOUSE = 1;
// m_Holders has 8 bits per key and the first two are taken, so raising this needs a wider holder
// type.
constexpr int MAX_CONTROLLERS = 6; // key holder bits 2..7
constexpr int64_t MOUSE_FINGER_KEY = -1;

Event<const SDL_Event&> s_Listeners;
// Not owned. RefreshScreenFromWindow uses it on every pump, so it must be replaced or set to null
// before the window is destroyed.
SDL_Window* s_Window = nullptr;
// SDL has one event queue for the whole process; two worlds polling it would each get only part of
// the events.
InputSystem* s_PumpOwner = nullptr;

KeyCode FromScancode(SDL_Scancode s)
{
    // The range conversions rely on both enums listing these keys consecutively: SDL_SCANCODE_D is
    // 3 past A, and so is KeyCode::D. Inserting a code inside such a run of KeyCode would shift
    // the keys after it.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (s - SDL_SCANCODE_F1));
    switch (s)
    {
    // Outside the digit range because SDL puts 0 after 9, while KeyCode has Alpha0 before Alpha1.
    case SDL_SCANCODE_0:
        return KeyCode::Alpha0;
    case SDL_SCANCODE_RETURN:
        return KeyCode::Return;
    case SDL_SCANCODE_ESCAPE:
        return KeyCode::Escape;
    case SDL_SCANCODE_AC_BACK:
        return KeyCode::Escape; // a phone's back key
    case SDL_SCANCODE_BACKSPACE:
        return KeyCode::Backspace;
    case SDL_SCANCODE_TAB:
        return KeyCode::Tab;
    case SDL_SCANCODE_SPACE:
        return KeyCode::Space;
    case SDL_SCANCODE_MINUS:
        return KeyCode::Minus;
    case SDL_SCANCODE_EQUALS:
        return KeyCode::Equals;
    case SDL_SCANCODE_COMMA:
        return KeyCode::Comma;
    case SDL_SCANCODE_PERIOD:
        return KeyCode::Period;
    case SDL_SCANCODE_SLASH:
        return KeyCode::Slash;
    case SDL_SCANCODE_INSERT:
        return KeyCode::Insert;
    case SDL_SCANCODE_HOME:
        return KeyCode::Home;
    case SDL_SCANCODE_PAGEUP:
        return KeyCode::PageUp;
    case SDL_SCANCODE_DELETE:
        return KeyCode::Delete;
    case SDL_SCANCODE_END:
        return KeyCode::End;
    case SDL_SCANCODE_PAGEDOWN:
        return KeyCode::PageDown;
    case SDL_SCANCODE_RIGHT:
        return KeyCode::RightArrow;
    case SDL_SCANCODE_LEFT:
        return KeyCode::LeftArrow;
    case SDL_SCANCODE_DOWN:
        return KeyCode::DownArrow;
    case SDL_SCANCODE_UP:
        return KeyCode::UpArrow;
    case SDL_SCANCODE_KP_ENTER:
        return KeyCode::KeypadEnter;
    case SDL_SCANCODE_LCTRL:
        return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL:
        return KeyCode::RightControl;
    case SDL_SCANCODE_LSHIFT:
        return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT:
        return KeyCode::RightShift;
    case SDL_SCANCODE_LALT:
        return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT:
        return KeyCode::RightAlt;
    default:
        // HandleSdlEvent ignores None, so unmapped keys leave no trace in the input state.
        return KeyCode::None;
    }
}

int FromSdlMouseButton(uint8_t button)
{
    // SDL counts left, middle, right; here right is 1 and middle is 2, so subtracting one would
    // swap them. Unknown buttons give -1, which the caller skips.
    switch (button)
    {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    case SDL_BUTTON_X2:
        return 4;
    default:
        return -1;
    }
}

// Outside a radius of STICK_DEAD_ZONE the stick rises from 0 to 1 again.
glm::vec2 DeadZone(glm::vec2 raw)
{
    const float length = std::sqrt(raw.x * raw.x + raw.y * raw.y);
    // Also keeps a centred stick, with length 0, away from the division below.
    if (length <= InputSystem::STICK_DEAD_ZONE)
        return glm::vec2(0.0f);
    // Starts from 0 at the edge of the zone, so there is no jump. A length of 0.595 gives (0.595 -
    // 0.19) / 0.81 = 0.5. Scaling the whole vector keeps its direction.
    const float scaled =
        std::min(1.0f, (length - InputSystem::STICK_DEAD_ZONE) / (1.0f - InputSystem::STICK_DEAD_ZONE));
    return raw * (scaled / length);
}

float AxisValue(int16_t v)
{
    // The range of int16_t is uneven: -32768 / 32767 is slightly below -1, hence the clamp.
    return std::clamp(v / 32767.0f, -1.0f, 1.0f);
}

// SDL finger ids are unique per touch device; fold both into a key that never has
// bit 62 (injected fingers) or the sign bit (the mouse finger) set.
int64_t FingerKey(SDL_TouchID touch, SDL_FingerID finger)
{
    // The device id is multiplied first because a plain XOR of small ids collides: device 1 with
    // finger 2 and device 2 with finger 1 would both give 3.
    const uint64_t mixed =
        static_cast<uint64_t>(touch) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(finger);
    // Clears the top two bits, so the result is never negative.
    return static_cast<int64_t>(mixed & 0x3FFFFFFFFFFFFFFFull);
}
} // namespace

namespace SdlEvents
{
EventHandle AddListener(Listener listener)
{
    return s_Listeners.Add(std::move(listener));
}
void RemoveListener(EventHandle handle)
{
    s_Listeners.Remove(handle);
}
void AttachWindow(SDL_Window* window)
{
    s_Window = window;
}
SDL_Window* attachedWindow()
{
    return s_Window;
}
void Dispatch(const SDL_Event& event)
{
    s_Listeners.Invoke(event);
}

void ConfigureHints()
{
    // Each hint stops one direction of emulation, so a single touch or click doesn't arrive as two
    // kinds of event.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}
} // namespace SdlEvents

void Input::SetSimulateMouseWithTouches(bool enabled)
{
    // Affects only the listeners of SdlEvents: HandleSdlEvent skips mouse events marked
    // SDL_TOUCH_MOUSEID. StartPumping sets the hint back to "0", so a call before it has no
    // lasting effect.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, enabled ? "1" : "0");
}

bool InputSystem::StartPumping(World&)
{
    if (s_PumpOwner)
    {
        Log::Debug("[input] another world already reads SDL's events; this one uses injected input only");
        return false;
    }
    // Set before the subsystems start, as hints should be in place when SDL initialises.
    SdlEvents::ConfigureHints();
    if (SDL_InitSubSystem(SUBSYSTEMS) != 0)
    {
        Log::Warning(std::string("[input] SDL events are unavailable (") + SDL_GetError() +
                     "); keyboard, mouse, touch and controllers will not respond");
        return false;
    }
    s_PumpOwner = this;
    m_Pumping = true;
    // All slots exist from the start and the vector keeps its size while pumping, because a slot's
    // index decides which m_Holders bit its controller uses.
    m_Controllers.assign(MAX_CONTROLLERS, Controller{});
    return true;
}

void InputSystem::StopPumping()
{
    // Both OnShutdown and the destructor come here. The check keeps the second call, or a world
    // that never pumped, from stopping SDL subsystems it didn't start.
    if (!m_Pumping)
        return;
    // Handles must be closed while the controller subsystem is still running.
    for (Controller& c : m_Controllers)
        if (c.handle)
            SDL_GameControllerClose(c.handle);
    m_Controllers.clear();
    SDL_QuitSubSystem(SUBSYSTEMS);
    m_Pumping = false;
    if (s_PumpOwner == this)
        s_PumpOwner = nullptr;
}

void InputSystem::PumpSdl(World& world)
{
    // The height has to be current before events are read, since mouse and finger positions are
    // computed from it. The second refresh below picks up changes made while pumping.
    RefreshScreenFromWindow();
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        // Listeners see each event first, but they return nothing, so they can't keep it from the
        // input state.
        SdlEvents::Dispatch(event);
        HandleSdlEvent(event, world);
    }
    UpdateControllerBackKeys();
    RefreshScreenFromWindow();
    // Stays true once a touch device has been seen, even if it is unplugged later.
    m_TouchDevices = m_TouchDevices || SDL_GetNumTouchDevices() > 0;
}

// B and Back are the back key. Decided once per frame, so letting go of one while
// pressing the other keeps the key held.
void InputSystem::UpdateControllerBackKeys()
{
    for (size_t slot = 0; slot < m_Controllers.size(); ++slot)
    {
        // Matches the source number 2 + slot used for that controller's buttons, so each
        // controller holds Escape on its own.
        const uint8_t bit = static_cast<uint8_t>(1u << (2 + slot));
        const bool back = (m_Holders[static_cast<size_t>(JoystickKey(SDL_CONTROLLER_BUTTON_B))] & bit) ||
                          (m_Holders[static_cast<size_t>(JoystickKey(SDL_CONTROLLER_BUTTON_BACK))] & bit);
        // Runs every frame without repeating edges: Press reports a change only when the first
        // holder arrives or the last one leaves.
        Press(KeyCode::Escape, 2 + static_cast<int>(slot), back);
    }
}

void InputSystem::RefreshScreenFromWindow()
{
    if (m_ScreenInjected)
        return;
    SDL_Window* window = s_Window ? s_Window : SDL_GL_GetCurrentWindow();
    if (!window)
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // A window without a usable size keeps the last one, so width and height stay positive.
    if (w > 0 && h > 0)
    {
        m_Width = w;
        m_Height = h;
    }
    float dpi = 0;
    const int display = SDL_GetWindowDisplayIndex(window);
    // The display is asked each time, so the value follows a window moved to another monitor. Any
    // failure gives 0, meaning unknown.
    m_Dpi = display >= 0 && SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 && dpi > 0 ? dpi : 0.0f;
}

void InputSystem::HandleSdlEvent(const SDL_Event& e, World& world)
{
    // SDL measures y from the top and the queries from the bottom: with a height of 720, y 700
    // becomes 20.
    auto screen = [this](float x, float y) { return glm::vec2(x, static_cast<float>(m_Height) - y); };
    switch (e.type)
    {
    case SDL_QUIT:
        world.RequestQuit();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Auto-repeat events bring no change of state; the key is already held from its first
        // press.
        if (!e.key.repeat)
            if (KeyCode k = FromScancode(e.key.keysym.scancode); k != KeyCode::None)
                Press(k, SOURCE_KEYBOARD, e.type == SDL_KEYDOWN);
        break;
    case SDL_MOUSEMOTION:
        // Mouse events that SDL makes from touches are skipped, as the same touch also arrives as
        // a finger event.
        if (e.motion.which != SDL_TOUCH_MOUSEID)
            MouseMoved(screen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID)
        {
            // The position goes first, so in touch mode the finger begins or ends where the click
            // happened and not at the last motion event.
            MouseMoved(screen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            if (int b = FromSdlMouseButton(e.button.button); b >= 0)
                MouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        }
        break;
    case SDL_MOUSEWHEEL:
        if (e.wheel.which != SDL_TOUCH_MOUSEID)
        {
            // With flipped (natural) scrolling SDL reports the opposite sign; undoing it keeps y
            // up the same on every setup.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            m_ScrollDelta += glm::vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)) * flip;
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    {
        // SDL gives fingers as fractions of the window, from the top.
        const glm::vec2 position(e.tfinger.x * static_cast<float>(m_Width),
                                 (1.0f - e.tfinger.y) * static_cast<float>(m_Height));
        const TouchAction action = e.type == SDL_FINGERDOWN     ? TouchAction::Down
                                   : e.type == SDL_FINGERMOTION ? TouchAction::Move
                                                                : TouchAction::Up;
        // The -1 asks FingerEvent for the lowest free id, since SDL's own ids can be large.
        FingerEvent(FingerKey(e.tfinger.touchId, e.tfinger.fingerId), -1, action, position);
        m_TouchDevices = true;
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // SDL fills "which" differently for the two events: a device index when added, an instance
        // id when removed.
        OpenController(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        CloseController(e.cdevice.which);
        break;
    case SDL_CONTROLLERAXISMOTION:
        for (Controller& c : m_Controllers)
            if (c.handle && c.instanceId == e.caxis.which)
            {
                // One event carries one axis, but the clipping and dead zone need x and y
                // together, so all axes are read again. The event's own value then replaces the
                // one read for its axis.
                int16_t axes[SDL_CONTROLLER_AXIS_MAX];
                for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
                    axes[a] = SDL_GameControllerGetAxis(c.handle, static_cast<SDL_GameControllerAxis>(a));
                if (e.caxis.axis < SDL_CONTROLLER_AXIS_MAX)
                    axes[e.caxis.axis] = e.caxis.value;
                // SDL's stick y grows downward; ours grows up.
                for (int side = 0; side < 2; ++side)
                {
                    glm::vec2 raw(AxisValue(axes[side * 2]), -AxisValue(axes[side * 2 + 1]));
                    // Clips corners to the unit circle: (1, 1) has length 1.41 and becomes about
                    // (0.71, 0.71).
                    c.sticks[side] = glm::length(raw) > 1.0f ? glm::normalize(raw) : raw;
                    c.triggers[side] = std::max(0.0f, AxisValue(axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT + side]));
                }
                // The left stick alone feeds the "Horizontal" and "Vertical" axes; the right one
                // is reachable only through GetStick.
                c.stick = DeadZone(c.sticks[0]);
            }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        for (size_t slot = 0; slot < m_Controllers.size(); ++slot)
        {
            Controller& c = m_Controllers[slot];
            // KeyCode has 15 controller buttons, 0 to 14. Button 15 would map to KeyCode::Count,
            // one past the end of the key arrays.
            if (!c.handle || c.instanceId != e.cbutton.which || e.cbutton.button >= 15)
                continue;
            const int source = 2 + static_cast<int>(slot);
            Press(JoystickKey(e.cbutton.button), source, e.type == SDL_CONTROLLERBUTTONDOWN);
        }
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        {
            // Keys released while another window has focus never reach us; let go of them all.
            ReleaseSource(SOURCE_KEYBOARD);
            ReleaseSource(SOURCE_MOUSE);
            // In touch mode the mouse holds no key, so ReleaseSource doesn't reach its finger and
            // it is cancelled here.
            if (m_MouseFingerDown)
            {
                FingerEvent(MOUSE_FINGER_KEY, -1, TouchAction::Cancel, m_MousePosition);
                m_MouseFingerDown = false;
            }
        }
        else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
            RefreshScreenFromWindow();
        break;
    default:
        break;
    }
}

void InputSystem::OpenController(int deviceIndex)
{
    if (!SDL_IsGameController(deviceIndex))
        return;
    // Device indices shift as controllers come and go; the instance id stays the same while the
    // device is connected, so that is what gets stored and compared.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (const Controller& c : m_Controllers)
        if (c.handle && c.instanceId == id)
            return;
    // Takes the lowest empty slot, so a controller plugged in after another left may reuse its key
    // bit. CloseController has cleared that bit by then.
    auto free = std::find_if(m_Controllers.begin(), m_Controllers.end(),
                             [](const Controller& c) { return !c.handle; });
    if (free == m_Controllers.end())
    {
        Log::Warning("[input] more than " + std::to_string(MAX_CONTROLLERS) +
                     " controllers; ignoring the new one");
        return;
    }
    SDL_GameController* handle = SDL_GameControllerOpen(deviceIndex);
    if (!handle)
    {
        Log::Warning(std::string("[input] cannot open controller: ") + SDL_GetError());
        return;
    }
    free->handle = handle;
    free->instanceId = id;
    free->stick = glm::vec2(0.0f);
    const char* name = SDL_GameControllerName(handle);
    Log::Debug(std::string("[input] controller connected: ") + (name ? name : "unnamed"));
}

void InputSystem::CloseController(int32_t instanceId)
{
    for (size_t slot = 0; slot < m_Controllers.size(); ++slot)
    {
        Controller& c = m_Controllers[slot];
        if (!c.handle || c.instanceId != instanceId)
            continue;
        // Must come before the slot is emptied for reuse: it lets go of every key this controller
        // held, Escape included, so none stays stuck. Slot 1, for example, is source 3.
        ReleaseSource(2 + static_cast<int>(slot));
        SDL_GameControllerClose(c.handle);
        // Resets the slot in place instead of erasing it, which would shift later controllers onto
        // other key bits. Sticks and triggers return to 0 too.
        c = Controller{};
        Log::Debug("[input] controller disconnected");
    }
}
} // namespace Engine
