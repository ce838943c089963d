#pragma once
// A scroll view: this object's rectangle is the viewport (give it a RectMask2D to clip), and
// m_Content, anchored at the viewport's top-left with its pivot at its top, moves under a drag
// or the mouse wheel, never further than its own edges.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/EventHandlers.h"
#include "ui/RectTransform.h"

#include <glm/vec2.hpp>

namespace Engine::UI
{
class ScrollRect final : public Behaviour,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IScrollHandler
{
public:
    Ref<RectTransform> m_Content;
    bool m_Horizontal = false;
    bool m_Vertical = true;
    float m_ScrollSensitivity = 30.0f; // canvas units per wheel notch

    static void Reflect(Fields<ScrollRect>& f)
    {
        f.Field("m_Content", &ScrollRect::m_Content)
            .Field("m_Horizontal", &ScrollRect::m_Horizontal)
            .Field("m_Vertical", &ScrollRect::m_Vertical)
            .Field("m_ScrollSensitivity", &ScrollRect::m_ScrollSensitivity);
    }

    // The event system follows a drag's start with its first OnDrag.
    void OnBeginDrag(PointerEventData&) override {}
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData&) override {}
    void OnScroll(PointerEventData& data) override;

    // Moves the content by delta canvas units (x right, y up), kept within its travel.
    void ScrollBy(glm::vec2 delta);
    // How far the content can move each way: (content - viewport) size, never below zero.
    glm::vec2 travel() const;

private:
    float CanvasScale() const;
};
} // namespace Engine::UI
