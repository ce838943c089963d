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

    Outcome<MatchInfo> Create(const CreateMatchRequest& request, const std::string& seenAddress);
    Outcome<std::vector<MatchInfoSnapshot>> List(int page, int pageSize);
    Outcome<MatchInfo> Join(NetworkId id);
    Outcome<Done> SetListed(NetworkId id, const std::string& hostToken, bool listed);
    Outcome<Done> Destroy(NetworkId id, const std::string& hostToken);
    // The host's token drops any node (its own ends the match); a guest's token drops only that guest.
    Outcome<Done> DropNode(NetworkId id, NodeId node, const std::string& token);
    Outcome<Done> Refresh(NetworkId id, const std::string& hostToken);

    // Removes expired matches now (requests also do it, at most once a second).
    std::size_t RemoveExpired();

    double expirySeconds() const { return m_Settings.expirySeconds; }
    const MatchStore& store() const { return *m_Store; }

private:
    double Now() const { return m_Settings.clock(); }
    double AliveSince(double now) const { return now - m_Settings.expirySeconds; }
    void SweepIfDue(double now);
    // Runs change on a live match whose host token matches; change answers false to remove it.
    Outcome<Done> ChangeAsHost(NetworkId id, const std::string& hostToken,
                               const std::function<bool(MatchRecord&, double now)>& change);

    std::unique_ptr<MatchStore> m_Store;
    MatchServiceSettings m_Settings;
    std::mutex m_SweepMutex;
    double m_NextSweep = 0.0;
};
} // namespace Engine::Matchmaking
