/*
 * Common part of the drawn widgets: it finds the rectangle, mixes the colours and draws shadows
 * before the shape, leaving the shape itself to DrawShape in the derived class. Tint and opacity
 * set from outside are kept apart from the graphic's own colour and are combined only when
 * drawing.
 */
#include "ui/Graphic.h"

#include "scene/GameObject.h"
#include "ui/ComponentKinds.h"
#include "ui/RectTransform.h"
#include "ui/Shadow.h"

#include <imgui.h>

namespace Engine::UI
{
unsigned int PackColor(const Color& c)
{
    const auto b = c.ToBytes();
    return IM_COL32(b[0], b[1], b[2], b[3]);
}

void Graphic::Awake()
{
    if (!GetComponent<RectTransform>())
        gameObject().AddComponent<RectTransform>();
}

RectTransform* Graphic::rectTransform() const
{
    // The lookup by kind runs only while the cached reference yields nothing.
    if (RectTransform* rt = m_Rect.Get())
        return rt;
    m_Rect = FirstOfKind<RectTransform>(gameObject(), KindRectTransform);
    return m_Rect.Get();
}

Color Graphic::EffectiveColor(float groupAlpha) const
{
    Color c = m_Color * m_CanvasTint;
    c.a *= groupAlpha * m_CanvasAlpha;
    return c;
}

void Graphic::Render(DrawContext& ctx)
{
    const Color color = EffectiveColor(ctx.groupAlpha);
    // A fully transparent graphic leaves here, so its shadows are not drawn either.
    if (color.a <= 0)
        return;
    ForEachOfKind<Shadow>(gameObject(), KindShadow,
                          [&](const Shadow& shadow)
                          {
                              if (!shadow.enabled())
                                  return;
                              Color sc = shadow.effectColor();
                              // Shadows ignore the canvas tint but follow the opacities. With
                              // effect, group and graphic alpha all 0.5 and canvas alpha 1, the
                              // result is 0.25, or 0.125 when the graphic's alpha is used too.
                              sc.a *= ctx.groupAlpha * m_CanvasAlpha;
                              if (shadow.useGraphicAlpha())
                                  sc.a *= m_Color.a;
                              const Shadow::Copies copies = shadow.copies();
                              for (int i = 0; i < copies.count; ++i)
                                  DrawShape(ctx, sc, copies.offsets[i]);
                          });
    DrawShape(ctx, color, {0, 0});
}

bool Graphic::HitTest(glm::vec2 localPoint) const
{
    const RectTransform* rt = rectTransform();
    return rt && rt->rect().Contains(localPoint);
}
} // namespace Engine::UI
