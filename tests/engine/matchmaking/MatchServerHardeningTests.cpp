// Attacks a hostile client can make on the service, over raw sockets on 127.0.0.1: each one is
// refused cheaply while everybody else is still served.
#include "MatchmakingTestSupport.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace MatchmakingTest
{
namespace
{
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Real requests are sent to a server running inside the test process, and the status, the timing,
// the memory use and the stored matches are checked. The fixture starts a fresh service and server
// for each test, with a manual clock for the service and a short request deadline for the server.
// Raw sockets send the bytes exactly as written, so a head can stay unfinished or a body can be
// missing, while an ordinary HTTP client checks that other callers still get answers. The quota
// test calls the service directly instead of going over the network.
const std::string CREATE_BODY = R"({"name":"|FFA| Bob","size":4,"listed":true,"port":7777})";

// A TCP connection to the service from a chosen loopback address (all of 127/8 is this machine).
class RawClient
{
public:
    RawClient(int port, const char* from = "127.0.0.1")
    {
        m_Socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        inet_pton(AF_INET, from, &source.sin_addr);
        // Binding before connecting fixes the source address that the server sees. The source port
        // is left at zero, so the system picks a free one and many clients can share an address.
        bind(m_Socket, reinterpret_cast<sockaddr*>(&source), sizeof source);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
        // A failed connect does not throw; it is only recorded here, for the caller to check.
        connected = connect(m_Socket, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0;
    }
    ~RawClient() { close(m_Socket); }
    // A copy would close the same descriptor a second time.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // False once the service has closed the connection.
    bool Send(const std::string& bytes)
    {
        std::size_t sent = 0;
        while (sent < bytes.size())
        {
            // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns writing
            // to a closed connection into an error return; without it, SIGPIPE would end the whole
            // test program.
            ssize_t n = send(m_Socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Everything until the service closes the connection, or until timeoutSeconds pass.
    std::string ReadAnswer(double timeoutSeconds = 3.0)
    {
        std::string answer;
        auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000));
        while (Clock::now() < deadline)
        {
            pollfd pfd{m_Socket, POLLIN, 0};
            // Waiting in slices of 20 ms lets the loop look at the deadline again even when
            // nothing arrives.
            if (poll(&pfd, 1, 20) <= 0)
                continue;
            char chunk[4096];
            ssize_t got = recv(m_Socket, chunk, sizeof chunk, 0);
            if (got <= 0)
            {
                // Set on an orderly close and on a receive error, but not on a timeout, so a
                // caller can tell a connection that was cut from one that is merely silent.
                closedByService = true;
                break;
            }
            answer.append(chunk, static_cast<std::size_t>(got));
        }
        return answer;
    }
    // The status of an answer read so far, 0 when none.
    static int StatusOf(const std::string& answer)
    {
        // The prefix takes 9 characters and the status the next 3, so 12 are needed: "HTTP/1.1
        // 408" gives 408. Anything shorter or different counts as no answer.
        if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12)
            return 0;
        return std::stoi(answer.substr(9, 3));
    }

    bool connected = false;
    bool closedByService = false;

private:
    int m_Socket = -1;
};

std::string Gzipped(const std::string& data)
{
    z_stream stream{};
    // The 15 selects the largest window, and adding 16 makes zlib write a gzip header and trailer
    // instead of its own.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size for this stream, so a single deflate call with
    // Z_FINISH has room for everything. The buffer is cut to the real length afterwards.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string Chunked(const std::string& body, std::size_t chunkSize)
{
    std::string out;
    char size[32];
    // Each piece is its size in hex, a line break, the data and another line break; a zero-size
    // chunk ends the body. Ten bytes with a chunkSize of 7 become chunks of 7 and 3. chunkSize
    // must be above zero, or the loop would not advance.
    for (std::size_t at = 0; at < body.size(); at += chunkSize)
    {
        std::string piece = body.substr(at, chunkSize);
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        out += size + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

std::size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    // The first two fields are the total and the resident size, both counted in pages, so the
    // result is scaled by the page size. The server shares this process, so its memory is
    // included.
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

class MatchmakingHardeningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MatchServiceSettings settings;
        settings.clock = clock.AsServiceClock();
        service = std::make_unique<MatchService>(std::make_unique<InMemoryMatchStore>(), settings);
        MatchServerSettings limits;
        // A short deadline lets the slow-client test wait it out without taking long.
        limits.requestDeadlineSeconds = DEADLINE_SECONDS;
        server = std::make_unique<MatchServer>(*service, limits);
        // Port 0 asks the system for a free port; the number that comes back is what all clients
        // connect to.
        port = server->Bind("127.0.0.1", 0);
        server->Start();
    }
    void TearDown() override { server->Stop(); }

    // One request on a fresh connection; answers the status.
    int Request(const std::string& head, const std::string& body = {})
    {
        RawClient client(port);
        // The result of Send is ignored, since a server that refuses early may close before taking
        // all the bytes. What counts is the status, which is 0 when no answer came.
        client.Send(head + body);
        return RawClient::StatusOf(client.ReadAnswer());
    }
    // Each line in extraHeaders must bring its own line break, because the blank line that ends
    // the head is added straight after it.
    static std::string PostHead(const std::string& extraHeaders)
    {
        return "POST /v1/matches HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nConnection: "
               "close\r\n" +
               extraHeaders + "\r\n";
    }
    // A normal request through httplib, as a device would make it.
    bool HealthAnswersWithin(double seconds)
    {
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(seconds);
        client.set_read_timeout(seconds);
        auto started = Clock::now();
        httplib::Result res = client.Get("/v1/health");
        // The total time is checked as well, because the two timeouts apply separately: 0.9 s to
        // connect and 0.9 s to read would pass both limits of 1 s.
        return res && res->status == 200 &&
               std::chrono::duration<double>(Clock::now() - started).count() < seconds;
    }

    static constexpr double DEADLINE_SECONDS = 1.5;
    ManualClock clock;
    // Declared before the server, which works on it, so that it is destroyed after it.
    std::unique_ptr<MatchService> service;
    std::unique_ptr<MatchServer> server;
    int port = 0;
};

TEST_F(MatchmakingHardeningTest, BodiesAreCappedHoweverTheyArrive)
{
    const std::string bomb = Gzipped(std::string(16 * 1024 * 1024, ' '));
    const std::string bigChunked = Chunked(std::string(64 * 1024 * 1024, 'x'), 64 * 1024);
    // Both compressed cases expect 415 whatever their size, even for a body of two bytes. The last
    // case sends no body at all, so the declared length alone must bring the 413.
    struct Case
    {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"gzip bomb",
         PostHead("Content-Encoding: gzip\r\nContent-Length: " + std::to_string(bomb.size()) + "\r\n") + bomb,
         415},
        {"deflate", PostHead("Content-Encoding: deflate\r\nContent-Length: 2\r\n") + "{}", 415},
        {"identity is fine",
         PostHead("Content-Encoding: identity\r\nContent-Length: " + std::to_string(CREATE_BODY.size()) +
                  "\r\n") +
             CREATE_BODY,
         201},
        {"small chunked body", PostHead("Transfer-Encoding: chunked\r\n") + Chunked(CREATE_BODY, 7), 201},
        {"64 MB chunked body", PostHead("Transfer-Encoding: chunked\r\n") + bigChunked, 413},
        {"chunked just over the limit",
         PostHead("Transfer-Encoding: chunked\r\n") +
             Chunked(std::string(Limits::MAX_BODY_BYTES + 1, ' ') + "{}", 16384),
         413},
        {"a length far too big, no body sent", PostHead("Content-Length: 100000000000\r\n"), 413},
    };
    // Measured once the large payloads exist, so that they do not count as growth.
    std::size_t before = ResidentBytes();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto started = Clock::now();
        EXPECT_EQ(Request(c.request), c.status);
        // The limit lies below the 1.5 s request deadline, so a refusal that only came from the
        // deadline would fail here.
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - started).count(), 1.0)
            << "answered only after a wait";
    }
    EXPECT_LT(ResidentBytes(), before + 32 * 1024 * 1024) << "the service's memory grew with the attack";
    // Just the two cases that expect 201 may leave a match behind.
    EXPECT_EQ(service->store().Count(service->Clock()), 2u);
}

TEST_F(MatchmakingHardeningTest, HeadsAreCappedInSizeAndLines)
{
    // These lines add up to about 3.3 KB, far less than the single 9 KB header, so this case is
    // about the number of lines rather than their size.
    std::string manyLines;
    for (int i = 0; i < 200; ++i)
        manyLines += "X-Filler-" + std::to_string(i) + ": a\r\n";
    std::string someLines;
    for (int i = 0; i < 50; ++i)
        someLines += "X-Filler-" + std::to_string(i) + ": a\r\n";
    const std::string get = "GET /v1/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
    struct Case
    {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"200 header lines", get + manyLines + "\r\n", 431},
        {"one 9 KB header", get + "X-Big: " + std::string(9000, 'a') + "\r\n\r\n", 431},
        {"16 MB of header lines, unfinished",
         get +
             []
             {
                 std::string flood;
                 // Each line is 107 bytes, so this makes over 150,000 of them. No blank line
                 // follows, so the 431 has to come before the head is complete.
                 for (int i = 0; flood.size() < 16 * 1024 * 1024; ++i)
                     flood += "X-F: " + std::string(100, 'a') + "\r\n";
                 return flood;
             }(),
         431},
        {"50 header lines are fine", get + someLines + "\r\n", 200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Request(c.request), c.status);
    }
}

TEST_F(MatchmakingHardeningTest, SlowClientsDoNotKeepOthersWaiting)
{
    // 200 sockets from 10 addresses, each sending a header line every 100 ms and never finishing.
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 200; ++i)
    {
        std::string from = "127.0.0." + std::to_string(2 + i % 10);
        slow.push_back(std::make_unique<RawClient>(port, from.c_str()));
        ASSERT_TRUE(slow.back()->connected);
        slow.back()->Send("GET /v1/health HTTP/1.1\r\n");
    }
    std::atomic<bool> trickling{true};
    // Until the join, only this thread uses the slow clients. The checks meanwhile are EXPECT and
    // not ASSERT, because leaving the test with the thread still running would terminate the
    // program.
    std::thread trickle(
        [&]
        {
            for (int line = 0; trickling; ++line)
            {
                for (auto& client : slow)
                    client->Send("X-Slow-" + std::to_string(line) + ": a\r\n");
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(HealthAnswersWithin(1.0)) << "request " << i << " waited behind the slow clients";
    // A whole request gets the deadline, however steadily its bytes come.
    std::this_thread::sleep_for(std::chrono::duration<double>(DEADLINE_SECONDS));
    trickling = false;
    trickle.join();
    int cut = 0;
    for (auto& client : slow)
    {
        std::string answer = client->ReadAnswer(1.0);
        // Both parts are needed: the connection must be closed, and the client must have been told
        // why with a 408.
        cut += client->closedByService && RawClient::StatusOf(answer) == 408;
    }
    EXPECT_EQ(cut, 200);
}

TEST_F(MatchmakingHardeningTest, OneAddressHoldsOnlySoManyConnections)
{
    // The fixture changes only the deadline, so the running server uses this same default limit
    // per address.
    MatchServerSettings defaults;
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < defaults.maxConnectionsPerAddress; ++i)
    {
        held.push_back(std::make_unique<RawClient>(port, "127.0.0.20"));
        // The unfinished request line keeps the connection open while the server waits for the
        // rest. The check below has to come before the 1.5 s deadline cuts these off.
        held.back()->Send("GET /v1/he");
    }
    // Give the service the time to take all of them in.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    RawClient extra(port, "127.0.0.20");
    extra.Send("GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n");
    std::string answer = extra.ReadAnswer(1.0);
    EXPECT_EQ(RawClient::StatusOf(answer), 429) << answer;
    EXPECT_NE(answer.find("too many open connections"), std::string::npos);
    EXPECT_TRUE(HealthAnswersWithin(1.0)) << "another address was refused too";
}

TEST_F(MatchmakingHardeningTest, CreateQuotasHoldAndSayWhy)
{
    MatchServiceSettings settings;
    settings.clock = clock.AsServiceClock();
    // Three matches per address within 60 seconds, and four listed matches over all addresses.
    settings.quotas = {3, 60.0, 4};
    service = std::make_unique<MatchService>(std::make_unique<InMemoryMatchStore>(), settings);
    // The address is passed in as text, so the test can use ones that a loopback socket could not
    // have.
    auto create = [&](const std::string& from, bool listed)
    {
        CreateMatchRequest request{"|FFA| Quota", 4, listed, 7777};
        return service->Create(request, from);
    };
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(create("203.0.113.1", true));
    Outcome<MatchInfo> refused = create("203.0.113.1", true);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error.status, Status::TOO_MANY_REQUESTS);
    EXPECT_NE(refused.error.message.find("limit of 3 matches in 60 s"), std::string::npos)
        << refused.error.message;

    // This fourth listed match fills the list: three from the first address and one from here. It
    // also shows that the refused attempt took no place.
    ASSERT_TRUE(create("203.0.113.2", true)) << "another address was refused";
    Outcome<MatchInfo> overListed = create("203.0.113.3", true);
    ASSERT_FALSE(overListed);
    EXPECT_EQ(overListed.error.status, Status::SERVICE_UNAVAILABLE);
    EXPECT_NE(overListed.error.message.find("lists its limit of 4 matches"), std::string::npos);
    EXPECT_TRUE(create("203.0.113.3", false)) << "an unlisted match was refused";

    // The manual clock steps just past the 60 s window without waiting. The match is unlisted so
    // that the full list cannot be what decides the result.
    clock.Advance(61.0);
    EXPECT_TRUE(create("203.0.113.1", false)) << "the window passed, yet the address is still refused";
}
} // namespace
} // namespace MatchmakingTest
