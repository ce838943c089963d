#pragma once
// The input state of one world. In a world with a window (not headless) it pumps SDL's
// events in OnInput — the one place in the program that does — and hands every raw
// event to the listeners of SdlEvents.h first. Tests and tools feed the same state
// through the Inject calls, which take effect at the next frame's input step.
#include "input/KeyCode.h"
#include "input/Touch.h"
#include "scene/WorldSystem.h"

#include <array>
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <string_view>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace Engine
{
class InputSystem : public WorldSystem
{
public:
    static constexpr float AXIS_SENSITIVITY = 3.0f; // units per second toward a held direction
    static constexpr float AXIS_GRAVITY = 3.0f;     // units per second back to rest
    static constexpr float STICK_DEAD_ZONE = 0.19f;
    static constexpr int DEFAULT_WIDTH = 1280;
    static constexpr int DEFAULT_HEIGHT = 720;

    InputSystem();
    ~InputSystem() override;
    int Order() const override { return -100; } // before anything that reads input

    // ---- queries (see Input.h) ----
    float GetAxisRaw(std::string_view axis) const;
    float GetAxis(std::string_view axis) const;
    // The axis from the keyboard's keys alone: a controller's stick and d-pad left out.
    float GetKeyboardAxisRaw(std::string_view axis) const;
    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;
    bool GetButton(std::string_view button) const;
    bool GetButtonDown(std::string_view button) const;
    bool GetButtonUp(std::string_view button) const;
    bool anyKey() const;
    bool anyKeyDown() const;
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    // Times the button went down this frame: a press and release within one frame (a quick
    // tap at a low frame rate) counts although the button is up again at the frame's end.
    int GetMouseButtonPresses(int button) const;
    glm::vec2 mousePosition() const { return m_MousePosition; }
    // The wheel's movement this frame, in notches (y up: away from the player).
    glm::vec2 mouseScrollDelta() const { return m_ScrollDelta; }
    bool mousePresent() const;
    bool touchSupported() const;
    int touchCount() const { return static_cast<int>(m_Touches.size()); }
    Touch GetTouch(int index) const;
    const std::vector<Touch>& touches() const { return m_Touches; }
    int controllerCount() const;
    // Of the controller whose stick is furthest from the centre: x right, y up, length at
    // most 1, no dead zone (the caller picks its own). 0 left, 1 right.
    glm::vec2 GetStick(int stick) const;
    // 0 (released) to 1 (fully pressed), the most any controller's is pressed. 0 left, 1 right.
    float GetTrigger(int trigger) const;
    int screenWidth() const { return m_Width; }
    int screenHeight() const { return m_Height; }
    float screenDpi() const { return m_Dpi; }

    void SetMouseAsTouch(bool enabled);
    bool mouseAsTouch() const { return m_MouseAsTouch; }

    // ---- injection: positions are pixels from the bottom-left, like the queries ----
    void InjectKey(KeyCode key, bool down);
    void InjectMouseButton(int button, bool down);
    void InjectMousePosition(glm::vec2 position);
    void InjectMouseScroll(glm::vec2 delta);
    // Injected fingers keep the id given here.
    void InjectTouch(int fingerId, TouchAction action, glm::vec2 position);
    void InjectScreen(int width, int height, float dpi);
    void InjectTouchSupported(bool supported);

    void OnInput(World& world) override;
    void OnShutdown(World& world) override;

    // A headless world reads SDL's events too (controllers plugged in, virtual ones included)
    // from its next input step. A world with a window always does.
    void ReadSdlEvents() { m_PumpWanted = true; }

    // ---- SDL side (SdlInput.cpp) ----
    void HandleSdlEvent(const SDL_Event& event, World& world);
    bool pumpsSdl() const { return m_Pumping; }

private:
    struct Finger
    {
        int64_t key = 0; // where it comes from: an SDL finger, an injected id or the mouse
        Touch touch;
        bool endPending = false; // lifted in the frame it began: Ended is reported next frame
        TouchPhase pendingPhase = TouchPhase::Ended;
    };
    struct Controller
    {
        int32_t instanceId = -1;
        _SDL_GameController* handle = nullptr;
        glm::vec2 stick{0.0f};                                 // x right, y up, dead zone applied
        glm::vec2 sticks[2]{glm::vec2(0.0f), glm::vec2(0.0f)}; // raw, y up, clipped to length 1
        float triggers[2]{0, 0};
    };
    struct AxisState
    {
        float value = 0;
        bool fromStick = false; // a stick let go returns to rest at once, like the stick itself
    };

    void BeginFrame();
    void EndFrame(float unscaledDeltaTime);
    void Press(KeyCode key, int source, bool down);
    void ReleaseSource(int source);
    void MouseMoved(glm::vec2 position);
    void MouseButton(int button, bool down);
    void FingerEvent(int64_t key, int fixedId, TouchAction action, glm::vec2 position);
    int FreeFingerId() const;
    Finger* FindFinger(int64_t key);
    float DigitalAxis(int axis, bool keyboardOnly = false) const;
    float StickAxis(int axis) const;

    bool StartPumping(World& world);
    void StopPumping();
    void PumpSdl(World& world);
    void RefreshScreenFromWindow();
    void OpenController(int deviceIndex);
    void UpdateControllerBackKeys();
    void CloseController(int32_t instanceId);

    // Key holders: bit 0 keyboard, bit 1 mouse, bits 2.. one per controller slot.
    std::array<uint8_t, KEY_CODE_COUNT> m_Holders{};
    std::array<bool, KEY_CODE_COUNT> m_Down{};
    std::array<bool, KEY_CODE_COUNT> m_Up{};
    std::array<uint8_t, KEY_CODE_COUNT> m_Presses{}; // down transitions this frame
    AxisState m_Axes[2];
    glm::vec2 m_MousePosition{0.0f};
    glm::vec2 m_ScrollDelta{0.0f};
    bool m_MouseSeen = false;
    bool m_MouseAsTouch = false;
    bool m_MouseFingerDown = false;
    bool m_TouchDevices = false;
    bool m_TouchSupportedOverride = false;
    std::vector<Finger> m_Fingers;
    std::vector<Touch> m_Touches;
    std::vector<Controller> m_Controllers; // slot = index
    int m_Width = DEFAULT_WIDTH;
    int m_Height = DEFAULT_HEIGHT;
    float m_Dpi = 0;
    bool m_ScreenInjected = false;
    std::vector<std::function<void()>> m_Pending;
    bool m_Pumping = false;
    bool m_PumpTried = false;
    bool m_PumpWanted = false;
};
} // namespace Engine
