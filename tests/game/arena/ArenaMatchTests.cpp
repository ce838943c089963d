// Bot-driven host matches in every arena: drops, mines and turrets play out with no error.
#include "ArenaMatch.h"
#include "core/Log.h"
#include "core/Random.h"
#include "effects/HotdropLight.h"
#include "hazards/MineController.h"
#include "hazards/Turret.h"
#include "match/GameManager.h"
#include "pickups/PickupBase.h"
#include "tank/TankBotInput.h"
#include "tank/TankManager.h"

namespace VostrelTest
{
namespace
{
class ArenaBotMatchTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ArenaBotMatchTest, BotsPlayWithDropsMinesAndTurretsAndNothingGoesWrong)
{
    Engine::LogCapture log;
    Engine::Random::Seed(1515);
    HostMatch host;
    host.StartLobby({"Ann", "Bea", "Cy"}, "ffa");
    host.StartMatch(GetParam());
    for (auto* tank : Vostrel::GameManager::Tanks())
        tank->gameObject().AddComponent<Vostrel::TankControllers::TankBotInput>();
    int markers = 0, pickups = 0, turretShots = 0;
    for (float t = 0; t < 70; t += 0.5f)
    {
        host.RunFor(0.5f);
        markers = std::max(
            markers, static_cast<int>(host.world().FindObjectsOfType<Vostrel::FX::HotdropLight>().size()));
        pickups = std::max(
            pickups, static_cast<int>(host.world().FindObjectsOfType<Vostrel::Pickups::PickupBase>().size()));
    }
    for (auto* turret : host.world().FindObjectsOfType<Vostrel::Hazards::Turret>())
        turretShots += turret->shotsFired();
    EXPECT_EQ(host.world().FindObjectsOfType<Vostrel::Hazards::MineController>().size(), 4u);
    EXPECT_GE(markers, 1);
    EXPECT_GE(pickups, 1);
    EXPECT_GT(turretShots, 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
    for (const Engine::LogLine& line : log.Lines())
        if (line.level == Engine::LogLevel::Error)
            ADD_FAILURE() << line.text;
}

INSTANTIATE_TEST_SUITE_P(Arenas, ArenaBotMatchTest, ::testing::Values("Dunes", "Oasis", "Glacier"));
} // namespace
} // namespace VostrelTest
