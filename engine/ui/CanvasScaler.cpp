#include "ui/CanvasScaler.h"

#include "scene/ComponentRegistry.h"

#include <algorithm>
#include <cmath>

namespace Engine::UI
{
ENGINE_REGISTER_COMPONENT(Engine::UI::CanvasScaler, "CanvasScaler");

float CanvasScaler::ScaleFor(glm::vec2 screen) const
{
    if (m_UiScaleMode == ScaleMode::ConstantPixelSize || m_ReferenceResolution.x <= 0 ||
        m_ReferenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return m_ScaleFactor > 0 ? m_ScaleFactor : 1;
    // Interpolate in log space so that matching halfway treats doubling and halving alike.
    const float w = std::log2(screen.x / m_ReferenceResolution.x);
    const float h = std::log2(screen.y / m_ReferenceResolution.y);
    const float match = std::clamp(m_MatchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(w + (h - w) * match);
}
} // namespace Engine::UI
