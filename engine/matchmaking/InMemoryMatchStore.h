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
    std::vector<MatchRecord> ListListed(std::size_t offset, std::size_t count,
                                        double aliveSince) const override;
    std::size_t RemoveStale(double aliveSince) override;
    std::size_t Count() const override;

private:
    mutable std::shared_mutex m_Mutex;
    // Records in creation order, for stable pages; the index finds them by id.
    std::map<std::uint64_t, MatchRecord> m_Records;
    std::unordered_map<NetworkId, std::uint64_t> m_Index;
    std::uint64_t m_NextSequence = 0;
};
} // namespace Engine::Matchmaking
