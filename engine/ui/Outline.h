#pragma once
// Draws its object's graphic four more times behind it, offset by the distance, in the effect colour.
#include "core/ColorFields.h"
#include "core/Fields.h"
#include "core/GlmFields.h"
#include "scene/Behaviour.h"

#include <glm/vec2.hpp>

namespace Engine::UI
{
class Outline final : public Behaviour
{
public:
    const Color& effectColor() const { return m_EffectColor; }
    void SetEffectColor(const Color& c) { m_EffectColor = c; }
    const glm::vec2& effectDistance() const { return m_EffectDistance; }
    void SetEffectDistance(glm::vec2 d) { m_EffectDistance = d; }
    bool useGraphicAlpha() const { return m_UseGraphicAlpha; }

    static void Reflect(Fields<Outline>& f)
    {
        f.Field("m_EffectColor", &Outline::m_EffectColor)
            .Field("m_EffectDistance", &Outline::m_EffectDistance)
            .Field("m_UseGraphicAlpha", &Outline::m_UseGraphicAlpha);
    }

    Color m_EffectColor{0.0f, 0.0f, 0.0f, 0.5f};
    glm::vec2 m_EffectDistance{1.0f, -1.0f};
    bool m_UseGraphicAlpha = true;
};
} // namespace Engine::UI
