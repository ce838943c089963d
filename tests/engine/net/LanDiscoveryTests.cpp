// Local-network discovery over real multicast on this machine: the wire form, hosts that
// answer, a listing device that finds and forgets them, and what a host will not answer.
#include "net/LanBrowser.h"
#include "net/LanResponder.h"
#include "support/FreePort.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace
{
using namespace Engine::Net::Lan;

// A steady clock, so a change of the system time cannot stretch or shorten the waits. The same
// time base is passed to the Poll calls.
double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

uint16_t FreeUdpPort()
{
    return Engine::Testing::FreePort(SOCK_DGRAM, INADDR_ANY);
}

// Tests below rely on these values: the name-cutting test subtracts the 8 bytes of "ffa" and
// "Dunes", and the byte edits assume the layout that this session encodes to.
SessionInfo Session(const std::string& name, uint16_t port, uint8_t players = 2)
{
    SessionInfo s;
    s.name = name;
    s.mode = "ffa";
    s.map = "Dunes";
    s.players = players;
    s.maxPlayers = 4;
    s.gamePort = port;
    return s;
}

class LanDiscovery : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so each one asks for a free port of its own
    // instead of sharing a fixed one.
    LanConfig m_Config{"239.255.77.77", FreeUdpPort()};

    // Polls everything given until done says so, or seconds passed.
    bool PollUntil(const std::function<bool()>& done, double seconds,
                   std::vector<std::function<void(double)>> polls)
    {
        // The polls take turns on this one thread, and done is asked after each round, so it sees
        // what that round brought in. A device left out of the list does nothing during the wait.
        const double end = Now() + seconds;
        while (Now() < end)
        {
            for (auto& poll : polls)
                poll(Now());
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // The result points into the browser's list, so use it before the next poll or copy what it
    // points to.
    static const FoundSession* Find(const LanBrowser& browser, uint16_t port)
    {
        for (const FoundSession& s : browser.sessions())
            if (s.info.gamePort == port)
                return &s;
        return nullptr;
    }
};

TEST(LanMessages, AnswersRoundTripAndNeverOutgrowTheirQuery)
{
    SessionInfo info = Session("|FFA| Ada's long-named arena of the eastern dunes, open to all", 7777, 3);
    info.networkId = 0x0123456789abcdefULL;
    info.hostId = 99;
    std::optional<Answer> whole = DecodeAnswer(EncodeAnswer({7, info}, STANDARD_QUERY));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->nonce, 7u);
    EXPECT_EQ(whole->info.name, info.name);
    EXPECT_EQ(whole->info.networkId, info.networkId);
    EXPECT_EQ(whole->info.players, 3);
    // Limits too small for an answer may give an empty result, which is skipped. Whatever else
    // comes out has to fit the limit and still decode.
    for (size_t limit = 0; limit <= MAX_QUERY; ++limit)
    {
        std::vector<uint8_t> bytes = EncodeAnswer({1, info}, limit);
        ASSERT_LE(bytes.size(), limit);
        if (bytes.empty())
            continue;
        std::optional<Answer> cut = DecodeAnswer(bytes);
        ASSERT_TRUE(cut) << limit;
        // With a start position of 0, rfind can match only at the beginning, so a result of 0
        // means that the cut name is a prefix of the full one. An empty name passes as well.
        EXPECT_EQ(info.name.rfind(cut->info.name, 0), 0u) << "the name is cut, not garbled";
    }
    EXPECT_TRUE(EncodeAnswer({1, info}, 20).empty()) << "a bare answer takes more than 20 bytes";
    // A name cut inside a two-byte character loses the whole character.
    info.name = "tank \xc3\xa9l\xc3\xa9phant";
    // With no mode or map text, the spare room in the answers below is there for the name alone.
    info.mode = info.map = "";
    // The size of an answer without text: one with an empty name, less 3 bytes for the mode and 5
    // for the map.
    const size_t bare = EncodeAnswer({1, Session("", 7777)}, MAX_QUERY).size() - 8; // "ffa", "Dunes"
    // "tank " takes 5 bytes and the accented letter takes bytes 6 and 7. Room for 6 would split
    // the letter, so the name ends after the space, while room for 7 keeps the letter whole.
    for (auto [room, name] : {std::pair<size_t, const char*>{6, "tank "}, {7, "tank \xc3\xa9"}})
    {
        std::optional<Answer> accent = DecodeAnswer(EncodeAnswer({1, info}, bare + room));
        ASSERT_TRUE(accent);
        EXPECT_EQ(accent->info.name, name);
    }
}

TEST(LanMessages, MalformedMessagesAreRefused)
{
    // The second value is the query's full length in bytes, so this one is filled up to 64.
    std::vector<uint8_t> query = EncodeQuery({5, 64});
    ASSERT_EQ(query.size(), 64u);
    ASSERT_TRUE(DecodeQuery(query));
    EXPECT_EQ(DecodeQuery(query)->size, 64u);
    std::vector<uint8_t> answer = EncodeAnswer({5, Session("host", 7777)}, 256);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool isQuery;
    } cases[] = {
        {"empty query", {}, true},
        {"truncated query", std::vector<uint8_t>(query.begin(), query.begin() + 8), true},
        {"oversized query", EncodeQuery({5, MAX_QUERY + 1}), true},
        {"an answer as a query", answer, true},
        {"truncated answer", std::vector<uint8_t>(answer.begin(), answer.end() - 1), false},
        {"answer with a trailing byte",
         [&]
         {
             auto b = answer;
             b.push_back(0);
             return b;
         }(),
         false},
        {"a query as an answer", query, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.isQuery)
            EXPECT_FALSE(DecodeQuery(c.bytes));
        else
            EXPECT_FALSE(DecodeAnswer(c.bytes));
    }
    // Each edit starts from a fresh copy of the valid answer and breaks one field, so the refusal
    // can be put down to that field.
    struct Edit
    {
        const char* what;
        size_t at;
        uint8_t value;
    } edits[] = {
        {"wrong magic", 0, 0x00}, {"unknown version", 4, 2},         {"zero game port", 14, 0},
        {"no seats", 25, 0},      {"a control character", 28, 0x07},
    };
    for (const Edit& e : edits)
    {
        SCOPED_TRACE(e.what);
        std::vector<uint8_t> bytes = answer;
        // The port takes two bytes, and 7777 is 0x1E61 with neither byte zero. Both have to be
        // cleared, or the port would still be a nonzero number.
        if (e.at == 14)
            bytes[15] = 0;
        bytes[e.at] = e.value;
        EXPECT_FALSE(DecodeAnswer(bytes));
    }
    std::vector<uint8_t> badQuery = query;
    badQuery[4] = 9;
    EXPECT_FALSE(DecodeQuery(badQuery)) << "unknown version";
}

TEST_F(LanDiscovery, HostsAreFoundWithTheirDetailsAndDroppedWhenTheyStop)
{
    LanResponder first, second;
    first.Start(m_Config);
    first.SetSession(Session("|FFA| Ada", 40001, 1));
    LanBrowser browser;
    // With a query every 0.1 s and expiry after 0.5 s, a session outlasts a few missed answers,
    // yet a stopped host is gone well within the 3 s waits.
    browser.m_QueryInterval = 0.1;
    browser.m_Expiry = 0.5;
    browser.Start(m_Config);
    auto pollFirst = [&](double now) { first.Poll(now); };
    auto pollSecond = [&](double now) { second.Poll(now); };
    auto pollBrowser = [&](double now) { browser.Poll(now); };

    ASSERT_TRUE(PollUntil([&] { return Find(browser, 40001); }, 3, {pollFirst, pollBrowser}));
    // Copied, because later polls may change the list that the pointer leads into.
    const FoundSession found = *Find(browser, 40001);
    EXPECT_EQ(found.address, "127.0.0.1");
    EXPECT_EQ(found.info.name, "|FFA| Ada");
    EXPECT_EQ(found.info.mode, "ffa");
    EXPECT_EQ(found.info.map, "Dunes");
    EXPECT_EQ(found.info.players, 1);
    EXPECT_EQ(found.info.maxPlayers, 4);
    EXPECT_EQ(browser.sessions().size(), 1u) << "one host heard on several interfaces is one session";

    // A second host on the same machine and discovery port appears beside the first.
    second.Start(m_Config);
    second.SetSession(Session("|TDM| Bo", 40002, 2));
    // The first host has to stay among the polls: without them it would stop answering and expire
    // from the list during this wait.
    ASSERT_TRUE(PollUntil([&] { return Find(browser, 40002); }, 3, {pollFirst, pollSecond, pollBrowser}));
    EXPECT_TRUE(Find(browser, 40001));
    EXPECT_EQ(Find(browser, 40002)->info.name, "|TDM| Bo");

    // A changed player count reaches the list with the next answers.
    first.SetSession(Session("|FFA| Ada", 40001, 3));
    ASSERT_TRUE(PollUntil([&] { return Find(browser, 40001)->info.players == 3; }, 3,
                          {pollFirst, pollSecond, pollBrowser}));

    first.Stop();
    // The stopped host is still polled here, so the test also shows that Stop ends its answers. If
    // it went on answering, its session would stay listed.
    ASSERT_TRUE(PollUntil([&] { return !Find(browser, 40001); }, 3, {pollFirst, pollSecond, pollBrowser}));
    EXPECT_TRUE(Find(browser, 40002)) << "the host still answering stays";
}

TEST_F(LanDiscovery, BadQueriesAreIgnoredAndAnswersFitTheirQuery)
{
    LanResponder host;
    host.Start(m_Config);
    host.SetSession(Session("|FFA| a name too long for a small query to carry whole", 40003));
    // A bare socket takes the browser's place, so the test can send bytes of its own choosing and
    // look at each datagram that comes back.
    LanSocket asker;
    asker.OpenSender(m_Config);
    // Runs for the full time even after something has arrived. Silence has no event to wait for,
    // and several copies of one answer may come in.
    auto answers = [&](double seconds)
    {
        std::vector<Datagram> got;
        const double end = Now() + seconds;
        while (Now() < end)
        {
            host.Poll(Now());
            while (std::optional<Datagram> d = asker.Receive(2048))
                got.push_back(*d);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return got;
    };
    // The session name alone is 54 bytes, more than the 48 of this query, so a correct answer is
    // bound to carry a shortened name.
    std::vector<uint8_t> good = EncodeQuery({11, 48});
    std::vector<uint8_t> garbage(64, 0xAB);
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 6);
    std::vector<uint8_t> oversized = EncodeQuery({11, 1400});
    for (const auto* bad : {&garbage, &truncated, &oversized})
        asker.SendToGroup(*bad);
    EXPECT_TRUE(answers(0.3).empty()) << "nothing answers a bad query";
    // A lower bound and not an exact count, as one multicast query can reach the host through
    // several interfaces.
    EXPECT_GE(host.ignored(), 3u);
    EXPECT_EQ(host.answered(), 0u);

    asker.SendToGroup(good);
    std::vector<Datagram> got = answers(0.3);
    ASSERT_FALSE(got.empty());
    for (const Datagram& d : got)
    {
        EXPECT_LE(d.size, good.size()) << "an answer is never larger than its query";
        std::optional<Answer> a = DecodeAnswer(d.bytes);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->nonce, 11u);
        EXPECT_EQ(a->info.gamePort, 40003);
        EXPECT_LT(a->info.name.size(), host.session().name.size());
    }
}

TEST_F(LanDiscovery, OneSenderIsAnsweredAtABoundedRate)
{
    LanResponder host;
    host.Start(m_Config);
    host.SetSession(Session("|FFA| host", 40004));
    LanSocket asker;
    asker.OpenSender(m_Config);
    // The whole burst is sent before the host's first poll. Each query has its own nonce, so none
    // can be passed over as a repeat of another.
    for (uint32_t i = 0; i < 40; ++i)
        asker.SendToGroup(EncodeQuery({i, 64}));
    const double end = Now() + 0.2;
    while (Now() < end)
    {
        host.Poll(Now());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Loopback and each other interface carry every query once; the sender's budget holds them.
    EXPECT_GT(host.answered(), 0u);
    EXPECT_LE(host.answered(), 2 * static_cast<uint64_t>(LanResponder::MAX_ANSWERS_PER_SENDER) + 1);
}
} // namespace
