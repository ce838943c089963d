#pragma once
// Where the service keeps its matches. Every call is atomic on its own, so that a
// store shared by several service instances can take the same place.
#include "matchmaking/MatchRecord.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace Engine::Matchmaking
{
class MatchStore
{
public:
    virtual ~MatchStore() = default;

    // False when a match with the same network id exists.
    virtual bool Insert(MatchRecord record) = 0;
    virtual std::optional<MatchRecord> Find(NetworkId id) const = 0;
    // Runs change on the stored record under the store's lock; false for an unknown id.
    // change returns false to remove the record instead of keeping it.
    virtual bool Modify(NetworkId id, const std::function<bool(MatchRecord&)>& change) = 0;
    virtual bool Remove(NetworkId id) = 0;
    // Listed matches refreshed at or after aliveSince, in creation order, skipping offset of them.
    virtual std::vector<MatchRecord> ListListed(std::size_t offset, std::size_t count,
                                                double aliveSince) const = 0;
    // Removes every match last refreshed before aliveSince; answers how many went.
    virtual std::size_t RemoveStale(double aliveSince) = 0;
    virtual std::size_t Count() const = 0;
};
} // namespace Engine::Matchmaking
