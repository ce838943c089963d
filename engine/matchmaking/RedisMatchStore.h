#pragma once
// Matches in a Redis server, shared by every service instance pointed at it. Each call is one
// server-side script, so checks and changes are atomic across instances; matches expire by
// key time-to-live, the host's refresh renews it, and a sorted index keeps creation order.
#include "matchmaking/MatchStore.h"
#include "matchmaking/RedisConnectionPool.h"

#include <string>
#include <vector>

namespace Engine::Matchmaking
{
namespace RedisScripts
{
struct Script;
}

class RedisMatchStore final : public MatchStore
{
public:
    // Connects lazily: a server that is down now makes calls throw StoreUnavailableError until it is up.
    explicit RedisMatchStore(RedisAddress address, std::string keyPrefix = "vostrel:mm:");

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
    std::string Describe() const override { return m_Pool.Describe(); }

    // Answers the server's PING; throws StoreUnavailableError when it cannot.
    void Ping() const;

private:
    // Runs a script by its digest, sending its source once when the server does not know it.
    RedisReply Run(const RedisScripts::Script& script, std::vector<std::string> args) const;
    StoreResult RunForResult(const RedisScripts::Script& script, std::vector<std::string> args) const;

    mutable RedisConnectionPool m_Pool;
    std::string m_Prefix;
};
} // namespace Engine::Matchmaking
