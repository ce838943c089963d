#pragma once
// Composite formatting in the style the game's texts are written in: "{0} greets {1}", "{{" and "}}"
// for literal braces, an optional alignment "{0,5}" / "{0,-5}" and a numeric format after a colon:
// "{0:F2}" fixed decimals, "{0:N0}" thousands separators, "{0:D3}" zero-padded integers, "{0:X}" hex,
// and the picture forms "{0:0.00}", "{0:#,0}", "{0:00}" (0 = digit always shown, # = digit if any).
// Strings and bools ignore a numeric format.
// Floats without a format print the shortest text that reads back as the same value; bools print
// "True" / "False". A bad pattern or a missing argument throws ArgumentError on parameter "pattern".
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace Engine
{
class FormatArg
{
public:
    using Value = std::variant<std::string_view, bool, int64_t, uint64_t, float, double>;

    template <typename T>
    requires(!std::is_same_v<std::decay_t<T>, FormatArg>) FormatArg(const T& value) : m_Value(Convert(value))
    {
    }

    const Value& value() const { return m_Value; }

private:
    template <typename T> static Value Convert(const T& value)
    {
        using U = std::decay_t<T>;
        if constexpr (std::is_same_v<U, bool>)
            return value;
        else if constexpr (std::is_same_v<U, char>)
            return std::string_view(&value, 1);
        else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>)
            return static_cast<int64_t>(value);
        else if constexpr (std::is_integral_v<U>)
            return static_cast<uint64_t>(value);
        else if constexpr (std::is_same_v<U, float>)
            return value;
        else if constexpr (std::is_floating_point_v<U>)
            return static_cast<double>(value);
        else if constexpr (std::is_enum_v<U>)
            return static_cast<int64_t>(value);
        else if constexpr (std::is_convertible_v<const T&, std::string_view>)
            return std::string_view(value);
        else
            static_assert(sizeof(U) == 0, "Format: unsupported argument type");
    }

    Value m_Value;
};

std::string FormatArgs(std::string_view pattern, const std::vector<FormatArg>& args);

template <typename... Args> std::string Format(std::string_view pattern, const Args&... args)
{
    return FormatArgs(pattern, std::vector<FormatArg>{FormatArg(args)...});
}
} // namespace Engine
