#pragma once
// The default store: matches in this process's memory, lost when it stops.
#include "matchmaking/MatchStore.h"

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <cstdint>
#include <functional>
#include <set>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace Engine::Matchmaking
{
class InMemoryMatchStore final : public MatchStore
{
public:
    StoreResult Insert(const MatchRecord& record, const StoreQuotas& quotas,
                       const StoreClock& clock) override;
    std::optional<MatchRecord> Find(NetworkId id, const StoreClock& clock) const override;
    JoinedSeat Join(NetworkId id, const std::string& nodeTokenDigest, const StoreClock& clock) override;
    StoreResult SetListed(NetworkId id, const std::string& hostTokenDigest, bool listed,
                          const StoreQuotas& quotas, const StoreClock& clock) override;
    StoreResult Refresh(NetworkId id, const std::string& hostTokenDigest, const StoreClock& clock) override;
    StoreResult Destroy(NetworkId id, const std::string& hostTokenDigest, const StoreClock& clock) override;
    StoreResult DropNode(NetworkId id, NodeId node, const std::string& tokenDigest,
                         const StoreClock& clock) override;
    StoreResult Seats(NetworkId id, const std::string& hostTokenDigest, const StoreClock& clock,
                      std::vector<SeatInfo>& seats) const override;
    std::vector<MatchInfoSnapshot> ListListed(std::size_t offset, std::size_t count,
                                              const StoreClock& clock) const override;
    std::size_t RemoveExpired(const StoreClock& clock) override;
    std::size_t Count(const StoreClock& clock) const override;
    std::string Describe() const override { return "the in-memory match store"; }

private:
    struct Entry
    {
        MatchRecord record;
        std::uint64_t sequence = 0;
    };
    // Creation sequence -> network id, with rank lookup: a page starts in O(log n) at any offset.
    using OrderIndex =
        __gnu_pbds::tree<std::uint64_t, NetworkId, std::less<std::uint64_t>, __gnu_pbds::rb_tree_tag,
                         __gnu_pbds::tree_order_statistics_node_update>;
    struct CreateWindow
    {
        double start = 0.0;
        int count = 0;
    };

    // Runs change on a live match whose host digest matches, under the write lock.
    StoreResult ChangeAsHost(NetworkId id, const std::string& hostTokenDigest, const StoreClock& clock,
                             const std::function<void(Entry&)>& change);
    Entry* Live(NetworkId id, const StoreClock& clock);
    const Entry* Live(NetworkId id, const StoreClock& clock) const;
    bool TakeCreate(const std::string& address, const StoreQuotas& quotas, double now);
    void SetRefreshed(Entry& entry, double when);
    void Erase(NetworkId id);
    // Callers hold the write lock.
    std::size_t SweepLocked(const StoreClock& clock) const;
    bool HasExpired(const StoreClock& clock) const;

    mutable std::shared_mutex m_Mutex;
    // Expired entries are invisible to every call; sweeping them away is not a change a reader sees.
    mutable std::unordered_map<NetworkId, Entry> m_Matches;
    mutable OrderIndex m_Listed;
    // (last refreshed, id), oldest first: expired matches are found without a scan.
    mutable std::set<std::pair<double, NetworkId>> m_ByRefresh;
    std::unordered_map<std::string, CreateWindow> m_Creates;
    std::uint64_t m_NextSequence = 0;
};
} // namespace Engine::Matchmaking
