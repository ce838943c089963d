#pragma once
// The matchmaking rules, independent of HTTP: who may create, join, list, change and drop.
#include "matchmaking/MatchInfo.h"
#include "matchmaking/MatchInfoSnapshot.h"
#include "matchmaking/MatchStore.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Matchmaking
{
// Seconds on a monotonic clock; tests pass their own.
using ServiceClock = std::function<double()>;
ServiceClock SteadyServiceClock();

struct MatchServiceSettings
{
    // A match whose host has not refreshed it for this long is gone.
    double expirySeconds = 60.0;
    ServiceClock clock;
    // One address may create this many matches a minute, and the service lists at most this
    // many at once; 0 switches a limit off.
    StoreQuotas quotas{30, 60.0, 10000};
};

struct ServiceError
{
    int status = 0;
    std::string message;
};

template <class T> struct Outcome
{
    std::optional<T> value;
    ServiceError error;

    static Outcome Ok(T result) { return Outcome{std::move(result), {}}; }
    static Outcome Fail(int status, std::string message)
    {
        return Outcome{std::nullopt, {status, std::move(message)}};
    }
    static Outcome Fail(ServiceError error) { return Outcome{std::nullopt, std::move(error)}; }
    explicit operator bool() const { return value.has_value(); }
};

struct Done
{
};

struct CreateMatchRequest
{
    std::string name;
    int size = 0;
    bool listed = true;
    // The host's game port; its address is the one the service sees the request come from.
    int port = 0;
};

class MatchService
{
public:
    MatchService(std::unique_ptr<MatchStore> store, MatchServiceSettings settings = {});

    // A store that cannot be reached makes every call answer 503 naming the store.
    Outcome<MatchInfo> Create(const CreateMatchRequest& request, const std::string& seenAddress);
    Outcome<std::vector<MatchInfoSnapshot>> List(int page, int pageSize);
    Outcome<MatchInfo> Join(NetworkId id);
    Outcome<Done> SetListed(NetworkId id, const std::string& hostToken, bool listed);
    Outcome<Done> Destroy(NetworkId id, const std::string& hostToken);
    // The host's token drops any node (its own ends the match); a guest's token drops only that guest.
    Outcome<Done> DropNode(NetworkId id, NodeId node, const std::string& token);
    Outcome<Done> Refresh(NetworkId id, const std::string& hostToken);
    // The match's nodes and how long ago each joined, for the host to drop guests that never arrive.
    Outcome<std::vector<SeatInfo>> Seats(NetworkId id, const std::string& hostToken);
    Outcome<std::size_t> CountMatches();

    // Removes expired matches now (requests also do it, at most once a second).
    std::size_t RemoveExpired();

    double expirySeconds() const { return m_Settings.expirySeconds; }
    const MatchServiceSettings& settings() const { return m_Settings; }
    const MatchStore& store() const { return *m_Store; }
    StoreClock Clock() const { return {m_Settings.clock(), m_Settings.expirySeconds}; }

private:
    // Runs a store call: a store that cannot be reached becomes a 503.
    template <class T, class Call> Outcome<T> Guarded(Call call);
    ServiceError Refusal(StoreResult result) const;
    Outcome<Done> Judged(StoreResult result) const;
    void SweepIfDue(double now);

    std::unique_ptr<MatchStore> m_Store;
    MatchServiceSettings m_Settings;
    std::mutex m_SweepMutex;
    double m_NextSweep = 0.0;
};
} // namespace Engine::Matchmaking
