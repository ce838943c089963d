#pragma once
// The default store: matches in this process's memory, lost when it stops.
#include "matchmaking/MatchStore.h"

#include <cstdint>
#include <map>
#include <shared_mutex>
#include <unordered_map>

namespace Engine::Matchmaking
{
class InMemoryMatchStore final : public MatchStore
{
public:
    bool Insert(MatchRecord record) override;
    std::optional<MatchRecord> Find(NetworkId id) const override;
    bool Modify(NetworkId id, const std::function<bool(MatchRecord&)>& change) override;
    bool Remove(NetworkId id) override;
    std::vector<MatchRecord> ListListed(std::size_t offset, std::size_t count, double aliveSince) const override;
    std::size_t RemoveStale(double aliveSince) override;
    std::size_t Count() const override;

private:
    struct Entry
    {
        std::uint64_t sequence;
        MatchRecord record;
    };
    void EraseLocked(std::unordered_map<NetworkId, Entry>::iterator it);

    mutable std::shared_mutex m_Mutex;
    std::unordered_map<NetworkId, Entry> m_Matches;
    // Creation order, for stable pages.
    std::map<std::uint64_t, NetworkId> m_Order;
    std::uint64_t m_NextSequence = 0;
};
} // namespace Engine::Matchmaking
