// Bot-driven host matches in every arena: drops, mines and turrets play out with no error.
#include "ArenaMatch.h"
#include "core/Log.h"
#include "core/Random.h"
#include "hazards/MineController.h"
#include "hazards/Turret.h"
#include "match/GameManager.h"
#include "networking/MatchEventLog.h"
#include "tank/TankBotInput.h"
#include "tank/TankManager.h"

#include <map>

namespace VostrelTest
{
namespace
{
// The parameter is the name of the arena handed to StartMatch; each run builds its own host.
class ArenaBotMatchTest : public ::testing::TestWithParam<const char*>
{
};

// Counts the match events the host reports while it lives.
class EventCounter
{
public:
    EventCounter()
    {
        // The handler holds this object's address, so the counter must stay where it was built and
        // unregister in its destructor.
        m_Handle = Vostrel::Networking::MatchEventLog::reported().Add(
            [this](const nlohmann::ordered_json& e) { ++m_Counts[e["event"].get<std::string>()]; });
    }
    ~EventCounter() { Vostrel::Networking::MatchEventLog::reported().Remove(m_Handle); }
    int operator[](const std::string& event) const
    {
        // Looks up without inserting, so an event that never came reads as 0 and the operator can
        // be const.
        auto it = m_Counts.find(event);
        return it == m_Counts.end() ? 0 : it->second;
    }

private:
    Engine::EventHandle m_Handle = 0;
    std::map<std::string, int> m_Counts;
};

TEST_P(ArenaBotMatchTest, BotsPlayWithDropsMinesAndTurretsAndNothingGoesWrong)
{
    Engine::LogCapture log;
    // Seeded before the host exists, so its start-up draws from the fixed sequence too. The log
    // capture and the counter are also declared before the host and so outlive it.
    Engine::Random::Seed(1515);
    EventCounter events;
    HostMatch host;
    host.StartLobby({"Ann", "Bea", "Cy"}, "ffa");
    host.StartMatch(GetParam());
    for (auto* tank : Vostrel::GameManager::Tanks())
        tank->gameObject().AddComponent<Vostrel::TankControllers::TankBotInput>();
    // Past the first drop's landing (30 s + 5 s) with some play after it.
    host.RunFor(45);
    int turretShots = 0;
    for (auto* turret : host.world().FindObjectsOfType<Vostrel::Hazards::Turret>())
        turretShots += turret->shotsFired();
    EXPECT_EQ(host.world().FindObjectsOfType<Vostrel::Hazards::MineController>().size(), 4u);
    EXPECT_GE(events["HotdropLight"], 1) << "a marker came down";
    EXPECT_GE(events["PickupLanded"], 1) << "a drop landed";
    // Either event is proof enough that a mine reacted, so the two counts are added.
    EXPECT_GE(events["RpcSetTriggeredEffects"] + events["RpcExplodeMine"], 1) << "no mine was set off";
    EXPECT_GT(turretShots, 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
    // The count alone would not say what went wrong, so the text of each error is added to the
    // failure.
    for (const Engine::LogLine& line : log.Lines())
        if (line.level == Engine::LogLevel::Error)
            ADD_FAILURE() << line.text;
}

INSTANTIATE_TEST_SUITE_P(Arenas, ArenaBotMatchTest, ::testing::Values("Dunes", "Oasis", "Glacier"));
} // namespace
} // namespace VostrelTest
