/*
 * Checks composite formatting with numbered placeholders in the style of .NET, including width,
 * standard formats such as F2 and custom ones such as 0.##. One test compares finished strings
 * with the expected text. The other feeds in broken patterns and requires an ArgumentError that
 * quotes the pattern and says what is wrong.
 */
#include "core/Format.h"

#include "core/Errors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Engine::Format;

TEST(Format, CompositeFormatting)
{
    const std::string name = "Ann";
    struct Case
    {
        std::string actual;
        std::string expected;
    };
    // All strings are formatted while this table is built, before any comparison. Doubled braces
    // are literal, so {{{0}}} with 7 gives {7}. Exact ties round to the even digit: 2.5 with F0
    // gives 2 and -2.25 with F1 gives -2.2. A result that rounds to zero drops its minus sign. X
    // shows a negative int as its 32 bits. Width only pads: 12.3 has four characters and stays
    // whole in a width of 3. A numeric format on text is ignored.
    const std::vector<Case> cases = {
        {Format("{0} killed {1}", name, "Bob"), "Ann killed Bob"},
        {Format("{1}{0}{1}", 1, 2), "212"},
        {Format("no arguments"), "no arguments"},
        {Format("{{literal}} {0}", 5), "{literal} 5"},
        {Format("{{{0}}}", 7), "{7}"},
        {Format("{0}", -42), "-42"},
        {Format("{0}", int64_t(9000000000)), "9000000000"},
        {Format("{0}", 4000000000u), "4000000000"},
        {Format("{0} {1}", true, false), "True False"},
        {Format("{0}", 0.1f), "0.1"},
        {Format("{0}", 2.5), "2.5"},
        {Format("{0}", 1000000.0f), "1000000"},
        {Format("{0}", 1e20), "1E+20"},
        {Format("{0}", 'x'), "x"},
        {Format("{0:F2}", 3.14159f), "3.14"},
        {Format("{0:F0}", 2.5), "2"},
        {Format("{0:F1}", 0.06), "0.1"},
        {Format("{0:F3}", 7), "7.000"},
        {Format("{0:f}", 1.0), "1.00"},
        {Format("{0:F2}", -0.001f), "0.00"},
        {Format("{0:F1}", -2.25), "-2.2"},
        {Format("{0:N0}", 1234567), "1,234,567"},
        {Format("{0:N0}", -1234), "-1,234"},
        {Format("{0:N0}", 999), "999"},
        {Format("{0:N2}", 1234.5), "1,234.50"},
        {Format("{0:N}", 1000000.0f), "1,000,000.00"},
        {Format("{0:D2}", 5), "05"},
        {Format("{0:D3}", -7), "-007"},
        {Format("{0:D2}", 123), "123"},
        {Format("{0:d}", 42u), "42"},
        {Format("{0:X}", 255), "FF"},
        {Format("{0:x4}", 255), "00ff"},
        {Format("{0:X}", -1), "FFFFFFFF"},
        {Format("{0:0.0}", 2.345), "2.3"},
        {Format("{0:0.##}", 2.5), "2.5"},
        {Format("{0:#,0}", 1234567), "1,234,567"},
        {Format("{0:00}", 7), "07"},
        {Format("{0:00}:{1:00}", 3, 9), "03:09"},
        {Format("[{0,5}]", 42), "[   42]"},
        {Format("[{0,-5}]", "ab"), "[ab   ]"},
        {Format("[{0,3:F1}]", 12.34), "[12.3]"},
        {Format("{0:F2}", "text"), "text"},
    };
    // The case number is reported because the pattern itself is not kept in the table.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
}

TEST(Format, BadPatternsNameThePatternAndTheProblem)
{
    struct Case
    {
        std::string pattern;
        std::string fragment;
    };
    // These run with the two arguments 1 and 2.5. So {2} is one past the last index, and {1:D2}
    // fails because D needs an integer and argument 1 is a double.
    const std::vector<Case> cases = {
        {"{2} and {0}", "{2} has no argument (2 were given)"},

        {"open {0", "never closed"},
        {"close } here", "lone '}'"},
        {"{}", "argument index"},
        {"{x}", "argument index"},
        {"{0:Q}", "unknown format"},
        {"{1:D2}", "integer argument"},
        {"{0:F2x}", "precision"},
        {"{0;F2}", "is not {index}"},
        {"{0,}", "width"},
    };
    // A single argument checks the singular wording "1 was given"; the table above covers the
    // plural.
    EXPECT_THROW(Format("{1}", "only one"), Engine::ArgumentError);
    try
    {
        Format("{1}", "only one");
    }
    catch (const Engine::ArgumentError& error)
    {
        EXPECT_NE(std::string(error.what()).find("{1} has no argument (1 was given)"), std::string::npos);
    }
    for (const Case& c : cases)
    {
        try
        {
            Format(c.pattern, 1, 2.5);
            ADD_FAILURE() << "accepted " << c.pattern;
        }
        catch (const Engine::ArgumentError& error)
        {
            const std::string message = error.what();
            EXPECT_EQ(error.ParamName(), "pattern");
            EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
            // The whole pattern must appear in the message, so that the faulty text can be
            // searched for.
            EXPECT_NE(message.find(c.pattern), std::string::npos) << message;
        }
    }
}
