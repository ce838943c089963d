#pragma once
// Where a Redis server listens, from redis://HOST:PORT[/DB].
#include <optional>
#include <string>
#include <string_view>

namespace Engine::Matchmaking
{
struct RedisAddress
{
    std::string host;
    int port = 0;
    int database = 0;

    std::string Url() const;
    // Empty when the text is not of that form (port 1-65535, database 0-15).
    static std::optional<RedisAddress> Parse(std::string_view url);
};
} // namespace Engine::Matchmaking
