/*
 * Turns match ids into decimal text and back, refusing text that is not exactly one 64-bit number.
 */
#include "matchmaking/Protocol.h"

#include <charconv>

namespace Engine::Matchmaking
{
std::string FormatNetworkId(NetworkId id)
{
    return std::to_string(id);
}

std::optional<NetworkId> ParseNetworkId(std::string_view text)
{
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    NetworkId value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Twenty digits can still exceed 64 bits: 18446744073709551616 is out of range and refused.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}
} // namespace Engine::Matchmaking
