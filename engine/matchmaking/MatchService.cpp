#include "matchmaking/MatchService.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "matchmaking/Secrets.h"

#include <chrono>

namespace Engine::Matchmaking
{
namespace
{
constexpr double SWEEP_INTERVAL_SECONDS = 1.0;
constexpr const char* NO_SUCH_MATCH = "no such match";
constexpr const char* WRONG_TOKEN = "the token does not allow this on the match";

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
} // namespace

ServiceClock SteadyServiceClock()
{
    return []
    {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
}

MatchService::MatchService(std::unique_ptr<MatchStore> store, MatchServiceSettings settings)
    : m_Store(std::move(store)), m_Settings(std::move(settings))
{
    if (!m_Store)
        throw ArgumentError("store", "[matchmaking] the service needs a match store");
    if (!(m_Settings.expirySeconds > 0.0))
        throw ArgumentError("expirySeconds", "[matchmaking] the expiry time must be above 0 seconds, got " +
                                                 std::to_string(m_Settings.expirySeconds));
    if (!m_Settings.clock)
        m_Settings.clock = SteadyServiceClock();
    m_NextSweep = Now() + SWEEP_INTERVAL_SECONDS;
}

Outcome<MatchInfo> MatchService::Create(const CreateMatchRequest& request, const std::string& seenAddress)
{
    using R = Outcome<MatchInfo>;
    if (request.name.empty() || request.name.size() > Limits::MAX_NAME_BYTES)
        return R::Fail(Status::BAD_REQUEST,
                       "name must have 1 to " + std::to_string(Limits::MAX_NAME_BYTES) + " bytes");
    if (request.size < Limits::MIN_MATCH_SIZE || request.size > Limits::MAX_MATCH_SIZE)
        return R::Fail(Status::BAD_REQUEST, "size must be " + std::to_string(Limits::MIN_MATCH_SIZE) +
                                                " to " + std::to_string(Limits::MAX_MATCH_SIZE) + ", got " +
                                                std::to_string(request.size));
    if (request.port < 1 || request.port > 65535)
        return R::Fail(Status::BAD_REQUEST, "port must be 1 to 65535, got " + std::to_string(request.port));
    double now = Now();
    SweepIfDue(now);

    std::string hostToken = Secrets::NewToken();
    MatchRecord record;
    record.name = request.name;
    record.maxSize = request.size;
    record.listed = request.listed;
    record.address = seenAddress;
    record.port = request.port;
    record.hostTokenDigest = Secrets::Digest(hostToken);
    record.hostNodeId = NextNodeId(record);
    record.nodes.push_back({record.hostNodeId, record.hostTokenDigest});
    record.lastRefreshed = now;
    // Random 64-bit ids collide only in theory; try again if one does.
    do
        record.networkId = Secrets::NewNetworkId();
    while (!m_Store->Insert(record));

    Log::Debug("[matchmaking] match " + FormatNetworkId(record.networkId) + " created, size " +
               std::to_string(record.maxSize) + (record.listed ? ", listed" : ", unlisted"));
    MatchInfo info;
    info.networkId = record.networkId;
    info.nodeId = record.hostNodeId;
    info.address = record.address;
    info.port = record.port;
    info.accessToken = std::move(hostToken);
    info.isHost = true;
    return R::Ok(std::move(info));
}

Outcome<std::vector<MatchInfoSnapshot>> MatchService::List(int page, int pageSize)
{
    using R = Outcome<std::vector<MatchInfoSnapshot>>;
    if (page < 0)
        return R::Fail(Status::BAD_REQUEST, "page must be 0 or more, got " + std::to_string(page));
    if (pageSize < 1 || pageSize > Limits::MAX_PAGE_SIZE)
        return R::Fail(Status::BAD_REQUEST, "page size must be 1 to " +
                                                std::to_string(Limits::MAX_PAGE_SIZE) + ", got " +
                                                std::to_string(pageSize));
    double now = Now();
    SweepIfDue(now);
    std::size_t offset = static_cast<std::size_t>(page) * static_cast<std::size_t>(pageSize);
    std::vector<MatchInfoSnapshot> snapshots;
    for (const MatchRecord& record :
         m_Store->ListListed(offset, static_cast<std::size_t>(pageSize), AliveSince(now)))
        snapshots.push_back({record.name, record.currentSize(), record.maxSize, record.networkId});
    return R::Ok(std::move(snapshots));
}

Outcome<MatchInfo> MatchService::Join(NetworkId id)
{
    using R = Outcome<MatchInfo>;
    double now = Now();
    SweepIfDue(now);
    std::optional<ServiceError> refusal;
    MatchInfo info;
    std::string nodeToken = Secrets::NewToken();
    bool known = m_Store->Modify(id,
                                 [&](MatchRecord& record)
                                 {
                                     if (record.lastRefreshed < AliveSince(now))
                                     {
                                         refusal = ServiceError{Status::NOT_FOUND, NO_SUCH_MATCH};
                                         return false;
                                     }
                                     if (record.currentSize() >= record.maxSize)
                                     {
                                         refusal = ServiceError{Status::CONFLICT, "match is full"};
                                         return true;
                                     }
                                     NodeId node = NextNodeId(record);
                                     record.nodes.push_back({node, Secrets::Digest(nodeToken)});
                                     info.networkId = record.networkId;
                                     info.nodeId = node;
                                     info.address = record.address;
                                     info.port = record.port;
                                     return true;
                                 });
    if (!known)
        return R::Fail(Status::NOT_FOUND, NO_SUCH_MATCH);
    if (refusal)
        return R::Fail(refusal->status, refusal->message);
    info.accessToken = std::move(nodeToken);
    return R::Ok(std::move(info));
}

Outcome<Done> MatchService::SetListed(NetworkId id, const std::string& hostToken, bool listed)
{
    return ChangeAsHost(id, hostToken,
                        [listed](MatchRecord& record, double)
                        {
                            record.listed = listed;
                            return true;
                        });
}

Outcome<Done> MatchService::Destroy(NetworkId id, const std::string& hostToken)
{
    Outcome<Done> outcome = ChangeAsHost(id, hostToken, [](MatchRecord&, double) { return false; });
    if (outcome)
        Log::Debug("[matchmaking] match " + FormatNetworkId(id) + " destroyed by its host");
    return outcome;
}

Outcome<Done> MatchService::DropNode(NetworkId id, NodeId node, const std::string& token)
{
    using R = Outcome<Done>;
    double now = Now();
    SweepIfDue(now);
    std::optional<ServiceError> refusal;
    bool ended = false;
    bool known =
        m_Store->Modify(id,
                        [&](MatchRecord& record)
                        {
                            if (record.lastRefreshed < AliveSince(now))
                            {
                                refusal = ServiceError{Status::NOT_FOUND, NO_SUCH_MATCH};
                                return false;
                            }
                            auto it = record.nodes.begin();
                            while (it != record.nodes.end() && it->nodeId != node)
                                ++it;
                            if (it == record.nodes.end())
                            {
                                refusal = ServiceError{Status::NOT_FOUND, "no such node in the match"};
                                return true;
                            }
                            bool byHost = Secrets::Matches(record.hostTokenDigest, token);
                            if (!byHost && !Secrets::Matches(it->tokenDigest, token))
                            {
                                refusal = ServiceError{Status::FORBIDDEN, WRONG_TOKEN};
                                return true;
                            }
                            if (node == record.hostNodeId)
                            {
                                // The host leaving ends the match.
                                ended = true;
                                return false;
                            }
                            record.nodes.erase(it);
                            return true;
                        });
    if (!known)
        return R::Fail(Status::NOT_FOUND, NO_SUCH_MATCH);
    if (refusal)
        return R::Fail(refusal->status, refusal->message);
    if (ended)
        Log::Debug("[matchmaking] match " + FormatNetworkId(id) + " ended: its host dropped out");
    return R::Ok({});
}

Outcome<Done> MatchService::Refresh(NetworkId id, const std::string& hostToken)
{
    return ChangeAsHost(id, hostToken,
                        [](MatchRecord& record, double now)
                        {
                            record.lastRefreshed = now;
                            return true;
                        });
}

Outcome<Done> MatchService::ChangeAsHost(NetworkId id, const std::string& hostToken,
                                         const std::function<bool(MatchRecord&, double now)>& change)
{
    using R = Outcome<Done>;
    double now = Now();
    SweepIfDue(now);
    std::optional<ServiceError> refusal;
    bool known = m_Store->Modify(id,
                                 [&](MatchRecord& record)
                                 {
                                     if (record.lastRefreshed < AliveSince(now))
                                     {
                                         refusal = ServiceError{Status::NOT_FOUND, NO_SUCH_MATCH};
                                         return false;
                                     }
                                     if (!Secrets::Matches(record.hostTokenDigest, hostToken))
                                     {
                                         refusal = ServiceError{Status::FORBIDDEN, WRONG_TOKEN};
                                         return true;
                                     }
                                     return change(record, now);
                                 });
    if (!known)
        return R::Fail(Status::NOT_FOUND, NO_SUCH_MATCH);
    if (refusal)
        return R::Fail(refusal->status, refusal->message);
    return R::Ok({});
}

std::size_t MatchService::RemoveExpired()
{
    std::size_t removed = m_Store->RemoveStale(AliveSince(Now()));
    if (removed > 0)
        Log::Debug("[matchmaking] " + std::to_string(removed) + " match(es) expired");
    return removed;
}

void MatchService::SweepIfDue(double now)
{
    std::unique_lock lock(m_SweepMutex, std::try_to_lock);
    if (!lock.owns_lock() || now < m_NextSweep)
        return;
    m_NextSweep = now + SWEEP_INTERVAL_SECONDS;
    lock.unlock();
    RemoveExpired();
}
} // namespace Engine::Matchmaking
