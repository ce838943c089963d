// Several vostrel-matchmaker processes on one real Redis: what one instance does, every other sees.
#include "RedisTestServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <regex>
#include <thread>

namespace MatchmakingTest
{
namespace
{
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// One service process on the shared store; its URL comes from the banner it prints.
struct Instance
{
    // The process starts in the initializer list. If the banner does not match, the constructor
    // throws and ~Instance does not run, but the finished process member is destroyed and kills
    // the child.
    Instance(const std::string& storeUrl, double expirySeconds, std::vector<std::string> extra = {})
        : process(Arguments(storeUrl, expirySeconds, std::move(extra)))
    {
        std::string banner = process.ReadLine();
        std::smatch match;
        if (!std::regex_search(banner, match, std::regex(R"(listening on (http://127\.0\.0\.1:\d+))")))
            throw std::runtime_error("the service did not start: " + banner + process.ReadAll(0.5));
        url = match[1];
        http = std::make_unique<httplib::Client>(url);
        http->set_read_timeout(5, 0);
    }
    ~Instance()
    {
        // The client's connection is closed before the service is told to stop. Should the service
        // outlast Wait, the ChildProcess destructor kills it.
        http.reset();
        process.Signal(SIGTERM);
        process.Wait();
    }

    // Static because it runs while the process member is still being initialized, before the other
    // members exist.
    static std::vector<std::string> Arguments(const std::string& storeUrl, double expirySeconds,
                                              std::vector<std::string> extra)
    {
        // Each instance gets its own free port, and only the store URL is shared. std::to_string
        // turns an expiry of 2.0 into "2.000000".
        std::vector<std::string> args{
            VOSTREL_MATCHMAKER_EXE,       "--port", "0", "--store", storeUrl, "--expiry",
            std::to_string(expirySeconds)};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // status and parsed body of one request.
    std::pair<int, json> Call(const std::string& method, const std::string& path, const json& body = {})
    {
        // A null body is sent as "{}", so calls such as join can leave the argument out. GET
        // ignores the body.
        httplib::Result res = method == "GET" ? http->Get(path.c_str())
                                              : http->Post(path.c_str(), body.is_null() ? "{}" : body.dump(),
                                                           "application/json");
        // Status 0 stands for no HTTP response at all; it matches none of the expected codes, and
        // the body carries the client's error text.
        if (!res)
            return {0, json{{"error", httplib::to_string(res.error())}}};
        // With exceptions off, a body that is not JSON becomes a discarded value instead of
        // throwing, so the status can still be checked.
        return {res->status, json::parse(res->body, nullptr, false)};
    }
    std::vector<std::string> ListedIds()
    {
        // A page of 100 holds the few matches a test creates, so one request is enough.
        auto [status, body] = Call("GET", "/v1/matches?page=0&size=100");
        EXPECT_EQ(status, 200) << body.dump();
        std::vector<std::string> ids;
        for (const json& match : body.value("matches", json::array()))
            ids.push_back(match["networkId"]);
        return ids;
    }

    ChildProcess process;
    std::string url;
    std::unique_ptr<httplib::Client> http;
};

// The returned body carries the networkId, hostToken and nodeId that later requests and checks
// rely on.
json NewMatch(Instance& on, int size, const std::string& name = "|FFA| Shared")
{
    auto [status, body] = on.Call("POST", "/v1/matches",
                                  json{{"name", name}, {"size", size}, {"listed", true}, {"port", 7777}});
    EXPECT_EQ(status, 201) << body.dump();
    return body;
}

// A networkId of "abc" with the action "join" gives /v1/matches/abc/join.
std::string MatchPath(const json& match, const char* action)
{
    return "/v1/matches/" + match["networkId"].get<std::string>() + "/" + action;
}

bool Contains(const std::vector<std::string>& ids, const json& match)
{
    return std::find(ids.begin(), ids.end(), match["networkId"].get<std::string>()) != ids.end();
}

TEST(MatchmakingRedisInstances, WhatOneInstanceDoesTheOtherSees)
{
    RedisTestServer redis;
    Instance a(redis.url(), 2.0);
    Instance b(redis.url(), 2.0);

    json match = NewMatch(a, 4);
    EXPECT_TRUE(Contains(b.ListedIds(), match));
    auto [joinStatus, joined] = b.Call("POST", MatchPath(match, "join"));
    ASSERT_EQ(joinStatus, 200) << joined.dump();
    EXPECT_EQ(joined["address"], "127.0.0.1");
    EXPECT_EQ(joined["port"], 7777);
    // Host and guest must get different node ids even though separate processes answered them.
    EXPECT_NE(joined["nodeId"], match["nodeId"]);
    // The join went through B, yet A must count it: the host plus one guest is 2.
    EXPECT_EQ(a.Call("GET", "/v1/matches?page=0&size=10").second["matches"][0]["currentSize"], 2);

    json unlist{{"hostToken", match["hostToken"]}, {"listed", false}};
    // The guest's token is real but is not the host's, so it must be refused. The same request
    // with the host's token then succeeds through A.
    EXPECT_EQ(b.Call("POST", MatchPath(match, "listed"),
                     json{{"hostToken", joined["nodeToken"]}, {"listed", false}})
                  .first,
              403)
        << "a guest's token unlisted the match";
    ASSERT_EQ(a.Call("POST", MatchPath(match, "listed"), unlist).first, 200);
    EXPECT_FALSE(Contains(b.ListedIds(), match));
    EXPECT_FALSE(Contains(a.ListedIds(), match));

    // Expiry, seen by both: a refresh through B keeps alive past the first expiry time what A created.
    json expiring = NewMatch(a, 2, "|FFA| Expiring");
    // Taken after the create was answered, so the waits below count from a moment no earlier than
    // the creation.
    auto created = Clock::now();
    // With a 2 s expiry, a refresh at about 1.2 s moves the end to about 3.2 s. The check at 2.5 s
    // lies between the two, so it passes only if the refresh took effect.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    ASSERT_EQ(
        b.Call("POST", MatchPath(expiring, "refresh"), json{{"hostToken", expiring["hostToken"]}}).first,
        200);
    std::this_thread::sleep_until(created + std::chrono::milliseconds(2500));
    EXPECT_TRUE(Contains(a.ListedIds(), expiring)) << "gone though refreshed";
    // Expiry is due at about 3.2 s, so 6 s leaves room for a slow machine, and the loop ends as
    // soon as neither instance lists the match.
    auto deadline = created + std::chrono::seconds(6);
    while ((Contains(a.ListedIds(), expiring) || Contains(b.ListedIds(), expiring)) &&
           Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(Contains(a.ListedIds(), expiring));
    EXPECT_FALSE(Contains(b.ListedIds(), expiring));
    // An expired match must be gone for joining as well, not just hidden from the list.
    EXPECT_EQ(a.Call("POST", MatchPath(expiring, "join")).first, 404);
    EXPECT_EQ(b.Call("POST", MatchPath(expiring, "join")).first, 404);
    // The unlisted match expired too: nobody refreshed it.
    EXPECT_EQ(b.Call("POST", MatchPath(match, "join")).first, 404);
}

TEST(MatchmakingRedisInstances, FortyGuestsRacingForTheLastTwoSeatsThroughBothInstances)
{
    RedisTestServer redis;
    Instance a(redis.url(), 60.0);
    Instance b(redis.url(), 60.0);
    json match = NewMatch(a, 4);
    // Of 4 seats the host holds one and this guest another, which leaves 2 for the 40 racers.
    ASSERT_EQ(b.Call("POST", MatchPath(match, "join")).first, 200);

    constexpr int GUESTS = 40;
    // Each thread writes only its own element and the results are read after the joins, so no lock
    // is needed.
    std::vector<int> statuses(GUESTS, 0);
    std::atomic<bool> go{false};
    std::vector<std::thread> guests;
    for (int i = 0; i < GUESTS; ++i)
        guests.emplace_back(
            [&, i]
            {
                // Even indexes go to A and odd ones to B, 20 guests each, and each thread has its
                // own client.
                httplib::Client client(i % 2 == 0 ? a.url : b.url);
                client.set_read_timeout(10, 0);
                // Guests hold here until all the threads exist, so their requests overlap instead
                // of following thread creation.
                while (!go)
                    std::this_thread::yield();
                httplib::Result res = client.Post(MatchPath(match, "join").c_str(), "{}", "application/json");
                // A guest without a response records -1, which counts neither as seated nor as
                // refused.
                statuses[i] = res ? res->status : -1;
            });
    go = true;
    for (std::thread& guest : guests)
        guest.join();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 2);
    // 2 seated and 38 refused make up all 40, which rules out lost requests and other status
    // codes.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 409), GUESTS - 2);
    EXPECT_EQ(b.Call("GET", "/v1/matches?page=0&size=10").second["matches"][0]["currentSize"], 4);
}

// The creates alternate A, B, A, B under a limit of 3. Counted per process, the fourth would be
// only B's second and would pass, so the 429 shows that the count is shared.
TEST(MatchmakingRedisInstances, QuotasHoldAcrossInstances)
{
    RedisTestServer redis;
    std::vector<std::string> quotas{"--creates-per-minute", "3"};
    Instance a(redis.url(), 60.0, quotas);
    Instance b(redis.url(), 60.0, quotas);
    auto create = [](Instance& on, bool listed) {
        return on.Call("POST", "/v1/matches",
                       json{{"name", "q"}, {"size", 2}, {"listed", listed}, {"port", 1}});
    };
    ASSERT_EQ(create(a, true).first, 201);
    ASSERT_EQ(create(b, true).first, 201);
    ASSERT_EQ(create(a, true).first, 201);
    auto [status, refusal] = create(b, true);
    EXPECT_EQ(status, 429) << "the address made a fourth match a minute through another instance";
    EXPECT_NE(refusal["error"].get<std::string>().find("limit of 3 matches"), std::string::npos)
        << refusal.dump();
}

TEST(MatchmakingRedisInstances, AStoreRestartIsA503ThenServiceAsBefore)
{
    // Persistent, because the match must survive a SIGKILL of the store. The 60 s expiry keeps it
    // from lapsing during the outage.
    RedisTestServer redis(true);
    Instance a(redis.url(), 60.0);
    json match = NewMatch(a, 3);

    redis.Kill();
    for (const auto& [method, path] :
         std::vector<std::pair<std::string, std::string>>{{"GET", "/v1/matches?page=0&size=10"},
                                                          {"POST", "/v1/matches"},
                                                          {"POST", MatchPath(match, "join")},
                                                          {"GET", "/v1/health"}})
    {
        SCOPED_TRACE(method + " " + path);
        // Create gets a complete body, so that a 503 comes from the store and not from a refusal
        // of the fields.
        json body =
            path == "/v1/matches" ? json{{"name", "x"}, {"size", 2}, {"listed", true}, {"port", 1}} : json{};
        auto [status, answer] = a.Call(method, path, body);
        EXPECT_EQ(status, 503) << answer.dump();
        // The next check reads error as a string, which would throw on another type, so the shape
        // is asserted first.
        ASSERT_TRUE(answer.is_object() && answer["error"].is_string()) << answer.dump();
        EXPECT_NE(answer["error"].get<std::string>().find(redis.url()), std::string::npos) << answer.dump();
    }

    redis.Restart();
    // The first call after the restart is served: the instance notices its old connections are gone.
    EXPECT_EQ(a.Call("GET", "/v1/health").first, 200);
    std::vector<std::string> listed = a.ListedIds();
    EXPECT_TRUE(Contains(listed, match)) << "the match made before the restart is lost";
    EXPECT_EQ(a.Call("POST", MatchPath(match, "join")).first, 200);
    EXPECT_EQ(NewMatch(a, 2).contains("hostToken"), true);
    // Stopped here so the exit code can be checked. The destructor's later Signal then does
    // nothing, and its Wait returns the kept status.
    a.process.Signal(SIGTERM);
    EXPECT_EQ(a.process.Wait(), 0) << "the service did not survive the store's restart";
}
} // namespace
} // namespace MatchmakingTest
