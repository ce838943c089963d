#pragma once
// Draws its object's graphic once more behind it, offset by the distance, in the effect colour:
// a drop shadow. One copy where an Outline draws four, for text on a backing that already
// separates it from the scene.
#include "core/ColorFields.h"
#include "core/Fields.h"
#include "core/GlmFields.h"
#include "scene/Behaviour.h"

#include <array>
#include <glm/vec2.hpp>

namespace Engine::UI
{
class Shadow : public Behaviour
{
public:
    const Color& effectColor() const { return m_EffectColor; }
    void SetEffectColor(const Color& c) { m_EffectColor = c; }
    const glm::vec2& effectDistance() const { return m_EffectDistance; }
    void SetEffectDistance(glm::vec2 d) { m_EffectDistance = d; }
    bool useGraphicAlpha() const { return m_UseGraphicAlpha; }

    // Where the copies go, in local units, in drawing order.
    struct Copies
    {
        std::array<glm::vec2, 4> offsets{};
        int count = 0;
    };
    virtual Copies copies() const { return {{m_EffectDistance}, 1}; }

    static void Reflect(Fields<Shadow>& f)
    {
        f.Field("m_EffectColor", &Shadow::m_EffectColor)
            .Field("m_EffectDistance", &Shadow::m_EffectDistance)
            .Field("m_UseGraphicAlpha", &Shadow::m_UseGraphicAlpha);
    }

    Color m_EffectColor{0.0f, 0.0f, 0.0f, 0.5f};
    glm::vec2 m_EffectDistance{1.0f, -1.0f};
    bool m_UseGraphicAlpha = true;
};
} // namespace Engine::UI
