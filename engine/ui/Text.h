#pragma once
// A label: a string with rich-text colour runs, a size, an alignment in its rectangle.
#include "ui/Graphic.h"
#include "ui/TextLayout.h"

#include <string>

namespace Engine::UI
{
enum class TextAnchor : int
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
// (0, 0) = left/top .. (1, 1) = right/bottom.
glm::vec2 AnchorFraction(TextAnchor anchor);

enum class FontStyle : int
{
    Normal = 0,
    Bold = 1,
    Italic = 2,
    BoldAndItalic = 3,
};

enum class WrapMode : int
{
    Wrap = 0,
    Overflow = 1,
};

class Text final : public Graphic
{
public:
    const std::string& text() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }
    int fontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    TextAnchor alignment() const { return m_Alignment; }
    void SetAlignment(TextAnchor a) { m_Alignment = a; }
    bool supportRichText() const { return m_RichText; }

    // The styled runs of the current text (rich text parsed when enabled).
    // Untagged text takes `base`; tagged runs keep their colour with base's opacity.
    std::vector<TextRun> Runs(const Color& base = Color::white) const;
    // Lines laid out at `width` (wrapping unless overflow), in canvas units.
    TextLayoutResult Layout(float width, const Color& base = Color::white) const;
    // Width without wrapping and height at the current rectangle's width.
    glm::vec2 PreferredSize() const;
    // Where a caret after the last character sits, in local space (lower end of the line).
    glm::vec2 EndOfTextPoint() const;

    static void Reflect(Fields<Text>& f)
    {
        f.Base<Graphic>()
            .Field("m_Text", &Text::m_Text)
            .Field("m_FontSize", &Text::m_FontSize)
            .Field("m_FontStyle", &Text::m_FontStyle)
            .Field("m_Alignment", &Text::m_Alignment)
            .Field("m_RichText", &Text::m_RichText)
            .Field("m_HorizontalOverflow", &Text::m_HorizontalOverflow)
            .Field("m_LineSpacing", &Text::m_LineSpacing);
    }

    std::string m_Text;
    int m_FontSize = 14;
    FontStyle m_FontStyle = FontStyle::Normal;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    bool m_RichText = true;
    WrapMode m_HorizontalOverflow = WrapMode::Wrap;
    float m_LineSpacing = 1;

protected:
    void DrawShape(DrawContext& ctx, const Color& color, glm::vec2 offset) override;

private:
    // Top-left of each line in local space.
    glm::vec2 LineOrigin(const TextLayoutResult& layout, int line) const;
    // Layout(width, base) with base made opaque (the caller applies base's opacity), kept while
    // the text, its settings, the width and the colour stay the same: an outlined label is laid
    // out for its outline colour and its own, each frame, unchanged.
    const TextLayoutResult& KeptLayout(float width, const Color& base);

    struct KeptLayoutEntry
    {
        std::string text;
        int fontSize = 0;
        FontStyle fontStyle = FontStyle::Normal;
        bool richText = false;
        WrapMode overflow = WrapMode::Wrap;
        float lineSpacing = 0;
        float width = 0;
        Color base;
        TextLayoutResult layout;
        bool used = false;
    };
    KeptLayoutEntry m_Kept[2];
    int m_KeptNext = 0; // the entry the next miss replaces
};
} // namespace Engine::UI
