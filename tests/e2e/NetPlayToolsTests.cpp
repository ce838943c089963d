// The pieces a headless network game stands on: the process harness itself, the
// matchmaker a host embeds when none answers, and the bot guests a host starts.
#include "BotGuests.h"
#include "EmbeddedMatchmaker.h"
#include "TerminalMatchFeed.h"
#include "networking/MatchEventLog.h"
#include "support/Processes.h"
#include "support/TempDir.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>

namespace
{
using namespace Engine::Testing;

// A TCP socket bound to a free port on 127.0.0.1 without listening: connections are refused
// and nobody else can bind the port while it lives.
class HeldPort
{
public:
    // Asks the kernel for a port by binding port 0 on the loopback address, then reads back which
    // one it got. listen() is never called, which is why a connection attempt is refused instead
    // of hanging.
    HeldPort()
    {
        m_Socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        // The bind is the step that reserves the port, so a failure here throws and the test stops
        // before it can use port 0 by mistake.
        if (m_Socket < 0 || bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot bind a test socket");
        socklen_t length = sizeof address;
        // The address still holds port 0 after bind; getsockname overwrites it with the number the
        // kernel picked, in network byte order, hence the ntohs below.
        getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
    }
    ~HeldPort() { Release(); }
    // Gives the port back early, so a test can learn a free number and then let other code bind
    // it. The number stays readable through port() and url() afterwards.
    void Release()
    {
        if (m_Socket >= 0)
            close(m_Socket);
        // Marks the socket as closed, so the destructor's second call does not close a descriptor
        // number that may since have been reused.
        m_Socket = -1;
    }
    int port() const { return m_Port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_Port); }

private:
    int m_Socket = -1;
    int m_Port = 0;
};

// The shell starts a background sleep and prints its pid, so the test can watch a process it did
// not start itself. Leaving the inner scope destroys the Process, and the sleep has to go with the
// shell.
TEST(ProcessHarness, KillingAChildTakesEverythingItStarted)
{
    TempDir dir;
    int grandchild = 0;
    {
        // In the script, $! is the pid of the background sleep, and the final wait keeps the shell
        // alive beside it. The 30 second sleep outlasts the 5 second waits, so it cannot pass the
        // test by ending on its own.
        Process shell({"/bin/sh", "-c", "sleep 30 & echo \"child $!\"; wait"}, dir.path() / "shell");
        std::string pid = shell.WaitForMatch(R"(child (\d+))", 5.0);
        ASSERT_FALSE(pid.empty()) << shell.Output();
        grandchild = std::stoi(pid);
        // Signal 0 delivers nothing and just tests whether the pid exists.
        EXPECT_EQ(kill(grandchild, 0), 0);
        EXPECT_TRUE(shell.GroupAlive());
    }
    // Polls instead of checking once: a killed orphan keeps its pid until whoever inherited it has
    // reaped it.
    EXPECT_TRUE(WaitUntil([&] { return kill(grandchild, 0) != 0; }, 5.0)) << "the background sleep survived";
}

TEST(ProcessHarness, ReadsTheMatchmakersAddressAndExitStatus)
{
    TempDir dir;
    // With port 0 the service picks its own port, so the real address has to be read from its
    // output; the capture group returns the URL without the words in front of it.
    Process service({MatchmakerExe(), "--port", "0"}, dir.path() / "mm");
    std::string url = service.WaitForMatch(R"(listening on (http://127\.0\.0\.1:\d+))", 5.0);
    ASSERT_FALSE(url.empty()) << service.Output();
    EXPECT_TRUE(MatchmakerAnswers(url));
    service.Signal(SIGTERM);
    EXPECT_EQ(service.Wait(5.0), 0) << service.Output();

    // A port that is not a number must end the program by itself with status 2, distinct from the
    // 0 that follows a SIGTERM above.
    Process refused({MatchmakerExe(), "--port", "x"}, dir.path() / "bad");
    EXPECT_EQ(refused.Wait(5.0), 2);
    EXPECT_TRUE(refused.OutputContains("--port needs a number")) << refused.Output();
}

// Obtains a port number that was free a moment ago, releases it and hands its URL to the host,
// which must then serve at exactly that address.
TEST(EmbeddedMatchmaker, HostServesOnTheConfiguredLocalPortWhenNoneAnswers)
{
    HeldPort free;
    std::string configured = free.url();
    free.Release();
    // Guards the premise: if something already answered here, the host would use it and the
    // embedded path would go untested.
    ASSERT_FALSE(MatchmakerAnswers(configured, 0.5));

    MatchmakerChoice choice = ChooseHostMatchmaker(configured);
    ASSERT_TRUE(choice.embedded);
    EXPECT_EQ(choice.url, configured) << "guests given the same URL must find it";
    EXPECT_NE(choice.message.find("started one in this process on " + configured), std::string::npos)
        << choice.message;
    EXPECT_TRUE(MatchmakerAnswers(choice.url));
    // The guest gets the configured URL back unchanged, so host and guest meet at the same
    // address.
    EXPECT_EQ(ChooseGuestMatchmaker(configured), configured);
}

// With a live service at the configured URL the host starts nothing, keeps the URL and has nothing
// to tell the user, hence the empty message.
TEST(EmbeddedMatchmaker, HostUsesAServiceThatAnswers)
{
    TempDir dir;
    Process service({MatchmakerExe(), "--port", "0"}, dir.path() / "mm");
    std::string url = service.WaitForMatch(R"(listening on (http://127\.0\.0\.1:\d+))", 5.0);
    ASSERT_FALSE(url.empty()) << service.Output();
    MatchmakerChoice choice = ChooseHostMatchmaker(url);
    EXPECT_FALSE(choice.embedded);
    EXPECT_EQ(choice.url, url);
    EXPECT_TRUE(choice.message.empty()) << choice.message;
}

// The held port refuses connections, so no matchmaker answers there, yet it cannot be bound
// either. The host must therefore move to another port and print the option guests need to find
// it.
TEST(EmbeddedMatchmaker, TakenPortFallsBackToAFreeOneAndSaysWhere)
{
    HeldPort held;
    MatchmakerChoice choice = ChooseHostMatchmaker(held.url());
    ASSERT_TRUE(choice.embedded);
    EXPECT_NE(choice.url, held.url());
    EXPECT_NE(choice.message.find("is taken"), std::string::npos) << choice.message;
    EXPECT_NE(choice.message.find("--matchmaker " + choice.url), std::string::npos) << choice.message;
    EXPECT_TRUE(MatchmakerAnswers(choice.url));
}

// Checks the command line for bot number 2 without starting a process, so the paths and the URL
// here are compared as plain text.
TEST(BotGuests, EachBotJoinsTheMatchWithItsOwnFolderAndLog)
{
    BotGuestSettings settings;
    settings.matchmakerUrl = "http://127.0.0.1:9";
    settings.match = "123456";
    settings.dataRoot = "/data/host/bots";
    settings.eventsFile = "logs/host.jsonl";
    std::vector<std::string> args = BotGuests::ArgumentsFor(2, settings);
    // Returns the argument right after an option, so "--match", "123456" gives "123456". An absent
    // option, or one at the very end, gives "<missing>", which fails as a readable mismatch
    // instead of reading past the vector.
    auto valueOf = [&](const std::string& option)
    {
        auto it = std::find(args.begin(), args.end(), option);
        return it != args.end() && it + 1 != args.end() ? *(it + 1) : std::string("<missing>");
    };
    for (const char* flag : {"--headless", "--join", "--bot"})
        EXPECT_NE(std::find(args.begin(), args.end(), flag), args.end()) << flag;
    EXPECT_EQ(valueOf("--match"), "123456");
    EXPECT_EQ(valueOf("--matchmaker"), "http://127.0.0.1:9");
    EXPECT_EQ(valueOf("--data-dir"), "/data/host/bots/bot-2");
    // The bot number goes in front of the extension: logs/host.jsonl becomes logs/host-bot2.jsonl,
    // so the bot does not write into its host's log.
    EXPECT_EQ(valueOf("--events"), "logs/host-bot2.jsonl");
}

TEST(BotGuests, StartedBotsRunAndEndWithTheirHost)
{
    TempDir dir;
    BotGuestSettings settings;
    settings.executable = VostrelExe();
    settings.matchmakerUrl = "http://127.0.0.1:9";
    settings.match = "1";
    settings.dataRoot = dir.path() / "bots";
    settings.extraArguments = {"--seconds", "60"};
    std::vector<int> pids;
    {
        BotGuests bots;
        bots.Start(2, settings);
        // The pids are copied out of the scope because they are needed after the BotGuests object
        // is gone.
        pids = bots.pids();
        ASSERT_EQ(pids.size(), 2u);
        EXPECT_EQ(bots.Poll(), 2);
        // The log in bot-2 shows that the second process really ran and that the numbering counts
        // from one: two bots reach folder 2.
        EXPECT_TRUE(
            WaitUntil([&] { return std::filesystem::exists(dir.path() / "bots/bot-2/vostrel.log"); }, 5.0));
    }
    // There is no waiting here, unlike in the shell test: the pids must be gone as soon as the
    // destructor returns. An ended but unreaped child would still answer signal 0, so the host has
    // to reap its bots too.
    for (int pid : pids)
        EXPECT_NE(kill(pid, 0), 0) << "bot " << pid << " outlived its host";
}
} // namespace

namespace
{
TEST(TerminalMatchFeed, PrintsTheKillFeedAndTheFinalTableWithoutTagsOrControlCharacters)
{
    using Vostrel::Networking::MatchEventLog;
    std::ostringstream out;
    {
        // The feed receives events while it lives, and the inner scope ends it before the last
        // report. The stream is declared outside so that its text can be read afterwards.
        TerminalMatchFeed feed(out);
        MatchEventLog::Report("RpcAnnounceKill", "msg",
                              "<color=#FF0000>Ada</color> flattened <color=#00FF00>Bo</color>");
        MatchEventLog::Report("RpcUpdateHudScore", "scores", std::vector<int>{1, 0});
        MatchEventLog::Report("RpcGameEnd");
        nlohmann::ordered_json players = nlohmann::ordered_json::array();
        players.push_back({{"name", "Ada"}, {"score", 3}, {"rank", 1}, {"award", 50}});
        // A hostile name: an escape sequence that would set a terminal's title, plus markup. The
        // ESC and BEL bytes and the tags must vanish while the printable rest stays, leaving
        // "]0;pwnedBo".
        players.push_back({{"name", "\x1b]0;pwned\x07<b>Bo</b>"}, {"score", 1}, {"rank", 2}, {"award", 20}});
        MatchEventLog::Report("MatchResults", "players", players);
    }
    // Reported after the feed's destruction, so the log must no longer pass events to it.
    MatchEventLog::Report("RpcAnnounceKill", "msg", "after the feed ended");
    std::string text = out.str();
    EXPECT_NE(text.find("  Ada flattened Bo\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("scores"), std::string::npos) << "score relays are not part of the feed";
    EXPECT_NE(text.find("-- match over --"), std::string::npos) << text;
    EXPECT_NE(text.find("1     Ada                           3      50"), std::string::npos) << text;
    // The padding follows the cleaned name, so the removed bytes and tags do not push the score
    // out of its column.
    EXPECT_NE(text.find("2     ]0;pwnedBo                    1      20"), std::string::npos) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find("after the feed ended"), std::string::npos);
}
} // namespace
