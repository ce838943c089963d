/*
 * Keeps matches in a map by network id, with two indexes beside it: listed matches by order of
 * creation, and all matches by time of last refresh. The clock comes in with the call, and a match
 * expired by that clock is treated as gone even before it is swept. Changes and sweeps lock the
 * mutex exclusively, plain reads share it. The indexes and the map must change together, because
 * the sweep and the list go from index to map without checking for a missing entry.
 */
#include "matchmaking/InMemoryMatchStore.h"

#include "matchmaking/Secrets.h"

#include <mutex>

namespace Engine::Matchmaking
{
namespace
{
// The limit itself still counts as alive: with an expiry of 30 seconds, a match refreshed at 100
// lives through 130. HasExpired tests the exact opposite, so the sweep removes just what Live
// hides.
bool IsAlive(const MatchRecord& record, const StoreClock& clock)
{
    return record.lastRefreshed >= clock.now - clock.expirySeconds;
}

// Counts on from the last id given instead of taking the lowest free one, so a guest's id is not
// reused right after it leaves. From 65535 the counter wraps to 0, skips it and tries 1. The loop
// ends only if some id is free.
NodeId NextNodeId(MatchRecord& record)
{
    // Node ids are 16-bit; after a wrap, skip 0 and ids still in use.
    for (;;)
    {
        ++record.lastNodeId;
        if (record.lastNodeId == 0)
            continue;
        bool used = false;
        for (const MatchNode& node : record.nodes)
            used = used || node.nodeId == record.lastNodeId;
        if (!used)
            return record.lastNodeId;
    }
}

// Address windows kept before the ones that have ended are pruned.
constexpr std::size_t CREATE_WINDOWS_PRUNE_AT = 4096;
} // namespace

// The order of the tests matters: a duplicate id or a full list is answered before TakeCreate, so
// neither uses up one of the address's creates. Sweeping first frees the ids and listed places of
// expired matches.
StoreResult InMemoryMatchStore::Insert(const MatchRecord& record, const StoreQuotas& quotas,
                                       const StoreClock& clock)
{
    std::unique_lock lock(m_Mutex);
    SweepLocked(clock);
    if (m_Matches.contains(record.networkId))
        return StoreResult::Duplicate;
    if (record.listed && quotas.maxListedMatches > 0 &&
        m_Listed.size() >= static_cast<std::size_t>(quotas.maxListedMatches))
        return StoreResult::TooManyListed;
    if (!TakeCreate(record.address, quotas, clock.now))
        return StoreResult::TooManyCreates;
    std::uint64_t sequence = m_NextSequence++;
    Entry& entry = m_Matches.emplace(record.networkId, Entry{record, sequence}).first->second;
    m_ByRefresh.emplace(entry.record.lastRefreshed, record.networkId);
    if (record.listed)
        m_Listed.insert({sequence, record.networkId});
    return StoreResult::Ok;
}

std::optional<MatchRecord> InMemoryMatchStore::Find(NetworkId id, const StoreClock& clock) const
{
    std::shared_lock lock(m_Mutex);
    const Entry* entry = Live(id, clock);
    if (!entry)
        return std::nullopt;
    return entry->record;
}

// The room check and the new node share one exclusive lock, so two guests cannot both take the
// last seat. lastRefreshed is left alone: guests arriving do not keep a match alive, only the
// host's refresh does.
JoinedSeat InMemoryMatchStore::Join(NetworkId id, const std::string& nodeTokenDigest, const StoreClock& clock)
{
    std::unique_lock lock(m_Mutex);
    Entry* entry = Live(id, clock);
    if (!entry)
        return {};
    MatchRecord& record = entry->record;
    if (record.currentSize() >= record.maxSize)
        return {StoreResult::Full, 0, {}, 0};
    NodeId node = NextNodeId(record);
    record.nodes.push_back({node, nodeTokenDigest, clock.now});
    return {StoreResult::Ok, node, record.address, record.port};
}

StoreResult InMemoryMatchStore::SetListed(NetworkId id, const std::string& hostTokenDigest, bool listed,
                                          const StoreQuotas& quotas, const StoreClock& clock)
{
    // The callback returns nothing, so a refusal for quota is carried out in this flag and
    // replaces the Ok that ChangeAsHost gives.
    bool overLimit = false;
    StoreResult result =
        ChangeAsHost(id, hostTokenDigest, clock,
                     [&](Entry& entry)
                     {
                         if (entry.record.listed == listed)
                             return;
                         if (listed && quotas.maxListedMatches > 0 &&
                             m_Listed.size() >= static_cast<std::size_t>(quotas.maxListedMatches))
                         {
                             overLimit = true;
                             return;
                         }
                         entry.record.listed = listed;
                         if (listed)
                             m_Listed.insert({entry.sequence, id});
                         else
                             m_Listed.erase(entry.sequence);
                     });
    return overLimit ? StoreResult::TooManyListed : result;
}

StoreResult InMemoryMatchStore::Refresh(NetworkId id, const std::string& hostTokenDigest,
                                        const StoreClock& clock)
{
    return ChangeAsHost(id, hostTokenDigest, clock, [&](Entry& entry) { SetRefreshed(entry, clock.now); });
}

StoreResult InMemoryMatchStore::Destroy(NetworkId id, const std::string& hostTokenDigest,
                                        const StoreClock& clock)
{
    return ChangeAsHost(id, hostTokenDigest, clock, [&](Entry&) { Erase(id); });
}

StoreResult InMemoryMatchStore::DropNode(NetworkId id, NodeId node, const std::string& tokenDigest,
                                         const StoreClock& clock)
{
    std::unique_lock lock(m_Mutex);
    Entry* entry = Live(id, clock);
    if (!entry)
        return StoreResult::NotFound;
    MatchRecord& record = entry->record;
    auto it = record.nodes.begin();
    while (it != record.nodes.end() && it->nodeId != node)
        ++it;
    if (it == record.nodes.end())
        return StoreResult::NoSuchNode;
    if (!Secrets::SameDigest(record.hostTokenDigest, tokenDigest) &&
        !Secrets::SameDigest(it->tokenDigest, tokenDigest))
        return StoreResult::Forbidden;
    // Dropping the host's node removes the whole match with its other seats, so the record and the
    // iterator are gone afterwards.
    if (node == record.hostNodeId)
    {
        Erase(id);
        return StoreResult::Ended;
    }
    record.nodes.erase(it);
    return StoreResult::Ok;
}

StoreResult InMemoryMatchStore::Seats(NetworkId id, const std::string& hostTokenDigest,
                                      const StoreClock& clock, std::vector<SeatInfo>& seats) const
{
    seats.clear();
    std::shared_lock lock(m_Mutex);
    const Entry* entry = Live(id, clock);
    if (!entry)
        return StoreResult::NotFound;
    if (!Secrets::SameDigest(entry->record.hostTokenDigest, hostTokenDigest))
        return StoreResult::Forbidden;
    for (const MatchNode& node : entry->record.nodes)
        seats.push_back(
            {node.nodeId, node.nodeId == entry->record.hostNodeId ? 0.0 : clock.now - node.joinedAt});
    return StoreResult::Ok;
}

std::vector<MatchInfoSnapshot> InMemoryMatchStore::ListListed(std::size_t offset, std::size_t count,
                                                              const StoreClock& clock) const
{
    std::vector<MatchInfoSnapshot> page;
    if (count == 0)
        return page;
    // Expired matches would still hold places in the index; take them out first.
    bool expired = false;
    {
        // A look under the shared lock spares readers the exclusive one when nothing has expired.
        // A shared_mutex cannot upgrade its lock, so the sweep takes a new one and tests again for
        // itself.
        std::shared_lock lock(m_Mutex);
        expired = HasExpired(clock);
    }
    if (expired)
    {
        std::unique_lock lock(m_Mutex);
        SweepLocked(clock);
    }
    std::shared_lock lock(m_Mutex);
    page.reserve(std::min(count, m_Listed.size()));
    // The offset counts listed matches from the oldest: offset 20 with count 10 gives the 21st to
    // the 30th. An offset past the last match gives end(), and so an empty page.
    for (auto it = m_Listed.find_by_order(offset); it != m_Listed.end() && page.size() < count; ++it)
    {
        const MatchRecord& record = m_Matches.at(it->second).record;
        if (IsAlive(record, clock))
            page.push_back({record.name, record.currentSize(), record.maxSize, record.networkId});
    }
    return page;
}

std::size_t InMemoryMatchStore::RemoveExpired(const StoreClock& clock)
{
    std::unique_lock lock(m_Mutex);
    return SweepLocked(clock);
}

std::size_t InMemoryMatchStore::Count(const StoreClock& clock) const
{
    std::unique_lock lock(m_Mutex);
    SweepLocked(clock);
    return m_Matches.size();
}

// An absent or expired match is answered before the token is compared. The callback runs with
// m_Mutex held, so it must not call a method that locks it again. It may erase the entry, which is
// not touched afterwards.
StoreResult InMemoryMatchStore::ChangeAsHost(NetworkId id, const std::string& hostTokenDigest,
                                             const StoreClock& clock,
                                             const std::function<void(Entry&)>& change)
{
    std::unique_lock lock(m_Mutex);
    Entry* entry = Live(id, clock);
    if (!entry)
        return StoreResult::NotFound;
    if (!Secrets::SameDigest(entry->record.hostTokenDigest, hostTokenDigest))
        return StoreResult::Forbidden;
    change(*entry);
    return StoreResult::Ok;
}

InMemoryMatchStore::Entry* InMemoryMatchStore::Live(NetworkId id, const StoreClock& clock)
{
    auto it = m_Matches.find(id);
    if (it == m_Matches.end() || !IsAlive(it->second.record, clock))
        return nullptr;
    return &it->second;
}

const InMemoryMatchStore::Entry* InMemoryMatchStore::Live(NetworkId id, const StoreClock& clock) const
{
    auto it = m_Matches.find(id);
    if (it == m_Matches.end() || !IsAlive(it->second.record, clock))
        return nullptr;
    return &it->second;
}

// Counts creates in a fixed window per address: with 3 creates per 60 seconds, those at 0, 10 and
// 20 pass, one at 30 is refused, and one at 60 opens a new window. A limit of 0 or less turns the
// check off.
bool InMemoryMatchStore::TakeCreate(const std::string& address, const StoreQuotas& quotas, double now)
{
    if (quotas.createsPerAddress <= 0)
        return true;
    if (m_Creates.size() >= CREATE_WINDOWS_PRUNE_AT)
        std::erase_if(m_Creates, [&](const auto& item)
                      { return now >= item.second.start + quotas.createWindowSeconds; });
    CreateWindow& window = m_Creates[address];
    if (window.count == 0 || now >= window.start + quotas.createWindowSeconds)
        window = {now, 0};
    if (window.count >= quotas.createsPerAddress)
        return false;
    ++window.count;
    return true;
}

// The set is keyed by refresh time, so the old pair must go while the record still holds the old
// time. Changed first, the pair would not be found and would stay behind.
void InMemoryMatchStore::SetRefreshed(Entry& entry, double when)
{
    m_ByRefresh.erase({entry.record.lastRefreshed, entry.record.networkId});
    entry.record.lastRefreshed = when;
    m_ByRefresh.emplace(when, entry.record.networkId);
}

void InMemoryMatchStore::Erase(NetworkId id)
{
    auto it = m_Matches.find(id);
    if (it == m_Matches.end())
        return;
    m_ByRefresh.erase({it->second.record.lastRefreshed, id});
    m_Listed.erase(it->second.sequence);
    m_Matches.erase(it);
}

bool InMemoryMatchStore::HasExpired(const StoreClock& clock) const
{
    return !m_ByRefresh.empty() && m_ByRefresh.begin()->first < clock.now - clock.expirySeconds;
}

std::size_t InMemoryMatchStore::SweepLocked(const StoreClock& clock) const
{
    std::size_t removed = 0;
    while (HasExpired(clock))
    {
        // The first pair is the oldest, so the loop stops at the first live match without visiting
        // the rest.
        NetworkId id = m_ByRefresh.begin()->second;
        m_ByRefresh.erase(m_ByRefresh.begin());
        auto it = m_Matches.find(id);
        m_Listed.erase(it->second.sequence);
        m_Matches.erase(it);
        ++removed;
    }
    return removed;
}
} // namespace Engine::Matchmaking
