#pragma once
// Moves a selection among the controls a player can see and press, by direction: a
// controller's d-pad, or its left stick pushed past half way (repeating while held). The
// controller's A presses the selected control. A control counts while it is interactable and
// is what a pointer at its centre would hit (so a popup in front hides what lies behind it).
// The selected control shows its highlighted tint and the UI system draws a frame round it.
// When the selection goes (its panel closed), the control selected last on what is showing
// now takes it, else the one nearest the screen's centre. Pointer use drops the selection; the
// pad brings it back. The event system owns one per world.
#include "scene/Ref.h"

#include <glm/vec2.hpp>
#include <optional>
#include <vector>

namespace Engine
{
class InputSystem;
class World;
} // namespace Engine

namespace Engine::UI
{
class Selectable;
class UISystem;

class SelectionNavigator
{
public:
    static constexpr float STICK_THRESHOLD = 0.5f;
    static constexpr float REPEAT_DELAY = 0.45f;    // seconds a held direction waits before repeating
    static constexpr float REPEAT_INTERVAL = 0.18f; // then seconds between moves

    explicit SelectionNavigator(World& world) : m_World(world) {}

    Selectable* selected() const { return m_Selected.Get(); }
    // Null clears the selection.
    void Select(Selectable* selectable);
    // To the nearest control in that direction (screen pixels, y up); with nothing selected, to
    // the default one (see above). False when nothing lies that way.
    bool Move(glm::vec2 direction);
    // Presses the selected control as a click would (a button's onClick, a toggle's flip, a
    // text field's focus). False when nothing is selected or it cannot be pressed now.
    bool Press();
    // The controls that can be selected now, top to bottom, then left to right.
    std::vector<Selectable*> Candidates() const;
    // Where a control's centre is on the screen, if it is drawn.
    std::optional<glm::vec2> ScreenCentre(const Selectable& selectable) const;

    // One input step (from the event system, after the pointers).
    void Step(const InputSystem& input);

private:
    bool IsCandidate(const Selectable& selectable) const;
    void KeepSelectionValid();
    std::optional<glm::vec2> HeldDirection(const InputSystem& input) const;
    bool PointerUsed(const InputSystem& input);
    Selectable* DefaultSelection() const;

    World& m_World;
    Ref<Selectable> m_Selected;
    std::vector<Ref<Selectable>> m_History; // selected before, the latest first
    bool m_PadInUse = false;
    glm::vec2 m_HeldDirection{0.0f};
    double m_NextRepeat = 0;
    double m_NextDefaultSearch = 0; // with nothing to select (a match under way), look now and then
    glm::vec2 m_LastMouse{0.0f};
};
} // namespace Engine::UI
