/*
 * Turns pointer drags and wheel turns into a bounded shift of the content rectangle. Both handlers
 * reduce their input to a delta in canvas units and pass it to ScrollBy, which clamps against
 * travel() and writes the content's anchored position.
 */
#include "ui/ScrollRect.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/Canvas.h"

#include <algorithm>

ENGINE_REGISTER_COMPONENT(Engine::UI::ScrollRect, "ScrollRect");

namespace Engine::UI
{
float ScrollRect::CanvasScale() const
{
    const RectTransform* rect = GetComponent<RectTransform>();
    const Canvas* canvas = rect ? rect->canvas() : nullptr;
    // Falling back to 1 keeps OnDrag's division valid without a canvas or with a zero scale.
    return canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
}

glm::vec2 ScrollRect::travel() const
{
    const RectTransform* viewport = GetComponent<RectTransform>();
    if (!viewport || !m_Content)
        return glm::vec2(0.0f);
    return glm::max(m_Content->rect().size() - viewport->rect().size(), glm::vec2(0.0f));
}

void ScrollRect::ScrollBy(glm::vec2 delta)
{
    if (!m_Content)
        return;
    glm::vec2 position = m_Content->anchoredPosition();
    const glm::vec2 limit = travel();
    // Content 500 high in a viewport 200 high gives limit.y = 300, so y stays in 0..300.
    if (m_Horizontal)
        position.x = std::clamp(position.x + delta.x, -limit.x, 0.0f);
    if (m_Vertical)
        position.y = std::clamp(position.y + delta.y, 0.0f, limit.y);
    m_Content->SetAnchoredPosition(position);
}

void ScrollRect::OnDrag(PointerEventData& data)
{
    ScrollBy(data.delta / CanvasScale());
}

void ScrollRect::OnScroll(PointerEventData& data)
{
    // Turning the wheel away from the player shows what is above.
    ScrollBy(glm::vec2(data.scrollDelta.x, -data.scrollDelta.y) * m_ScrollSensitivity);
}
} // namespace Engine::UI
