// The vostrel-matchmaker executable as a separate process, reached through the engine's client.
#include "MatchmakingTestSupport.h"

#include <csignal>
#include <regex>

namespace MatchmakingTest
{
namespace
{
// Each row is one run of the executable: rejected arguments exit with 2, an accepted command line
// whose address cannot be bound exits with 1, and help exits with 0.
TEST(MatchmakingProcess, CommandLineAnswersAndRefusals)
{
    struct Case
    {
        std::vector<std::string> args;
        int exitCode;
        std::string fragment;
    } cases[] = {
        {{"--help"}, 0, "--expiry SECONDS"},
        {{"--port", "abc"}, 2, "--port needs a number"},
        {{"--port", "70000"}, 2, "--port needs a number"},
        {{"--expiry", "-1"}, 2, "--expiry needs a number of seconds"},
        {{"--expiry"}, 2, "--expiry needs a number of seconds"},
        {{"--bind", "192.0.2.1", "--port", "0"}, 1, "cannot listen on 192.0.2.1"},
        {{"--bogus"}, 2, "unknown option '--bogus'"},
        {{"--help"}, 0, "--store redis://127.0.0.1:6379"},
        {{"--store", "redis://host"}, 2, "--store needs 'memory' or redis://HOST:PORT[/DB]"},
        {{"--store", "redis://127.0.0.1:6379/99"}, 2, "database 0-15"},
        {{"--store", "postgres://127.0.0.1:5432"}, 2, "--store needs"},
        {{"--max-listed", "-1"}, 2, "--max-listed needs a number"},
        {{"--connections-per-address", "0"}, 2, "--connections-per-address needs a number above 0"},
        {{"--creates-per-minute", "x"}, 2, "--creates-per-minute needs a number"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> argv{VOSTREL_MATCHMAKER_EXE};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args[0]);
        ChildProcess child(argv);
        // Reading to the end of output comes before waiting, so the child cannot stall on a full
        // pipe and the text is there for both failure messages.
        std::string output = child.ReadAll();
        EXPECT_EQ(child.Wait(), c.exitCode) << output;
        EXPECT_NE(output.find(c.fragment), std::string::npos) << output;
    }
}

TEST(MatchmakingProcess, ServesCreateListAndJoinThenStopsOnTerm)
{
    ChildProcess service({VOSTREL_MATCHMAKER_EXE, "--port", "0", "--expiry", "120"});
    std::string banner = service.ReadLine();
    std::smatch match;
    ASSERT_TRUE(std::regex_search(banner, match, std::regex(R"(listening on (http://127\.0\.0\.1:(\d+)))")))
        << banner;
    const std::string url = match[1];
    // The service was started with port 0, so a nonzero number shows that the banner gives the
    // port really bound.
    ASSERT_NE(std::stoi(match[2]), 0);

    {
        // The clients close their connections before the service is told to stop.
        MatchmakerClient host(url);
        MatchmakerClient guest(url);
        InfoAnswer created = Create(host, "|TDM| Process", 3, true, 7901);
        ASSERT_TRUE(created.success) << created.text;

        ListAnswer page = List(guest, 0, 6);
        ASSERT_TRUE(page.success) << page.text;
        ASSERT_EQ(page.matches.size(), 1u);
        EXPECT_EQ(page.matches[0].name, "|TDM| Process");
        EXPECT_EQ(page.matches[0].maxSize, 3);
        EXPECT_EQ(page.matches[0].networkId, created.info.networkId);

        InfoAnswer joined = Join(guest, page.matches[0].networkId);
        ASSERT_TRUE(joined.success) << joined.text;
        // Create was given a port but no address, so the address a guest receives is checked
        // separately from the port.
        EXPECT_EQ(joined.info.address, "127.0.0.1");
        EXPECT_EQ(joined.info.port, 7901);
        // The host counts as a player: 1 plus this guest is 2. An empty list makes at(0) throw
        // instead of reading past the end.
        EXPECT_EQ(List(guest, 0, 6).matches.at(0).currentSize, 2);
    }

    service.Signal(SIGTERM);
    // Exit code 0 means SIGTERM was handled; a process killed by the signal would give 128 + 15 =
    // 143.
    EXPECT_EQ(service.Wait(10.0), 0) << service.ReadAll(1.0);
}
} // namespace
} // namespace MatchmakingTest
