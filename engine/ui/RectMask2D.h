#pragma once
// Clips everything below it to its rectangle, for drawing and for the pointer
// (scrolling lists, panels that slide in).
#include "core/Fields.h"
#include "scene/Behaviour.h"

namespace Engine::UI
{
class RectMask2D final : public Behaviour
{
public:
    static void Reflect(Fields<RectMask2D>&) {}
};
} // namespace Engine::UI
