#pragma once
// A shadow drawn four times, offset by the distance along both diagonals: an outline.
#include "ui/Shadow.h"

namespace Engine::UI
{
class Outline final : public Shadow
{
public:
    Copies copies() const override
    {
        const glm::vec2 d = m_EffectDistance;
        return {{glm::vec2(d.x, d.y), glm::vec2(d.x, -d.y), glm::vec2(-d.x, d.y), glm::vec2(-d.x, -d.y)}, 4};
    }

    static void Reflect(Fields<Outline>& f) { f.Base<Shadow>(); }
};
} // namespace Engine::UI
