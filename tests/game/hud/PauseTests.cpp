// The pause overlay of the game's own arenas: the back key and the buttons, the controls it
// takes away and the clock it stops in single player.
#include "PlaySinglePlayer.h"
#include "core/Log.h"
#include "game/support/HostMatch.h"
#include "input/InputSystem.h"
#include "match/GameManager.h"
#include "match/GameSettings.h"
#include "match/rules/ModeDetails.h"
#include "networking/NetworkManager.h"
#include "networking/NetworkPlayer.h"
#include "scene/Clock.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "scene/World.h"
#include "tank/TankHealth.h"
#include "tank/TankInputModule.h"
#include "tank/TankManager.h"
#include "ui/InGameOptionsMenu.h"
#include "ui/SettingsModal.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using UI::InGameOptionsMenu;
using VostrelTest::HostMatch;

namespace
{
// Press and release each get a frame of their own, so the input system sees the key go down and
// come up, and a second call counts as a new press.
void PressEscape(HostMatch& host)
{
    Engine::InputSystem& input = host.world().System<Engine::InputSystem>();
    input.InjectKey(Engine::KeyCode::Escape, true);
    host.RunFrames(1);
    input.InjectKey(Engine::KeyCode::Escape, false);
    host.RunFrames(1);
}

// Which of the tank's input modules are on, in their order.
std::vector<bool> Modules(TankControllers::TankManager& tank)
{
    // Holds one entry per module, so two snapshots of the same tank can be compared index by
    // index.
    std::vector<bool> on;
    for (auto* module : tank.gameObject().GetComponentsInChildren<TankControllers::TankInputModule>(true))
        on.push_back(module->isActiveAndEnabled());
    return on;
}

// One enabled module is enough to count as on; a tank with no modules counts as off.
bool ControlsOn(TankControllers::TankManager& tank)
{
    std::vector<bool> on = Modules(tank);
    return std::find(on.begin(), on.end(), true) != on.end();
}

InGameOptionsMenu& Menu()
{
    EXPECT_NE(InGameOptionsMenu::s_Instance(), nullptr);
    return *InGameOptionsMenu::s_Instance();
}
} // namespace

TEST(PauseInMultiplayer, EscapeOpensAndClosesItAndOnlyTheControlsStop)
{
    HostMatch host;
    host.StartLobby({"Ann", "Bea"}, "ffa");
    host.StartMatch("Oasis");
    ASSERT_TRUE(host.RunUntil([&] { return host.Match().state() == GameState::Playing; }));
    EXPECT_FALSE(Menu().gameObject().activeSelf());
    // Both snapshots come before the pause: Ann's is what resuming has to bring back, Bea's shows
    // that somebody else's pause leaves her tank alone.
    const std::vector<bool> annBefore = Modules(host.Tank(0)), beaBefore = Modules(host.Tank(1));
    // At least one of Ann's modules has to be off from the start. Otherwise the last check of this
    // test could not tell restoring the old states from switching every module on.
    ASSERT_NE(std::find(annBefore.begin(), annBefore.end(), false), annBefore.end()) << "an idle bot module";
    int paused = 0, resumed = 0;
    Menu().paused.Add([&] { ++paused; });
    Menu().resumed.Add([&] { ++resumed; });

    PressEscape(host);
    EXPECT_TRUE(Menu().gameObject().activeSelf());
    EXPECT_EQ(paused, 1);
    EXPECT_FALSE(ControlsOn(host.Tank(0)));
    EXPECT_EQ(Modules(host.Tank(1)), beaBefore);
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f) << "the match goes on";
    // The paused player's tank can still be destroyed.
    host.Kill(1, host.Tank(0));
    host.RunFrames(1);
    EXPECT_FALSE(host.Tank(0).health()->isAlive());
    // The first argument of Kill names the tank that gets the point, so tank 1 scores while tank 0
    // is paused.
    EXPECT_EQ(host.Tank(1).score(), 1);

    PressEscape(host);
    EXPECT_FALSE(Menu().gameObject().activeSelf());
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(Modules(host.Tank(0)), annBefore) << "the bot module stays off";
}

TEST(PauseInMultiplayer, TheSettingsOpenOverThePanelAndEscapeClosesThemFirst)
{
    HostMatch host;
    host.StartLobby({"Ann", "Bea"}, "ffa");
    host.StartMatch("Dunes");
    ASSERT_TRUE(host.RunUntil([&] { return host.Match().state() == GameState::Playing; }));
    PressEscape(host);
    ASSERT_TRUE(Menu().gameObject().activeSelf());
    Menu().ShowSettingsMenu();
    host.RunFrames(1);
    auto* settings = dynamic_cast<UI::SettingsModal*>(Menu().settingsModal());
    ASSERT_NE(settings, nullptr) << "the overlay's settings screen";
    EXPECT_TRUE(settings->gameObject().activeInHierarchy());
    // Sibling order only says what is drawn on top among children of one parent, so the shared
    // parent is checked before the indices.
    EXPECT_EQ(settings->transform().parent(), Menu().transform().parent());
    EXPECT_GT(settings->transform().GetSiblingIndex(), Menu().transform().GetSiblingIndex())
        << "drawn over the panel";
    ASSERT_TRUE(settings->m_Master);

    // Escape backs out one layer at a time: with the settings up it closes them and leaves the
    // panel open.
    PressEscape(host);
    EXPECT_FALSE(settings->gameObject().activeInHierarchy()) << "the settings close first";
    EXPECT_TRUE(Menu().gameObject().activeSelf());
    Menu().ShowSettingsMenu();
    EXPECT_EQ(Menu().settingsModal(), settings) << "spawned once, shown again";
    EXPECT_TRUE(settings->gameObject().activeInHierarchy());
    // Two presses are needed again: the first closes the settings that were just reshown, the
    // second closes the panel and gives the controls back.
    PressEscape(host);
    PressEscape(host);
    EXPECT_FALSE(Menu().gameObject().activeSelf());
    EXPECT_TRUE(ControlsOn(host.Tank(0)));
}

TEST(PauseInMultiplayer, LeavingFromTheHostEndsTheNetworkGame)
{
    HostMatch host;
    host.StartLobby({"Ann", "Bea"}, "ffa");
    host.StartMatch("Glacier");
    ASSERT_TRUE(host.RunUntil([&] { return host.Match().state() == GameState::Playing; }));
    Engine::LogCapture log;
    Menu().OnOptionsClicked();
    Menu().OnBailClicked();
    // Leaving takes some frames, so the network state is read only once the lobby scene is active.
    ASSERT_TRUE(host.RunUntil([&] { return host.world().activeSceneName() == "LobbyScene"; }, 3));
    EXPECT_EQ(host.net().state(), Networking::NetworkState::Inactive);
}

// A bare world has no match and so no local tank. The menu reports that in the log and must still
// open and close.
TEST(PauseMenu, BeforeTheLocalTankExistsTheControlsAreLeftAlone)
{
    Engine::World world;
    Engine::World::Scope scope(world);
    Engine::GameObject& go = world.CreateGameObject("PauseMenu");
    InGameOptionsMenu* menu = go.AddComponent<InGameOptionsMenu>();
    EXPECT_FALSE(go.activeSelf()) << "hidden on creation";
    Engine::LogCapture log;
    menu->OnOptionsClicked();
    EXPECT_TRUE(go.activeSelf());
    EXPECT_TRUE(log.Contains("Cannot find local tank - unable to toggle input!"));
    menu->OnReturnToGameClicked();
    EXPECT_FALSE(go.activeSelf());
}

namespace
{
class PauseInSinglePlayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Host.settings().SetMapIndex(0);
        const Rules::ModeDetails& ffa = (*m_Host.settings().m_ModeList)[0];
        // Borrows the rules processor of the first listed mode under a name and description of its
        // own, on the map at index 0.
        m_Host.settings().SetupSinglePlayer(0, Rules::ModeDetails("Patrol", "A level", ffa.rulesProcessor()));
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on a
        // level in play.
        ASSERT_TRUE(VostrelTest::PlaySinglePlayer(m_Host));
    }
    // The time scale is global, not part of the host, so a stopped clock would carry over into the
    // next test.
    void TearDown() override { Engine::Time::SetTimeScale(1); }
    HostMatch m_Host;
};
} // namespace

TEST_F(PauseInSinglePlayer, TheClockStopsAndComesBackAStoppedOneAsFullSpeed)
{
    struct Case
    {
        float before, after;
    };
    // A scale of 0.5 comes back as 0.5, but one that was already 0 comes back as 1, so closing the
    // menu does not leave the game frozen.
    for (Case c : {Case{1, 1}, Case{0.5f, 0.5f}, Case{0, 1}})
    {
        Engine::Time::SetTimeScale(c.before);
        Menu().OnOptionsClicked();
        EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.0f);
        EXPECT_FALSE(ControlsOn(m_Host.Tank(0)));
        const float gameTime = Engine::Time::time();
        // Frames go on running here; only the game time has to stand still, because the scale is
        // 0.
        m_Host.RunFor(1.0f);
        EXPECT_FLOAT_EQ(Engine::Time::time(), gameTime) << "no timed play while paused";
        Menu().OnReturnToGameClicked();
        EXPECT_FLOAT_EQ(Engine::Time::timeScale(), c.after) << c.before;
        EXPECT_TRUE(ControlsOn(m_Host.Tank(0)));
    }
}

TEST_F(PauseInSinglePlayer, LeavingRestoresARunningClock)
{
    // Starts from a stopped clock, so the 1 expected below cannot simply be the scale from before
    // the menu opened.
    Engine::Time::SetTimeScale(0);
    Menu().OnOptionsClicked();
    Menu().OnBailClicked();
    // Checked straight after the click with no frame in between: the clock has to run again before
    // the lobby scene arrives.
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
    ASSERT_TRUE(m_Host.RunUntil([&] { return m_Host.world().activeSceneName() == "LobbyScene"; }, 3));
}
