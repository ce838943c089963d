/*
 * Keeps one selected control for pad input and moves it by screen geometry. Step sets the order:
 * pointer use drops the selection, one that no longer qualifies is replaced, a held direction
 * moves it, and the press button acts last. IsCandidate is the shared test for moving, pressing
 * and keeping, so a covered or off-screen control fails all three alike. m_Selected changes only
 * in Select, which keeps the control's own flag and the history in step with it.
 */
#include "ui/SelectionNavigator.h"

#include "input/InputSystem.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "ui/Button.h"
#include "ui/EventSystem.h"
#include "ui/InputField.h"
#include "ui/RectTransform.h"
#include "ui/Selectable.h"
#include "ui/Toggle.h"
#include "ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

namespace Engine::UI
{
namespace
{
constexpr KeyCode kPress = KeyCode::JoystickButton0; // A
constexpr KeyCode kDpadUp = KeyCode::JoystickButton11;
constexpr KeyCode kDpadDown = KeyCode::JoystickButton12;
constexpr KeyCode kDpadLeft = KeyCode::JoystickButton13;
constexpr KeyCode kDpadRight = KeyCode::JoystickButton14;
constexpr size_t kHistorySize = 16;

// One of the four screen directions, or zero.
glm::vec2 Cardinal(glm::vec2 v)
{
    if (v == glm::vec2(0.0f))
        return v;
    // A tie goes to the vertical axis: (1, 1) gives (0, 1), so a d-pad diagonal moves up or down.
    return std::fabs(v.x) > std::fabs(v.y) ? glm::vec2(v.x > 0 ? 1 : -1, 0) : glm::vec2(0, v.y > 0 ? 1 : -1);
}

// Climbs the parent chain from object. A null object matches nothing, so a raycast without a hit
// rejects the control.
bool IsAtOrBelow(const GameObject* object, const GameObject& root)
{
    for (const Transform* t = object ? &object->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &root)
            return true;
    return false;
}
} // namespace

void SelectionNavigator::Select(Selectable* selectable)
{
    Selectable* previous = m_Selected.Get();
    if (previous == selectable)
        return;
    if (previous)
        previous->SetSelected(false);
    m_Selected = selectable;
    // Clearing leaves the history alone, so DefaultSelection can still go back to the control just
    // dropped.
    if (!selectable)
        return;
    selectable->SetSelected(true);
    // Drops dead references and the control's old place before it goes to the front, so no control
    // is listed twice. With one insert per call, a single pop_back is enough to hold the limit.
    std::erase_if(m_History, [selectable](const Ref<Selectable>& r) { return !r || r.Get() == selectable; });
    m_History.insert(m_History.begin(), Ref<Selectable>(selectable));
    if (m_History.size() > kHistorySize)
        m_History.pop_back();
}

std::optional<glm::vec2> SelectionNavigator::ScreenCentre(const Selectable& selectable) const
{
    const RectTransform* rect = selectable.GetComponent<RectTransform>();
    if (!rect)
        return std::nullopt;
    return UISystem::Of(m_World).LocalToScreen(*rect, rect->rect().center());
}

bool SelectionNavigator::IsCandidate(const Selectable& s) const
{
    if (s.isDestroyed() || !s.isActiveAndEnabled() || !s.IsInteractable() || !s.navigable())
        return false;
    const std::optional<glm::vec2> centre = ScreenCentre(s);
    if (!centre)
        return false;
    const glm::vec2 screen = UISystem::Of(m_World).screenSize();
    if (centre->x < 0 || centre->y < 0 || centre->x > screen.x || centre->y > screen.y)
        return false;
    // The hit may be a child, such as a label on a button, so anything below the control counts as
    // the control.
    return IsAtOrBelow(EventSystem::Of(m_World).Raycast(*centre), s.gameObject());
}

std::vector<Selectable*> SelectionNavigator::Candidates() const
{
    // Centres and raycasts below depend on the rectangles, so the layout has to run first.
    UISystem::Of(m_World).Layout();
    std::vector<std::pair<glm::vec2, Selectable*>> found;
    // Dereferencing the centre is valid here because IsCandidate has already rejected controls
    // without one.
    for (Selectable* s : m_World.FindObjectsOfType<Selectable>())
        if (IsCandidate(*s))
            found.emplace_back(*ScreenCentre(*s), s);
    // Screen y points up, so the larger y sorts first; equal heights go by smaller x.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b)
                     { return a.first.y != b.first.y ? a.first.y > b.first.y : a.first.x < b.first.x; });
    std::vector<Selectable*> result;
    for (const auto& [centre, s] : found)
        result.push_back(s);
    return result;
}

Selectable* SelectionNavigator::DefaultSelection() const
{
    const std::vector<Selectable*> all = Candidates();
    // The history is newest first, so the first entry that is still a candidate is the most recent
    // usable one.
    for (const Ref<Selectable>& before : m_History)
        if (before && std::find(all.begin(), all.end(), before.Get()) != all.end())
            return before.Get();
    const glm::vec2 centre = UISystem::Of(m_World).screenSize() * 0.5f;
    Selectable* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (Selectable* s : all)
    {
        const float d = glm::distance(*ScreenCentre(*s), centre);
        if (d < bestDistance)
            best = s, bestDistance = d;
    }
    return best;
}

bool SelectionNavigator::Move(glm::vec2 direction)
{
    m_PadInUse = true;
    Selectable* current = m_Selected.Get();
    // Without a usable selection the move only picks the default; the direction is not applied on
    // top of it.
    if (!current || !IsCandidate(*current))
    {
        Select(DefaultSelection());
        return m_Selected.Get() != nullptr;
    }
    if (glm::dot(direction, direction) < 1e-8f)
        return false;
    const glm::vec2 dir = glm::normalize(direction);
    const glm::vec2 from = *ScreenCentre(*current);
    Selectable* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Selectable* s : Candidates())
    {
        if (s == current)
            continue;
        const glm::vec2 d = *ScreenCentre(*s) - from;
        // Splits the offset into pixels along the direction and pixels to its side. Controls
        // behind, or less than a pixel ahead, are dropped by the test on along.
        const float along = glm::dot(d, dir);
        const float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // Within about 63 degrees of the direction; a control straight ahead beats a nearer one aside.
        if (along < 1.0f || across > along * 2.0f)
            continue;
        // Sideways distance costs double. A control 100 ahead and 0 aside scores 100, while one 60
        // ahead and 30 aside scores 120 and loses although it is nearer.
        const float score = along + across * 2.0f;
        if (score < bestScore)
            best = s, bestScore = score;
    }
    if (!best)
        return false;
    Select(best);
    return true;
}

bool SelectionNavigator::Press()
{
    Selectable* s = m_Selected.Get();
    if (!s || !IsCandidate(*s))
        return false;
    // Each kind of control has its own action; a Selectable of another kind reports false and
    // nothing happens.
    if (auto* button = dynamic_cast<Button*>(s))
        button->Press();
    else if (auto* toggle = dynamic_cast<Toggle*>(s))
        toggle->SetIsOn(!toggle->isOn());
    else if (auto* field = dynamic_cast<InputField*>(s))
        EventSystem::Of(m_World).SetFocus(field);
    else
        return false;
    return true;
}

void SelectionNavigator::KeepSelectionValid()
{
    Selectable* s = m_Selected.Get();
    if (s && IsCandidate(*s))
        return;
    // The panel changed under the selection (or nothing was there to select while the pad is used).
    Select(nullptr);
    // Pointer users get no automatic selection. Unscaled time keeps the search going while game
    // time is slowed or stopped.
    const double now = m_World.clock().unscaledTime;
    if (!m_PadInUse || now < m_NextDefaultSearch)
        return;
    Select(DefaultSelection());
    // A search lays out the UI and raycasts for controls, so after finding nothing it waits a
    // quarter of a second before trying again.
    if (!m_Selected)
        m_NextDefaultSearch = now + 0.25;
}

std::optional<glm::vec2> SelectionNavigator::HeldDirection(const InputSystem& input) const
{
    // Opposite buttons cancel out, which leaves the stick to decide.
    const glm::vec2 dpad((input.GetKey(kDpadRight) ? 1.0f : 0.0f) - (input.GetKey(kDpadLeft) ? 1.0f : 0.0f),
                         (input.GetKey(kDpadUp) ? 1.0f : 0.0f) - (input.GetKey(kDpadDown) ? 1.0f : 0.0f));
    if (dpad != glm::vec2(0.0f))
        return Cardinal(dpad);
    const glm::vec2 stick = input.GetStick(0);
    if (glm::length(stick) >= STICK_THRESHOLD)
        return Cardinal(stick);
    return std::nullopt;
}

bool SelectionNavigator::PointerUsed(const InputSystem& input)
{
    const glm::vec2 mouse = input.mousePosition();
    const bool moved = mouse != m_LastMouse;
    // Stored before any return, so a movement is reported once and not again on the next step.
    m_LastMouse = mouse;
    if (input.GetMouseButtonDown(0) || (moved && input.mousePresent()))
        return true;
    for (const Touch& t : input.touches())
        if (t.phase == TouchPhase::Began)
            return true;
    return false;
}

void SelectionNavigator::Step(const InputSystem& input)
{
    if (PointerUsed(input))
    {
        m_PadInUse = false;
        Select(nullptr);
    }
    if (m_PadInUse || m_Selected)
        KeepSelectionValid();

    const std::optional<glm::vec2> held = HeldDirection(input);
    const double now = m_World.clock().unscaledTime;
    // Letting go resets the stored direction, so pressing the same way again moves at once instead
    // of waiting for a repeat.
    if (!held)
        m_HeldDirection = glm::vec2(0.0f);
    else if (*held != m_HeldDirection)
    {
        m_HeldDirection = *held;
        // A direction held from 0 s moves at about 0, 0.45, 0.63 and 0.81 s: one long wait, then
        // the shorter interval.
        m_NextRepeat = now + REPEAT_DELAY;
        Move(*held);
    }
    else if (now >= m_NextRepeat)
    {
        m_NextRepeat = now + REPEAT_INTERVAL;
        Move(*held);
    }

    if (input.GetKeyDown(kPress))
    {
        m_PadInUse = true;
        if (!Press() && !m_Selected)
            Move(glm::vec2(0.0f)); // the first press shows where the selection is
    }
}
} // namespace Engine::UI
