/*
 * Splits text with b, i, color and size tags into runs of uniform style, or strips those tags.
 * Parse and StripTags share Scan, which walks the markup once and hands each stretch of text to a
 * callback with the style in force there. ApplyTag updates that style or rejects the tag, which
 * then stays in the text. For Parse, Append turns the stretches into runs.
 */
#include "ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace Engine::UI::RichText
{
namespace
{
struct NamedEntry
{
    const char* name;
    Color color;
};

// The named colours rich text accepts.
const NamedEntry kNamed[] = {
    {"aqua", Color::FromBytes(0, 255, 255)},
    {"black", Color::black},
    {"blue", Color::blue},
    {"brown", Color::FromBytes(165, 42, 42)},
    {"cyan", Color::cyan},
    {"darkblue", Color::FromBytes(0, 0, 160)},
    {"fuchsia", Color::magenta},
    {"green", Color::FromBytes(0, 128, 0)},
    {"grey", Color::FromBytes(128, 128, 128)},
    {"gray", Color::FromBytes(128, 128, 128)},
    {"lightblue", Color::FromBytes(173, 216, 230)},
    {"lime", Color::FromBytes(0, 255, 0)},
    {"magenta", Color::magenta},
    {"maroon", Color::FromBytes(128, 0, 0)},
    {"navy", Color::FromBytes(0, 0, 128)},
    {"olive", Color::FromBytes(128, 128, 0)},
    {"orange", Color::FromBytes(255, 165, 0)},
    {"purple", Color::FromBytes(128, 0, 128)},
    {"red", Color::red},
    {"silver", Color::FromBytes(192, 192, 192)},
    {"teal", Color::FromBytes(0, 128, 128)},
    {"white", Color::white},
    {"yellow", Color::FromBytes(255, 255, 0)},
};

std::string Lower(std::string_view s)
{
    std::string out(s);
    // Taking unsigned char matters: std::tolower is undefined for negative values other than EOF,
    // which non-ASCII bytes can be as plain char.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string_view Unquote(std::string_view v)
{
    // Quotes go only as a matching pair; the length check keeps a single quote character from
    // matching itself.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

std::optional<Color> ColorValue(std::string_view value)
{
    value = Unquote(value);
    if (!value.empty() && value[0] == '#')
        return Color::TryFromHex(value);
    return NamedColor(value);
}

std::optional<float> SizeValue(std::string_view value)
{
    value = Unquote(value);
    float size = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), size);
    // The number must fill the whole value, so "12px" is rejected, as are an empty value, zero and
    // negatives.
    if (ec != std::errc() || end != value.data() + value.size() || size <= 0)
        return std::nullopt;
    return size;
}

// The formatting open at one point of the scan. Colours and sizes are stacks, so closing an inner
// tag restores the outer value; bold and italic need only a nesting depth. Each kind is tracked
// separately, so tags of different kinds may close in any order.
struct Style
{
    std::vector<Color> colors;
    std::vector<float> sizes;
    int bold = 0;
    int italic = 0;
};

enum class TagResult
{
    Applied,
    NotATag,
};

// Applies the tag between '<' and '>' to the style, or reports it as literal text.
TagResult ApplyTag(std::string_view tag, Style& style, float baseSize)
{
    const bool closing = !tag.empty() && tag[0] == '/';
    std::string_view body = closing ? tag.substr(1) : tag;
    std::string_view name = body;
    std::string_view value;
    if (size_t eq = body.find('='); eq != std::string_view::npos)
    {
        name = body.substr(0, eq);
        value = body.substr(eq + 1);
    }
    const std::string key = Lower(name);
    if (closing)
    {
        if (!value.empty())
            return TagResult::NotATag;
        // A closing tag counts only while one of its kind is open; a stray one falls through to
        // the end and remains visible as text.
        if (key == "color" && !style.colors.empty())
            style.colors.pop_back();
        else if (key == "b" && style.bold > 0)
            --style.bold;
        else if (key == "i" && style.italic > 0)
            --style.italic;
        else if (key == "size" && !style.sizes.empty())
            style.sizes.pop_back();
        else
            return TagResult::NotATag;
        return TagResult::Applied;
    }
    if (key == "b" && value.empty())
        ++style.bold;
    else if (key == "i" && value.empty())
        ++style.italic;
    else if (key == "color")
    {
        std::optional<Color> c = ColorValue(value);
        if (!c)
            return TagResult::NotATag;
        style.colors.push_back(*c);
    }
    else if (key == "size")
    {
        std::optional<float> s = SizeValue(value);
        if (!s)
            return TagResult::NotATag;
        // Stored as a factor of the base size: 30 with a base of 20 gives 1.5. Nested sizes do not
        // multiply, since Append reads only the innermost one. A base of zero or less is replaced
        // by 1 to keep the division valid.
        style.sizes.push_back(*s / (baseSize > 0 ? baseSize : 1));
    }
    else
        return TagResult::NotATag;
    return TagResult::Applied;
}

void Append(std::vector<TextRun>& runs, std::string_view text, const Style& style, const Color& base)
{
    if (text.empty())
        return;
    TextRun run;
    run.color = style.colors.empty() ? base : style.colors.back();
    // A tag colour keeps the text's own opacity (faded labels fade their coloured runs too).
    if (!style.colors.empty())
        run.color.a *= base.a;
    run.bold = style.bold > 0;
    run.italic = style.italic > 0;
    run.sizeScale = style.sizes.empty() ? 1.0f : style.sizes.back();
    // Text that looks the same as the previous run extends it. This rejoins stretches that Scan
    // split at a rejected tag, or at tags that changed nothing visible.
    if (!runs.empty())
    {
        TextRun& last = runs.back();
        if (last.color == run.color && last.bold == run.bold && last.italic == run.italic &&
            last.sizeScale == run.sizeScale)
        {
            last.text.append(text);
            return;
        }
    }
    run.text = std::string(text);
    runs.push_back(std::move(run));
}

// Calls onText for the text before each candidate tag and once more for the rest, so the callback
// must accept empty stretches. Tags left open at the end stay in force up to there.
template <typename OnText> void Scan(std::string_view markup, Style& style, float baseSize, OnText onText)
{
    size_t textStart = 0;
    size_t i = 0;
    while (i < markup.size())
    {
        if (markup[i] != '<')
        {
            ++i;
            continue;
        }
        size_t close = markup.find('>', i + 1);
        size_t nextOpen = markup.find('<', i + 1);
        // Not a tag if nothing closes it or another one opens first. textStart stays put, so the
        // character goes out with the surrounding text.
        if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close))
        {
            ++i; // a lone '<' is text
            continue;
        }
        std::string_view tag = markup.substr(i + 1, close - i - 1);
        Style before = style;
        // The text before the tag is handed over before ApplyTag runs, because it still belongs to
        // the old style.
        onText(markup.substr(textStart, i - textStart), before);
        if (ApplyTag(tag, style, baseSize) == TagResult::Applied)
        {
            i = close + 1;
            textStart = i;
        }
        else
        {
            // The text before this point has already been handed over, so the next stretch starts
            // at the bracket itself and nothing is repeated or lost.
            textStart = i; // keep the tag as text
            ++i;
        }
    }
    onText(markup.substr(textStart), style);
}
} // namespace

std::optional<Color> NamedColor(std::string_view name)
{
    const std::string key = Lower(name);
    // The table's names are lower case, so lowering the input makes the match ignore case.
    for (const NamedEntry& e : kNamed)
        if (key == e.name)
            return e.color;
    return std::nullopt;
}

std::vector<TextRun> Parse(std::string_view markup, const Color& baseColor, float baseSize)
{
    std::vector<TextRun> runs;
    Style style;
    Scan(markup, style, baseSize,
         [&](std::string_view text, const Style& s) { Append(runs, text, s, baseColor); });
    return runs;
}

std::string StripTags(std::string_view markup)
{
    std::string out;
    Style style;
    // Uses the same scan as Parse, so rejected tags survive here too and the result matches the
    // joined text of the runs. The base size of 1 has no effect, as the style is ignored.
    Scan(markup, style, 1, [&](std::string_view text, const Style&) { out.append(text); });
    return out;
}
} // namespace Engine::UI::RichText
