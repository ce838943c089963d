/*
 * Keeps matches in Redis by sending the match operations as scripts and turning the replies into
 * the service's own types. Redis runs a script as one uninterrupted step, so nothing here needs a
 * lock. Arguments travel as text after the key prefix; replies come back as a status word, a
 * number or a flat array. An unknown status word, or another kind of reply where an array is
 * expected, is thrown as StoreUnavailableError. Ages are worked out from the store's own time in
 * the reply, and Find then moves them onto the caller's clock.
 */
#include "matchmaking/RedisMatchStore.h"

#include "matchmaking/RedisScripts.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace Engine::Matchmaking
{
namespace
{
std::string Milliseconds(double seconds)
{
    // Rounds to whole milliseconds but never below 1: 2.5 gives 2500, while 0.0004 would round to
    // 0 and is sent as 1.
    return std::to_string(std::max<long long>(1, std::llround(seconds * 1000.0)));
}

std::string Text(const redisReply* reply)
{
    if (reply && (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS))
        return std::string(reply->str, reply->len);
    if (reply && reply->type == REDIS_REPLY_INTEGER)
        return std::to_string(reply->integer);
    return {};
}

// Reads an integer reply directly and a text one through its leading digits. Absent, empty or
// non-numeric text gives 0, so a bad value looks the same as a real 0.
long long Number(const redisReply* reply)
{
    if (reply && reply->type == REDIS_REPLY_INTEGER)
        return reply->integer;
    std::string text = Text(reply);
    long long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

[[noreturn]] void Nonsense(const std::string& store)
{
    throw StoreUnavailableError(store + " gave an answer this service does not understand");
}

StoreResult ResultFrom(const std::string& word, const std::string& store)
{
    static const std::pair<const char*, StoreResult> WORDS[] = {
        {"ok", StoreResult::Ok},
        {"notfound", StoreResult::NotFound},
        {"nosuchnode", StoreResult::NoSuchNode},
        {"forbidden", StoreResult::Forbidden},
        {"full", StoreResult::Full},
        {"ended", StoreResult::Ended},
        {"duplicate", StoreResult::Duplicate},
        {"creates", StoreResult::TooManyCreates},
        {"listed", StoreResult::TooManyListed},
    };
    for (const auto& [text, result] : WORDS)
        if (word == text)
            return result;
    // A word outside the table, or the empty text that Text() gives for an array, must not pass
    // for a result.
    Nonsense(store);
}
} // namespace

RedisMatchStore::RedisMatchStore(RedisAddress address, std::string keyPrefix)
    : m_Pool(std::move(address)), m_Prefix(std::move(keyPrefix))
{
}

void RedisMatchStore::Ping() const
{
    m_Pool.Command({"PING"});
}

RedisReply RedisMatchStore::Run(const RedisScripts::Script& script, std::vector<std::string> args) const
{
    // The 0 says that no key names follow, so the script receives the prefix as its first plain
    // argument and the caller's after it.
    std::vector<std::string> command{"EVALSHA", script.sha, "0", m_Prefix};
    command.insert(command.end(), std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));
    // NOSCRIPT comes back before anything has run, so sending the command again cannot apply it
    // twice. Other errors throw inside Command().
    RedisReply reply = m_Pool.Command(command, "NOSCRIPT");
    if (reply->type != REDIS_REPLY_ERROR)
        return reply;
    // A server that restarted has forgotten its scripts; EVAL teaches it again.
    command[0] = "EVAL";
    // Only the first two slots change, as the arguments were moved into command and are no longer
    // in args. The second call names no retry prefix, so callers of Run() never get an error
    // reply.
    command[1] = script.source;
    return m_Pool.Command(command);
}

StoreResult RedisMatchStore::RunForResult(const RedisScripts::Script& script,
                                          std::vector<std::string> args) const
{
    RedisReply reply = Run(script, std::move(args));
    return ResultFrom(Text(reply.get()), Describe());
}

StoreResult RedisMatchStore::Insert(const MatchRecord& record, const StoreQuotas& quotas,
                                    const StoreClock& clock)
{
    // The arguments carry no names, so their order must match the order in which the script reads
    // them.
    return RunForResult(RedisScripts::Insert(),
                        {FormatNetworkId(record.networkId), record.name, std::to_string(record.maxSize),
                         record.listed ? "1" : "0", record.address, std::to_string(record.port),
                         record.hostTokenDigest, Milliseconds(clock.expirySeconds),
                         std::to_string(quotas.createsPerAddress), Milliseconds(quotas.createWindowSeconds),
                         std::to_string(quotas.maxListedMatches)});
}

std::optional<MatchRecord> RedisMatchStore::Find(NetworkId id, const StoreClock& clock) const
{
    RedisReply reply = Run(RedisScripts::Find(), {FormatNetworkId(id)});
    if (reply->type != REDIS_REPLY_ARRAY)
        Nonsense(Describe());
    // An empty array is how the script says there is no such match; that is a normal answer, not a
    // failure.
    if (reply->elements == 0)
        return std::nullopt;
    MatchRecord record;
    record.networkId = id;
    // Time left before the match expires. With an expiry of 30 and 12 left, the last refresh was
    // 18 seconds ago, so at clock.now 100 lastRefreshed becomes 82.
    double ttlSeconds = 0.0;
    double nowMs = 0.0;
    std::vector<std::pair<NodeId, std::string>> digests;
    std::vector<std::pair<NodeId, double>> joined;
    // Fields and values alternate and are told apart by name, so their order does not matter and
    // unknown ones are skipped. A field n:3 holds node 3's token digest and j:3 its join time;
    // both are set aside because now may come after them.
    for (std::size_t i = 0; i + 1 < reply->elements; i += 2)
    {
        std::string field = Text(reply->element[i]);
        const redisReply* value = reply->element[i + 1];
        if (field == "name")
            record.name = Text(value);
        else if (field == "max")
            record.maxSize = static_cast<int>(Number(value));
        else if (field == "listed")
            record.listed = Text(value) == "1";
        else if (field == "addr")
            record.address = Text(value);
        else if (field == "port")
            record.port = static_cast<int>(Number(value));
        else if (field == "host")
            record.hostTokenDigest = Text(value);
        else if (field == "hnode")
            record.hostNodeId = static_cast<NodeId>(Number(value));
        else if (field == "last")
            record.lastNodeId = static_cast<NodeId>(Number(value));
        else if (field == "pttl")
            ttlSeconds = static_cast<double>(Number(value)) / 1000.0;
        else if (field == "now")
            nowMs = static_cast<double>(Number(value));
        else if (field.starts_with("n:"))
            digests.emplace_back(static_cast<NodeId>(std::stoi(field.substr(2))), Text(value));
        else if (field.starts_with("j:"))
            joined.emplace_back(static_cast<NodeId>(std::stoi(field.substr(2))),
                                static_cast<double>(Number(value)));
    }
    for (auto& [node, digest] : digests)
    {
        // A node without a join time counts as joined just now. With now at 50000 ms, a join at
        // 47000 was 3 seconds ago, which on a clock reading 100 is 97.
        double joinedMs = nowMs;
        for (const auto& [other, when] : joined)
            if (other == node)
                joinedMs = when;
        record.nodes.push_back({node, std::move(digest), clock.now - (nowMs - joinedMs) / 1000.0});
    }
    std::sort(record.nodes.begin(), record.nodes.end(),
              [](const MatchNode& a, const MatchNode& b) { return a.joinedAt < b.joinedAt; });
    // The store keeps time by the key's time-to-live; put it on the service's clock.
    record.lastRefreshed = clock.now - (clock.expirySeconds - ttlSeconds);
    return record;
}

JoinedSeat RedisMatchStore::Join(NetworkId id, const std::string& nodeTokenDigest, const StoreClock&)
{
    RedisReply reply = Run(RedisScripts::Join(), {FormatNetworkId(id), nodeTokenDigest});
    if (reply->type != REDIS_REPLY_ARRAY || reply->elements == 0)
        Nonsense(Describe());
    JoinedSeat seat;
    seat.result = ResultFrom(Text(reply->element[0]), Describe());
    if (seat.result != StoreResult::Ok)
        return seat;
    // A failure may carry the word alone, so the length is checked only after success, which must
    // bring node, address and port as well.
    if (reply->elements != 4)
        Nonsense(Describe());
    seat.nodeId = static_cast<NodeId>(Number(reply->element[1]));
    seat.address = Text(reply->element[2]);
    seat.port = static_cast<int>(Number(reply->element[3]));
    return seat;
}

StoreResult RedisMatchStore::SetListed(NetworkId id, const std::string& hostTokenDigest, bool listed,
                                       const StoreQuotas& quotas, const StoreClock&)
{
    return RunForResult(RedisScripts::SetListed(), {FormatNetworkId(id), hostTokenDigest, listed ? "1" : "0",
                                                    std::to_string(quotas.maxListedMatches)});
}

StoreResult RedisMatchStore::Refresh(NetworkId id, const std::string& hostTokenDigest,
                                     const StoreClock& clock)
{
    return RunForResult(RedisScripts::Refresh(),
                        {FormatNetworkId(id), hostTokenDigest, Milliseconds(clock.expirySeconds)});
}

StoreResult RedisMatchStore::Destroy(NetworkId id, const std::string& hostTokenDigest, const StoreClock&)
{
    return RunForResult(RedisScripts::Destroy(), {FormatNetworkId(id), hostTokenDigest});
}

StoreResult RedisMatchStore::DropNode(NetworkId id, NodeId node, const std::string& tokenDigest,
                                      const StoreClock&)
{
    return RunForResult(RedisScripts::DropNode(), {FormatNetworkId(id), std::to_string(node), tokenDigest});
}

StoreResult RedisMatchStore::Seats(NetworkId id, const std::string& hostTokenDigest, const StoreClock&,
                                   std::vector<SeatInfo>& seats) const
{
    // Cleared first, so a caller's old seats do not survive a failed call.
    seats.clear();
    RedisReply reply = Run(RedisScripts::Seats(), {FormatNetworkId(id), hostTokenDigest});
    if (reply->type != REDIS_REPLY_ARRAY || reply->elements == 0)
        Nonsense(Describe());
    StoreResult result = ResultFrom(Text(reply->element[0]), Describe());
    if (result != StoreResult::Ok)
        return result;
    // A status word, the store's time and the host's node come first, then pairs of node and join
    // time, so the rest must be even in number.
    if (reply->elements < 3 || (reply->elements - 3) % 2 != 0)
        Nonsense(Describe());
    double nowMs = static_cast<double>(Number(reply->element[1]));
    auto host = static_cast<NodeId>(Number(reply->element[2]));
    std::vector<std::pair<double, NodeId>> byJoin;
    for (std::size_t i = 3; i < reply->elements; i += 2)
        byJoin.emplace_back(static_cast<double>(Number(reply->element[i + 1])),
                            static_cast<NodeId>(Number(reply->element[i])));
    std::sort(byJoin.begin(), byJoin.end());
    for (const auto& [joinedMs, node] : byJoin)
        seats.push_back({node, node == host ? 0.0 : (nowMs - joinedMs) / 1000.0});
    // Brings the host to the front while the guests keep join order. With now 20000, host 1 and
    // guests 2 and 3 joined at 12000 and 15500, the seats are 1 at 0, 2 at 8 and 3 at 4.5 seconds.
    std::stable_partition(seats.begin(), seats.end(), [host](const SeatInfo& s) { return s.nodeId == host; });
    return StoreResult::Ok;
}

std::vector<MatchInfoSnapshot> RedisMatchStore::ListListed(std::size_t offset, std::size_t count,
                                                           const StoreClock&) const
{
    std::vector<MatchInfoSnapshot> page;
    if (count == 0)
        return page;
    RedisReply reply = Run(RedisScripts::List(), {std::to_string(offset), std::to_string(count)});
    if (reply->type != REDIS_REPLY_ARRAY || reply->elements % 2 != 0)
        Nonsense(Describe());
    page.reserve(reply->elements / 2);
    for (std::size_t i = 0; i < reply->elements; i += 2)
    {
        std::optional<NetworkId> id = ParseNetworkId(Text(reply->element[i]));
        // current:max:name
        std::string summary = Text(reply->element[i + 1]);
        // Only the first two colons split the text, so a name may hold colons itself: 3:8:a:b
        // gives current size 3, maximum 8 and name a:b.
        std::size_t first = summary.find(':');
        std::size_t second = first == std::string::npos ? first : summary.find(':', first + 1);
        // One unreadable entry fails the whole page rather than being left out.
        if (!id || second == std::string::npos)
            Nonsense(Describe());
        MatchInfoSnapshot match;
        match.networkId = *id;
        std::from_chars(summary.data(), summary.data() + first, match.currentSize);
        std::from_chars(summary.data() + first + 1, summary.data() + second, match.maxSize);
        match.name = summary.substr(second + 1);
        page.push_back(std::move(match));
    }
    return page;
}

std::size_t RedisMatchStore::RemoveExpired(const StoreClock&)
{
    // The temporary reply lives until the whole expression ends, so the pointer is valid while
    // Number() reads it.
    return static_cast<std::size_t>(Number(Run(RedisScripts::Sweep(), {}).get()));
}

std::size_t RedisMatchStore::Count(const StoreClock&) const
{
    return static_cast<std::size_t>(Number(Run(RedisScripts::Count(), {}).get()));
}
} // namespace Engine::Matchmaking
