#pragma once
// Lays rich-text runs out in lines: word wrap at a width, explicit newlines, and the
// size the text needs. Units are the text's own (canvas units); y grows downwards
// from the first line's top.
#include "ui/RichText.h"

#include <glm/vec2.hpp>
#include <string>
#include <vector>

namespace Engine::UI
{
struct TextPiece
{
    std::string text;
    Color color;
    bool bold = false;
    float size = 0;
    float x = 0; // from the line's start
    int line = 0;
};

struct TextLayoutResult
{
    std::vector<TextPiece> pieces;
    std::vector<float> lineWidths;
    std::vector<float> lineTops;
    std::vector<float> lineHeights;
    glm::vec2 size{0.0f};
};

namespace TextLayout
{
// wrapWidth <= 0: no wrapping.
TextLayoutResult Build(const std::vector<TextRun>& runs, float fontSize, float wrapWidth,
                       float lineSpacing = 1);
float MeasureWidth(const std::string& text, bool bold, float size);
} // namespace TextLayout
} // namespace Engine::UI
