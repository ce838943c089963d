/*
 * Expands placeholders such as {0}, {1,8} or {2:0.00} in a pattern from a list of typed arguments.
 * FormatArgs scans left to right, copying literal text and unescaping doubled braces; for each
 * placeholder it parses index, width and format, gets the text from Formatted and pads it.
 * Formatted picks default text, a picture or a letter format, and the number helpers below it
 * share IntegerDigits and FixedParts to separate sign from digits. Malformed patterns end in
 * BadPattern, which throws, so no partial text is returned.
 */
#include "core/Format.h"

#include "core/Errors.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace Engine
{
namespace
{
// Being noreturn, it lets callers go on after a failed check without a return, as the default case
// in Formatted does.
[[noreturn]] void BadPattern(std::string_view pattern, const std::string& problem)
{
    throw ArgumentError("pattern", "format pattern \"" + std::string(pattern) + "\": " + problem);
}

bool IsIntegral(const FormatArg::Value& v)
{
    return std::holds_alternative<int64_t>(v) || std::holds_alternative<uint64_t>(v);
}

bool IsFloating(const FormatArg::Value& v)
{
    return std::holds_alternative<float>(v) || std::holds_alternative<double>(v);
}

// Needs a numeric value: with a string or bool the last std::get would throw, and Formatted
// diverts those two before any number helper runs.
double AsDouble(const FormatArg::Value& v)
{
    if (auto* f = std::get_if<float>(&v))
        return *f;
    if (auto* d = std::get_if<double>(&v))
        return *d;
    if (auto* i = std::get_if<int64_t>(&v))
        return static_cast<double>(*i);
    return static_cast<double>(std::get<uint64_t>(v));
}

// Digits of an integer's magnitude, and whether it is negative.
std::string IntegerDigits(const FormatArg::Value& v, bool& negative)
{
    uint64_t magnitude;
    if (auto* i = std::get_if<int64_t>(&v))
    {
        negative = *i < 0;
        // Negating in unsigned arithmetic avoids the signed overflow that the smallest int64_t
        // would cause; -5 still gives 5.
        magnitude = negative ? 0 - static_cast<uint64_t>(*i) : static_cast<uint64_t>(*i);
    }
    else
    {
        negative = false;
        magnitude = std::get<uint64_t>(v);
    }
    return std::to_string(magnitude);
}

std::string NonFinite(double value)
{
    if (std::isnan(value))
        return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

// Kept generic so that a float is printed with the digits a float needs: 0.1f gives "0.1", while
// widening it to double first would give 0.10000000149011612.
template <typename T> std::string Shortest(T value)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    const T magnitude = std::fabs(value);
    // Very large or small magnitudes switch to an exponent: 1e15 gives "1E+15" and 0.000001 gives
    // "1E-06". Zero is excluded because it would otherwise fall under the lower limit.
    const bool scientific =
        magnitude != 0 && (magnitude >= static_cast<T>(1e15) || magnitude < static_cast<T>(1e-5));
    char buffer[128];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                scientific ? std::chars_format::scientific : std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    for (char& c : text)
        if (c == 'e')
            c = 'E';
    return text;
}

std::string DefaultText(const FormatArg::Value& v)
{
    if (auto* s = std::get_if<std::string_view>(&v))
        return std::string(*s);
    if (auto* b = std::get_if<bool>(&v))
        return *b ? "True" : "False";
    if (auto* f = std::get_if<float>(&v))
        return Shortest(*f);
    if (auto* d = std::get_if<double>(&v))
        return Shortest(*d);
    bool negative;
    // Strings, bools and floating values have returned by now, so only the two integer types reach
    // IntegerDigits.
    std::string digits = IntegerDigits(v, negative);
    return negative ? "-" + digits : digits;
}

// "1234567" -> "1,234,567".
std::string Group(const std::string& digits)
{
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i)
    {
        // A comma goes in wherever the digits left are a multiple of three: with n = 7 that is
        // before i = 1 and i = 4. Digits must come without a sign, which would be counted as one.
        if (i > 0 && (n - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// Empty text counts as zero, which FixedParts relies on when no decimals were asked for.
bool AllZeros(const std::string& text)
{
    for (char c : text)
        if (c >= '1' && c <= '9')
            return false;
    return true;
}

// Fixed-point text of a value split at the point: integer digits (no sign) and decimals.
void FixedParts(const FormatArg::Value& v, int decimals, bool& negative, std::string& whole,
                std::string& fraction)
{
    // Integers skip the double conversion, so values above 2^53 keep every digit; their decimals
    // are simply zeros.
    if (IsIntegral(v))
    {
        whole = IntegerDigits(v, negative);
        fraction.assign(static_cast<size_t>(decimals), '0');
        return;
    }
    const double value = AsDouble(v);
    // The largest double has 309 integer digits, so 320 extra bytes also cover the point and the
    // terminator.
    std::vector<char> buffer(static_cast<size_t>(decimals) + 320);
    // The magnitude is printed without its sign, so that grouping and zero padding see digits
    // only.
    std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, std::fabs(value));
    std::string text(buffer.data());
    const size_t point = text.find('.');
    whole = text.substr(0, point);
    fraction = point == std::string::npos ? "" : text.substr(point + 1);
    // A value that rounds to zero shows no minus sign.
    negative = std::signbit(value) && !(AllZeros(whole) && AllZeros(fraction));
}

std::string FixedText(const FormatArg::Value& v, int decimals, bool grouped)
{
    // Infinity and NaN have no digits to split, so they must return before FixedParts; the
    // precision is ignored for them.
    if (IsFloating(v) && !std::isfinite(AsDouble(v)))
        return NonFinite(AsDouble(v));
    bool negative;
    std::string whole, fraction;
    FixedParts(v, decimals, negative, whole, fraction);
    std::string text = negative ? "-" : "";
    text += grouped ? Group(whole) : whole;
    if (decimals > 0)
        text += "." + fraction;
    return text;
}

// Picture formats such as "0.00", "#,##0", "000": zeros are digits always shown, # digits shown
// when present, a comma before the point asks for thousands separators.
bool IsPicture(std::string_view formatText)
{
    if (formatText.empty())
        return false;
    for (char c : formatText)
        if (c != '0' && c != '#' && c != ',' && c != '.')
            return false;
    // At least one digit place is required, so "," or "." alone is not a picture.
    return formatText.find('0') != std::string_view::npos || formatText.find('#') != std::string_view::npos;
}

std::string PictureText(const FormatArg::Value& v, std::string_view formatText)
{
    const size_t point = formatText.find('.');
    const std::string_view integerPart = formatText.substr(0, point);
    const std::string_view fractionPart = point == std::string_view::npos ? "" : formatText.substr(point + 1);
    size_t minWhole = 0, minDecimals = 0, maxDecimals = 0;
    for (char c : integerPart)
        minWhole += c == '0';
    for (char c : fractionPart)
    {
        // A '0' makes every decimal place up to it mandatory, even those written '#'. "0.0#" gives
        // minimum 1 and maximum 2, while "0.#0" gives 2 and 2.
        if (c == '0')
            minDecimals = ++maxDecimals;
        else if (c == '#')
            ++maxDecimals;
    }
    // The comma's position within the integer part does not matter; a single one turns grouping
    // on.
    const bool grouped = integerPart.find(',') != std::string_view::npos;

    if (IsFloating(v) && !std::isfinite(AsDouble(v)))
        return NonFinite(AsDouble(v));
    bool negative;
    std::string whole, fraction;
    FixedParts(v, static_cast<int>(maxDecimals), negative, whole, fraction);
    // Rounding has already happened at maxDecimals; this drops only optional zeros. 1234.5 under
    // "#,##0.##" has the fraction "50", trimmed to "5", and ends as "1,234.5".
    while (fraction.size() > minDecimals && fraction.back() == '0')
        fraction.pop_back();
    // Leading zeros beyond what the picture asks for go; "#" alone shows nothing for zero.
    size_t firstDigit = whole.find_first_not_of('0');
    whole = firstDigit == std::string::npos ? "" : whole.substr(firstDigit);
    // Padding comes before grouping, so the added zeros are grouped too: 7 under "0,000" gives
    // "0,007".
    if (whole.size() < minWhole)
        whole.insert(0, minWhole - whole.size(), '0');
    std::string text = negative ? "-" : "";
    text += grouped ? Group(whole) : whole;
    if (!fraction.empty())
        text += "." + fraction;
    return text;
}

std::string Hex(const FormatArg::Value& v, bool upper, size_t minDigits)
{
    uint64_t bits;
    // Negative values that fit 32 bits are shown as 32-bit two's complement, so -1 gives FFFFFFFF;
    // those below INT32_MIN take 16 digits.
    if (auto* i = std::get_if<int64_t>(&v))
        bits = (*i >= INT32_MIN && *i <= INT32_MAX) ? static_cast<uint32_t>(*i) : static_cast<uint64_t>(*i);
    else
        bits = std::get<uint64_t>(v);
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, bits, 16);
    std::string text(buffer, result.ptr);
    if (upper)
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (text.size() < minDigits)
        text.insert(0, minDigits - text.size(), '0');
    return text;
}

std::string Formatted(std::string_view pattern, const FormatArg::Value& v, std::string_view formatText,
                      size_t index)
{
    // Strings and bools ignore their format text altogether, so even an unknown format raises no
    // error for them.
    if (formatText.empty() || std::holds_alternative<std::string_view>(v) || std::holds_alternative<bool>(v))
        return DefaultText(v);
    // Pictures are tested before letters because their first character is never a format letter.
    if (IsPicture(formatText))
        return PictureText(v, formatText);

    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(formatText[0])));
    const std::string_view digits = formatText.substr(1);
    // -1 means no precision was written; F and N then use 2 decimals, D and X pad nothing.
    int precision = -1;
    if (!digits.empty())
    {
        int parsed = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
        // The end check rejects trailing characters, as in "F2x", where from_chars alone would
        // succeed with 2.
        if (error != std::errc() || end != digits.data() + digits.size() || parsed > 99)
            BadPattern(pattern, "format \"" + std::string(formatText) + "\" of {" + std::to_string(index) +
                                    "} needs a precision 0-99 after its letter");
        precision = parsed;
    }

    switch (kind)
    {
    case 'F':
        return FixedText(v, precision < 0 ? 2 : precision, false);
    case 'N':
        return FixedText(v, precision < 0 ? 2 : precision, true);
    case 'G':
        return DefaultText(v);
    case 'D':
    case 'X':
    {
        if (!IsIntegral(v))
            BadPattern(pattern, "format \"" + std::string(formatText) + "\" of {" + std::to_string(index) +
                                    "} needs an integer argument");
        const size_t minDigits = precision < 0 ? 0 : static_cast<size_t>(precision);
        // The case of the letter sets the case of the digits: 255 gives "FF" with X and "ff" with
        // x.
        if (kind == 'X')
            return Hex(v, formatText[0] == 'X', minDigits);
        bool negative;
        std::string text = IntegerDigits(v, negative);
        // Zeros go in before the sign is added, so the precision counts digits only: -5 with D3
        // gives "-005".
        if (text.size() < minDigits)
            text.insert(0, minDigits - text.size(), '0');
        return negative ? "-" + text : text;
    }
    default:
        BadPattern(pattern, "unknown format \"" + std::string(formatText) + "\" in {" +
                                std::to_string(index) + "}; use F, N, D, X, G or a picture such as 0.00");
    }
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

// Arguments may be used in any order, repeatedly or not at all; an index beyond the list throws.
std::string FormatArgs(std::string_view pattern, const std::vector<FormatArg>& args)
{
    std::string out;
    out.reserve(pattern.size() + args.size() * 8);
    size_t i = 0;
    const size_t n = pattern.size();
    while (i < n)
    {
        const char c = pattern[i];
        if (c == '}')
        {
            if (i + 1 < n && pattern[i + 1] == '}')
            {
                out += '}';
                i += 2;
                continue;
            }
            BadPattern(pattern, "lone '}' at position " + std::to_string(i) + "; write \"}}\" for a brace");
        }
        if (c != '{')
        {
            out += c;
            ++i;
            continue;
        }
        // Doubled braces must be recognised before a placeholder is opened, otherwise "{{" would
        // be read as an item with no index.
        if (i + 1 < n && pattern[i + 1] == '{')
        {
            out += '{';
            i += 2;
            continue;
        }

        const size_t open = i++;
        // The first '}' ends the item, so format text cannot contain one.
        const size_t close = pattern.find('}', open);
        if (close == std::string_view::npos)
            BadPattern(pattern, "'{' at position " + std::to_string(open) + " is never closed");
        const std::string_view item = pattern.substr(open + 1, close - open - 1);

        size_t p = 0;
        if (p >= item.size() || !IsDigit(item[p]))
            BadPattern(pattern, "\"{" + std::string(item) + "}\" does not start with an argument index");
        size_t index = 0;
        while (p < item.size() && IsDigit(item[p]))
        {
            index = index * 10 + static_cast<size_t>(item[p] - '0');
            // Checked on each digit so that a long run of digits cannot overflow index.
            if (index > 1000000)
                BadPattern(pattern, "argument index in \"{" + std::string(item) + "}\" is too large");
            ++p;
        }
        while (p < item.size() && item[p] == ' ')
            ++p;

        long width = 0;
        if (p < item.size() && item[p] == ',')
        {
            ++p;
            while (p < item.size() && item[p] == ' ')
                ++p;
            // The minus is remembered separately while the width is built up as a positive number,
            // then applied after the digits.
            const bool left = p < item.size() && item[p] == '-';
            if (left)
                ++p;
            if (p >= item.size() || !IsDigit(item[p]))
                BadPattern(pattern, "\"{" + std::string(item) + "}\" has a ',' without a width");
            while (p < item.size() && IsDigit(item[p]))
            {
                width = width * 10 + (item[p] - '0');
                if (width > 1000)
                    BadPattern(pattern, "width in \"{" + std::string(item) + "}\" is over 1000");
                ++p;
            }
            while (p < item.size() && item[p] == ' ')
                ++p;
            if (left)
                width = -width;
        }

        // Stays empty when there is no ':' or nothing follows it, which selects the default text.
        // Everything after the ':' is kept, spaces included.
        std::string_view formatText;
        if (p < item.size() && item[p] == ':')
            formatText = item.substr(p + 1);
        else if (p < item.size())
            BadPattern(pattern,
                       "\"{" + std::string(item) + "}\" is not {index}, {index,width} or {index:format}");

        if (index >= args.size())
            BadPattern(pattern, "{" + std::to_string(index) + "} has no argument (" +
                                    std::to_string(args.size()) +
                                    (args.size() == 1 ? " was given)" : " were given)"));

        std::string text = Formatted(pattern, args[index].value(), formatText, index);
        const size_t padding = static_cast<size_t>(width < 0 ? -width : width);
        // Width is a minimum, so longer text is never cut. "ab" with width 5 gets three spaces in
        // front, and with -5 three behind.
        if (text.size() < padding)
        {
            if (width > 0)
                text.insert(0, padding - text.size(), ' ');
            else
                text.append(padding - text.size(), ' ');
        }
        out += text;
        // Scanning resumes after the closing brace, so braces inside an argument's text are not
        // expanded.
        i = close + 1;
    }
    return out;
}
} // namespace Engine
