#pragma once
// Sets its canvas's scale factor each layout: constant, or fitting a reference
// resolution to the screen, matching width (0), height (1) or between.
#include "core/Fields.h"
#include "core/GlmFields.h"
#include "scene/Behaviour.h"

#include <glm/vec2.hpp>

namespace Engine::UI
{
enum class ScaleMode : int
{
    ConstantPixelSize = 0,
    ScaleWithScreenSize = 1,
};

class CanvasScaler final : public Behaviour
{
public:
    // The scale factor for a screen of `screen` pixels.
    float ScaleFor(glm::vec2 screen) const;

    static void Reflect(Fields<CanvasScaler>& f)
    {
        f.Field("m_UiScaleMode", &CanvasScaler::m_UiScaleMode)
            .Field("m_ScaleFactor", &CanvasScaler::m_ScaleFactor)
            .Field("m_ReferenceResolution", &CanvasScaler::m_ReferenceResolution)
            .Field("m_MatchWidthOrHeight", &CanvasScaler::m_MatchWidthOrHeight);
    }

    ScaleMode m_UiScaleMode = ScaleMode::ScaleWithScreenSize;
    float m_ScaleFactor = 1;
    glm::vec2 m_ReferenceResolution{1280.0f, 720.0f};
    float m_MatchWidthOrHeight = 0.5f;
};
} // namespace Engine::UI
