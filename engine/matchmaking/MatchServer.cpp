/*
 * Answers the matchmaking HTTP routes in JSON. A request passes from its route through BodyReader
 * or QueryInt, which check its fields, to a MatchService call whose Outcome becomes either the
 * answer or an error with the service's own status and message. Routes with a network id in the
 * path share a wrapper that checks the size and the id first. Errors that httplib raises itself,
 * and exceptions, are turned into the same JSON error shape by two handlers. Bind must come before
 * Start or Run; Run serves on the calling thread, Start on one of its own, and Stop ends either.
 */
#include "matchmaking/MatchServer.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "matchmaking/GuardedHttpServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace Engine::Matchmaking
{
namespace
{
using nlohmann::json;

// With the charset named, httplib leaves the answer uncompressed: answers are a few hundred
// bytes, and compressing each one (Brotli at its slowest setting) cost more than sending it.
constexpr const char* JSON_TYPE = "application/json; charset=utf-8";

void Reply(httplib::Response& res, int status, const json& body)
{
    res.status = status;
    res.set_content(body.dump(), JSON_TYPE);
}

void ReplyError(httplib::Response& res, int status, const std::string& message)
{
    Reply(res, status, json{{"error", message}});
}

// The success body is built before the outcome is known, so this suits only answers that do not
// use the outcome's value. Routes that send back part of that value test the outcome themselves.
template <class T>
void ReplyOutcome(httplib::Response& res, const Outcome<T>& outcome, int status, const json& body)
{
    if (outcome)
        Reply(res, status, body);
    else
        ReplyError(res, outcome.error.status, outcome.error.message);
}

// Reads the fields of one JSON request body; the first problem found is the answer.
class BodyReader
{
public:
    explicit BodyReader(const std::string& text)
    {
        // An empty body is an empty object: its required fields are then missing.
        if (text.empty())
        {
            m_Body = json::object();
            return;
        }
        // The last argument turns parse exceptions off: bad JSON comes back as a discarded value
        // and becomes a message for the client, instead of reaching the exception handler as an
        // internal error.
        m_Body = json::parse(text, nullptr, false);
        if (m_Body.is_discarded())
            Fail("the body is not valid JSON");
        else if (!m_Body.is_object())
            Fail("the body must be a JSON object");
    }

    // An empty string may mean a failure or a field that really was empty, so callers must test
    // ok() before they use what was read. The same holds for the false and 0 of the other readers.
    std::string String(const char* key)
    {
        const json* value = Field(key);
        if (!value)
            return {};
        if (!value->is_string())
        {
            Fail(std::string("field '") + key + "' must be a string");
            return {};
        }
        return value->get<std::string>();
    }

    bool Bool(const char* key)
    {
        const json* value = Field(key);
        if (!value)
            return false;
        if (!value->is_boolean())
        {
            Fail(std::string("field '") + key + "' must be true or false");
            return false;
        }
        return value->get<bool>();
    }

    // Expects max to be 0 or more, since it is cast to unsigned. Port 70000 parses as unsigned and
    // fails against 65535; -1 parses as signed and fails against the minimum of 1. A value above
    // what int64 holds fails the first comparison, so it never reaches the cast. 3.0 parses as a
    // floating-point number and is refused as not whole.
    std::int64_t Integer(const char* key, std::int64_t min, std::int64_t max)
    {
        const json* value = Field(key);
        if (!value)
            return 0;
        if (!value->is_number_integer())
        {
            Fail(std::string("field '") + key + "' must be a whole number");
            return 0;
        }
        // Non-negative numbers parse as unsigned and may exceed what int64 holds.
        bool inRange = value->is_number_unsigned()
                           ? value->get<std::uint64_t>() <= static_cast<std::uint64_t>(max) &&
                                 static_cast<std::int64_t>(value->get<std::uint64_t>()) >= min
                           : value->get<std::int64_t>() >= min && value->get<std::int64_t>() <= max;
        if (!inRange)
        {
            Fail(std::string("field '") + key + "' must be " + std::to_string(min) + " to " +
                 std::to_string(max));
            return 0;
        }
        return value->get<std::int64_t>();
    }

    bool ok() const { return m_Error.empty(); }
    const std::string& error() const { return m_Error; }

private:
    // After a failure this returns null without touching m_Body, which may then be no object at
    // all. Callers can therefore read all their fields in a row and check once, and the order of
    // the reads decides which problem is reported. A field set to null counts as present and fails
    // the type test instead.
    const json* Field(const char* key)
    {
        if (!ok())
            return nullptr;
        auto it = m_Body.find(key);
        if (it == m_Body.end())
        {
            Fail(std::string("missing field '") + key + "'");
            return nullptr;
        }
        return &*it;
    }
    void Fail(std::string message)
    {
        if (ok())
            m_Error = std::move(message);
    }

    json m_Body;
    std::string m_Error;
};

// The whole text must be used up: "12a" stops at the letter and is refused, as are a leading space
// or plus sign and a number too large for int. "-5" is accepted, because the range is not checked
// here.
std::optional<int> QueryInt(const httplib::Request& req, const char* key, std::string& error)
{
    if (!req.has_param(key))
    {
        error = std::string("missing query parameter '") + key + "'";
        return std::nullopt;
    }
    std::string text = req.get_param_value(key);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    {
        error = std::string("query parameter '") + key + "' must be a whole number";
        return std::nullopt;
    }
    return value;
}

// Gives an IPv4 peer the same text whether it came through an IPv4 or a dual-stack listener. The
// search for a dot leaves the mapped form alone when its last part is written in hexadecimal.
std::string SeenAddress(const std::string& remote)
{
    // A dual-stack listener reports IPv4 peers in their mapped form.
    constexpr std::string_view MAPPED = "::ffff:";
    if (remote.starts_with(MAPPED) && remote.find('.') != std::string::npos)
        return remote.substr(MAPPED.size());
    return remote;
}

json MatchInfoJson(const MatchInfo& info, const char* tokenKey)
{
    return json{{"networkId", FormatNetworkId(info.networkId)},
                {"nodeId", info.nodeId},
                {"address", info.address},
                {"port", info.port},
                {tokenKey, info.accessToken}};
}

ConnectionLimits LimitsFrom(const MatchServerSettings& settings)
{
    ConnectionLimits limits;
    limits.requestDeadlineSeconds = settings.requestDeadlineSeconds;
    // Each idle kept-alive connection holds a thread; devices ask only every few seconds.
    limits.idleSeconds = 2.0;
    limits.maxConnectionsPerAddress = settings.maxConnectionsPerAddress;
    // A connection holds a thread while it is open, so the limit on connections is passed on as
    // the limit on threads.
    limits.maxThreads = settings.maxConnections;
    limits.maxHeadBytes = Limits::MAX_HEAD_BYTES;
    limits.maxHeaderLines = Limits::MAX_HEADER_LINES;
    limits.maxBodyBytes = Limits::MAX_BODY_BYTES;
    return limits;
}

std::string TooLargeMessage()
{
    return "the request body is larger than " + std::to_string(Limits::MAX_BODY_BYTES) + " bytes";
}
} // namespace

struct MatchServer::Routes
{
    explicit Routes(const MatchServerSettings& settings) : server(LimitsFrom(settings)) {}
    GuardedHttpServer server;
    // Set once Run hands the bound socket to the accept loop. The destructor reads it to decide
    // whether the socket is still its own to close.
    std::atomic<bool> ran{false};
};

MatchServer::MatchServer(MatchService& service, MatchServerSettings settings)
    : m_Service(service), m_Routes(std::make_unique<Routes>(settings))
{
    // Written as a negated comparison so that NaN is refused too; a plain test for 0 or less would
    // let it through.
    if (!(settings.requestDeadlineSeconds > 0.0) || settings.maxConnectionsPerAddress < 1 ||
        settings.maxConnections < 1)
        throw ArgumentError("settings",
                            "[matchmaking] the request deadline and connection limits must be above 0");
    GuardedHttpServer& server = m_Routes->server;
    // Answers are small; without this each one waits out a delayed ACK.
    server.set_tcp_nodelay(true);

    // A route's id segment: a network id, else 400 before the handler runs.
    auto withId = [](auto handler)
    {
        // The handler is captured by value because withId has returned long before a request
        // arrives.
        return [handler](const httplib::Request& req, httplib::Response& res)
        {
            if (req.body.size() > Limits::MAX_BODY_BYTES)
                return ReplyError(res, Status::PAYLOAD_TOO_LARGE, TooLargeMessage());
            // Group 1 of the route's pattern must be the id segment. The patterns accept any text
            // without a slash there, so a malformed id gets this message and not the answer for an
            // unknown route.
            std::optional<NetworkId> id = ParseNetworkId(req.matches[1].str());
            if (!id)
            {
                ReplyError(res, Status::BAD_REQUEST,
                           "the network id must be a decimal number of at most 64 bits");
                return;
            }
            // A bad body is not refused here: the reader only remembers the problem, and each
            // handler must check ok() before it calls the service.
            BodyReader body(req.body);
            handler(*id, body, res);
        };
    };

    server.Get("/v1/health",
               [this](const httplib::Request&, httplib::Response& res)
               {
                   Outcome<std::size_t> count = m_Service.CountMatches();
                   if (!count)
                       return ReplyError(res, count.error.status, count.error.message);
                   Reply(res, Status::OK, json{{"status", "ok"}, {"matches", *count.value}});
               });

    server.Post("/v1/matches",
                [this](const httplib::Request& req, httplib::Response& res)
                {
                    if (req.body.size() > Limits::MAX_BODY_BYTES)
                        return ReplyError(res, Status::PAYLOAD_TOO_LARGE, TooLargeMessage());
                    BodyReader body(req.body);
                    CreateMatchRequest request;
                    request.name = body.String("name");
                    request.size = static_cast<int>(
                        body.Integer("size", Limits::MIN_MATCH_SIZE, Limits::MAX_MATCH_SIZE));
                    request.listed = body.Bool("listed");
                    request.port = static_cast<int>(body.Integer("port", 1, 65535));
                    // One check covers the four reads above. The 0 that Integer returns on failure
                    // passes through the casts but never reaches the service.
                    if (!body.ok())
                        return ReplyError(res, Status::BAD_REQUEST, body.error());
                    Outcome<MatchInfo> outcome = m_Service.Create(request, SeenAddress(req.remote_addr));
                    if (!outcome)
                        return ReplyError(res, outcome.error.status, outcome.error.message);
                    Reply(res, Status::CREATED, MatchInfoJson(*outcome.value, "hostToken"));
                });

    server.Get(
        "/v1/matches",
        [this](const httplib::Request& req, httplib::Response& res)
        {
            std::string error;
            std::optional<int> page = QueryInt(req, "page", error);
            // The size is read only when the page was good, so a second problem cannot overwrite
            // the message of the first.
            std::optional<int> size = page ? QueryInt(req, "size", error) : std::nullopt;
            if (!page || !size)
                return ReplyError(res, Status::BAD_REQUEST, error);
            auto outcome = m_Service.List(*page, *size);
            if (!outcome)
                return ReplyError(res, outcome.error.status, outcome.error.message);
            json matches = json::array();
            for (const MatchInfoSnapshot& match : *outcome.value)
                matches.push_back(json{{"networkId", FormatNetworkId(match.networkId)},
                                       {"name", match.name},
                                       {"currentSize", match.currentSize},
                                       {"maxSize", match.maxSize}});
            Reply(res, Status::OK, json{{"page", *page}, {"size", *size}, {"matches", std::move(matches)}});
        });

    server.Post(R"(/v1/matches/([^/]+)/join)",
                withId(
                    [this](NetworkId id, BodyReader& body, httplib::Response& res)
                    {
                        // Join takes no fields, yet a body that is not a JSON object is still
                        // refused. An empty body passes, since it reads as an empty object.
                        if (!body.ok())
                            return ReplyError(res, Status::BAD_REQUEST, body.error());
                        Outcome<MatchInfo> outcome = m_Service.Join(id);
                        if (!outcome)
                            return ReplyError(res, outcome.error.status, outcome.error.message);
                        Reply(res, Status::OK, MatchInfoJson(*outcome.value, "nodeToken"));
                    }));

    server.Post(R"(/v1/matches/([^/]+)/listed)",
                withId(
                    [this](NetworkId id, BodyReader& body, httplib::Response& res)
                    {
                        std::string token = body.String("hostToken");
                        bool listed = body.Bool("listed");
                        if (!body.ok())
                            return ReplyError(res, Status::BAD_REQUEST, body.error());
                        ReplyOutcome(res, m_Service.SetListed(id, token, listed), Status::OK,
                                     json{{"listed", listed}});
                    }));

    server.Post(R"(/v1/matches/([^/]+)/destroy)",
                withId(
                    [this](NetworkId id, BodyReader& body, httplib::Response& res)
                    {
                        std::string token = body.String("hostToken");
                        if (!body.ok())
                            return ReplyError(res, Status::BAD_REQUEST, body.error());
                        ReplyOutcome(res, m_Service.Destroy(id, token), Status::OK, json::object());
                    }));

    server.Post(R"(/v1/matches/([^/]+)/drop)",
                withId(
                    [this](NetworkId id, BodyReader& body, httplib::Response& res)
                    {
                        // The upper bound is NodeId's own maximum, so the cast cannot change the
                        // number: with 16-bit ids, 65536 is refused instead of turning into 0.
                        auto node = static_cast<NodeId>(
                            body.Integer("nodeId", 0, std::numeric_limits<NodeId>::max()));
                        std::string token = body.String("token");
                        if (!body.ok())
                            return ReplyError(res, Status::BAD_REQUEST, body.error());
                        ReplyOutcome(res, m_Service.DropNode(id, node, token), Status::OK, json::object());
                    }));

    server.Post(R"(/v1/matches/([^/]+)/refresh)",
                withId(
                    [this](NetworkId id, BodyReader& body, httplib::Response& res)
                    {
                        std::string token = body.String("hostToken");
                        if (!body.ok())
                            return ReplyError(res, Status::BAD_REQUEST, body.error());
                        // The host learns how long the match now lasts and can time its next
                        // refresh by it.
                        ReplyOutcome(res, m_Service.Refresh(id, token), Status::OK,
                                     json{{"expiresInSeconds", m_Service.expirySeconds()}});
                    }));

    server.Post(R"(/v1/matches/([^/]+)/nodes)",
                withId(
                    [this](NetworkId id, BodyReader& body, httplib::Response& res)
                    {
                        std::string token = body.String("hostToken");
                        if (!body.ok())
                            return ReplyError(res, Status::BAD_REQUEST, body.error());
                        Outcome<std::vector<SeatInfo>> outcome = m_Service.Seats(id, token);
                        if (!outcome)
                            return ReplyError(res, outcome.error.status, outcome.error.message);
                        json nodes = json::array();
                        for (const SeatInfo& seat : *outcome.value)
                            nodes.push_back(json{{"nodeId", seat.nodeId},
                                                 {"secondsSinceJoined", seat.secondsSinceJoined}});
                        Reply(res, Status::OK, json{{"nodes", std::move(nodes)}});
                    }));

    // Every 4xx/5xx without a body of its own (no route, body too large) still answers JSON.
    server.set_error_handler(
        [](const httplib::Request&, httplib::Response& res)
        {
            // httplib also calls this for errors that a route has already answered, so a body set
            // by ReplyError must be left as it is.
            if (!res.body.empty())
                return;
            // A body cut short by the server's own limits reads as a bad request to httplib.
            if (GuardedHttpServer::CurrentCut() == RequestCut::BodyTooLarge)
                res.status = Status::PAYLOAD_TOO_LARGE;
            else if (GuardedHttpServer::CurrentCut() == RequestCut::DeadlinePassed)
                res.status = Status::REQUEST_TIMEOUT;
            // The rest of a request that was cut short may still be on its way, and on a
            // connection kept open those bytes would be taken for the next request.
            if (res.status == Status::PAYLOAD_TOO_LARGE || res.status == Status::REQUEST_TIMEOUT)
                res.set_header("Connection", "close");
            std::string message;
            switch (res.status)
            {
            // A match that was not found carries its own message and has returned above, so a 404
            // that gets here means no route matched.
            case Status::NOT_FOUND:
                message = "no such route";
                break;
            case Status::PAYLOAD_TOO_LARGE:
                message = TooLargeMessage();
                break;
            case Status::REQUEST_TIMEOUT:
                message = "the request did not arrive in time";
                break;
            default:
                message = "request failed with HTTP status " + std::to_string(res.status);
                break;
            }
            res.set_content(json{{"error", message}}.dump(), JSON_TYPE);
        });
    server.set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr error)
        {
            std::string what = "unknown exception";
            try
            {
                std::rethrow_exception(error);
            }
            catch (const std::exception& e)
            {
                what = e.what();
            }
            catch (...)
            {
            }
            // The exception's text goes to the log only; the client gets a fixed message that
            // tells nothing of the cause.
            Log::Error("[matchmaking] " + req.method + " " + req.path + " failed: " + what);
            ReplyError(res, Status::INTERNAL_ERROR, "internal error");
        });
}

MatchServer::~MatchServer()
{
    Stop();
    // When the server ran, its accept loop has dealt with the socket. After a Bind with no Run,
    // Stop has no running loop to end, so the socket is closed here.
    if (!m_Routes->ran)
        m_Routes->server.CloseUnservedSocket();
}

// Port 0 asks the system for any free port, and the return value is the one it chose, so callers
// must use that and not the port they passed in. m_Address and m_Port change only after a
// successful bind.
int MatchServer::Bind(const std::string& address, int port)
{
    GuardedHttpServer& server = m_Routes->server;
    bool bound = false;
    if (port == 0)
    {
        int chosen = server.bind_to_any_port(address);
        bound = chosen > 0;
        port = chosen;
    }
    else
    {
        bound = server.bind_to_port(address, port);
    }
    if (!bound)
        throw std::runtime_error(
            "[matchmaking] cannot listen on " + address + ":" + std::to_string(port) +
            ": the port is taken or the address is not on this machine; pick another --port or --bind");
    server.WidenBacklog();
    m_Address = address;
    m_Port = port;
    return port;
}

// Blocks the calling thread until the server stops. The flag is set before listening begins, so
// the destructor leaves the socket alone even when listening fails at once.
void MatchServer::Run()
{
    m_Routes->ran = true;
    m_Routes->server.listen_after_bind();
}

// Returns once the accept loop is running or has already ended, so a Stop called straight
// afterwards takes effect. A second call while the thread is unjoined does nothing.
void MatchServer::Start()
{
    if (m_Thread.joinable())
        return;
    if (m_Port == 0)
        throw InvalidOperationError("[matchmaking] Bind the server before starting it");
    m_Finished = false;
    m_Thread = std::thread(
        [this]
        {
            Run();
            // Lets the wait below end when listening fails at once; is_running() would then stay
            // false and Start would never return.
            m_Finished = true;
        });
    // Stop() only takes effect once the accept loop runs, so wait for it here.
    while (!m_Routes->server.is_running() && !m_Finished)
        std::this_thread::yield();
}

// The accept loop must be told to stop before the join, which would otherwise wait without end. A
// repeated call finds no thread to join, so the destructor can call this after an explicit Stop.
void MatchServer::Stop()
{
    m_Routes->server.stop();
    if (m_Thread.joinable())
        m_Thread.join();
}
} // namespace Engine::Matchmaking
