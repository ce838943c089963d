// The service's wire format and its answers to bad requests, over raw HTTP.
#include "MatchmakingTestSupport.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace MatchmakingTest
{
namespace
{
using nlohmann::json;

// Requests go to the service through an HTTP client, and the status codes and JSON that come back
// are compared with what is expected. The base fixture has to be set up first, since it supplies
// the address to connect to; one listed match is then created for the tests to work on. Its
// answer, with the network id and host token, is kept for building later requests. Tests that
// expect a refusal also read the store or the list again, to see that this one match is untouched.
class MatchmakingHttpTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        http = std::make_unique<httplib::Client>(baseUrl);
        auto res = http->Post("/v1/matches", R"({"name":"|FFA| Bob","size":4,"listed":true,"port":7777})",
                              "application/json");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 201) << res->body;
        created = json::parse(res->body);
        // The id is text in the JSON, so it goes into the path unchanged, with no conversion that
        // could round it.
        matchPath = "/v1/matches/" + created["networkId"].get<std::string>();
    }

    void TearDown() override
    {
        // The client is released first, so its connection is gone before the base fixture is torn
        // down.
        http.reset();
        ServiceFixture::TearDown();
    }

    json ListPage()
    {
        auto res = http->Get("/v1/matches?page=0&size=10");
        EXPECT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        return json::parse(res->body);
    }

    std::unique_ptr<httplib::Client> http;
    // The parsed answer to the create request, including the host token that the list leaves out.
    json created;
    std::string matchPath;
};

TEST_F(MatchmakingHttpTest, AnswersCarryIdsAsDecimalStrings)
{
    // Many JSON readers hold numbers as doubles, which are exact only up to 2^53, so a 64-bit id
    // sent as a number could change on the way.
    ASSERT_TRUE(created["networkId"].is_string());
    // Text that does not parse becomes 0 here, so one check rejects both an unreadable id and a
    // zero id.
    EXPECT_EQ(ParseNetworkId(created["networkId"].get<std::string>()).value_or(0) == 0, false);
    EXPECT_TRUE(created["nodeId"].is_number_unsigned());
    EXPECT_EQ(created["address"], "127.0.0.1");
    EXPECT_EQ(created["port"], 7777);
    EXPECT_TRUE(created["hostToken"].is_string());

    json page = ListPage();
    ASSERT_EQ(page["matches"].size(), 1u);
    const json& entry = page["matches"][0];
    EXPECT_EQ(entry["networkId"], created["networkId"]);
    EXPECT_EQ(entry["name"], "|FFA| Bob");
    // A new match already has one of its four places taken before anybody has joined.
    EXPECT_EQ(entry["currentSize"], 1);
    EXPECT_EQ(entry["maxSize"], 4);
    // The list never shows where the host is or its token.
    EXPECT_FALSE(entry.contains("address"));
    EXPECT_FALSE(entry.contains("hostToken"));
}

TEST_F(MatchmakingHttpTest, ASecondServerOnTheSamePortIsRefusedNotSharedWith)
{
    // Two services sharing one port would split the hosts and guests between them: a match made
    // on one is unknown to the other.
    MatchService other(std::make_unique<InMemoryMatchStore>());
    MatchServer second(other);
    const int port = std::stoi(baseUrl.substr(baseUrl.rfind(':') + 1));
    try
    {
        second.Bind("127.0.0.1", port);
        // Reached only when Bind did not throw. The second server is never started, so the refusal
        // has to come from Bind itself.
        ADD_FAILURE() << "bound a port another server listens on";
    }
    catch (const std::runtime_error& e)
    {
        // The message must name the address and port, so that whoever starts the server can see
        // which one is taken.
        EXPECT_NE(std::string(e.what()).find("127.0.0.1:" + std::to_string(port)), std::string::npos)
            << e.what();
    }
    // Asked several times, because with a shared port a single request could reach the right
    // server by luck.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ListPage()["matches"].size(), 1u) << "every request reaches the one that holds the match";
}

TEST_F(MatchmakingHttpTest, RecordsTheAddressItSeesNotOneTheHostClaims)
{
    // The extra address field is ignored rather than refused: the request still gets 201, and the
    // answer shows the address of the connection.
    auto res = http->Post("/v1/matches",
                          R"({"name":"x","size":2,"listed":true,"port":9000,"address":"203.0.113.9"})",
                          "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201);
    EXPECT_EQ(json::parse(res->body)["address"], "127.0.0.1");
}

TEST_F(MatchmakingHttpTest, BadRequestsGetAJsonErrorAndChangeNothing)
{
    // The real token is used in the unlist and drop cases, so that the bad field is the only thing
    // left to complain about.
    const std::string token = created["hostToken"];
    // An empty body is treated like an object without fields, so its error names the first missing
    // field and not the JSON. The limits are tried closely: the long name is one byte over, and
    // the id 18446744073709551616 is one more than 64 bits can hold. In the oversized body the
    // padding alone reaches the limit, and the other fields push it over.
    struct Case
    {
        const char* what;
        std::string method;
        std::string path;
        std::string body;
        int status;
        // Text that must appear in the error message, so that a case cannot pass with the right
        // status for the wrong reason.
        std::string fragment;
    } cases[] = {
        {"malformed JSON", "POST", "/v1/matches", R"({"name":"x","size":4,)", 400, "not valid JSON"},
        {"not an object", "POST", "/v1/matches", "[1,2,3]", 400, "JSON object"},
        {"empty body", "POST", "/v1/matches", "", 400, "missing field 'name'"},
        {"missing size", "POST", "/v1/matches", R"({"name":"x","listed":true,"port":1})", 400,
         "missing field 'size'"},
        {"name not a string", "POST", "/v1/matches", R"({"name":5,"size":4,"listed":true,"port":1})", 400,
         "'name' must be a string"},
        {"size as text", "POST", "/v1/matches", R"({"name":"x","size":"4","listed":true,"port":1})", 400,
         "'size' must be a whole number"},
        {"size fractional", "POST", "/v1/matches", R"({"name":"x","size":4.5,"listed":true,"port":1})", 400,
         "'size' must be a whole number"},
        {"size zero", "POST", "/v1/matches", R"({"name":"x","size":0,"listed":true,"port":1})", 400,
         "'size' must be"},
        {"size huge", "POST", "/v1/matches",
         R"({"name":"x","size":18446744073709551615,"listed":true,"port":1})", 400, "'size' must be"},
        {"listed as text", "POST", "/v1/matches", R"({"name":"x","size":4,"listed":"yes","port":1})", 400,
         "'listed' must be true or false"},
        {"port out of range", "POST", "/v1/matches", R"({"name":"x","size":4,"listed":true,"port":70000})",
         400, "'port' must be"},
        {"name too long", "POST", "/v1/matches",
         json{{"name", std::string(Limits::MAX_NAME_BYTES + 1, 'n')},
              {"size", 4},
              {"listed", true},
              {"port", 1}}
             .dump(),
         400, "name must have"},
        {"name with a newline", "POST", "/v1/matches", R"({"name":"a\nb","size":4,"listed":true,"port":1})",
         400, "control characters"},
        {"name with a tab", "POST", "/v1/matches", R"({"name":"a\tb","size":4,"listed":true,"port":1})", 400,
         "control characters"},
        {"name with a NUL", "POST", "/v1/matches", R"({"name":"a\u0000b","size":4,"listed":true,"port":1})",
         400, "control characters"},
        {"name with DEL", "POST", "/v1/matches", R"({"name":"a\u007fb","size":4,"listed":true,"port":1})",
         400, "control characters"},
        {"oversized body", "POST", "/v1/matches",
         json{{"name", "x"},
              {"size", 4},
              {"listed", true},
              {"port", 1},
              {"pad", std::string(Limits::MAX_BODY_BYTES, 'p')}}
             .dump(),
         413, "larger than"},
        {"page not a number", "GET", "/v1/matches?page=one&size=6", "", 400, "'page' must be a whole number"},
        {"page size missing", "GET", "/v1/matches?page=0", "", 400, "missing query parameter 'size'"},
        {"page size zero", "GET", "/v1/matches?page=0&size=0", "", 400, "page size must be"},
        {"page size too big", "GET", "/v1/matches?page=0&size=101", "", 400, "page size must be"},
        {"negative page", "GET", "/v1/matches?page=-1&size=6", "", 400, "page must be"},
        {"id not a number", "POST", "/v1/matches/abc/join", "{}", 400, "network id"},
        {"id too big", "POST", "/v1/matches/18446744073709551616/join", "{}", 400, "network id"},
        {"join body malformed", "POST", matchPath + "/join", "{", 400, "not valid JSON"},
        {"destroy without token", "POST", matchPath + "/destroy", "{}", 400, "missing field 'hostToken'"},
        {"unlist with number", "POST", matchPath + "/listed",
         json{{"hostToken", token}, {"listed", 0}}.dump(), 400, "'listed' must be true or false"},
        {"drop node out of range", "POST", matchPath + "/drop",
         json{{"nodeId", 70000}, {"token", token}}.dump(), 400, "'nodeId' must be"},
        {"drop node negative", "POST", matchPath + "/drop", json{{"nodeId", -1}, {"token", token}}.dump(),
         400, "'nodeId' must be"},
        {"refresh token not a string", "POST", matchPath + "/refresh", R"({"hostToken":42})", 400,
         "'hostToken' must be a string"},
        {"seats without token", "POST", matchPath + "/nodes", "{}", 400, "missing field 'hostToken'"},
        {"no such route", "GET", "/v1/nothing", "", 404, "no such route"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        httplib::Result res = c.method == "GET" ? http->Get(c.path.c_str())
                                                : http->Post(c.path.c_str(), c.body, "application/json");
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        EXPECT_EQ(res->status, c.status) << res->body;
        // With exceptions switched off, a body that is not JSON gives a discarded value. The next
        // check then fails and prints the body, where a throw would end the whole test.
        json body = json::parse(res->body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << res->body;
        ASSERT_TRUE(body.contains("error") && body["error"].is_string()) << res->body;
        EXPECT_NE(body["error"].get<std::string>().find(c.fragment), std::string::npos) << res->body;

        // Checked after every case and not once at the end, so the trace names the request that
        // changed something.
        EXPECT_EQ(service->store().Count(service->Clock()), 1u);
        json page = ListPage();
        ASSERT_EQ(page["matches"].size(), 1u);
        // Still one, so none of the refused join requests took a place. That the match is on the
        // page at all shows that the refused unlist and destroy requests had no effect.
        EXPECT_EQ(page["matches"][0]["currentSize"], 1);
        EXPECT_EQ(page["matches"][0]["networkId"], created["networkId"]);
    }
}

TEST(MatchmakingNetworkIdText, RoundTripsEvery64BitValueAndRejectsTheRest)
{
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, so a detour
    // through floating point would show. The last value has all 64 bits set. Zero is valid text
    // here and must come back as a value, not as a failure.
    for (NetworkId id : {NetworkId{0}, NetworkId{1}, NetworkId{9007199254740993ull}, ~NetworkId{0}})
        EXPECT_EQ(ParseNetworkId(FormatNetworkId(id)), id);
    EXPECT_EQ(FormatNetworkId(~NetworkId{0}), "18446744073709551615");
    // Only plain decimal digits are accepted: no sign, space, hex prefix or exponent.
    // 18446744073709551616 is one above the largest id and must be refused, not wrapped round to
    // 0.
    for (const char* bad :
         {"", "-1", "+1", " 1", "1 ", "0x10", "1e3", "18446744073709551616", "99999999999999999999999"})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseNetworkId(bad));
    }
}
} // namespace
} // namespace MatchmakingTest
