/*
 * Tests how a tank is set up from its player's lobby choices, and how decorations, pickup currency
 * and pickup names behave during a hosted match. The host fixture makes the choices in the lobby,
 * starts the match and waits for the playing state, so the tests see tanks that are already
 * initialised. Two further cases leave that path: one starts a match with an invalid tank choice,
 * the other adds a tank component to a world that has no host and expects its server operations to
 * be refused.
 */
#include "data/PlayerDataManager.h"
#include "game/support/HostMatch.h"
#include "match/GameManager.h"
#include "networking/NetworkPlayer.h"
#include "support/WorldFixture.h"
#include "tank/Decoration.h"
#include "tank/TankDisplay.h"
#include "tank/TankManager.h"
#include "tank/TankMovement.h"
#include "tank/TankShooting.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using VostrelTest::HostMatch;

namespace
{
class TankOnHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Host.StartLobby({"Ann", "Bea"}, "ffa");
        // Index 2 is the tank the library calls "bulwark", which the first test checks. The
        // choices go in before StartMatch, since the tank is initialised from the player record.
        m_Host.Player(1).CmdChangeTank(2);
        m_Host.Player(1).CmdChangeDecorationProperties(3, 2); // the flag, third colour
        m_Host.StartMatch("Dunes");
        ASSERT_TRUE(m_Host.RunUntil([&] { return m_Host.Match().state() == GameState::Playing; }));
    }
    HostMatch m_Host;
};
} // namespace

TEST_F(TankOnHost, InitialisesFromItsPlayerRecordAndTheLibraries)
{
    TankControllers::TankManager& bea = m_Host.Tank(1);
    EXPECT_EQ(bea.player(), &m_Host.Player(1));
    EXPECT_EQ(m_Host.Player(1).tank(), &bea);
    EXPECT_EQ(bea.playerTankType().id, "bulwark");
    // Speed and fire rate are compared with the library entry instead of fixed numbers, so
    // rebalancing a tank does not break the test.
    EXPECT_FLOAT_EQ(bea.movement()->originalSpeed(), bea.playerTankType().speed);
    EXPECT_FLOAT_EQ(bea.shooting()->refireRate(), bea.playerTankType().fireRate);
    ASSERT_NE(bea.display(), nullptr);
    EXPECT_EQ(bea.display()->transform().parent(), &bea.transform());
    // The muzzle belongs to the display model, so the shooting component must have been given the
    // transform of the model that is attached now.
    EXPECT_EQ(bea.shooting()->fireTransform(), bea.display()->GetFireTransform());
    EXPECT_TRUE(bea.shooting()->canShoot()) << "control is on while playing";
    // The flag, decoration 3, hangs on the third attach point in its chosen colour.
    ASSERT_EQ(bea.display()->attachedDecorations().size(), 1u);
    Data::Decoration* flag = bea.display()->attachedDecorations()[0].Get();
    // Attach points count from zero: decoration 3 sits at index 2, because decoration 0 means
    // "none" and uses no point.
    EXPECT_EQ(flag->transform().parent(), bea.display()->m_DecorationPoints[2].Get());
    EXPECT_EQ(flag->gameObject().sceneSlot(), Engine::SceneSlot::Active)
        << "on the tank's own model, not its template";
    EXPECT_EQ(flag->tank(), &bea);
    // Ann kept decoration 0, "none": nothing is attached.
    EXPECT_TRUE(m_Host.Tank(0).display()->attachedDecorations().empty());
}

TEST_F(TankOnHost, ARoundResetReplacesTheDecorationAndARespawnAddsWithoutDestroying)
{
    TankControllers::TankManager& bea = m_Host.Tank(1);
    // The reference serves as a probe: it turns false once the decoration it points to has been
    // destroyed.
    Engine::Ref<Data::Decoration> first = bea.display()->attachedDecorations()[0];
    bea.RespawnReactivate();
    m_Host.RunFrames(1);
    EXPECT_TRUE(first) << "a respawn keeps what is attached";
    // The respawn attaches the chosen decoration again beside the old one, so the count goes from
    // 1 to 2.
    EXPECT_EQ(bea.display()->attachedDecorations().size(), 2u);
    bea.Reset(nullptr);
    m_Host.RunFrames(1);
    EXPECT_FALSE(first) << "a reset destroys the attached decorations first";
    // Both earlier decorations are gone and one new one is attached, so the count is back at 1 and
    // not at 3.
    EXPECT_EQ(bea.display()->attachedDecorations().size(), 1u);
}

TEST_F(TankOnHost, PickupGearsAddUpAndAreBankedWithTheAwardOnTheOwningDevice)
{
    TankControllers::TankManager& ann = m_Host.Tank(0);
    std::vector<int> raised;
    ann.onCurrencyChanged.Add([&](int c) { raised.push_back(c); });
    ann.AddPickupCurrency(5);
    ann.AddPickupCurrency(5);
    EXPECT_EQ(ann.roundCurrencyCollected(), 10);
    // The event carries the running total, 5 and then 10, not the amount just added.
    EXPECT_EQ(raised, (std::vector<int>{5, 10}));
    ann.AddPickupCurrency(2);
    ann.SetAwardCurrency(20);
    Data::PlayerDataManager& profile = *Data::PlayerDataManager::s_Instance();
    // The profile may already hold currency, so the test measures the gain and not the absolute
    // balance.
    const int before = profile.currency();
    Engine::LogCapture log;
    ann.AssignMoneyToPlayerData();
    // Pickups of 5 + 5 + 2 make 12, and the award of 20 brings the sum to 32.
    EXPECT_EQ(profile.currency(), before + 32);
    EXPECT_TRUE(log.Contains("Assigning 32 Gears to player Ann"));
    // Banking clears the collected amount but leaves the award readable.
    EXPECT_EQ(ann.roundCurrencyCollected(), 0);
    EXPECT_EQ(ann.awardCurrency(), 20);
}

TEST_F(TankOnHost, PickupNamesReachTheTankOnEveryDevice)
{
    std::vector<std::string> names;
    m_Host.Tank(1).onPickupCollected.Add([&](const std::string& n) { names.push_back(n); });
    m_Host.Tank(1).AddPickupName("Nitro");
    m_Host.RunFrames(1);
    EXPECT_EQ(names, std::vector<std::string>{"Nitro"});
}

TEST(TankWithoutChoices, APlayerWhoChoseNoTankDrivesTheFirst)
{
    HostMatch host;
    host.StartLobby({"Ann", "Bea"}, "ffa");
    // Written straight to the field after the lobby is set up and before the match starts, so the
    // tank meets -1 when it initialises and falls back to the first entry.
    host.Player(1).m_PlayerTankType = -1; // as for a device without a profile
    Engine::LogCapture log;
    host.StartMatch("Dunes");
    EXPECT_EQ(host.Tank(1).playerTankType().id, "scout");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "player 1 chose no valid tank type"));
}

namespace
{
class TankWithoutServer : public Engine::Testing::WorldFixture
{
};
} // namespace

TEST_F(TankWithoutServer, ServerOnlyOperationsWarnAndChangeNothing)
{
    // The component is created by hand in a bare world, so no server is running and no player
    // record stands behind it.
    auto* tank = world().CreateGameObject("Tank").AddComponent<TankControllers::TankManager>();
    struct Case
    {
        const char* name;
        std::function<void()> call;
    };
    // The name doubles as the text searched for in the warning, so it has to match what the
    // operation logs about itself.
    for (const Case& c : std::vector<Case>{{"SetPlayerId", [&] { tank->SetPlayerId(2); }},
                                           {"AddPickupCurrency", [&] { tank->AddPickupCurrency(5); }},
                                           {"SetRank", [&] { tank->SetRank(1); }},
                                           {"SetAwardCurrency", [&] { tank->SetAwardCurrency(100); }},
                                           {"AddPickupName", [&] { tank->AddPickupName("Nitro"); }}})
    {
        Engine::LogCapture log;
        c.call();
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, c.name)) << c.name;
    }
    // These are the values of a fresh tank: -1 stands for no player and no rank, and the amounts
    // are 0.
    EXPECT_EQ(tank->playerNumber(), -1);
    EXPECT_EQ(tank->roundCurrencyCollected(), 0);
    EXPECT_EQ(tank->rank(), -1);
    EXPECT_EQ(tank->awardCurrency(), 0);
    EXPECT_FALSE(tank->initialized());
}
