/*
 * Pins down how a colour of four float channels compares, converts to bytes and hex text, and
 * blends. Comparison and arithmetic work on the exact floats, while bytes and hex text round to
 * 256 steps. The hex tests therefore compare text with text after a round trip, not the parsed
 * colour with the original.
 */
#include "core/Color.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Engine::Color;

TEST(Color, EqualityComparesAllFourChannelsExactly)
{
    EXPECT_EQ(Color(1, 0, 0, 1), Color::red);
    // As a byte 0.999 would round to 255, the same as 1, so this fails if equality ever compares
    // bytes.
    EXPECT_NE(Color(1, 0, 0, 0.999f), Color::red);
    EXPECT_NE(Color(1, 0, 0.0001f, 1), Color::red);
    EXPECT_NE(Color::clear, Color::black);
    EXPECT_EQ(Color(), Color::clear);
}

TEST(Color, HexTextRoundTrips)
{
    struct Case
    {
        Color colour;
        bool withAlpha;
        std::string hex;
    };
    // Channels are scaled by 255 and rounded: 0.5 gives 127.5, then 128 or 80 in hex; 0.25 gives
    // 63.75, then 64 or 40; 0.2 gives 51 or 33. Values outside 0..1 are clamped, so 2 becomes FF
    // and -1 becomes 00.
    const std::vector<Case> cases = {
        {Color::red, false, "#FF0000"},
        {Color::white, true, "#FFFFFFFF"},
        {Color::clear, true, "#00000000"},
        {Color(0.5f, 0.25f, 1.0f, 0.2f), false, "#8040FF"},
        {Color(0.5f, 0.25f, 1.0f, 0.2f), true, "#8040FF33"},
        {Color(2.0f, -1.0f, 0.0f, 1.0f), false, "#FF0000"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.colour.ToHex(c.withAlpha), c.hex);
        // Parsing gives back the byte-rounded colour.
        const Color parsed = Color::FromHex(c.hex);
        EXPECT_EQ(parsed.ToHex(c.withAlpha), c.hex);
    }
    EXPECT_EQ(Color::FromHex("#ff8000"), Color::FromBytes(255, 128, 0));
    EXPECT_EQ(Color::FromHex("#ff800080").a, 128.0f / 255.0f);
    // Six digits carry no alpha, and the colour is then opaque.
    EXPECT_EQ(Color::FromHex("#123456").a, 1.0f);
}

TEST(Color, MalformedHexIsRejectedWithTheText)
{
    // Only # with six or eight hex digits is accepted, with no leading space and no short forms.
    for (const char* bad : {"", "#", "FF0000", "#FF00", "#FF00000", "#GG0000", "#FF0000FF00", " #FF0000"})
    {
        EXPECT_FALSE(Color::TryFromHex(bad).has_value()) << bad;
        try
        {
            Color::FromHex(bad);
            ADD_FAILURE() << "accepted " << bad;
        }
        catch (const Engine::ArgumentError& error)
        {
            EXPECT_EQ(error.ParamName(), "hex");
            // The message quotes the text, so an empty string still shows up as a pair of quotes.
            EXPECT_NE(std::string(error.what()).find("\"" + std::string(bad) + "\""), std::string::npos)
                << error.what();
        }
    }
}

TEST(Color, BytesRoundToNearest)
{
    EXPECT_EQ(Color(0.5f, 0.0f, 1.0f, 0.25f).ToBytes(), (std::array<uint8_t, 4>{128, 0, 255, 64}));
    // Each byte must survive division by 255 and back; truncating instead of rounding could lose
    // one step.
    for (int v = 0; v < 256; ++v)
    {
        const auto b = static_cast<uint8_t>(v);
        EXPECT_EQ(Color::FromBytes(b, b, b, b).ToBytes()[0], b);
    }
}

TEST(Color, LerpAndArithmetic)
{
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.5f), Color(0.5f, 0.5f, 0.5f, 1.0f));
    // The blend factor is held to 0..1, so 4 lands on the second colour and -1 on the first.
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 4.0f), Color::white);
    EXPECT_EQ(Color::Lerp(Color::clear, Color::red, -1.0f), Color::clear);
    // Multiplying by a number or a colour scales alpha along with the other channels.
    EXPECT_EQ(Color::white * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(0.5f * Color::white, Color::white * 0.5f);
    EXPECT_EQ(Color(1, 0.5f, 0.2f, 1) * Color(0.5f, 0.5f, 1, 0), Color(0.5f, 0.25f, 0.2f, 0));
    EXPECT_EQ(Color::grey, Color(0.5f, 0.5f, 0.5f, 1));
}
