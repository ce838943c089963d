// Arena objects across real processes on 127.0.0.1: a headless host and a headless guest in the
// desert arena, bot-driven, compared through the event logs both devices write.
#include "NetGameFixture.h"
#include "networking/MatchEventLog.h"
#include "support/Processes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace
{
using namespace Engine::Testing;
using Json = nlohmann::ordered_json;
using Vostrel::Networking::MatchEventLog;

class ArenaNetGame : public NetGameFixture
{
protected:
    std::vector<Json> Events(const std::string& device, const std::string& event) const
    {
        return Only(NetGameFixture::Events(device), event);
    }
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
