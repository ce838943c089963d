#pragma once
// What a component is to the UI system (a graphic, a group, a mask, ...), worked out once per
// component class: the layout and draw passes ask this of every component of every widget each
// frame, where casting each one to each kind would cost more than the drawing.
#include "scene/GameObject.h"

#include <cstdint>

namespace Engine::UI
{
enum ComponentKind : uint16_t
{
    KindCanvas = 1 << 0,
    KindRectTransform = 1 << 1,
    KindContentSizeFitter = 1 << 2,
    KindLayoutGroup = 1 << 3,
    KindCanvasGroup = 1 << 4,
    KindSelectable = 1 << 5,
    KindRectMask2D = 1 << 6,
    KindGraphic = 1 << 7,
    KindInputField = 1 << 8,
    KindShadow = 1 << 9, // an Outline is one too
    KindLayoutElement = 1 << 10,
    KindText = 1 << 11,
};

// The kinds a component's class has (a Button is a Selectable; an Image a Graphic).
uint16_t KindsOf(const Component& component);

// Every kind among the object's components, to skip asking for those it has none of.
inline uint16_t KindsOn(const GameObject& go)
{
    uint16_t kinds = 0;
    for (const auto& c : go.components())
        kinds |= KindsOf(*c);
    return kinds;
}

// As GameObject::GetComponent / GetComponents for the types above, `kind` naming T.
// `present` (from KindsOn) skips the search on objects without the kind.
template <typename T> T* FirstOfKind(const GameObject& go, ComponentKind kind, uint16_t present = 0xFFFF)
{
    if (!(present & kind))
        return nullptr;
    for (const auto& c : go.components())
        if ((KindsOf(*c) & kind) && !c->isDestroyed())
            return static_cast<T*>(c.get());
    return nullptr;
}
// By index: `f` may add components.
template <typename T, typename F>
void ForEachOfKind(const GameObject& go, ComponentKind kind, F&& f, uint16_t present = 0xFFFF)
{
    if (!(present & kind))
        return;
    const auto& components = go.components();
    for (size_t i = 0; i < components.size(); ++i)
        if (Component* c = components[i].get(); (KindsOf(*c) & kind) && !c->isDestroyed())
            f(*static_cast<T*>(c));
}
} // namespace Engine::UI
