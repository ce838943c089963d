/*
 * Checks how markup turns into runs of text with a colour, a bold flag and a size scale, and how
 * tags are stripped. A table of markups covers colours, nesting and malformed tags against one
 * base colour, and shorter tests cover opacity, size and stripping. The calls take plain strings
 * and values, so no world or fixture is needed.
 */
#include "ui/RichText.h"

#include <gtest/gtest.h>

namespace
{
using Engine::Color;
using Engine::UI::TextRun;
namespace RichText = Engine::UI::RichText;

struct Expected
{
    std::string text;
    // The length matters: nine characters make the test compare alpha as well.
    std::string color; // "#RRGGBB" or "#RRGGBBAA"
    bool bold = false;
};

struct Case
{
    const char* name;
    std::string markup;
    std::vector<Expected> runs;
};

TEST(UiRichText, ParsesRunsAndKeepsWhatIsNotATag)
{
    const Color base = Color::FromHex("#102030");
    const std::vector<Case> cases = {
        {"plain", "Hello", {{"Hello", "#102030"}}},
        {"hex colour",
         "a <color=#FF0000>red</color> b",
         {{"a ", "#102030"}, {"red", "#FF0000"}, {" b", "#102030"}}},
        {"hex with alpha", "<color=#00FF0080>x</color>", {{"x", "#00FF0080"}}},
        {"named colour",
         "<color=red>R</color><color=lightblue>L</color>",
         {{"R", "#FF0000"}, {"L", "#ADD8E6"}}},
        {"quoted value", "<color=\"#0000FF\">q</color>", {{"q", "#0000FF"}}},
        {"nested colours",
         "<color=red>a<color=#00FF00>b</color>c</color>",
         {{"a", "#FF0000"}, {"b", "#00FF00"}, {"c", "#FF0000"}}},
        {"bold inside colour", "<color=red>a<b>b</b></color>", {{"a", "#FF0000"}, {"b", "#FF0000", true}}},
        {"unclosed runs to the end", "x<color=#FF0000>tail", {{"x", "#102030"}, {"tail", "#FF0000"}}},
        {"unknown tag kept", "<blink>hi</blink>", {{"<blink>hi</blink>", "#102030"}}},
        {"bad colour kept, and so its closer",
         "<color=nope>hi</color>",
         {{"<color=nope>hi</color>", "#102030"}}},
        {"stray closer kept", "a</color>b", {{"a</color>b", "#102030"}}},
        {"lone angle bracket", "1 < 2 <color=red>yes</color>", {{"1 < 2 ", "#102030"}, {"yes", "#FF0000"}}},
        {"broken tag at end", "end <color=red", {{"end <color=red", "#102030"}}},
        {"empty colour run dropped", "<color=red></color>z", {{"z", "#102030"}}},
        // The log line the loading screen writes: a closer missing its '>' stays as text.
        {"missing closer bracket", "<color=lightblue>Trying</color", {{"Trying</color", "#ADD8E6"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<TextRun> runs = RichText::Parse(c.markup, base);
        // Has to stop the test on a mismatch, since the loop below indexes both lists by the same
        // i.
        ASSERT_EQ(runs.size(), c.runs.size());
        for (size_t i = 0; i < runs.size(); ++i)
        {
            EXPECT_EQ(runs[i].text, c.runs[i].text);
            EXPECT_EQ(runs[i].color.ToHex(c.runs[i].color.size() == 9), c.runs[i].color) << runs[i].text;
            EXPECT_EQ(runs[i].bold, c.runs[i].bold) << runs[i].text;
        }
    }
}

TEST(UiRichText, TagColoursKeepTheTextsOpacity)
{
    // The tag gives no alpha, so the run keeps the 0.5 of the base colour while red comes from the
    // tag.
    const std::vector<TextRun> runs = RichText::Parse("<color=#FF0000>a</color>", Color(1, 1, 1, 0.5f));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FLOAT_EQ(runs[0].color.a, 0.5f);
    EXPECT_FLOAT_EQ(runs[0].color.r, 1.0f);
}

TEST(UiRichText, SizeTagScalesAgainstTheBaseSize)
{
    // The last argument is the base size: 28 / 14 = 2.
    const std::vector<TextRun> runs = RichText::Parse("a<size=28>B</size>", Color::white, 14);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_FLOAT_EQ(runs[1].sizeScale, 2.0f);
}

TEST(UiRichText, StripTagsLeavesVisibleText)
{
    // The unknown tag stays, just as Parse keeps it as text.
    EXPECT_EQ(RichText::StripTags("<color=#00FF00>Bob</color> killed <b>Ann</b> <x>"), "Bob killed Ann <x>");
}
} // namespace
