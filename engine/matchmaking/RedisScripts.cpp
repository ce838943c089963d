/*
 * Builds the Lua source and SHA-1 of each store operation on a match. An accessor makes its script
 * on first use, as a function-local static that later calls share, and Make puts the common
 * helpers in front of the body. A match lives in four places: its own hash, a summary field, an
 * expiry entry and, while listed, an entry in the listed set. Scripts that change one keep the
 * others in step, and forget clears all four. The hash can vanish by its time-to-live, while the
 * other entries stay until a sweep finds them by expiry time.
 */
#include "matchmaking/RedisScripts.h"

#include <openssl/sha.h>

namespace Engine::Matchmaking::RedisScripts
{
namespace
{
// ARGV[1] is the key prefix in every script. Digests are compared with ~=: they are hashes of
// random tokens, so how soon a comparison stops tells nothing about a token.
constexpr const char* COMMON = R"LUA(
local P = ARGV[1]
local function now_ms()
  local t = redis.call('TIME')
  return tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
end
local function forget(id)
  redis.call('DEL', P .. 'm:' .. id)
  redis.call('HDEL', P .. 'summary', id)
  redis.call('ZREM', P .. 'listed', id)
  redis.call('ZREM', P .. 'expiry', id)
end
local function sweep(now, limit)
  local gone = redis.call('ZRANGEBYSCORE', P .. 'expiry', '-inf', now, 'LIMIT', 0, limit)
  for _, id in ipairs(gone) do forget(id) end
  return #gone
end
local function host_key(id, digest)
  local key = P .. 'm:' .. id
  local host = redis.call('HGET', key, 'host')
  if not host then return nil, 'notfound' end
  if host ~= digest then return nil, 'forbidden' end
  return key
end
-- What a list page shows of a match, in one field: 'current:max:name'.
local function summarize(id, current, max, name)
  redis.call('HSET', P .. 'summary', id, current .. ':' .. max .. ':' .. name)
end
local function listed_full(limit)
  return limit > 0 and redis.call('ZCARD', P .. 'listed') >= limit
end
)LUA";

// The helpers are Lua locals, so they exist only in the chunk that declares them; that is why each
// script carries its own copy.
Script Make(const char* body)
{
    Script script;
    script.source = std::string(COMMON) + body;
    unsigned char digest[SHA_DIGEST_LENGTH];
    // Redis finds a cached script by the SHA-1 of its exact text, so this must hash the joined
    // source and not the body alone.
    SHA1(reinterpret_cast<const unsigned char*>(script.source.data()), script.source.size(), digest);
    static constexpr char HEX[] = "0123456789abcdef";
    // Two digits per byte, high half first: 0xa7 gives 'a' then '7', and 20 bytes give 40
    // characters.
    for (unsigned char b : digest)
    {
        script.sha.push_back(HEX[b >> 4]);
        script.sha.push_back(HEX[b & 0x0f]);
    }
    return script;
}
} // namespace

// id name max listed address port hostDigest ttlMs createsLimit windowMs maxListed
const Script& Insert()
{
    // The sweep runs first so that expired matches do not fill the listed quota. The duplicate and
    // listed checks come before the counter, so those refusals use up no create. With a limit of
    // 3, creates read 0, 1 and 2 and pass, and the fourth reads 3 and is refused. The window
    // starts at the first create and is not extended by later ones. A limit of 0 switches that
    // quota off. The host takes node 1, and seq becomes the score that orders the list.
    static const Script s_Script = Make(R"LUA(
local id, name, max, listed, addr, port, digest = ARGV[2], ARGV[3], ARGV[4], ARGV[5], ARGV[6], ARGV[7], ARGV[8]
local ttl, creates, window, max_listed = tonumber(ARGV[9]), tonumber(ARGV[10]), tonumber(ARGV[11]), tonumber(ARGV[12])
local now = now_ms()
sweep(now, 100)
local key = P .. 'm:' .. id
if redis.call('EXISTS', key) == 1 then return 'duplicate' end
if listed == '1' and listed_full(max_listed) then return 'listed' end
if creates > 0 then
  local counter = P .. 'creates:' .. addr
  local made = tonumber(redis.call('GET', counter) or '0')
  if made >= creates then return 'creates' end
  redis.call('INCR', counter)
  if made == 0 then redis.call('PEXPIRE', counter, window) end
end
local seq = redis.call('INCR', P .. 'seq')
redis.call('HSET', key, 'name', name, 'max', max, 'listed', listed, 'addr', addr, 'port', port,
  'host', digest, 'hnode', 1, 'last', 1, 'cur', 1, 'seq', seq, 'n:1', digest, 'j:1', now)
redis.call('PEXPIRE', key, ttl)
redis.call('ZADD', P .. 'expiry', now + ttl, id)
summarize(id, 1, max, name)
if listed == '1' then redis.call('ZADD', P .. 'listed', seq, id) end
return 'ok'
)LUA");
    return s_Script;
}

// id nodeDigest -> {result, node, address, port}
const Script& Join()
{
    // The search starts after the last number given out, so a dropped node's number is not reused
    // at once. After 65535 it wraps to 0, which is skipped, then tries 1 and goes on to the first
    // free number. The new count from HINCRBY goes straight into the summary, so the two agree.
    static const Script s_Script = Make(R"LUA(
local key = P .. 'm:' .. ARGV[2]
local v = redis.call('HMGET', key, 'cur', 'max', 'last', 'addr', 'port', 'name')
if not v[1] then return {'notfound'} end
if tonumber(v[1]) >= tonumber(v[2]) then return {'full'} end
local node = tonumber(v[3])
repeat
  node = (node + 1) % 65536
until node ~= 0 and redis.call('HEXISTS', key, 'n:' .. node) == 0
redis.call('HSET', key, 'last', node, 'n:' .. node, ARGV[3], 'j:' .. node, now_ms())
summarize(ARGV[2], redis.call('HINCRBY', key, 'cur', 1), v[2], v[6])
return {'ok', node, v[4], v[5]}
)LUA");
    return s_Script;
}

// id hostDigest listed maxListed
const Script& SetListed()
{
    // An unchanged flag returns 'ok' before the quota is looked at, so repeating a listing
    // succeeds even when the list is full. Listing again uses the stored seq, which puts the match
    // back in its old place.
    static const Script s_Script = Make(R"LUA(
local key, refusal = host_key(ARGV[2], ARGV[3])
if not key then return refusal end
local listed = ARGV[4]
if redis.call('HGET', key, 'listed') == listed then return 'ok' end
if listed == '1' then
  if listed_full(tonumber(ARGV[5])) then return 'listed' end
  redis.call('ZADD', P .. 'listed', redis.call('HGET', key, 'seq'), ARGV[2])
else
  redis.call('ZREM', P .. 'listed', ARGV[2])
end
redis.call('HSET', key, 'listed', listed)
return 'ok'
)LUA");
    return s_Script;
}

// id hostDigest ttlMs
const Script& Refresh()
{
    // The key's time-to-live and the expiry score must move together: with an old score, a sweep
    // would forget a match whose hash is still alive.
    static const Script s_Script = Make(R"LUA(
local key, refusal = host_key(ARGV[2], ARGV[3])
if not key then return refusal end
local ttl = tonumber(ARGV[4])
redis.call('PEXPIRE', key, ttl)
redis.call('ZADD', P .. 'expiry', now_ms() + ttl, ARGV[2])
return 'ok'
)LUA");
    return s_Script;
}

// id hostDigest
const Script& Destroy()
{
    static const Script s_Script = Make(R"LUA(
local key, refusal = host_key(ARGV[2], ARGV[3])
if not key then return refusal end
forget(ARGV[2])
return 'ok'
)LUA");
    return s_Script;
}

// id node digest
const Script& DropNode()
{
    // Either the host's digest or the node's own is accepted. When the host's node leaves, the
    // whole match is forgotten and the answer is 'ended'.
    static const Script s_Script = Make(R"LUA(
local key = P .. 'm:' .. ARGV[2]
local v = redis.call('HMGET', key, 'host', 'hnode', 'n:' .. ARGV[3], 'max', 'name')
if not v[1] then return 'notfound' end
if not v[3] then return 'nosuchnode' end
if v[1] ~= ARGV[4] and v[3] ~= ARGV[4] then return 'forbidden' end
if v[2] == ARGV[3] then
  forget(ARGV[2])
  return 'ended'
end
redis.call('HDEL', key, 'n:' .. ARGV[3], 'j:' .. ARGV[3])
summarize(ARGV[2], redis.call('HINCRBY', key, 'cur', -1), v[4], v[5])
return 'ok'
)LUA");
    return s_Script;
}

// id hostDigest -> {result, nowMs, hostNode, node, joinedMs, node, joinedMs, ...}
const Script& Seats()
{
    // The join times were stamped by the server's clock, so its present time is sent along: joined
    // at 1000 with now at 3500 is 2500 ms ago. Nodes come in hash order, not sorted.
    static const Script s_Script = Make(R"LUA(
local key, refusal = host_key(ARGV[2], ARGV[3])
if not key then return {refusal} end
local out = {'ok', now_ms(), redis.call('HGET', key, 'hnode')}
local fields = redis.call('HGETALL', key)
for i = 1, #fields, 2 do
  local node = string.match(fields[i], '^j:(%d+)$')
  if node then
    table.insert(out, node)
    table.insert(out, fields[i + 1])
  end
end
return out
)LUA");
    return s_Script;
}

// id -> {} or {hash fields..., 'pttl', ms}
const Script& Find()
{
    // The two extra pairs keep the reply a flat list of names and values, like the hash fields
    // before them.
    static const Script s_Script = Make(R"LUA(
local key = P .. 'm:' .. ARGV[2]
local fields = redis.call('HGETALL', key)
if #fields == 0 then return {} end
table.insert(fields, 'pttl')
table.insert(fields, redis.call('PTTL', key))
table.insert(fields, 'now')
table.insert(fields, now_ms())
return fields
)LUA");
    return s_Script;
}

// offset count -> {id, summary, ...}. A fixed number of calls whatever the page: expired
// matches the sweep has not reached yet are left out by their expiry time.
const Script& List()
{
    // ZRANGE includes its end, hence the -1: offset 20 and count 10 read ranks 20 to 29. Entries
    // left out are not replaced, so a page can be shorter than asked.
    static const Script s_Script = Make(R"LUA(
local first = tonumber(ARGV[2])
local ids = redis.call('ZRANGE', P .. 'listed', first, first + tonumber(ARGV[3]) - 1)
if #ids == 0 then return {} end
local summaries = redis.call('HMGET', P .. 'summary', unpack(ids))
local expiries = redis.call('ZMSCORE', P .. 'expiry', unpack(ids))
local now = now_ms()
local out = {}
for i, id in ipairs(ids) do
  if summaries[i] and expiries[i] and tonumber(expiries[i]) > now then
    table.insert(out, id)
    table.insert(out, summaries[i])
  end
end
return out
)LUA");
    return s_Script;
}

// -> how many expired matches were forgotten
const Script& Sweep()
{
    // One call forgets at most 1000 matches, which bounds how long the script holds up the server.
    static const Script s_Script = Make(R"LUA(
return sweep(now_ms(), 1000)
)LUA");
    return s_Script;
}

// -> live matches
const Script& Count()
{
    // The expiry set still holds ids whose hash has already expired, so they are swept before
    // counting.
    static const Script s_Script = Make(R"LUA(
sweep(now_ms(), 1000)
return redis.call('ZCARD', P .. 'expiry')
)LUA");
    return s_Script;
}
} // namespace Engine::Matchmaking::RedisScripts
