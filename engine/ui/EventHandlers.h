#pragma once
// Pointer events a component can take by deriving from these. The event system sends
// each to the nearest component at or above the object under the pointer.
#include "scene/Ref.h"

#include <glm/vec2.hpp>

namespace Engine
{
class GameObject;
}

namespace Engine::UI
{
struct PointerEventData
{
    int pointerId = -1;       // -1: the mouse (left button); 0, 1, ...: touch fingers
    glm::vec2 position{0.0f}; // screen pixels from the lower-left corner
    glm::vec2 delta{0.0f};    // since the last event of this pointer
    glm::vec2 pressPosition{0.0f};
    glm::vec2 scrollDelta{0.0f}; // wheel notches, for OnScroll
    bool dragging = false;
    Ref<GameObject> pointerEnter; // topmost object under the pointer
    Ref<GameObject> pointerPress; // object that took the press
    bool used = false;
};

class IPointerDownHandler
{
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler
{
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
// Press and release over the same object, without a drag in between.
class IPointerClickHandler
{
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IPointerEnterHandler
{
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler
{
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
// A drag starts once the pointer moves past the event system's threshold while pressed.
class IBeginDragHandler
{
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler
{
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler
{
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
// The mouse wheel over the object.
class IScrollHandler
{
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& data) = 0;
};
} // namespace Engine::UI
