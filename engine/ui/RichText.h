#pragma once
// Rich-text markup as used in texts and log lines: <color=#RRGGBB>, <color=#RRGGBBAA>,
// <color=red> (named colours), <b>, <i>, <size=N>, each closed by its </tag>.
// Unknown or broken tags are shown as written; unclosed tags run to the end.
#include "core/Color.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::UI
{
struct TextRun
{
    std::string text;
    Color color;
    bool bold = false;
    bool italic = false;
    float sizeScale = 1; // <size=N> relative to the text's own size

    bool operator==(const TextRun&) const = default;
};

namespace RichText
{
// Runs with their colours; adjacent runs with equal style are merged; empty runs dropped.
std::vector<TextRun> Parse(std::string_view markup, const Color& baseColor, float baseSize = 1);
// The visible text without the recognised tags.
std::string StripTags(std::string_view markup);
// "red", "lightblue", ... (case-insensitive), or null.
std::optional<Color> NamedColor(std::string_view name);
} // namespace RichText
} // namespace Engine::UI
