#pragma once
// Where the service keeps its matches. Every call is one atomic step for every service
// instance using the store: a check (seat free, token digest right) and the change it allows
// never come apart, so a store shared by several instances can take the same place.
#include "matchmaking/MatchInfoSnapshot.h"
#include "matchmaking/MatchRecord.h"
#include "matchmaking/SeatInfo.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine::Matchmaking
{
// The store cannot be reached or answered nonsense; the request may work again later.
class StoreUnavailableError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Which matches still count. A store with a clock of its own (key time-to-live) may judge by it
// and ignore now.
struct StoreClock
{
    // Service clock, seconds.
    double now = 0.0;
    // A match the host has not created or refreshed for this long is gone.
    double expirySeconds = 60.0;
};

// Limits that hold across every instance sharing the store; 0 switches one off.
struct StoreQuotas
{
    // Creates one address may make within createWindowSeconds.
    int createsPerAddress = 0;
    double createWindowSeconds = 60.0;
    // Listed matches at once; further creates may still make unlisted ones.
    int maxListedMatches = 0;
};

enum class StoreResult
{
    Ok,
    NotFound,
    NoSuchNode,
    Forbidden,
    Full,
    // DropNode of the host's own node: the match is gone.
    Ended,
    // Insert: a match with this network id exists.
    Duplicate,
    // Insert: the address made its creates for this window.
    TooManyCreates,
    // Insert or SetListed: the listed-matches limit is reached.
    TooManyListed,
};

struct JoinedSeat
{
    StoreResult result = StoreResult::NotFound;
    NodeId nodeId = 0;
    std::string address;
    int port = 0;
};

class MatchStore
{
public:
    virtual ~MatchStore() = default;

    // Stores a new match made of its host's node; quotas counted against record.address.
    virtual StoreResult Insert(const MatchRecord& record, const StoreQuotas& quotas,
                               const StoreClock& clock) = 0;
    virtual std::optional<MatchRecord> Find(NetworkId id, const StoreClock& clock) const = 0;
    // Takes a free seat for a node whose token has nodeTokenDigest: Ok, NotFound or Full.
    virtual JoinedSeat Join(NetworkId id, const std::string& nodeTokenDigest, const StoreClock& clock) = 0;
    // The host-only calls answer Forbidden unless hostTokenDigest is the match's.
    virtual StoreResult SetListed(NetworkId id, const std::string& hostTokenDigest, bool listed,
                                  const StoreQuotas& quotas, const StoreClock& clock) = 0;
    virtual StoreResult Refresh(NetworkId id, const std::string& hostTokenDigest,
                                const StoreClock& clock) = 0;
    virtual StoreResult Destroy(NetworkId id, const std::string& hostTokenDigest,
                                const StoreClock& clock) = 0;
    // tokenDigest: the host's (any node) or that node's own; Ok, Ended, NotFound, NoSuchNode or Forbidden.
    virtual StoreResult DropNode(NetworkId id, NodeId node, const std::string& tokenDigest,
                                 const StoreClock& clock) = 0;
    // The match's nodes, host first; empty when refused (result says why).
    virtual StoreResult Seats(NetworkId id, const std::string& hostTokenDigest, const StoreClock& clock,
                              std::vector<SeatInfo>& seats) const = 0;
    // Listed live matches in creation order, skipping offset of them; costs the page, not the offset.
    virtual std::vector<MatchInfoSnapshot> ListListed(std::size_t offset, std::size_t count,
                                                      const StoreClock& clock) const = 0;
    // Forgets expired matches now; answers how many went.
    virtual std::size_t RemoveExpired(const StoreClock& clock) = 0;
    virtual std::size_t Count(const StoreClock& clock) const = 0;
    // Names the store in errors and the service's banner.
    virtual std::string Describe() const = 0;
};
} // namespace Engine::Matchmaking
