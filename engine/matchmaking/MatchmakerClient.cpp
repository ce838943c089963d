/*
 * Sends matchmaking requests over HTTP without blocking the thread that makes them. The public
 * calls queue a Job; one worker thread performs the jobs in order, reads each answer and queues a
 * function with the callback bound to its result. Poll() runs those functions on its caller's
 * thread and then sends the periodic refresh when it is due. The two queues have a mutex each, but
 * m_Refresh and the flag behind m_Alive have none, so the public calls, Poll() and the destructor
 * belong on one thread. Without Poll() no callback runs and no refresh is sent.
 */
#include "matchmaking/MatchmakerClient.h"

#include "core/Errors.h"
#include "core/Log.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <csignal>
#include <regex>

namespace Engine::Matchmaking
{
namespace
{
using nlohmann::json;

double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Negative times become 0 and fractions of a microsecond are cut off: 2.5 gives 2500000.
std::chrono::microseconds ToDuration(double seconds)
{
    return std::chrono::microseconds(static_cast<long long>(std::max(0.0, seconds) * 1e6));
}

// A service answer's "networkId": a decimal string.
std::optional<NetworkId> ReadNetworkId(const json& object)
{
    auto it = object.find("networkId");
    // An id sent as a JSON number is refused. Many JSON readers keep numbers as doubles, exact
    // only up to 2^53, while a string carries all 64 bits.
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return ParseNetworkId(it->get_ref<const std::string&>());
}

// All or nothing: a missing or mistyped field gives nullopt, never a half-filled MatchInfo.
// tokenKey differs by request: "hostToken" after a create, "nodeToken" after a join.
std::optional<MatchInfo> ReadMatchInfo(const json& body, const char* tokenKey, bool isHost)
{
    if (!body.is_object())
        return std::nullopt;
    std::optional<NetworkId> id = ReadNetworkId(body);
    auto node = body.find("nodeId");
    auto address = body.find("address");
    auto port = body.find("port");
    auto token = body.find(tokenKey);
    // The order matters: each iterator is compared with end() before it is read. The unsigned test
    // refuses negative and fractional node ids, and the 0xffff limit refuses large ones before the
    // cast to NodeId.
    if (!id || node == body.end() || !node->is_number_unsigned() || node->get<std::uint64_t>() > 0xffff ||
        address == body.end() || !address->is_string() || port == body.end() || !port->is_number_integer() ||
        token == body.end() || !token->is_string())
        return std::nullopt;
    MatchInfo info;
    info.networkId = *id;
    info.nodeId = static_cast<NodeId>(node->get<std::uint64_t>());
    info.address = address->get<std::string>();
    info.port = port->get<int>();
    info.accessToken = token->get<std::string>();
    info.isHost = isHost;
    return info;
}

// One malformed entry refuses the whole list, so a caller never takes a partial page for a full
// one. An empty array is a valid, empty list.
std::optional<std::vector<MatchInfoSnapshot>> ReadMatchList(const json& body)
{
    if (!body.is_object())
        return std::nullopt;
    auto matches = body.find("matches");
    if (matches == body.end() || !matches->is_array())
        return std::nullopt;
    std::vector<MatchInfoSnapshot> list;
    for (const json& entry : *matches)
    {
        if (!entry.is_object())
            return std::nullopt;
        std::optional<NetworkId> id = ReadNetworkId(entry);
        auto name = entry.find("name");
        auto current = entry.find("currentSize");
        auto max = entry.find("maxSize");
        if (!id || name == entry.end() || !name->is_string() || current == entry.end() ||
            !current->is_number_integer() || max == entry.end() || !max->is_number_integer())
            return std::nullopt;
        list.push_back({name->get<std::string>(), current->get<int>(), max->get<int>(), *id});
    }
    return list;
}

std::optional<std::vector<SeatInfo>> ReadSeats(const json& body)
{
    auto nodes = body.is_object() ? body.find("nodes") : body.end();
    if (!body.is_object() || nodes == body.end() || !nodes->is_array())
        return std::nullopt;
    std::vector<SeatInfo> seats;
    for (const json& entry : *nodes)
    {
        // end() stands in for both fields when the entry is not an object, so the test below can
        // refuse all bad shapes in one place.
        auto node = entry.is_object() ? entry.find("nodeId") : entry.end();
        auto age = entry.is_object() ? entry.find("secondsSinceJoined") : entry.end();
        // The age may be a whole number or a fraction, such as 3 or 3.5; the node id must be a
        // whole number up to 0xffff.
        if (!entry.is_object() || node == entry.end() || !node->is_number_unsigned() ||
            node->get<std::uint64_t>() > 0xffff || age == entry.end() || !age->is_number())
            return std::nullopt;
        seats.push_back({static_cast<NodeId>(node->get<std::uint64_t>()), age->get<double>()});
    }
    return seats;
}

// The prefix comes without a trailing slash, as the constructor leaves it, so "/mm" yields a path
// starting "/mm/v1/matches/" and an empty prefix one starting "/v1/matches/".
std::string JoinPath(const std::string& prefix, NetworkId id, const char* action)
{
    return prefix + "/v1/matches/" + FormatNetworkId(id) + "/" + action;
}
} // namespace

// Defined here so that httplib's types stay within this source. The client in it is null until the
// constructor has accepted the URL.
struct MatchmakerClient::Http
{
    std::unique_ptr<httplib::Client> client;
};

namespace
{
// Success when the service answered 2xx with a JSON body; otherwise a text saying why not.
bool Judge(const std::string& baseUrl, const HttpAnswer& answer, json& parsed, std::string& extendedInfo)
{
    // No HTTP answer came at all, so there is neither status nor body to look at.
    if (!answer.reached)
    {
        extendedInfo = "matchmaking service at " + baseUrl + " unreachable: " + answer.failure;
        return false;
    }
    // With exceptions off, a body that is not JSON gives a discarded value instead of a throw. It
    // is parsed before the status check because a refusal carries its reason in the body.
    parsed = json::parse(answer.body, nullptr, false);
    std::string status = std::to_string(answer.status);
    if (answer.status < 200 || answer.status >= 300)
    {
        // Kept when the body has no "error" text, as with a 502 whose body is an HTML page; the
        // status is still reported.
        std::string reason = "no reason given";
        if (parsed.is_object() && parsed.contains("error") && parsed["error"].is_string())
            reason = parsed["error"].get<std::string>();
        extendedInfo = "matchmaking service refused (HTTP " + status + "): " + reason;
        return false;
    }
    if (parsed.is_discarded())
    {
        extendedInfo = "matchmaking service sent an unreadable answer (HTTP " + status + ")";
        return false;
    }
    return true;
}

// Reads a result out of an answer (on the worker) and binds it to its callback for Poll().
template <class Result, class Callback, class Reader>
std::function<void()> Deliver(const std::string& baseUrl, const HttpAnswer& answer, const Callback& callback,
                              Reader read, const char* unreadable)
{
    json parsed;
    std::string info;
    // Stays value-initialized on failure, so the callback still gets a valid object to look at
    // beside ok == false.
    Result result{};
    bool ok = Judge(baseUrl, answer, parsed, info);
    if (ok)
    {
        // Runs only after Judge() accepted the answer. JSON of the wrong shape turns the success
        // into a failure with the unreadable text.
        std::optional<Result> value = read(parsed);
        ok = value.has_value();
        if (value)
            result = std::move(*value);
        else
            info = unreadable;
    }
    // Holds copies of everything it needs, since answer and parsed are gone by the time Poll()
    // runs it. An empty callback is allowed and skipped.
    return [callback, ok, info = std::move(info), result = std::move(result)]
    {
        if (callback)
            callback(ok, info, result);
    };
}
} // namespace

MatchmakerClient::MatchmakerClient(std::string baseUrl, MatchmakerClientSettings settings)
    : m_BaseUrl(std::move(baseUrl)), m_Http(std::make_unique<Http>()), m_SteadyStart(SteadySeconds())
{
    // A service that closes mid-request must fail the request, not kill the game with SIGPIPE.
    static const bool s_IgnoresBrokenPipes = [] { return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    (void)s_IgnoresBrokenPipes;
    // Group 1 takes scheme, host and optional port, group 2 the path. With host:8080/mm/ after the
    // scheme, group 1 ends at 8080 and group 2 is "/mm/". IPv6 hosts need brackets; a query or
    // fragment makes the match fail.
    static const std::regex URL(
        R"(^(https?://(?:[A-Za-z0-9.\-]+|\[[0-9A-Fa-f:.]+\])(?::\d{1,5})?)(/[^?#]*)?$)");
    std::smatch match;
    if (!std::regex_match(m_BaseUrl, match, URL))
        throw ArgumentError("baseUrl", "[matchmaking] the service URL '" + m_BaseUrl +
                                           "' is not of the form http://host:port[/prefix]");
    // Trailing slashes go because the request paths start with one: "/mm/" becomes "/mm" and a
    // lone "/" becomes empty.
    m_PathPrefix = match[2].str();
    while (!m_PathPrefix.empty() && m_PathPrefix.back() == '/')
        m_PathPrefix.pop_back();
    m_Http->client = std::make_unique<httplib::Client>(match[1].str());
    if (!m_Http->client->is_valid())
        throw ArgumentError("baseUrl", "[matchmaking] cannot use the service URL '" + m_BaseUrl + "'");
    m_Http->client->set_connection_timeout(ToDuration(settings.connectTimeoutSeconds));
    m_Http->client->set_read_timeout(ToDuration(settings.readTimeoutSeconds));
    // Writes share the read timeout; the settings are not asked for a separate one.
    m_Http->client->set_write_timeout(ToDuration(settings.readTimeoutSeconds));
    m_Http->client->set_keep_alive(true);
    m_Http->client->set_tcp_nodelay(true);
    // Started last: the worker uses the client set up above, and a constructor that threw with the
    // thread already running would destroy a joinable std::thread, which ends the program.
    m_Worker = std::thread([this] { WorkerLoop(); });
}

// Requests still queued and answers not yet polled are dropped without calling their callbacks.
// May run inside one of the client's own callbacks: clearing *m_Alive tells the DeliverAnswers()
// further up the stack to leave the members alone.
MatchmakerClient::~MatchmakerClient()
{
    *m_Alive = false;
    {
        // m_Stopping is set under the mutex the worker waits with; otherwise the worker could test
        // it, miss the change and the notification, and sleep on while join() waits.
        std::lock_guard lock(m_JobsMutex);
        m_Stopping = true;
        m_Jobs.clear();
    }
    m_JobsReady.notify_all();
    // Cuts short a request in flight; its answer is never delivered.
    m_Http->client->stop();
    m_Worker.join();
}

// Sends the game port but no address, since the service uses the one it sees the request come
// from. The base URL is copied into the job, so reading the answer on the worker touches no member
// of the client.
void MatchmakerClient::CreateMatch(const std::string& name, int size, bool listed, int port,
                                   MatchInfoCallback callback)
{
    json body{{"name", name}, {"size", size}, {"listed", listed}, {"port", port}};
    Submit({"POST", m_PathPrefix + "/v1/matches", body.dump(),
            [baseUrl = m_BaseUrl, callback = std::move(callback)](const HttpAnswer& answer)
            {
                return Deliver<MatchInfo>(
                    baseUrl, answer, callback,
                    [](const json& b) { return ReadMatchInfo(b, "hostToken", true); },
                    "matchmaking service sent an incomplete match description");
            }});
}

// The values are not checked here; a page or size out of range comes back as the service's refusal
// through the callback.
void MatchmakerClient::ListMatches(int page, int pageSize, MatchListCallback callback)
{
    std::string path =
        m_PathPrefix + "/v1/matches?page=" + std::to_string(page) + "&size=" + std::to_string(pageSize);
    Submit({"GET",
            std::move(path),
            {},
            [baseUrl = m_BaseUrl, callback = std::move(callback)](const HttpAnswer& answer)
            {
                return Deliver<std::vector<MatchInfoSnapshot>>(
                    baseUrl, answer, callback, ReadMatchList,
                    "matchmaking service sent an unreadable match list");
            }});
}

// The answer's token belongs to this guest's node and cannot act as the host's, hence isHost is
// false.
void MatchmakerClient::JoinMatch(NetworkId networkId, MatchInfoCallback callback)
{
    Submit({"POST", JoinPath(m_PathPrefix, networkId, "join"), "{}",
            [baseUrl = m_BaseUrl, callback = std::move(callback)](const HttpAnswer& answer)
            {
                return Deliver<MatchInfo>(
                    baseUrl, answer, callback,
                    [](const json& b) { return ReadMatchInfo(b, "nodeToken", false); },
                    "matchmaking service sent an incomplete match description");
            }});
}

void MatchmakerClient::SetMatchListed(NetworkId networkId, const std::string& hostToken, bool listed,
                                      BasicCallback callback)
{
    Send("POST", JoinPath(m_PathPrefix, networkId, "listed"),
         json{{"hostToken", hostToken}, {"listed", listed}}.dump(), std::move(callback));
}

void MatchmakerClient::DestroyMatch(NetworkId networkId, const std::string& hostToken, BasicCallback callback)
{
    Send("POST", JoinPath(m_PathPrefix, networkId, "destroy"), json{{"hostToken", hostToken}}.dump(),
         std::move(callback));
}

// The field is called "token", unlike in the host-only calls, because the host's token and the
// node's own are both accepted.
void MatchmakerClient::DropNode(NetworkId networkId, NodeId nodeId, const std::string& token,
                                BasicCallback callback)
{
    Send("POST", JoinPath(m_PathPrefix, networkId, "drop"), json{{"nodeId", nodeId}, {"token", token}}.dump(),
         std::move(callback));
}

void MatchmakerClient::RefreshMatch(NetworkId networkId, const std::string& hostToken, BasicCallback callback)
{
    Send("POST", JoinPath(m_PathPrefix, networkId, "refresh"), json{{"hostToken", hostToken}}.dump(),
         std::move(callback));
}

// A POST although it changes nothing, because the host token travels in the body and not in the
// path.
void MatchmakerClient::ListSeats(NetworkId networkId, const std::string& hostToken, SeatListCallback callback)
{
    Submit({"POST", JoinPath(m_PathPrefix, networkId, "nodes"), json{{"hostToken", hostToken}}.dump(),
            [baseUrl = m_BaseUrl, callback = std::move(callback)](const HttpAnswer& answer)
            {
                return Deliver<std::vector<SeatInfo>>(baseUrl, answer, callback, ReadSeats,
                                                      "matchmaking service sent an unreadable list of seats");
            }});
}

// Only records what to refresh; RefreshWhenDue() sends the requests from Poll(). One match is
// refreshed at a time, so a second call replaces the first. The interval has to stay below the
// service's expiry time, or the match lapses between two refreshes.
void MatchmakerClient::StartRefreshing(NetworkId networkId, const std::string& hostToken,
                                       double intervalSeconds)
{
    if (!(intervalSeconds > 0.0) || !std::isfinite(intervalSeconds))
        throw ArgumentError("intervalSeconds",
                            "[matchmaking] the refresh interval must be above 0 seconds, got " +
                                std::to_string(intervalSeconds));
    // A new generation makes the answer to a refresh already in flight count as outdated, so it
    // cannot clear the inFlight flag of the new state.
    unsigned generation = m_Refresh.generation + 1;
    m_Refresh = RefreshState{true, networkId, hostToken, intervalSeconds, -1.0, false, generation};
}

// A refresh already sent is not recalled. The generation is carried on across the reset:
// restarting it at 0 could let an old answer match a later StartRefreshing().
void MatchmakerClient::StopRefreshing()
{
    unsigned generation = m_Refresh.generation + 1;
    m_Refresh = RefreshState{};
    m_Refresh.generation = generation;
}

std::size_t MatchmakerClient::readyAnswers() const
{
    std::lock_guard lock(m_AnswersMutex);
    return m_Answers.size();
}

// Time counts from construction, so it starts near 0 and stays non-negative, which leaves negative
// values of nextTime free to mean "not set yet".
void MatchmakerClient::Poll()
{
    Poll(SteadySeconds() - m_SteadyStart);
}

void MatchmakerClient::Poll(double nowSeconds)
{
    // The flag spares an idle Poll the mutex. A false from DeliverAnswers() means a callback
    // destroyed this client, so no member may be touched after it.
    if (m_HasAnswers.load(std::memory_order_acquire) && !DeliverAnswers())
        return;
    RefreshWhenDue(nowSeconds);
}

bool MatchmakerClient::DeliverAnswers()
{
    // A shared copy of the flag, still readable after a callback has destroyed the client and its
    // members.
    std::shared_ptr<bool> alive = m_Alive;
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard lock(m_AnswersMutex);
        // Taken out in one swap so that callbacks run without the lock: they may start new
        // requests, and the worker can go on queueing. Answers arriving meanwhile wait for the
        // next Poll.
        ready.swap(m_Answers);
        m_HasAnswers.store(false, std::memory_order_relaxed);
    }
    while (!ready.empty())
    {
        std::function<void()> deliver = std::move(ready.front());
        ready.pop_front();
        // Counted off before the callback runs, so the request is no longer pending inside it, and
        // stays counted off if it throws.
        --m_Pending;
        try
        {
            deliver();
        }
        catch (...)
        {
            if (*alive)
            {
                // Keep the undelivered answers for the next Poll.
                std::lock_guard lock(m_AnswersMutex);
                // Put in front of newer answers to keep the order: if the second of three
                // callbacks throws, the third leads the next Poll, and the one that threw is not
                // repeated.
                m_Answers.insert(m_Answers.begin(), std::make_move_iterator(ready.begin()),
                                 std::make_move_iterator(ready.end()));
                m_HasAnswers.store(!m_Answers.empty(), std::memory_order_release);
            }
            throw;
        }
        if (!*alive)
            return false;
    }
    return true;
}

// With an interval of 20, a first Poll at 5.0 sets nextTime to 25.0; a Poll at 25.4 sends the
// refresh and sets 45.4. While an answer is outstanding nothing more is sent, so a slow service
// does not pile up refreshes.
void MatchmakerClient::RefreshWhenDue(double nowSeconds)
{
    if (!m_Refresh.active || m_Refresh.inFlight)
        return;
    if (m_Refresh.nextTime < 0.0)
    {
        // The match was created or refreshed just now; the first refresh is one interval away.
        m_Refresh.nextTime = nowSeconds + m_Refresh.interval;
        return;
    }
    if (nowSeconds < m_Refresh.nextTime)
        return;
    // Set before the outcome is known, so a failed refresh is tried again after a full interval
    // and not on the very next Poll.
    m_Refresh.nextTime = nowSeconds + m_Refresh.interval;
    m_Refresh.inFlight = true;
    NetworkId id = m_Refresh.networkId;
    unsigned generation = m_Refresh.generation;
    // Capturing this is sound because the callback runs only from Poll() on a living client; the
    // destructor drops whatever is undelivered.
    RefreshMatch(id, m_Refresh.hostToken,
                 [this, id, generation](bool success, const std::string& info)
                 {
                     // If refreshing was stopped or restarted meanwhile, say from generation 1 to
                     // 2, this answer still carries 1 and leaves the new state alone.
                     if (m_Refresh.generation == generation)
                         m_Refresh.inFlight = false;
                     if (!success)
                         Log::Warning("[matchmaking] could not refresh match " + FormatNetworkId(id) + ": " +
                                      info);
                 });
}

// For calls whose callback wants just success and a text. The body's content is not passed on, yet
// it must be JSON: a 2xx answer with an empty body counts as a failure in Judge().
void MatchmakerClient::Send(const std::string& method, const std::string& path, std::string body,
                            BasicCallback callback)
{
    Submit({method, path, std::move(body),
            [baseUrl = m_BaseUrl,
             callback = std::move(callback)](const HttpAnswer& answer) -> std::function<void()>
            {
                json parsed;
                std::string info;
                bool ok = Judge(baseUrl, answer, parsed, info);
                return [callback, ok, info = std::move(info)]
                {
                    if (callback)
                        callback(ok, info);
                };
            }});
}

void MatchmakerClient::Submit(Job job)
{
    // Counts a request from here until DeliverAnswers() takes up its answer, so it covers queued,
    // running and undelivered ones.
    ++m_Pending;
    {
        std::lock_guard lock(m_JobsMutex);
        m_Jobs.push_back(std::move(job));
    }
    m_JobsReady.notify_one();
}

void MatchmakerClient::WorkerLoop()
{
    for (;;)
    {
        Job job;
        {
            std::unique_lock lock(m_JobsMutex);
            // The predicate guards against spurious wake-ups and lets jobs queued before the
            // worker got here start without a notification.
            m_JobsReady.wait(lock, [this] { return m_Stopping || !m_Jobs.empty(); });
            // Tested before a job is taken, so stopping wins over work that is still queued.
            if (m_Stopping)
                return;
            job = std::move(m_Jobs.front());
            m_Jobs.pop_front();
        }
        // Runs without a lock: the request may block up to its timeouts, and Submit() must not
        // wait for that.
        HttpAnswer answer = Perform(job);
        std::function<void()> deliver = job.finish(answer);
        {
            // A request cut short by the destructor comes back as a failure; this second test
            // keeps it from being queued as an answer.
            std::lock_guard lock(m_JobsMutex);
            if (m_Stopping)
                return;
        }
        std::lock_guard lock(m_AnswersMutex);
        m_Answers.push_back(std::move(deliver));
        // Set under the same mutex that DeliverAnswers() clears it with, so an answer cannot sit
        // in the queue with the flag left false.
        m_HasAnswers.store(true, std::memory_order_release);
    }
}

// Anything but "GET" is sent as a POST with a JSON body; a GET ignores job.body.
HttpAnswer MatchmakerClient::Perform(const Job& job)
{
    httplib::Client& client = *m_Http->client;
    httplib::Result result =
        job.method == "GET" ? client.Get(job.path) : client.Post(job.path, job.body, "application/json");
    HttpAnswer answer;
    if (!result)
    {
        answer.failure = httplib::to_string(result.error());
        return answer;
    }
    // Means that an HTTP answer arrived, whatever its status: a 500 is reached too, and Judge()
    // tells it from a success.
    answer.reached = true;
    answer.status = result->status;
    answer.body = result->body;
    return answer;
}
} // namespace Engine::Matchmaking
