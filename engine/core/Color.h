/*
 * Stores a colour as four floats and converts it to and from bytes and hex text. Arithmetic and
 * the constructors leave channels unclamped, so values can leave 0..1 until ChannelToByte clamps
 * them on the way to bytes. ToHex goes through ToBytes, and FromHex goes through TryFromHex and
 * FromBytes, so hex text carries 8 bits per channel and finer float detail is lost. Hex parsing
 * comes in two forms that accept the same input, one returning nullopt and the other throwing.
 */
#pragma once
// RGBA colour with float channels, nominally 0..1.
#include "core/Errors.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Engine
{
struct Color
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    // A default-built colour is fully transparent, equal to clear and not to black, whose alpha is
    // 1.
    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha)
    {
    }

    static const Color red;
    static const Color green;
    static const Color blue;
    static const Color white;
    static const Color black;
    static const Color clear;
    static const Color yellow;
    static const Color cyan;
    static const Color magenta;
    static const Color grey;
    static const Color gray;

    // Exact comparison of all four channels.
    constexpr bool operator==(const Color&) const = default;

    // Alpha is scaled along with the colour channels, so white * 0.5f is also half transparent.
    constexpr Color operator*(float k) const { return {r * k, g * k, b * k, a * k}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Sums are not clamped and alpha adds too: red + green gives (1, 1, 0, 2).
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    friend constexpr Color operator*(float k, const Color& c) { return c * k; }

    // t is clamped to 0..1.
    static constexpr Color Lerp(const Color& from, const Color& to, float t)
    {
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                from.a + (to.a - from.a) * t};
    }

    // A channel to a byte: clamped to 0..1, then rounded to the nearest of 0..255.
    static uint8_t ChannelToByte(float channel)
    {
        const float clamped = channel < 0.0f ? 0.0f : (channel > 1.0f ? 1.0f : channel);
        // Rounding instead of truncating lets each byte survive a trip through ByteToChannel and
        // back; 0.5 becomes 127.5 and then 128.
        return static_cast<uint8_t>(std::lround(clamped * 255.0f));
    }
    static constexpr float ByteToChannel(uint8_t value) { return static_cast<float>(value) / 255.0f; }

    // {r, g, b, a} as bytes.
    std::array<uint8_t, 4> ToBytes() const
    {
        return {ChannelToByte(r), ChannelToByte(g), ChannelToByte(b), ChannelToByte(a)};
    }
    static constexpr Color FromBytes(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
    {
        return {ByteToChannel(red), ByteToChannel(green), ByteToChannel(blue), ByteToChannel(alpha)};
    }

    // "#RRGGBB", or "#RRGGBBAA" with alpha; upper-case digits.
    std::string ToHex(bool withAlpha = false) const;
    // Parses "#RRGGBB" (alpha 1) or "#RRGGBBAA", either case; throws ArgumentError on parameter "hex".
    static Color FromHex(std::string_view hex);
    // Returns nullopt for a wrong length, a missing '#' or a non-hex digit; FromHex is built on
    // this.
    static std::optional<Color> TryFromHex(std::string_view hex);
};

// The constants are defined out here because Color is still incomplete inside its own body; inline
// lets several sources include them.
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};
// The warm yellow game content was authored against, not pure (1, 1, 0).
inline constexpr Color Color::yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};

inline std::string Color::ToHex(bool withAlpha) const
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::array<uint8_t, 4> bytes = ToBytes();
    std::string text = "#";
    for (size_t i = 0; i < (withAlpha ? 4u : 3u); ++i)
    {
        // High nibble first: byte 128 is 0x80, so it appends '8' and then '0'.
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

inline std::optional<Color> Color::TryFromHex(std::string_view hex)
{
    // Only 7 or 9 characters pass, so the loop below reads whole digit pairs and fills at most
    // four bytes.
    if (hex.empty() || hex[0] != '#' || (hex.size() != 7 && hex.size() != 9))
        return std::nullopt;
    auto digit = [](char c) -> int
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // Alpha starts at 255 so that a six-digit colour comes out opaque.
    std::array<uint8_t, 4> bytes{0, 0, 0, 255};
    // Pair i sits at characters 1 + 2i and 2 + 2i; length 7 gives three passes and length 9 gives
    // four.
    for (size_t i = 0; i * 2 + 1 < hex.size(); ++i)
    {
        const int high = digit(hex[1 + i * 2]);
        const int low = digit(hex[2 + i * 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // For "#FF8000" the second pair gives 8 * 16 + 0 = 128.
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

inline Color Color::FromHex(std::string_view hex)
{
    if (std::optional<Color> colour = TryFromHex(hex))
        return *colour;
    throw ArgumentError("hex",
                        "colour \"" + std::string(hex) +
                            "\" is not a hex colour: write \"#RRGGBB\" or \"#RRGGBBAA\" (digits 0-9, A-F)");
}
} // namespace Engine
