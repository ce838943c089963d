/*
 * Turns each frame's pointer samples into down, move and up calls, and those into hover, click,
 * drag and focus events on components. OnInput gathers the samples, ProcessSamples compares them
 * with the pointers kept in m_Pointers, and PointerDown picks the targets that PointerMove and
 * PointerUp later serve. Targets come from a raycast followed by a climb through the parents. Text
 * entry goes to the single field in m_Focused. The world must be bound, through Of or OnInput,
 * before raycasts or navigation are used.
 */
#include "ui/EventSystem.h"

#include "core/Errors.h"
#include "input/InputSystem.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "ui/Graphic.h"
#include "ui/InputField.h"
#include "ui/SelectionNavigator.h"
#include "ui/UISystem.h"

#include <glm/geometric.hpp>

namespace Engine::UI
{
namespace
{
// The nearest enabled component implementing I at or above `object`, and the object carrying it.
template <typename I> I* FindHandler(GameObject* object, GameObject** owner = nullptr)
{
    for (Transform* t = object ? &object->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject().components())
        {
            // A disabled handler is passed over, so the event can reach another one higher up.
            if (c->isDestroyed() || !c->isActiveAndEnabled())
                continue;
            if (auto* handler = dynamic_cast<I*>(c.get()))
            {
                if (owner)
                    *owner = &t->gameObject();
                return handler;
            }
        }
    return nullptr;
}

// The tag is read for its type alone; callers pass a null pointer.
GameObject* HandlerObject(GameObject* object, auto* tag)
{
    GameObject* owner = nullptr;
    FindHandler<std::remove_pointer_t<decltype(tag)>>(object, &owner);
    return owner;
}

// Looks on this object without climbing, for targets already chosen and for hover, where each
// ancestor is visited in turn.
template <typename I> I* HandlerOn(GameObject* object)
{
    if (!object)
        return nullptr;
    for (const auto& c : object->components())
        if (!c->isDestroyed() && c->isActiveAndEnabled())
            if (auto* handler = dynamic_cast<I*>(c.get()))
                return handler;
    return nullptr;
}
} // namespace

EventSystem::EventSystem() = default;
EventSystem::~EventSystem() = default;

SelectionNavigator& EventSystem::navigator()
{
    // Made on first use because it needs the world, which is not bound at construction.
    if (!m_Navigator)
        m_Navigator = std::make_unique<SelectionNavigator>(world());
    return *m_Navigator;
}

EventSystem& EventSystem::Of(World& world)
{
    EventSystem& es = world.System<EventSystem>();
    es.m_World = &world;
    return es;
}

EventSystem& EventSystem::current()
{
    return Of(World::Current());
}

World& EventSystem::world() const
{
    if (!m_World)
        throw InvalidOperationError(
            "[ui] event system used before it was bound to a world: get it with EventSystem::Of(world)");
    return *m_World;
}

void EventSystem::OnInput(World& w)
{
    m_World = &w;
    std::vector<PointerSample> samples;
    // A custom source replaces the devices entirely, so the wheel is not read either.
    if (m_Source)
        m_Source(samples);
    else if (InputSystem* input = w.FindSystem<InputSystem>())
    {
        // The mouse (left button) and every finger; a lifted finger is simply absent.
        if (input->mousePresent())
            samples.push_back(
                {-1, input->mousePosition(), input->GetMouseButton(0), input->GetMouseButtonPresses(0)});
        if (input->mousePresent() && input->mouseScrollDelta() != glm::vec2(0.0f))
            Scroll(input->mousePosition(), input->mouseScrollDelta());
        for (const Touch& t : input->touches())
            if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
                samples.push_back({t.fingerId, t.position, true});
    }
    else
        return;
    // Pointers go first, so navigation sees the focus and hover that this frame's clicks left
    // behind.
    ProcessSamples(samples);
    if (InputSystem* input = w.FindSystem<InputSystem>())
        navigator().Step(*input);
}

void EventSystem::OnSceneUnloading(World&)
{
    // Dropped silently: no up, exit or end-edit event reaches objects that are about to go.
    m_Pointers.clear();
    m_Focused.Reset();
}

void EventSystem::ProcessSamples(const std::vector<PointerSample>& samples)
{
    // Collected before any press is handled, as the calls below change p.down. A sample with
    // presses counts as present, because ReplayPresses sends the release itself.
    std::vector<int> lifted;
    for (auto& [id, p] : m_Pointers)
    {
        if (!p.fromDevice)
            continue; // injected by hand; only the injector lifts it
        bool present = false;
        for (const PointerSample& s : samples)
            present = present || (s.pointerId == id && (s.down || s.presses > 0));
        if (p.down && !present)
            lifted.push_back(id);
    }
    for (const PointerSample& s : samples)
    {
        // From now on the pointer belongs to the samples and is lifted once they stop reporting it
        // pressed.
        m_Pointers[s.pointerId].fromDevice = true;
        auto it = m_Pointers.find(s.pointerId);
        const bool wasDown = it != m_Pointers.end() && it->second.down;
        // The held state alone can hide presses: down last frame and down now with one press means
        // a release and a new press in between. An ordinary first press, held and counted once,
        // takes the next branch.
        if (s.presses > 0 && (wasDown || !s.down || s.presses > 1))
            ReplayPresses(s, wasDown);
        else if (s.down && !wasDown)
            PointerDown(s.pointerId, s.position);
        else if (it == m_Pointers.end() || it->second.data.position != s.position)
            PointerMove(s.pointerId, s.position);
    }
    for (int id : lifted)
    {
        // A mouse reported as up is released at its new position; a finger missing from the
        // samples is released where it was last seen.
        const glm::vec2 at = m_Pointers[id].data.position;
        glm::vec2 last = at;
        for (const PointerSample& s : samples)
            if (s.pointerId == id)
                last = s.position;
        PointerUp(id, last);
    }
    // Fingers that lifted are forgotten; the mouse stays known for hover queries.
    for (auto it = m_Pointers.begin(); it != m_Pointers.end();)
    {
        bool seen = it->first == -1 || !it->second.fromDevice;
        for (const PointerSample& s : samples)
            seen = seen || s.pointerId == it->first;
        it = (!seen && !it->second.down) ? m_Pointers.erase(it) : std::next(it);
    }
}

void EventSystem::ReplayPresses(const PointerSample& s, bool wasDown)
{
    // Each press this frame follows a release: the one that ended a held press, then the
    // quick ones between. Every quick press is a click of its own.
    if (wasDown)
        PointerUp(s.pointerId, s.position);
    // Three presses ending held give down, up, down, up, down; ending released adds a final up.
    for (int i = 0; i < s.presses; ++i)
    {
        PointerDown(s.pointerId, s.position);
        if (i + 1 < s.presses || !s.down)
            PointerUp(s.pointerId, s.position);
    }
}

EventSystem::Pointer& EventSystem::PointerFor(int id, glm::vec2 position)
{
    Pointer& p = m_Pointers[id];
    p.data.pointerId = id;
    // Must be computed before the stored position is overwritten.
    p.data.delta = position - p.data.position;
    p.data.position = position;
    return p;
}

std::vector<GameObject*> EventSystem::RaycastAll(glm::vec2 position)
{
    std::vector<GameObject*> objects;
    for (Graphic* g : UISystem::Of(world()).RaycastAll(position))
        objects.push_back(&g->gameObject());
    return objects;
}

GameObject* EventSystem::Raycast(glm::vec2 position)
{
    // Hits come topmost first, so the front one takes the pointer.
    std::vector<Graphic*> hits = UISystem::Of(world()).RaycastAll(position);
    return hits.empty() ? nullptr : &hits.front()->gameObject();
}

bool EventSystem::IsPointerOverGameObject(int pointerId)
{
    auto it = m_Pointers.find(pointerId);
    if (it == m_Pointers.end())
        return false;
    // Casts again at the last known position instead of trusting the stored hover, since objects
    // may have moved since.
    return Raycast(it->second.data.position) != nullptr;
}

void EventSystem::UpdateHover(Pointer& p, GameObject* hit)
{
    GameObject* previous = p.hover.Get();
    if (previous == hit)
        return;
    // Exit the old chain up to the shared ancestor, enter the new one.
    auto chain = [](GameObject* o)
    {
        std::vector<GameObject*> v;
        for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
            v.push_back(&t->gameObject());
        return v;
    };
    // Moving from C in A/B/C to D in A/D exits C and B, then enters D; A hears nothing.
    const std::vector<GameObject*> oldChain = chain(previous), newChain = chain(hit);
    auto contains = [](const std::vector<GameObject*>& v, GameObject* o)
    { return std::find(v.begin(), v.end(), o) != v.end(); };
    p.hover = hit;
    p.data.pointerEnter = hit;
    for (GameObject* o : oldChain)
        if (!contains(newChain, o))
            if (auto* h = HandlerOn<IPointerExitHandler>(o))
                h->OnPointerExit(p.data);
    for (GameObject* o : newChain)
        if (!contains(oldChain, o))
            if (auto* h = HandlerOn<IPointerEnterHandler>(o))
                h->OnPointerEnter(p.data);
}

void EventSystem::PointerDown(int pointerId, glm::vec2 position)
{
    Pointer& p = PointerFor(pointerId, position);
    // A press is not a movement, so the jump from the pointer's previous place is discarded.
    p.data.delta = {0, 0};
    GameObject* hit = Raycast(position);
    UpdateHover(p, hit);
    p.down = true;
    p.data.pressPosition = position;
    p.data.dragging = false;
    p.data.used = false;

    // A press anywhere but on the focused field ends its edit.
    InputField* focused = m_Focused.Get();
    // Searched upwards, so pressing a child of the focused field keeps the edit going.
    GameObject* fieldObject = HandlerObject(hit, static_cast<InputField*>(nullptr));
    if (focused && (!fieldObject || fieldObject != &focused->gameObject()))
        SetFocus(nullptr);

    GameObject* downObject = nullptr;
    if (auto* h = FindHandler<IPointerDownHandler>(hit, &downObject))
        h->OnPointerDown(p.data);
    // The down, click and drag targets are found separately and may differ: a button inside a
    // draggable panel takes the click while the panel takes the drag.
    p.downTarget = downObject;
    GameObject* clickObject = HandlerObject(hit, static_cast<IPointerClickHandler*>(nullptr));
    p.clickTarget = clickObject;
    p.data.pointerPress = clickObject ? clickObject : downObject;
    p.dragTarget = HandlerObject(hit, static_cast<IDragHandler*>(nullptr));
}

void EventSystem::PointerMove(int pointerId, glm::vec2 position)
{
    Pointer& p = PointerFor(pointerId, position);
    UpdateHover(p, Raycast(position));
    GameObject* drag = p.dragTarget.Get();
    if (!p.down || !drag)
        return;
    // Measured from the press position, so slow movement adds up over several frames. The move
    // that crosses the threshold sends both the begin and the first drag.
    if (!p.data.dragging && glm::length(position - p.data.pressPosition) >= dragThreshold)
    {
        p.data.dragging = true;
        if (auto* h = HandlerOn<IBeginDragHandler>(drag))
            h->OnBeginDrag(p.data);
    }
    // The target is read again because OnBeginDrag may have changed it.
    if (p.data.dragging)
        if (auto* h = HandlerOn<IDragHandler>(p.dragTarget.Get()))
            h->OnDrag(p.data);
}

void EventSystem::PointerUp(int pointerId, glm::vec2 position)
{
    Pointer& p = PointerFor(pointerId, position);
    // A release without a press sends no events, though the position is already updated.
    if (!p.down)
        return;
    p.down = false;
    GameObject* hit = Raycast(position);
    if (auto* h = HandlerOn<IPointerUpHandler>(p.downTarget.Get()))
        h->OnPointerUp(p.data);
    // A click needs the release over the object that took the press, and no drag.
    GameObject* releaseClick = HandlerObject(hit, static_cast<IPointerClickHandler*>(nullptr));
    if (!p.data.dragging && p.clickTarget && releaseClick == p.clickTarget.Get())
        if (auto* h = HandlerOn<IPointerClickHandler>(releaseClick))
            h->OnPointerClick(p.data);
    if (p.data.dragging)
        if (auto* h = HandlerOn<IEndDragHandler>(p.dragTarget.Get()))
            h->OnEndDrag(p.data);
    // Cleared only after the handlers have run, so up and end-drag handlers can still tell that
    // this was a drag.
    p.data.dragging = false;
    p.clickTarget.Reset();
    p.downTarget.Reset();
    p.dragTarget.Reset();
    p.data.pointerPress.Reset();
    // A lifted finger no longer hovers anything.
    if (pointerId != -1)
        UpdateHover(p, nullptr);
}

void EventSystem::Click(glm::vec2 position, int pointerId)
{
    PointerDown(pointerId, position);
    PointerUp(pointerId, position);
}

void EventSystem::Scroll(glm::vec2 position, glm::vec2 delta)
{
    // Uses event data of its own, so scrolling leaves the pointer's press, drag and hover state
    // untouched.
    PointerEventData data;
    data.position = position;
    data.scrollDelta = delta;
    GameObject* hit = Raycast(position);
    data.pointerEnter = hit;
    if (IScrollHandler* handler = FindHandler<IScrollHandler>(hit))
        handler->OnScroll(data);
}

void EventSystem::SetFocus(InputField* field)
{
    InputField* previous = m_Focused.Get();
    if (previous == field)
        return;
    // Stored before the callbacks, so an onEndEdit listener that asks for the focus already sees
    // the new field. That event fires on every loss of focus here, even when the text is
    // unchanged.
    m_Focused = field;
    if (previous)
    {
        previous->SetFocusedFlag(false);
        previous->onEndEdit.Invoke(previous->text());
    }
    if (field)
        field->SetFocusedFlag(true);
}

void EventSystem::TypeText(std::string_view utf8)
{
    // Without a focused field, typing, Backspace and Submit do nothing.
    if (InputField* f = m_Focused.Get())
        f->AppendText(utf8);
}

void EventSystem::Backspace()
{
    if (InputField* f = m_Focused.Get())
        f->Backspace();
}

void EventSystem::Submit()
{
    if (InputField* f = m_Focused.Get())
        f->Submit();
}
} // namespace Engine::UI
