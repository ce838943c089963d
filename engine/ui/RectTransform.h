#pragma once
// A widget's rectangle inside its parent's: anchors, pivot, anchored position and size
// delta, as canvas units with y up. The layout pass (UISystem) computes `rect()` and
// writes the pivot's place into the Transform's local position, so Transform positions
// under a screen canvas are screen pixels. Scale and rotation are the Transform's;
// sibling order is the Transform's children order and decides draw order.
#include "core/Event.h"
#include "core/Fields.h"
#include "core/GlmFields.h"
#include "scene/Component.h"
#include "ui/FillGeometry.h"

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Engine::UI
{
class Canvas;

enum class Axis : int
{
    Horizontal = 0,
    Vertical = 1,
};

// Components on the same object that want to hear about a new rectangle size.
class IRectSizeListener
{
public:
    virtual ~IRectSizeListener() = default;
    virtual void OnRectTransformDimensionsChange() = 0;
};

class RectTransform final : public Component
{
public:
    const glm::vec2& anchorMin() const { return m_AnchorMin; }
    const glm::vec2& anchorMax() const { return m_AnchorMax; }
    const glm::vec2& pivot() const { return m_Pivot; }
    const glm::vec2& sizeDelta() const { return m_SizeDelta; }
    glm::vec2 anchoredPosition() const;
    void SetAnchorMin(glm::vec2 v) { m_AnchorMin = v; }
    void SetAnchorMax(glm::vec2 v) { m_AnchorMax = v; }
    void SetAnchors(glm::vec2 min, glm::vec2 max) { m_AnchorMin = min, m_AnchorMax = max; }
    void SetPivot(glm::vec2 v) { m_Pivot = v; }
    void SetSizeDelta(glm::vec2 v) { m_SizeDelta = v; }
    // Moves the Transform at once when the parent rectangle is known.
    void SetAnchoredPosition(glm::vec2 v);
    // Sets sizeDelta so the rectangle gets `size` along the axis with the current anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle in this object's own space (the pivot at the origin), as of the last layout.
    const Rect& rect() const { return m_Rect; }
    // Lower-left, upper-left, upper-right, lower-right, in world space (screen pixels under a screen canvas).
    std::array<glm::vec3, 4> GetWorldCorners() const;
    // The nearest canvas at or above this object.
    Canvas* canvas() const;

    // Raised when a layout gives the rectangle a new size (also to IRectSizeListener components),
    // after the layout pass, so handlers may change the hierarchy.
    Event<> rectSizeChanged;
    // Whether the last layout changed the size; RaiseSizeNotice sends the notice and clears it.
    bool sizeNoticePending() const { return m_SizeNoticePending; }
    void RaiseSizeNotice();

    // Layout pass: computes the rectangle from the parent's and places the Transform.
    void ApplyLayout(const Rect& parentRect);
    // Roots (canvases) get their rectangle directly.
    void SetRootRect(glm::vec2 size);

    static void Reflect(Fields<RectTransform>& f)
    {
        f.Field("m_AnchorMin", &RectTransform::m_AnchorMin)
            .Field("m_AnchorMax", &RectTransform::m_AnchorMax)
            .Field("m_Pivot", &RectTransform::m_Pivot)
            .Field("m_AnchoredPosition", &RectTransform::m_AnchoredPosition)
            .Field("m_SizeDelta", &RectTransform::m_SizeDelta);
    }

    glm::vec2 m_AnchorMin{0.5f, 0.5f};
    glm::vec2 m_AnchorMax{0.5f, 0.5f};
    glm::vec2 m_Pivot{0.5f, 0.5f};
    glm::vec2 m_AnchoredPosition{0.0f, 0.0f};
    glm::vec2 m_SizeDelta{100.0f, 100.0f};

private:
    glm::vec2 AnchorReference() const;
    void SyncFromTransform() const;
    void SetRect(const Rect& r);

    Rect m_Rect;
    Rect m_ParentRect;
    bool m_SizeNoticePending = false;
    bool m_HasParentRect = false;
    mutable bool m_HasWritten = false;
    mutable glm::vec2 m_WrittenLocal{0.0f};
};
} // namespace Engine::UI
