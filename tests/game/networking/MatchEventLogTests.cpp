// The match event log: one JSON line per event, arguments by name in call order.
#include "networking/MatchEventLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace
{
using Vostrel::Networking::MatchEventLog;

// Drives the static event log from opening a file to reading it back, with listeners as a second
// way out for the same events. Report builds a JSON line from a name and alternating key and value
// arguments, and Read turns a file into a list of such lines. The log belongs to the process and
// not to the fixture, so TearDown closes it after each test, before the temporary directory goes.
class MatchEventLogTest : public ::testing::Test
{
protected:
    void TearDown() override { MatchEventLog::Close(); }
    Engine::Testing::TempDir dir;
};

TEST_F(MatchEventLogTest, WritesOneLinePerEventWithItsArgumentsInOrder)
{
    auto file = dir.path() / "logs/device.jsonl";
    MatchEventLog::Open(file);
    MatchEventLog::Report("RpcGameStarted");
    MatchEventLog::Report("RpcUpdateHudScore", "playerId", 2, "score", -1, "text", "Ada \"the\" bold");
    MatchEventLog::Report("RpcSetColor", "color", Engine::Color(1, 0.5f, 0, 1), "at", glm::vec3(1, 2, 3),
                          "ranks", std::vector<int>{3, 1, 2}, "won", true);
    MatchEventLog::Close();

    auto lines = MatchEventLog::Read(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].dump().find(R"({"t":)"), 0u) << "t comes first";
    EXPECT_EQ(lines[0]["event"], "RpcGameStarted");
    // The time differs from run to run, so the comparison starts at the "event" key. Because
    // ordered_json keeps insertion order, the dump also proves the order of the arguments.
    EXPECT_EQ(lines[1].dump().substr(lines[1].dump().find("\"event\"")),
              R"("event":"RpcUpdateHudScore","playerId":2,"score":-1,"text":"Ada \"the\" bold"})");
    EXPECT_EQ(lines[2]["color"], nlohmann::ordered_json({1.0, 0.5, 0.0, 1.0}));
    EXPECT_EQ(lines[2]["at"], nlohmann::ordered_json({1.0, 2.0, 3.0}));
    EXPECT_EQ(lines[2]["ranks"], nlohmann::ordered_json({3, 1, 2}));
    EXPECT_EQ(lines[2]["won"], true);
    for (const auto& line : lines)
        EXPECT_GE(line["t"].get<double>(), 0.0);
    EXPECT_LE(lines[0]["t"].get<double>(), lines[2]["t"].get<double>());
}

TEST_F(MatchEventLogTest, ListenersSeeEventsWithoutAFileAndNothingIsBuiltForNobody)
{
    EXPECT_FALSE(MatchEventLog::IsWanted());
    std::vector<std::string> seen;
    auto handle = MatchEventLog::reported().Add([&](const nlohmann::ordered_json& line)
                                                { seen.push_back(line["event"].get<std::string>()); });
    // A listener alone makes the log wanted, with no file open.
    EXPECT_TRUE(MatchEventLog::IsWanted());
    MatchEventLog::Report("RpcAnnounceKill", "killer", 0, "victim", 1);
    MatchEventLog::reported().Remove(handle);
    MatchEventLog::Report("RpcAnnounceKill", "killer", 1, "victim", 0);
    EXPECT_EQ(seen, std::vector<std::string>{"RpcAnnounceKill"});
}

TEST_F(MatchEventLogTest, ReopeningStartsAFreshFileAndBadPathsAreNamed)
{
    auto file = dir.path() / "device.jsonl";
    MatchEventLog::Open(file);
    MatchEventLog::Report("First");
    // Opening again without a Close in between must drop "First", which leaves one line.
    MatchEventLog::Open(file);
    MatchEventLog::Report("Second");
    MatchEventLog::Close();
    auto lines = MatchEventLog::Read(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "Second");

    dir.Write("blocker", "a file where a folder should be");
    try
    {
        MatchEventLog::Open(dir.path() / "blocker/device.jsonl");
        ADD_FAILURE() << "opened a file below a file";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_NE(std::string(e.what()).find("blocker/device.jsonl"), std::string::npos) << e.what();
    }
    dir.Write("broken.jsonl", "{\"t\":0,\"event\":\"A\"}\n{not json\n");
    // The bad line ends in a newline, so it counts as complete and is an error, unlike the cut
    // line below.
    EXPECT_THROW(MatchEventLog::Read(dir.path() / "broken.jsonl"), std::runtime_error);
    // A device killed mid-line leaves an unfinished last line: what came before still counts.
    dir.Write("cut.jsonl", "{\"t\":0,\"event\":\"A\"}\n{\"t\":0.5,\"ev");
    EXPECT_EQ(MatchEventLog::Read(dir.path() / "cut.jsonl").size(), 1u);
}
} // namespace
