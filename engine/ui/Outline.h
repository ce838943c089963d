#pragma once
// A shadow drawn four times, offset by the distance along both diagonals: an outline.
#include "ui/Shadow.h"

namespace Engine::UI
{
class Outline final : public Shadow
{
public:
    static void Reflect(Fields<Outline>& f) { f.Base<Shadow>(); }
};
} // namespace Engine::UI
