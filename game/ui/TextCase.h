#pragma once
// Upper case independent of the user's locale: ASCII letters are raised, every other byte
// (UTF-8 sequences included) is kept as it is.
#include <string>

namespace Vostrel::UI
{
inline std::string ToUpperInvariant(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}
} // namespace Vostrel::UI
