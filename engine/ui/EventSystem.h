#pragma once
// Pointer and keyboard routing for the widgets of one world: hit tests through the
// canvases (front to back, honouring blocks-raycasts groups), press / click / drag
// dispatch, the focused text field, and the pointer-over-widget query.
// Works the same with and without a window; tests inject pointers directly.
#include "scene/Ref.h"
#include "scene/WorldSystem.h"
#include "ui/EventHandlers.h"

#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace Engine
{
class GameObject;
class World;
} // namespace Engine

namespace Engine::UI
{
class InputField;
class SelectionNavigator;

// One pointer as a device reports it this frame.
struct PointerSample
{
    int pointerId = -1; // -1 mouse, else finger id
    glm::vec2 position{0.0f};
    bool down = false; // held at the frame's end
    // Times it went down this frame. A press released within the frame has down false and
    // presses 1; each such press is delivered as a press and a release (a click).
    int presses = 0;
};

class EventSystem final : public WorldSystem
{
public:
    // The event system of a world (created on first use).
    static EventSystem& Of(World& world);
    // The event system of the current world.
    static EventSystem& current();

    EventSystem();
    ~EventSystem() override;

    int Order() const override { return 100; }
    void OnInput(World& world) override;
    void OnSceneUnloading(World& world) override;

    // Pointer injection (screen pixels from the lower-left corner).
    void PointerDown(int pointerId, glm::vec2 position);
    void PointerMove(int pointerId, glm::vec2 position);
    void PointerUp(int pointerId, glm::vec2 position);
    // Down and up at one place.
    void Click(glm::vec2 position, int pointerId = -1);
    // The wheel turned over position: to the nearest scroll handler at or above what is there.
    void Scroll(glm::vec2 position, glm::vec2 delta);

    // Whether the pointer (-1 the mouse, else a finger id) is over a widget that blocks it.
    bool IsPointerOverGameObject(int pointerId = -1);
    // The topmost widget object at a screen point, or null.
    GameObject* Raycast(glm::vec2 position);
    std::vector<GameObject*> RaycastAll(glm::vec2 position);

    // Keyboard focus; changing it ends the previous field's edit.
    InputField* focusedField() const { return m_Focused.Get(); }
    void SetFocus(InputField* field);
    void TypeText(std::string_view utf8);
    void Backspace();
    void Submit();

    // The controller's selection among the controls (d-pad, left stick, A).
    SelectionNavigator& navigator();

    // Pixels a pressed pointer moves before a drag begins.
    float dragThreshold = 10;

    // Devices to poll each frame (the input module's mouse and touches); empty: injection only.
    using PointerSource = std::function<void(std::vector<PointerSample>&)>;
    void SetPointerSource(PointerSource source) { m_Source = std::move(source); }
    // Feeds a frame of samples: new pointers press, moved ones move, missing or released ones
    // lift; presses that came and went within the frame are replayed in order.
    void ProcessSamples(const std::vector<PointerSample>& samples);

private:
    struct Pointer
    {
        PointerEventData data;
        bool down = false;
        Ref<GameObject> hover;
        Ref<GameObject> clickTarget;
        Ref<GameObject> downTarget;
        Ref<GameObject> dragTarget;
        bool fromDevice = false;
    };
    World& world() const;
    Pointer& PointerFor(int id, glm::vec2 position);
    void UpdateHover(Pointer& p, GameObject* hit);
    void ReplayPresses(const PointerSample& s, bool wasDown);

    World* m_World = nullptr;
    std::map<int, Pointer> m_Pointers;
    Ref<InputField> m_Focused;
    PointerSource m_Source;
    std::unique_ptr<SelectionNavigator> m_Navigator;
};
} // namespace Engine::UI
