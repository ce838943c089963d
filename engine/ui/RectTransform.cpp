/*
 * Turns anchors, pivot, anchored position and size delta into a rectangle around the pivot and a
 * local position for the Transform. ApplyLayout does this from a parent's rectangle, while
 * SetRootRect takes a size directly. The last written position is remembered, so a direct move of
 * the Transform can be folded back into the anchored position. Layout only flags a size change;
 * RaiseSizeNotice announces it later.
 */
#include "ui/RectTransform.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/Canvas.h"

namespace Engine::UI
{
ENGINE_REGISTER_COMPONENT(Engine::UI::RectTransform, "RectTransform");

// The point anchored positions are measured from: the pivot interpolates between the two anchors.
// For a parent spanning 0 to 200, anchors 0.25 and 0.75 give 50 and 150, and pivot 0.5 gives 100.
glm::vec2 RectTransform::AnchorReference() const
{
    const glm::vec2 pmin = m_ParentRect.min(), psize = m_ParentRect.size();
    const glm::vec2 amin = pmin + psize * m_AnchorMin;
    const glm::vec2 amax = pmin + psize * m_AnchorMax;
    return amin + (amax - amin) * m_Pivot;
}

// Someone moved the Transform directly (game code setting a local or world position):
// keep the move as the new anchored position.
void RectTransform::SyncFromTransform() const
{
    // Before the first write there is no baseline, and the whole local position would count as a
    // move.
    if (!m_HasWritten)
        return;
    const glm::vec3& local = transform().localPosition();
    const glm::vec2 now(local.x, local.y);
    if (now != m_WrittenLocal)
    {
        const_cast<RectTransform*>(this)->m_AnchoredPosition += now - m_WrittenLocal;
        m_WrittenLocal = now;
    }
}

glm::vec2 RectTransform::anchoredPosition() const
{
    SyncFromTransform();
    return m_AnchoredPosition;
}

void RectTransform::SetAnchoredPosition(glm::vec2 v)
{
    SyncFromTransform();
    m_AnchoredPosition = v;
    // Without a parent rectangle the value is only stored, and the next ApplyLayout places the
    // Transform.
    if (m_HasParentRect)
    {
        const glm::vec2 p = AnchorReference() + m_AnchoredPosition;
        glm::vec3 local = transform().localPosition();
        local.x = p.x;
        local.y = p.y;
        transform().SetLocalPosition(local);
        m_WrittenLocal = p;
        m_HasWritten = true;
    }
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    const int i = static_cast<int>(axis);
    const float parentSize = m_HasParentRect ? m_ParentRect.size()[i] : 0.0f;
    // Inverts the size formula of ApplyLayout: parent 200, anchors 0 to 1 and size 150 give a
    // delta of -50.
    m_SizeDelta[i] = size - parentSize * (m_AnchorMax[i] - m_AnchorMin[i]);
}

void RectTransform::SetRect(const Rect& r)
{
    const bool sizeChanged = r.width != m_Rect.width || r.height != m_Rect.height;
    m_Rect = r;
    m_SizeNoticePending = m_SizeNoticePending || sizeChanged;
}

void RectTransform::RaiseSizeNotice()
{
    if (!m_SizeNoticePending)
        return;
    // Cleared before the handlers run, so a size change they cause can set it again.
    m_SizeNoticePending = false;
    rectSizeChanged.Invoke();
    for (IRectSizeListener* listener : gameObject().GetComponents<IRectSizeListener>())
        listener->OnRectTransformDimensionsChange();
}

void RectTransform::ApplyLayout(const Rect& parentRect)
{
    // Must come before the position is written below, or a direct move would be overwritten and
    // lost.
    SyncFromTransform();
    m_ParentRect = parentRect;
    m_HasParentRect = true;
    const glm::vec2 psize = parentRect.size();
    const glm::vec2 size = psize * (m_AnchorMax - m_AnchorMin) + m_SizeDelta;
    const glm::vec2 p = AnchorReference() + m_AnchoredPosition;
    glm::vec3 local = transform().localPosition();
    if (local.x != p.x || local.y != p.y)
    {
        local.x = p.x;
        local.y = p.y;
        transform().SetLocalPosition(local);
    }
    m_WrittenLocal = p;
    m_HasWritten = true;
    SetRect({-m_Pivot.x * size.x, -m_Pivot.y * size.y, size.x, size.y});
}

void RectTransform::SetRootRect(glm::vec2 size)
{
    m_HasParentRect = false;
    m_HasWritten = false;
    m_SizeDelta = size;
    SetRect({-m_Pivot.x * size.x, -m_Pivot.y * size.y, size.x, size.y});
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const
{
    const Transform& t = transform();
    const glm::vec2 lo = m_Rect.min(), hi = m_Rect.max();
    return {t.TransformPoint({lo.x, lo.y, 0}), t.TransformPoint({lo.x, hi.y, 0}),
            t.TransformPoint({hi.x, hi.y, 0}), t.TransformPoint({hi.x, lo.y, 0})};
}

Canvas* RectTransform::canvas() const
{
    return gameObject().GetComponentInParent<Canvas>();
}
} // namespace Engine::UI
