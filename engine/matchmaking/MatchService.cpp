/*
 * Checks matchmaking requests, turns them into store calls and words the store's answers as HTTP
 * statuses. Arguments are checked first; the store call then runs inside Guarded(), which reads
 * the clock, may sweep out expired matches and turns an unreachable store into a 503. Refused
 * results are worded by Refusal(), directly or through Judged() where there is no payload. Tokens
 * are made here and returned in plain form, while the store is handed their digests. The matches
 * live in the store; the state that changes here is the next sweep time, guarded by m_SweepMutex.
 */
#include "matchmaking/MatchService.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "matchmaking/Secrets.h"

#include <chrono>
#include <cmath>

namespace Engine::Matchmaking
{
namespace
{
constexpr double SWEEP_INTERVAL_SECONDS = 1.0;
constexpr const char* NO_SUCH_MATCH = "no such match";
constexpr const char* WRONG_TOKEN = "the token does not allow this on the match";

// Control characters would break the lines a name is shown or logged on.
bool HasControlCharacter(const std::string& text)
{
    for (char c : text)
    {
        // char may be signed: without the cast a UTF-8 byte such as 0xC3 would be negative, fall
        // below 0x20 and be refused.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return true;
    }
    return false;
}

// Rounds up, so a window of 0.5 s reads "1" instead of "0", and 60.0 reads "60".
std::string Seconds(double seconds)
{
    return std::to_string(static_cast<long long>(std::ceil(seconds)));
}
} // namespace

// Readings count from an arbitrary start, so they mean something only as differences; changing the
// wall clock does not move them.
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
    // The negated test also refuses NaN, which a plain <= 0.0 would let through.
    if (!(m_Settings.expirySeconds > 0.0))
        throw ArgumentError("expirySeconds", "[matchmaking] the expiry time must be above 0 seconds, got " +
                                                 std::to_string(m_Settings.expirySeconds));
    // The window must be above 0 even when createsPerAddress is 0 and the limit is off.
    if (m_Settings.quotas.createsPerAddress < 0 || m_Settings.quotas.maxListedMatches < 0 ||
        !(m_Settings.quotas.createWindowSeconds > 0.0))
        throw ArgumentError("quotas",
                            "[matchmaking] quotas must be 0 (off) or more, in a window above 0 seconds");
    // Settings left at their default hold an empty clock, and calling that would throw; it is
    // filled in before the first reading below.
    if (!m_Settings.clock)
        m_Settings.clock = SteadyServiceClock();
    m_NextSweep = m_Settings.clock() + SWEEP_INTERVAL_SECONDS;
}

// Hands call one StoreClock, so a request is judged at a single moment even if it asks the store
// twice. The sweep sits inside the try too: if the store fails there, the request answers 503 and
// call is not run. Other exceptions pass through. call finishes before this returns, which is why
// the lambdas may capture by reference.
template <class T, class Call> Outcome<T> MatchService::Guarded(Call call)
{
    try
    {
        StoreClock clock = Clock();
        SweepIfDue(clock.now);
        return call(clock);
    }
    catch (const StoreUnavailableError& error)
    {
        return Outcome<T>::Fail(Status::SERVICE_UNAVAILABLE, error.what());
    }
}

// Bad arguments are refused before Guarded(), so they cost neither a sweep nor a store call. The
// name limit counts bytes, not characters: an accented letter in UTF-8 takes two or more.
Outcome<MatchInfo> MatchService::Create(const CreateMatchRequest& request, const std::string& seenAddress)
{
    using R = Outcome<MatchInfo>;
    if (request.name.empty() || request.name.size() > Limits::MAX_NAME_BYTES)
        return R::Fail(Status::BAD_REQUEST,
                       "name must have 1 to " + std::to_string(Limits::MAX_NAME_BYTES) + " bytes");
    if (HasControlCharacter(request.name))
        return R::Fail(Status::BAD_REQUEST, "name must not hold control characters (newline, tab, NUL, ...)");
    if (request.size < Limits::MIN_MATCH_SIZE || request.size > Limits::MAX_MATCH_SIZE)
        return R::Fail(Status::BAD_REQUEST, "size must be " + std::to_string(Limits::MIN_MATCH_SIZE) +
                                                " to " + std::to_string(Limits::MAX_MATCH_SIZE) + ", got " +
                                                std::to_string(request.size));
    if (request.port < 1 || request.port > 65535)
        return R::Fail(Status::BAD_REQUEST, "port must be 1 to 65535, got " + std::to_string(request.port));

    return Guarded<MatchInfo>(
        [&](const StoreClock& clock)
        {
            // The plain token goes into the answer and the digest into the record; later host
            // calls send the store a digest of the token they bring.
            std::string hostToken = Secrets::NewToken();
            MatchRecord record;
            record.name = request.name;
            record.maxSize = request.size;
            record.listed = request.listed;
            record.address = seenAddress;
            record.port = request.port;
            record.hostTokenDigest = Secrets::Digest(hostToken);
            record.hostNodeId = 1;
            record.lastNodeId = 1;
            // The host's own seat carries the same digest as the match, so the host needs just one
            // token.
            record.nodes.push_back({record.hostNodeId, record.hostTokenDigest, clock.now});
            record.lastRefreshed = clock.now;
            // Starting as Duplicate makes the loop run at least once. A retry changes the id
            // alone; token, digest and times stay.
            StoreResult result = StoreResult::Duplicate;
            // Random 64-bit ids collide only in theory; try again if one does.
            while (result == StoreResult::Duplicate)
            {
                record.networkId = Secrets::NewNetworkId();
                result = m_Store->Insert(record, m_Settings.quotas, clock);
            }
            if (result != StoreResult::Ok)
                return R::Fail(Refusal(result));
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
        });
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
    // Pages count from 0: page 3 of size 20 skips 60 matches. The checks above must come first,
    // since a negative int would turn into a huge size_t, and widening before the multiplication
    // keeps it out of int range.
    std::size_t offset = static_cast<std::size_t>(page) * static_cast<std::size_t>(pageSize);
    return Guarded<std::vector<MatchInfoSnapshot>>(
        [&](const StoreClock& clock)
        { return R::Ok(m_Store->ListListed(offset, static_cast<std::size_t>(pageSize), clock)); });
}

// Needs no token: knowing the id is enough to ask for a seat. The node token is made before the
// store answers, so a refused join simply discards it.
Outcome<MatchInfo> MatchService::Join(NetworkId id)
{
    using R = Outcome<MatchInfo>;
    return Guarded<MatchInfo>(
        [&](const StoreClock& clock)
        {
            std::string nodeToken = Secrets::NewToken();
            JoinedSeat seat = m_Store->Join(id, Secrets::Digest(nodeToken), clock);
            if (seat.result != StoreResult::Ok)
                return R::Fail(Refusal(seat.result));
            MatchInfo info;
            info.networkId = id;
            info.nodeId = seat.nodeId;
            info.address = std::move(seat.address);
            info.port = seat.port;
            info.accessToken = std::move(nodeToken);
            return R::Ok(std::move(info));
        });
}

// The quotas go along because listing a match can hit the listed-matches limit, just as creating
// one can.
Outcome<Done> MatchService::SetListed(NetworkId id, const std::string& hostToken, bool listed)
{
    return Guarded<Done>(
        [&](const StoreClock& clock) {
            return Judged(
                m_Store->SetListed(id, Secrets::Digest(hostToken), listed, m_Settings.quotas, clock));
        });
}

Outcome<Done> MatchService::Destroy(NetworkId id, const std::string& hostToken)
{
    Outcome<Done> outcome =
        Guarded<Done>([&](const StoreClock& clock)
                      { return Judged(m_Store->Destroy(id, Secrets::Digest(hostToken), clock)); });
    // Logged only on success; a wrong token or an unreachable store leaves outcome empty.
    if (outcome)
        Log::Debug("[matchmaking] match " + FormatNetworkId(id) + " destroyed by its host");
    return outcome;
}

Outcome<Done> MatchService::DropNode(NetworkId id, NodeId node, const std::string& token)
{
    return Guarded<Done>(
        [&](const StoreClock& clock)
        {
            StoreResult result = m_Store->DropNode(id, node, Secrets::Digest(token), clock);
            if (result == StoreResult::Ended)
            {
                Log::Debug("[matchmaking] match " + FormatNetworkId(id) + " ended: its host dropped out");
                // Ended is a success for the caller. Left as it is, Judged() would pass it to
                // Refusal(), which answers an internal error for it.
                result = StoreResult::Ok;
            }
            return Judged(result);
        });
}

// The host has to call this more often than expirySeconds, or the match counts as gone and the
// answer becomes NOT_FOUND.
Outcome<Done> MatchService::Refresh(NetworkId id, const std::string& hostToken)
{
    return Guarded<Done>([&](const StoreClock& clock)
                         { return Judged(m_Store->Refresh(id, Secrets::Digest(hostToken), clock)); });
}

Outcome<std::vector<SeatInfo>> MatchService::Seats(NetworkId id, const std::string& hostToken)
{
    using R = Outcome<std::vector<SeatInfo>>;
    return Guarded<std::vector<SeatInfo>>(
        [&](const StoreClock& clock)
        {
            std::vector<SeatInfo> seats;
            StoreResult result = m_Store->Seats(id, Secrets::Digest(hostToken), clock, seats);
            if (result != StoreResult::Ok)
                return R::Fail(Refusal(result));
            return R::Ok(std::move(seats));
        });
}

// Has no refusals of its own; it fails only when the store is unavailable.
Outcome<std::size_t> MatchService::CountMatches()
{
    return Guarded<std::size_t>([&](const StoreClock& clock)
                                { return Outcome<std::size_t>::Ok(m_Store->Count(clock)); });
}

// Words a store result for the caller, quoting the configured limits: with 30 creates in 60.0 s
// the text says "30 matches in 60 s".
ServiceError MatchService::Refusal(StoreResult result) const
{
    const StoreQuotas& quotas = m_Settings.quotas;
    switch (result)
    {
    case StoreResult::NotFound:
        return {Status::NOT_FOUND, NO_SUCH_MATCH};
    case StoreResult::NoSuchNode:
        return {Status::NOT_FOUND, "no such node in the match"};
    case StoreResult::Forbidden:
        return {Status::FORBIDDEN, WRONG_TOKEN};
    case StoreResult::Full:
        return {Status::CONFLICT, "match is full"};
    case StoreResult::TooManyCreates:
        return {Status::TOO_MANY_REQUESTS, "this address created its limit of " +
                                               std::to_string(quotas.createsPerAddress) + " matches in " +
                                               Seconds(quotas.createWindowSeconds) + " s; try again later"};
    case StoreResult::TooManyListed:
        return {Status::SERVICE_UNAVAILABLE, "the service lists its limit of " +
                                                 std::to_string(quotas.maxListedMatches) +
                                                 " matches; make the match unlisted or try again later"};
    // Ok, Ended and Duplicate are dealt with before this point, so landing here means a store
    // answered a call with a result that does not belong to it.
    default:
        return {Status::INTERNAL_ERROR, "the match store gave an unexpected answer"};
    }
}

Outcome<Done> MatchService::Judged(StoreResult result) const
{
    if (result == StoreResult::Ok)
        return Outcome<Done>::Ok({});
    return Outcome<Done>::Fail(Refusal(result));
}

// Runs outside Guarded(), so a direct caller gets StoreUnavailableError as an exception. It
// neither takes m_SweepMutex nor moves m_NextSweep.
std::size_t MatchService::RemoveExpired()
{
    std::size_t removed = m_Store->RemoveExpired(Clock());
    if (removed > 0)
        Log::Debug("[matchmaking] " + std::to_string(removed) + " match(es) expired");
    return removed;
}

// Lets one request do the sweep while others carry on: if another thread holds the mutex, this one
// returns instead of waiting. With the sweep due at 11.0, a request at 11.3 runs it and sets the
// next to 12.3.
void MatchService::SweepIfDue(double now)
{
    std::unique_lock lock(m_SweepMutex, std::try_to_lock);
    if (!lock.owns_lock() || now < m_NextSweep)
        return;
    // Moved on before the removal starts, so requests arriving meanwhile find nothing due. A sweep
    // that throws is therefore tried again an interval later, not at once.
    m_NextSweep = now + SWEEP_INTERVAL_SECONDS;
    // Released before the store call, so the mutex is held just for the time check.
    lock.unlock();
    RemoveExpired();
}
} // namespace Engine::Matchmaking
