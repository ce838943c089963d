/*
 * Breaks styled runs into positioned pieces on lines. Build cuts each run into tokens, measures
 * them with the ImGui font at the run's scaled size, and either places a token at the Builder's x
 * or closes the line first. Builder holds the state that runs share, so one line can mix sizes and
 * colours. Once the last line is closed, the tops and the overall size follow from the stored line
 * heights.
 */
#include "ui/TextLayout.h"

#include "ui/UIFonts.h"

#include <algorithm>
#include <cfloat>
#include <imgui.h>

namespace Engine::UI::TextLayout
{
float MeasureWidth(const std::string& text, bool bold, float size)
{
    if (text.empty())
        return 0;
    ImFont* font = bold ? UIFonts::Bold() : UIFonts::Regular();
    return font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
}

namespace
{
struct Builder
{
    TextLayoutResult out;
    float fontSize;
    float wrapWidth;
    float lineSpacing;
    float x = 0;
    float lineHeight = 0;
    int line = 0;

    void Put(const std::string& text, const TextRun& run, float width)
    {
        const float size = fontSize * run.sizeScale;
        lineHeight = std::max(lineHeight, size);
        if (!out.pieces.empty())
        {
            TextPiece& last = out.pieces.back();
            // Tokens of matching style that start within 0.01 of the last piece's end are joined
            // to it, so a line in one style becomes one piece rather than one per word.
            if (last.line == line && last.color == run.color && last.bold == run.bold && last.size == size &&
                std::abs(last.x + MeasureWidth(last.text, last.bold, last.size) - x) < 0.01f)
            {
                last.text += text;
                x += width;
                return;
            }
        }
        out.pieces.push_back({text, run.color, run.bold, size, x, line});
        x += width;
    }

    void NewLine()
    {
        // A line that received no token still takes the unscaled font size as its height, so blank
        // lines keep their space.
        if (lineHeight == 0)
            lineHeight = fontSize;
        out.lineWidths.push_back(x);
        out.lineHeights.push_back(lineHeight);
        x = 0;
        lineHeight = 0;
        ++line;
    }
};

// Splits into words and the spaces after them, so a wrap can drop the space at the break.
void Tokens(const std::string& text, std::vector<std::string>& out)
{
    // Leading spaces form a token of their own: " a b" yields " ", "a " and "b".
    size_t i = 0;
    while (i < text.size())
    {
        if (text[i] == '\n')
        {
            out.emplace_back("\n");
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\n')
            ++j;
        while (j < text.size() && text[j] == ' ')
            ++j;
        out.push_back(text.substr(i, j - i));
        i = j;
    }
}
} // namespace

TextLayoutResult Build(const std::vector<TextRun>& runs, float fontSize, float wrapWidth, float lineSpacing)
{
    Builder b{{}, fontSize, wrapWidth, lineSpacing};
    for (const TextRun& run : runs)
    {
        std::vector<std::string> tokens;
        Tokens(run.text, tokens);
        const float size = fontSize * run.sizeScale;
        for (const std::string& token : tokens)
        {
            if (token == "\n")
            {
                b.NewLine();
                continue;
            }
            const float width = MeasureWidth(token, run.bold, size);
            // At x = 0 no wrap is tried, so a word wider than wrapWidth stays whole and overflows
            // its line.
            if (wrapWidth > 0 && b.x > 0)
            {
                std::string word = token;
                while (!word.empty() && word.back() == ' ')
                    word.pop_back();
                if (b.x + MeasureWidth(word, run.bold, size) > wrapWidth + 0.01f)
                {
                    // Drop the trailing space of the line being closed from its width.
                    if (!b.out.pieces.empty() && b.out.pieces.back().line == b.line)
                    {
                        TextPiece& last = b.out.pieces.back();
                        size_t end = last.text.find_last_not_of(' ');
                        std::string trimmed = end == std::string::npos ? "" : last.text.substr(0, end + 1);
                        // Only the recorded width shrinks; the piece keeps its trailing spaces in
                        // its text.
                        b.x = last.x + MeasureWidth(trimmed, last.bold, last.size);
                    }
                    b.NewLine();
                }
            }
            b.Put(token, run, width);
        }
    }
    // Closes the last line, so empty input still gives one line of height fontSize.
    b.NewLine();
    float top = 0;
    for (size_t i = 0; i < b.out.lineHeights.size(); ++i)
    {
        b.out.lineTops.push_back(top);
        // Spacing scales every line but the last: two 20-unit lines at 1.5 give tops 0 and 30 and
        // a height of 50.
        top += b.out.lineHeights[i] * (i + 1 < b.out.lineHeights.size() ? lineSpacing : 1.0f);
    }
    b.out.size = {
        b.out.lineWidths.empty() ? 0 : *std::max_element(b.out.lineWidths.begin(), b.out.lineWidths.end()),
        top};
    return b.out;
}
} // namespace Engine::UI::TextLayout
