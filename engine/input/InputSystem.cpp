/*
 * Turns raw key, mouse, touch and controller changes into per-frame state that the const queries
 * read. Each OnInput call runs one frame: BeginFrame clears last frame's edges, SDL events are
 * pumped, queued Inject calls are applied, and EndFrame publishes the touches and advances the
 * smoothed axes. Both SDL events and injected ones end in the same few methods, Press,
 * MouseButton, MouseMoved and FingerEvent, so their results look alike to the queries. Held keys
 * live in m_Holders as one bit per source, and fingers live in m_Fingers until the frame after
 * their end was reported.
 */
#include "input/InputSystem.h"

#include "core/Errors.h"
#include "scene/World.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace Engine
{
namespace
{
// Bit numbers in m_Holders; controller slots start at bit 2, so a new source here would collide
// with them.
constexpr int SOURCE_KEYBOARD = 0;
constexpr int SOURCE_MOUSE = 1;
// Negative, so it can't equal an injected finger's key, which is a non-negative id with bit 62
// set.
constexpr int64_t MOUSE_FINGER_KEY = -1;
constexpr int64_t INJECTED_FINGER_BASE = int64_t(1) << 62;

// The position in AXES is also the index into m_Axes, and StickAxis reads 0 as x and anything else
// as y, so the order of the two entries matters.
struct AxisKeys
{
    const char* name;
    KeyCode negative[3];
    KeyCode positive[3];
};

// D-pad: up 11, down 12, left 13, right 14.
const AxisKeys AXES[2] = {
    {"Horizontal",
     {KeyCode::LeftArrow, KeyCode::A, JoystickKey(13)},
     {KeyCode::RightArrow, KeyCode::D, JoystickKey(14)}},
    {"Vertical",
     {KeyCode::DownArrow, KeyCode::S, JoystickKey(12)},
     {KeyCode::UpArrow, KeyCode::W, JoystickKey(11)}},
};

// Shorter lists are padded with KeyCode::None, which never reads as held: InjectKey rejects it and
// the SDL side drops it before Press.
struct ButtonKeys
{
    const char* name;
    KeyCode keys[3];
};

const ButtonKeys BUTTONS[] = {
    {"Fire1", {KeyCode::Mouse0, KeyCode::LeftControl, JoystickKey(0)}},
    {"Submit", {KeyCode::Return, KeyCode::KeypadEnter, JoystickKey(0)}},
    {"Cancel", {KeyCode::Escape, JoystickKey(1), KeyCode::None}},
    {"Jump", {KeyCode::Space, JoystickKey(3), KeyCode::None}},
};

// Names must match exactly, case included. An unknown name throws, so callers can index AXES and
// m_Axes with the result unchecked.
int AxisIndex(std::string_view axis)
{
    for (int i = 0; i < 2; ++i)
        if (axis == AXES[i].name)
            return i;
    throw ArgumentError("axisName", "[input] no axis named '" + std::string(axis) +
                                        "'; the axes are \"Horizontal\" and \"Vertical\"");
}

const ButtonKeys& Button(std::string_view button)
{
    for (const ButtonKeys& b : BUTTONS)
        if (button == b.name)
            return b;
    throw ArgumentError("buttonName",
                        "[input] no button named '" + std::string(button) +
                            "'; the buttons are \"Fire1\", \"Submit\", \"Cancel\" and \"Jump\"");
}

size_t Index(KeyCode key)
{
    return static_cast<size_t>(key);
}

float MoveTowards(float value, float target, float step)
{
    // Landing on the target once it is within one step prevents overshooting and swinging around
    // it.
    if (std::fabs(target - value) <= step)
        return target;
    return value + (target > value ? step : -step);
}
} // namespace

InputSystem::InputSystem() = default;

InputSystem::~InputSystem()
{
    // Covers a world destroyed without OnShutdown; after a normal shutdown StopPumping returns at
    // once.
    StopPumping();
}

// ---- queries ----

float InputSystem::DigitalAxis(int axis, bool keyboardOnly) const
{
    auto held = [this, keyboardOnly](const KeyCode(&keys)[3])
    {
        // Controller buttons are the last codes before Count, so one comparison is enough to leave
        // out the d-pad.
        return std::any_of(std::begin(keys), std::end(keys),
                           [this, keyboardOnly](KeyCode k)
                           { return GetKey(k) && !(keyboardOnly && k >= KeyCode::JoystickButton0); });
    };
    // Holding both directions gives 1 - 1 = 0, which lets GetAxisRaw and EndFrame fall through to
    // the stick.
    return (held(AXES[axis].positive) ? 1.0f : 0.0f) - (held(AXES[axis].negative) ? 1.0f : 0.0f);
}

float InputSystem::StickAxis(int axis) const
{
    float best = 0;
    for (const Controller& c : m_Controllers)
    {
        if (!c.handle)
            continue;
        const float v = axis == 0 ? c.stick.x : c.stick.y;
        // The stick pushed furthest wins whatever its sign: -0.8 on one controller beats 0.5 on
        // another. On a tie the lower slot stays.
        if (std::fabs(v) > std::fabs(best))
            best = v;
    }
    return best;
}

float InputSystem::GetAxisRaw(std::string_view axis) const
{
    const int a = AxisIndex(axis);
    const float digital = DigitalAxis(a);
    // Keys and d-pad take precedence; the stick counts when they add up to 0.
    return digital != 0 ? digital : StickAxis(a);
}

float InputSystem::GetKeyboardAxisRaw(std::string_view axis) const
{
    return DigitalAxis(AxisIndex(axis), true);
}

float InputSystem::GetAxis(std::string_view axis) const
{
    // Computed once per frame in EndFrame, so reading it repeatedly doesn't advance the smoothing.
    return m_Axes[AxisIndex(axis)].value;
}

bool InputSystem::GetKey(KeyCode key) const
{
    // The range check keeps codes from Count upward out of the array. Any source bit counts as
    // held.
    return key < KeyCode::Count && m_Holders[Index(key)] != 0;
}
bool InputSystem::GetKeyDown(KeyCode key) const
{
    return key < KeyCode::Count && m_Down[Index(key)];
}
bool InputSystem::GetKeyUp(KeyCode key) const
{
    return key < KeyCode::Count && m_Up[Index(key)];
}

bool InputSystem::GetButton(std::string_view button) const
{
    const ButtonKeys& b = Button(button);
    return std::any_of(std::begin(b.keys), std::end(b.keys), [this](KeyCode k) { return GetKey(k); });
}

bool InputSystem::GetButtonDown(std::string_view button) const
{
    const ButtonKeys& b = Button(button);
    return std::any_of(std::begin(b.keys), std::end(b.keys), [this](KeyCode k) { return GetKeyDown(k); });
}

bool InputSystem::GetButtonUp(std::string_view button) const
{
    const ButtonKeys& b = Button(button);
    return std::any_of(std::begin(b.keys), std::end(b.keys), [this](KeyCode k) { return GetKeyUp(k); });
}

bool InputSystem::anyKey() const
{
    return !m_Touches.empty() ||
           std::any_of(m_Holders.begin(), m_Holders.end(), [](uint8_t h) { return h != 0; });
}

bool InputSystem::anyKeyDown() const
{
    if (std::any_of(m_Down.begin(), m_Down.end(), [](bool d) { return d; }))
        return true;
    // Fingers aren't in m_Down, so a new touch is recognised by its phase instead.
    return std::any_of(m_Touches.begin(), m_Touches.end(),
                       [](const Touch& t) { return t.phase == TouchPhase::Began; });
}

bool InputSystem::GetMouseButton(int button) const
{
    // The bound matters: MouseKey(5) would be JoystickButton0, and a controller button would
    // answer for the mouse.
    return button >= 0 && button < 5 && GetKey(MouseKey(button));
}
bool InputSystem::GetMouseButtonDown(int button) const
{
    return button >= 0 && button < 5 && GetKeyDown(MouseKey(button));
}
bool InputSystem::GetMouseButtonUp(int button) const
{
    return button >= 0 && button < 5 && GetKeyUp(MouseKey(button));
}
int InputSystem::GetMouseButtonPresses(int button) const
{
    return button >= 0 && button < 5 ? m_Presses[Index(MouseKey(button))] : 0;
}

bool InputSystem::mousePresent() const
{
    // Without SDL, a mouse counts as present once a movement or button has been injected.
    return !m_MouseAsTouch && (m_Pumping || m_MouseSeen);
}

bool InputSystem::touchSupported() const
{
    return m_MouseAsTouch || m_TouchDevices || m_TouchSupportedOverride;
}

Touch InputSystem::GetTouch(int index) const
{
    if (index < 0 || index >= touchCount())
        throw IndexError("[input] touch index " + std::to_string(index) + " is out of range; touchCount is " +
                         std::to_string(touchCount()));
    // Indexes the list EndFrame built, not the finger id. An index may name another finger next
    // frame; follow touch.fingerId across frames.
    return m_Touches[static_cast<size_t>(index)];
}

glm::vec2 InputSystem::GetStick(int stick) const
{
    glm::vec2 best(0.0f);
    if (stick < 0 || stick > 1)
        return best;
    // Compares squared lengths, which gives the same order without a square root. With no
    // controller, or all sticks centred, the result stays (0, 0).
    for (const Controller& c : m_Controllers)
        if (c.handle && glm::dot(c.sticks[stick], c.sticks[stick]) > glm::dot(best, best))
            best = c.sticks[stick];
    return best;
}

float InputSystem::GetTrigger(int trigger) const
{
    float best = 0;
    if (trigger < 0 || trigger > 1)
        return best;
    for (const Controller& c : m_Controllers)
        if (c.handle)
            best = std::max(best, c.triggers[trigger]);
    return best;
}

int InputSystem::controllerCount() const
{
    return static_cast<int>(std::count_if(m_Controllers.begin(), m_Controllers.end(),
                                          [](const Controller& c) { return c.handle; }));
}

void InputSystem::SetMouseAsTouch(bool enabled)
{
    if (enabled == m_MouseAsTouch)
        return;
    // Held mouse buttons must be let go before the mode changes: in touch mode their later release
    // goes to the finger path and would never clear the mouse bit in m_Holders.
    if (enabled)
        ReleaseSource(SOURCE_MOUSE);
    else if (m_MouseFingerDown)
    {
        FingerEvent(MOUSE_FINGER_KEY, -1, TouchAction::Cancel, m_MousePosition);
        m_MouseFingerDown = false;
    }
    m_MouseAsTouch = enabled;
}

// ---- injection ----

void InputSystem::InjectKey(KeyCode key, bool down)
{
    // Checked here rather than when the queue runs, so the exception reaches the caller who passed
    // the bad code.
    if (key == KeyCode::None || key >= KeyCode::Count)
        throw ArgumentError("key", "[input] cannot inject key code " + std::to_string(static_cast<int>(key)));
    m_Pending.push_back(
        [this, key, down]
        {
            // Mouse codes take the mouse path so that touch mode applies to them too. Everything
            // else, controller buttons included, is held by the keyboard source.
            const bool isMouse = key >= KeyCode::Mouse0 && key <= KeyCode::Mouse4;
            if (isMouse)
                MouseButton(static_cast<int>(key) - static_cast<int>(KeyCode::Mouse0), down);
            else
                Press(key, SOURCE_KEYBOARD, down);
        });
}

void InputSystem::InjectMouseButton(int button, bool down)
{
    if (button < 0 || button > 4)
        throw ArgumentError("button", "[input] mouse buttons are 0..4, not " + std::to_string(button));
    m_Pending.push_back([this, button, down] { MouseButton(button, down); });
}

void InputSystem::InjectMousePosition(glm::vec2 position)
{
    m_Pending.push_back([this, position] { MouseMoved(position); });
}

void InputSystem::InjectMouseScroll(glm::vec2 delta)
{
    m_Pending.push_back([this, delta] { m_ScrollDelta += delta; });
}

void InputSystem::InjectTouch(int fingerId, TouchAction action, glm::vec2 position)
{
    if (fingerId < 0)
        throw ArgumentError("fingerId", "[input] finger ids are 0 or more, not " + std::to_string(fingerId));
    // Bit 62 keeps injected keys apart from SDL's, which have it cleared, so injected finger 0 and
    // a real finger can be down together.
    m_Pending.push_back([this, fingerId, action, position]
                        { FingerEvent(INJECTED_FINGER_BASE | fingerId, fingerId, action, position); });
}

void InputSystem::InjectScreen(int width, int height, float dpi)
{
    // Written as a negation so that a NaN dpi is rejected as well; dpi < 0 would let it pass.
    if (width <= 0 || height <= 0 || !(dpi >= 0))
        throw ArgumentError("width", "[input] a screen of " + std::to_string(width) + "x" +
                                         std::to_string(height) + " at " + std::to_string(dpi) +
                                         " dpi is not valid");
    // Applies at once, unlike the queued Inject calls. The flag then stops RefreshScreenFromWindow
    // from replacing these values.
    m_Width = width;
    m_Height = height;
    m_Dpi = dpi;
    m_ScreenInjected = true;
}

void InputSystem::InjectTouchSupported(bool supported)
{
    m_TouchSupportedOverride = supported;
}

// ---- frame ----

void InputSystem::OnInput(World& world)
{
    BeginFrame();
    // Starting is tried once; after a failure the world goes on with injected input alone. A
    // headless world leaves m_PumpTried false, so ReadSdlEvents still works later.
    if (!m_PumpTried && (m_PumpWanted || !world.options().headless))
    {
        m_PumpTried = true;
        StartPumping(world);
    }
    if (m_Pumping)
        PumpSdl(world);
    // Injected changes come after SDL's, so they win where both set the same thing. The queue is
    // moved out first, so the loop runs over a list that new Inject calls can't grow.
    auto pending = std::move(m_Pending);
    m_Pending.clear();
    for (auto& apply : pending)
        apply();
    // Uses the unscaled frame time for the axis smoothing.
    EndFrame(world.clock().unscaledDeltaTime);
}

void InputSystem::OnShutdown(World&)
{
    StopPumping();
}

void InputSystem::BeginFrame()
{
    // Held keys in m_Holders carry over; only the values that describe a single frame are reset.
    m_ScrollDelta = glm::vec2(0.0f);
    m_Down.fill(false);
    m_Up.fill(false);
    m_Presses.fill(0);
    // Must run before the loop below, which would turn an ended finger back to Stationary. A
    // finger ended last frame has been reported once and goes now.
    std::erase_if(m_Fingers,
                  [](const Finger& f) {
                      return !f.endPending &&
                             (f.touch.phase == TouchPhase::Ended || f.touch.phase == TouchPhase::Canceled);
                  });
    for (Finger& f : m_Fingers)
    {
        f.touch.deltaPosition = glm::vec2(0.0f);
        if (f.endPending)
        {
            // Second half of a tap within one frame: frame 1 shows Began, frame 2 shows Ended from
            // here, and frame 3 erases the finger.
            f.touch.phase = f.pendingPhase;
            f.endPending = false;
        }
        else
            f.touch.phase = TouchPhase::Stationary; // held and, so far this frame, not moved
    }
}

void InputSystem::EndFrame(float dt)
{
    // m_Touches is a copy of the fingers taken after all events of the frame, so each touch shows
    // its final phase and position.
    m_Touches.clear();
    for (const Finger& f : m_Fingers)
    {
        Touch t = f.touch;
        // A finger that starts and slides in one frame reports its latest position but no delta.
        if (t.phase == TouchPhase::Began)
            t.deltaPosition = glm::vec2(0.0f);
        m_Touches.push_back(t);
    }
    for (int a = 0; a < 2; ++a)
    {
        float& value = m_Axes[a].value;
        bool& fromStick = m_Axes[a].fromStick;
        const float digital = DigitalAxis(a);
        const float stick = StickAxis(a);
        // fromStick lets this branch run once more after the stick is centred, which sets the
        // value to 0 at once instead of letting it glide down.
        if (digital == 0 && (stick != 0 || fromStick))
        {
            value = stick; // analogue sticks are smooth already
            fromStick = stick != 0;
            continue;
        }
        fromStick = false;
        if (digital != 0)
        {
            // Opposite signs: at -0.6 with the positive key held, the value restarts from 0. At 3
            // units per second and a 0.02 s frame it then reads 0.06.
            if (value * digital < 0)
                value = 0; // snap through zero on a reversal
            value = MoveTowards(value, digital, AXIS_SENSITIVITY * dt);
        }
        else
            value = MoveTowards(value, 0.0f, AXIS_GRAVITY * dt);
    }
}

void InputSystem::Press(KeyCode key, int source, bool down)
{
    uint8_t& holders = m_Holders[Index(key)];
    const uint8_t bit = static_cast<uint8_t>(1u << source);
    const uint8_t before = holders;
    // Each source changes only its own bit. With Escape held by the keyboard (1) and controller
    // slot 0 (4), holders is 5; releasing the keyboard leaves 4, and no Up is reported.
    holders = down ? (holders | bit) : (holders & ~bit);
    if (before == 0 && holders != 0)
    {
        m_Down[Index(key)] = true;
        uint8_t& presses = m_Presses[Index(key)];
        // Stops at 255, since wrapping round to 0 would report no presses.
        presses = static_cast<uint8_t>(std::min(presses + 1, 255));
    }
    else if (before != 0 && holders == 0)
        m_Up[Index(key)] = true;
}

void InputSystem::ReleaseSource(int source)
{
    // Goes through Press so that GetKeyUp sees the release, and a key another source still holds
    // stays down.
    for (int k = 1; k < KEY_CODE_COUNT; ++k)
        if (m_Holders[static_cast<size_t>(k)] & (1u << source))
            Press(static_cast<KeyCode>(k), source, false);
}

void InputSystem::MouseMoved(glm::vec2 position)
{
    // Stored even when no finger is down, because MouseButton starts the mouse finger at this
    // position.
    m_MousePosition = position;
    m_MouseSeen = true;
    if (m_MouseAsTouch && m_MouseFingerDown)
        FingerEvent(MOUSE_FINGER_KEY, -1, TouchAction::Move, position);
}

void InputSystem::MouseButton(int button, bool down)
{
    m_MouseSeen = true;
    if (!m_MouseAsTouch)
    {
        Press(MouseKey(button), SOURCE_MOUSE, down);
        return;
    }
    // Repeated downs or ups are dropped, so m_MouseFingerDown changes only on a real transition.
    if (button != 0 || down == m_MouseFingerDown)
        return; // in touch mode only the left button counts, as one finger
    m_MouseFingerDown = down;
    FingerEvent(MOUSE_FINGER_KEY, -1, down ? TouchAction::Down : TouchAction::Up, m_MousePosition);
}

InputSystem::Finger* InputSystem::FindFinger(int64_t key)
{
    // Skips fingers already ended or about to end, so a quick second tap with the same key starts
    // a new touch. The pointer goes into m_Fingers and is valid only until that vector changes.
    for (Finger& f : m_Fingers)
        if (f.key == key && !f.endPending && f.touch.phase != TouchPhase::Ended &&
            f.touch.phase != TouchPhase::Canceled)
            return &f;
    return nullptr;
}

int InputSystem::FreeFingerId() const
{
    // Picks the lowest id not in use: with 0 and 2 taken it gives 1. A finger that has ended keeps
    // its id until BeginFrame erases it.
    for (int id = 0;; ++id)
        if (std::none_of(m_Fingers.begin(), m_Fingers.end(),
                         [id](const Finger& f) { return f.touch.fingerId == id; }))
            return id;
}

void InputSystem::FingerEvent(int64_t key, int fixedId, TouchAction action, glm::vec2 position)
{
    Finger* f = FindFinger(key);
    switch (action)
    {
    case TouchAction::Down:
        // A second Down for a finger already tracked is treated as a move, so it can't appear
        // twice.
        if (f)
            return FingerEvent(key, fixedId, TouchAction::Move, position);
        {
            Finger added;
            added.key = key;
            added.touch.fingerId = fixedId >= 0 ? fixedId : FreeFingerId();
            added.touch.phase = TouchPhase::Began;
            added.touch.position = position;
            m_Fingers.push_back(added);
        }
        return;
    case TouchAction::Move:
        if (!f)
            return;
        // Sums the moves of the frame: from x 10 to 14 and on to 11 gives 4 - 3 = 1, the net
        // distance.
        f->touch.deltaPosition += position - f->touch.position;
        f->touch.position = position;
        // Began is kept even when the finger moves, or the game would never see the touch start.
        if (f->touch.phase != TouchPhase::Began && f->touch.deltaPosition != glm::vec2(0.0f))
            f->touch.phase = TouchPhase::Moved;
        return;
    case TouchAction::Up:
    case TouchAction::Cancel:
    {
        if (!f)
            return;
        const TouchPhase end = action == TouchAction::Up ? TouchPhase::Ended : TouchPhase::Canceled;
        // A lift carries a last position worth recording; a cancel leaves the finger where it was
        // last seen.
        if (action == TouchAction::Up)
        {
            f->touch.deltaPosition += position - f->touch.position;
            f->touch.position = position;
        }
        if (f->touch.phase == TouchPhase::Began)
        {
            // Down and up in one frame: show Began now and the end next frame.
            f->endPending = true;
            f->pendingPhase = end;
        }
        else
            f->touch.phase = end;
        return;
    }
    }
}
} // namespace Engine
