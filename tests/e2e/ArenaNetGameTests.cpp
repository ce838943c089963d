// Arena objects across real processes on 127.0.0.1: a headless host and a headless guest in the
// desert arena, bot-driven, compared through the event logs both devices write.
#include "networking/MatchEventLog.h"
#include "support/Processes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace
{
using namespace Engine::Testing;
using Json = nlohmann::ordered_json;
using Vostrel::Networking::MatchEventLog;

class ArenaNetGame : public ::testing::Test
{
protected:
    std::string StartMatchmaker()
    {
        m_Matchmaker = std::make_unique<Process>(std::vector<std::string>{MatchmakerExe(), "--port", "0"},
                                                 m_Dir.path() / "matchmaker");
        std::string url = m_Matchmaker->WaitForMatch(R"(listening on (http://127\.0\.0\.1:\d+))", 5.0);
        EXPECT_FALSE(url.empty()) << m_Matchmaker->Output();
        return url;
    }
    Process& Start(const std::string& name, std::vector<std::string> args, double seconds)
    {
        std::filesystem::path dir = m_Dir.path() / name;
        std::vector<std::string> argv{VostrelExe(), "--headless",
                                      "--data-dir", (dir / "data").string(),
                                      "--events",   Log(name).string(),
                                      "--seconds",  std::to_string(seconds),
                                      "--name",     name};
        argv.insert(argv.end(), args.begin(), args.end());
        m_Devices.push_back(std::make_unique<Process>(argv, dir));
        return *m_Devices.back();
    }
    std::filesystem::path Log(const std::string& name) const { return m_Dir.path() / name / "events.jsonl"; }
    std::vector<Json> Events(const std::string& device, const std::string& event) const
    {
        std::vector<Json> picked;
        if (std::filesystem::exists(Log(device)))
            for (const Json& e : MatchEventLog::Read(Log(device)))
                if (e["event"] == event)
                    picked.push_back(e);
        return picked;
    }

    TempDir m_Dir;
    std::unique_ptr<Process> m_Matchmaker;
    std::vector<std::unique_ptr<Process>> m_Devices;
};

TEST_F(ArenaNetGame, HostAndGuestSeeTheSameDropAndTheSameMines)
{
    std::string url = StartMatchmaker();
    Process& host = Start("host",
                          {"--host", "--matchmaker", url, "--players", "2", "--map", "dunes", "--kill-limit",
                           "1000", "--bot", "--port", "0"},
                          60);
    ASSERT_TRUE(WaitUntil([&] { return !Events("host", "MatchCreated").empty(); }, 10)) << host.Output();
    const std::string name = Events("host", "MatchCreated").at(0)["name"];
    Process& guest = Start("guest", {"--join", "--matchmaker", url, "--match", name, "--bot"}, 60);

    // Every round start resets the arena's four mines on both devices.
    ASSERT_TRUE(WaitUntil([&] { return Events("guest", "RpcResetMine").size() >= 4; }, 20)) << guest.Output();
    EXPECT_EQ(Events("host", "RpcResetMine").size(), Events("guest", "RpcResetMine").size());

    // The first drop, 30 s into the round: the same spot and the same slant everywhere.
    ASSERT_TRUE(WaitUntil([&] { return !Events("guest", "HotdropLight").empty(); }, 45))
        << host.Output() << guest.Output();
    const Json onHost = Events("host", "HotdropLight").at(0);
    const Json onGuest = Events("guest", "HotdropLight").at(0);
    EXPECT_EQ(onHost["pitch"], onGuest["pitch"]);
    EXPECT_EQ(onHost["yaw"], onGuest["yaw"]);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(onHost["spot"][axis].get<double>(), onGuest["spot"][axis].get<double>(), 1e-3);

    // Mines that went off did so on both devices, in the same order.
    std::vector<std::string> hostMines, guestMines;
    for (const Json& e : Events("host", "RpcExplodeMine"))
        hostMines.push_back(e["mine"]);
    for (const Json& e : Events("guest", "RpcExplodeMine"))
        guestMines.push_back(e["mine"]);
    guestMines.resize(std::min(guestMines.size(), hostMines.size()));
    hostMines.resize(guestMines.size());
    EXPECT_EQ(hostMines, guestMines);

    host.Signal(SIGTERM);
    EXPECT_EQ(host.Wait(15), 0) << host.Output();
    guest.Wait(10);
}
} // namespace
