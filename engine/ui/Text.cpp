/*
 * Turns a string and its style into positioned glyph runs and draws them. Runs splits the text by
 * style, Layout breaks the runs into lines, and LineOrigin places each line in the rectangle by
 * the alignment. DrawShape goes through KeptLayout, so unchanged text is not laid out again for
 * each draw. Local y points up, while line tops count downwards from the top of the text block.
 */
#include "ui/Text.h"

#include "scene/ComponentRegistry.h"
#include "ui/RectTransform.h"
#include "ui/UIEvent.h"
#include "ui/UIFonts.h"

#include <imgui.h>

namespace Engine::UI
{
ENGINE_REGISTER_COMPONENT(Engine::UI::Text, "Text");
ENGINE_REGISTER_UI_METHOD(Engine::UI::Text, SetText);

glm::vec2 AnchorFraction(TextAnchor anchor)
{
    // Reads the enum as a 3 by 3 grid, row by row from the top: 5 gives column 2, row 1, so (1,
    // 0.5). Values outside 0..8 fall back to the top left.
    const int i = static_cast<int>(anchor);
    const int col = (i >= 0 && i <= 8) ? i % 3 : 0;
    const int row = (i >= 0 && i <= 8) ? i / 3 : 0;
    return {col * 0.5f, row * 0.5f};
}

std::vector<TextRun> Text::Runs(const Color& base) const
{
    const bool bold = m_FontStyle == FontStyle::Bold || m_FontStyle == FontStyle::BoldAndItalic;
    std::vector<TextRun> runs;
    if (m_RichText)
        runs = RichText::Parse(m_Text, base, static_cast<float>(m_FontSize));
    else if (!m_Text.empty())
        runs.push_back({m_Text, base});
    // The component's style adds to the tags, so a bold Text stays bold where the markup has no
    // <b>.
    for (TextRun& r : runs)
        r.bold = r.bold || bold;
    return runs;
}

TextLayoutResult Text::Layout(float width, const Color& base) const
{
    // A width of 0 stands for no wrapping.
    const float wrap = m_HorizontalOverflow == WrapMode::Wrap ? width : 0.0f;
    return TextLayout::Build(Runs(base), static_cast<float>(m_FontSize), wrap, m_LineSpacing);
}

glm::vec2 Text::PreferredSize() const
{
    const float width = TextLayout::Build(Runs(), static_cast<float>(m_FontSize), 0, m_LineSpacing).size.x;
    const RectTransform* rt = rectTransform();
    // Height depends on where lines break, so it uses the current width if there is one, else the
    // unwrapped width.
    const float height = Layout(rt && rt->rect().width > 0 ? rt->rect().width : width).size.y;
    return {width, height};
}

glm::vec2 Text::LineOrigin(const TextLayoutResult& layout, int line) const
{
    const RectTransform* rt = rectTransform();
    const Rect r = rt ? rt->rect() : Rect{};
    const glm::vec2 f = AnchorFraction(m_Alignment);
    const float x = r.x + (r.width - layout.lineWidths[line]) * f.x;
    // A block 40 high in a rectangle 100 high from y = 0, centred, has its top at 100 - 60 * 0.5 =
    // 70.
    const float top = r.y + r.height - (r.height - layout.size.y) * f.y;
    return {x, top - layout.lineTops[line]};
}

glm::vec2 Text::EndOfTextPoint() const
{
    const RectTransform* rt = rectTransform();
    TextLayoutResult layout = Layout(rt ? rt->rect().width : 0);
    const int last = static_cast<int>(layout.lineWidths.size()) - 1;
    const glm::vec2 origin = LineOrigin(layout, last);
    // The bottom right corner of the last line, in local units.
    return {origin.x + layout.lineWidths[last], origin.y - layout.lineHeights[last]};
}

// Keeps two layouts and replaces them in turn, so two alternating colours, such as a shadow's and
// the text's, can both stay. The returned reference holds only until its slot is refilled.
const TextLayoutResult& Text::KeptLayout(float width, const Color& base)
{
    // Alpha is left out of the key, so fading a text does not rebuild its layout; DrawShape
    // multiplies the alpha back in. A new member that affects layout must join both the comparison
    // and the stored entry.
    const Color opaque{base.r, base.g, base.b, 1};
    for (KeptLayoutEntry& e : m_Kept)
        if (e.used && e.width == width && e.base == opaque && e.fontSize == m_FontSize &&
            e.fontStyle == m_FontStyle && e.richText == m_RichText && e.overflow == m_HorizontalOverflow &&
            e.lineSpacing == m_LineSpacing && e.text == m_Text)
            return e.layout;
    KeptLayoutEntry& e = m_Kept[m_KeptNext];
    m_KeptNext = (m_KeptNext + 1) % 2;
    e = {m_Text, m_FontSize, m_FontStyle,           m_RichText, m_HorizontalOverflow, m_LineSpacing,
         width,  opaque,     Layout(width, opaque), true};
    return e.layout;
}

void Text::DrawShape(DrawContext& ctx, const Color& color, glm::vec2 offset)
{
    const RectTransform* rt = rectTransform();
    if (!rt || m_Text.empty())
        return;
    // Shadow and outline copies take their colour whole; the text itself shows its tag colours.
    const bool outlinePass = offset != glm::vec2(0, 0);
    const TextLayoutResult& layout = KeptLayout(rt->rect().width, color);
    const float scale = ctx.PixelScale();
    for (const TextPiece& piece : layout.pieces)
    {
        const glm::vec2 origin = LineOrigin(layout, piece.line);
        const float lineHeight = layout.lineHeights[piece.line];
        // Smaller runs sit on the line's baseline.
        const glm::vec2 local = origin + glm::vec2(piece.x, -(lineHeight - piece.size)) + offset;
        const glm::vec2 p = ctx.ToImGui(local);
        Color c = piece.color;
        // A tag alpha of 0.5 under a colour alpha of 0.5 draws at 0.25.
        c.a *= color.a;
        if (outlinePass)
            c = color;
        ImFont* font = piece.bold ? UIFonts::Bold() : UIFonts::Regular();
        ctx.list->AddText(font, piece.size * scale, ImVec2(p.x, p.y), PackColor(c), piece.text.data(),
                          piece.text.data() + piece.text.size());
    }
}
} // namespace Engine::UI
