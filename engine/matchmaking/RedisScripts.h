#pragma once
// The Lua scripts that make each store call one atomic step on the Redis server.
// Keys under the prefix: m:<id> (a match, a hash with a time-to-live), listed (sorted set of
// listed ids by creation sequence), expiry (sorted set of ids by expiry time, ms), seq
// (the creation counter), creates:<address> (creates in the current quota window).
#include <string>

namespace Engine::Matchmaking::RedisScripts
{
struct Script
{
    std::string source;
    // SHA-1 of the source in hex, as EVALSHA wants it.
    std::string sha;
};

const Script& Insert();
const Script& Join();
const Script& SetListed();
const Script& Refresh();
const Script& Destroy();
const Script& DropNode();
const Script& Seats();
const Script& Find();
const Script& List();
const Script& Sweep();
const Script& Count();
} // namespace Engine::Matchmaking::RedisScripts
