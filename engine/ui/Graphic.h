#pragma once
// Base of everything drawn on a canvas: a colour, whether it catches the pointer,
// and the shape it draws in its RectTransform's rectangle.
#include "core/Color.h"
#include "core/ColorFields.h"
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "ui/DrawContext.h"

#include <glm/vec2.hpp>

namespace Engine::UI
{
class RectTransform;

class Graphic : public Behaviour
{
public:
    const Color& color() const { return m_Color; }
    void SetColor(const Color& c) { m_Color = c; }
    bool raycastTarget() const { return m_RaycastTarget; }
    void SetRaycastTarget(bool v) { m_RaycastTarget = v; }

    // Tint from a Selectable's colour states and the opacity a Toggle gives its mark.
    const Color& canvasTint() const { return m_CanvasTint; }
    void SetCanvasTint(const Color& c) { m_CanvasTint = c; }
    float canvasAlpha() const { return m_CanvasAlpha; }
    void SetCanvasAlpha(float a) { m_CanvasAlpha = a; }

    RectTransform* rectTransform() const;
    // The colour drawn: colour x tint, with the groups' and the mark's opacity.
    Color EffectiveColor(float groupAlpha) const;

    void Awake() override;
    // Draws the copies of any Shadow or Outline on the object and then the shape.
    void Render(DrawContext& ctx);
    // Whether a point in local space hits; the rectangle by default.
    virtual bool HitTest(glm::vec2 localPoint) const;

    static void Reflect(Fields<Graphic>& f)
    {
        f.Field("m_Color", &Graphic::m_Color).Field("m_RaycastTarget", &Graphic::m_RaycastTarget);
    }

    Color m_Color = Color::white;
    bool m_RaycastTarget = true;

protected:
    // `offset` is in local units (shadow and outline copies).
    virtual void DrawShape(DrawContext& ctx, const Color& color, glm::vec2 offset) = 0;

private:
    // The object's rectangle, asked for many times per frame while drawing.
    mutable Ref<RectTransform> m_Rect;
    Color m_CanvasTint = Color::white;
    float m_CanvasAlpha = 1;
};

// Colour as ImGui's packed form.
unsigned int PackColor(const Color& c);
} // namespace Engine::UI
