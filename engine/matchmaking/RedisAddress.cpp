#include "matchmaking/RedisAddress.h"

#include <regex>

namespace Engine::Matchmaking
{
std::string RedisAddress::Url() const
{
    std::string url = "redis://" + host + ":" + std::to_string(port);
    // Database 0 is left out, as Parse reads a missing number as 0.
    if (database != 0)
        url += "/" + std::to_string(database);
    return url;
}

std::optional<RedisAddress> RedisAddress::Parse(std::string_view url)
{
    static const std::regex FORM(
        R"(^redis://([A-Za-z0-9.\-]+|\[[0-9A-Fa-f:.]+\]):(\d{1,5})(?:/(\d{1,2}))?/?$)");
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_match(url.begin(), url.end(), match, FORM))
        return std::nullopt;
    RedisAddress address;
    address.host = match[1].str();
    if (address.host.front() == '[')
        address.host = address.host.substr(1, address.host.size() - 2);
    // The pattern admits at most five digits, so stoi cannot overflow; 99999 gets this far and
    // fails the range check below.
    address.port = std::stoi(match[2].str());
    address.database = match[3].matched ? std::stoi(match[3].str()) : 0;
    if (address.port < 1 || address.port > 65535 || address.database > 15)
        return std::nullopt;
    return address;
}
} // namespace Engine::Matchmaking
