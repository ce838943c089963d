// The network manager of one device on the game's own menu scene: the start operations and
// their refusals, the answers of a real matchmaking service, listing, and the stop procedures.
#include "core/Errors.h"
#include "core/Log.h"
#include "game/support/HostMatch.h"
#include "match/GameManager.h"
#include "match/GameSettings.h"
#include "matchmaking/InMemoryMatchStore.h"
#include "matchmaking/MatchServer.h"
#include "matchmaking/MatchService.h"
#include "net/NetworkSystem.h"
#include "networking/NetworkManager.h"
#include "networking/NetworkPlayer.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "support/TempDir.h"
#include "ui/LoadingModal.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace
{
using namespace Vostrel::Networking;
using Engine::Matchmaking::MatchInfo;
using Vostrel::UI::LoadingModal;

// Runs one device's network manager through starting, joining, changing scene and stopping, and
// checks its state, game type and callbacks after each step. Requests to the matchmaker are
// answered on a worker thread, so tests that depend on an answer pump frames until the result
// shows, while refusals are checked straight after the call. By default the matchmaker address
// leads nowhere, and tests that need real answers start a service in this process first. Later
// tests watch what covers the screen at the moment a scene changes, and connect a second, bare
// world to see the host turn it away.
constexpr const char* ACTIVE = "Network currently active. Disconnect first.";
constexpr const char* NOT_MATCHING =
    "Game not in matching state. Make sure you call StartMatchmakingClient first.";
// Nothing listens on the discard port of 127.0.0.1: requests fail at once, through their answers.
constexpr const char* NO_SERVICE = "http://127.0.0.1:9";

class NetworkManagerTest : public ::testing::Test
{
protected:
    // Port 0 lets the system choose a free port, so hosts do not collide with other programs. The
    // dead matchmaker address is the default for each test: unless StartService replaces it, every
    // create or join request fails.
    void SetUp() override
    {
        net().SetNetworkPort(0);
        net().SetServerBindAddress("127.0.0.1");
        net().SetMatchmakerUrl(NO_SERVICE);
    }
    void TearDown() override
    {
        // The server exists only in tests that called StartService. It is stopped here, while the
        // service it refers to is still alive.
        if (server)
            server->Stop();
    }

    NetworkManager& net() { return host.net(); }

    // A real matchmaking service in this process, on a free port.
    void StartService()
    {
        // The order matters: the server is built on a reference to the service, and its address is
        // known only after Bind has returned the port chosen for 0. Call this before the manager
        // starts matchmaking, so that its requests go to the new address.
        service = std::make_unique<Engine::Matchmaking::MatchService>(
            std::make_unique<Engine::Matchmaking::InMemoryMatchStore>());
        server = std::make_unique<Engine::Matchmaking::MatchServer>(*service);
        int port = server->Bind("127.0.0.1", 0);
        server->Start();
        net().SetMatchmakerUrl("http://127.0.0.1:" + std::to_string(port));
    }

    // Answers come from the matchmaker's worker thread in real time, so frames wait a little.
    bool FramesUntil(const std::function<bool()>& pred, double seconds = 5.0)
    {
        // The condition is tested before the clock and before the first frame, so one that already
        // holds returns true without running anything. The default of 5.0 becomes 5000 ms of real
        // time; when that has passed the result is false, and callers assert on it.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        while (!pred())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            host.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Turns a refusal into its message so that tests can compare the exact text. Other exception
    // types are not caught and fail the test; an operation that is accepted gives "<no error>".
    static std::string ErrorOf(const std::function<void()>& operation)
    {
        try
        {
            operation();
        }
        catch (const Engine::InvalidOperationError& e)
        {
            return e.what();
        }
        return "<no error>";
    }

    // Members are destroyed in reverse order, so the server goes before the service it refers to,
    // and the host goes last.
    VostrelTest::HostMatch host;
    std::unique_ptr<Engine::Matchmaking::MatchService> service;
    std::unique_ptr<Engine::Matchmaking::MatchServer> server;
};

using Operation = std::function<void(NetworkManager&)>;
// One table of start operations, walked in two nested loops to cover every pair. Callbacks are
// null because the tests that use it look at state and not at answers.
const std::vector<std::pair<std::string, Operation>>& Starts()
{
    static const std::vector<std::pair<std::string, Operation>> starts{
        {"StartSinglePlayerMode", [](NetworkManager& m) { m.StartSinglePlayerMode(nullptr); }},
        {"StartMultiplayerServer", [](NetworkManager& m) { m.StartMultiplayerServer(nullptr); }},
        {"StartMatchmakingGame", [](NetworkManager& m) { m.StartMatchmakingGame("|FFA| Test", nullptr); }},
        {"StartMatchingmakingClient", [](NetworkManager& m) { m.StartMatchingmakingClient(); }},
    };
    return starts;
}

TEST_F(NetworkManagerTest, EveryStartWhileActiveIsRefusedAndChangesNothing)
{
    // Four operations as first and as second give 16 pairs, including each operation repeated
    // after itself.
    for (const auto& [firstName, first] : Starts())
        for (const auto& [secondName, second] : Starts())
        {
            SCOPED_TRACE(firstName + " then " + secondName);
            first(net());
            // The state is recorded after the first start, since it differs by operation. The
            // refused second start must leave all three values as they were.
            const NetworkState state = net().state();
            const NetworkGameType type = net().gameType();
            const bool server = net().serverActive();
            EXPECT_EQ(ErrorOf([&] { second(net()); }), ACTIVE);
            EXPECT_EQ(net().state(), state);
            EXPECT_EQ(net().gameType(), type);
            EXPECT_EQ(net().serverActive(), server);
            net().Disconnect();
            // Each pair reuses the same manager, so the stop must be complete before the next
            // first start; otherwise that start would itself be refused.
            host.RunFrames(2);
            EXPECT_EQ(net().state(), NetworkState::Inactive);
            EXPECT_FALSE(net().isNetworkActive());
        }
}

TEST_F(NetworkManagerTest, JoinIsRefusedOutsideTheBrowsingState)
{
    // Each case leaves the manager in a different state from which joining is not allowed. No
    // frame runs between the setup and the join, so the "Connecting" case is still waiting for its
    // answer when it is tested.
    const std::pair<std::string, Operation> cases[] = {
        {"Inactive", [](NetworkManager&) {}},
        {"Connecting", [](NetworkManager& m) { m.StartMatchmakingGame("|FFA| Test", nullptr); }},
        {"single-player Pregame", [](NetworkManager& m) { m.StartSinglePlayerMode(nullptr); }},
        {"direct InLobby", [](NetworkManager& m) { m.StartMultiplayerServer(nullptr); }},
    };
    for (const auto& [name, setUp] : cases)
    {
        SCOPED_TRACE(name);
        setUp(net());
        const NetworkState state = net().state();
        EXPECT_EQ(ErrorOf([&] { net().JoinMatchmakingGame(42, nullptr); }), NOT_MATCHING);
        EXPECT_EQ(net().state(), state);
        net().Disconnect();
        host.RunFrames(2);
    }
    net().StartMatchingmakingClient();
    // Match 42 does not exist, yet the call is accepted: the refusal concerns the manager's state,
    // and a failed request is reported later through the callback.
    EXPECT_EQ(ErrorOf([&] { net().JoinMatchmakingGame(42, nullptr); }), "<no error>");
    EXPECT_EQ(net().state(), NetworkState::Connecting);
}

TEST_F(NetworkManagerTest, FailedCreateAndJoinReachTheirCallbacksOnceAndSettleTheState)
{
    int creates = 0, createdEvents = 0;
    // Failure adds 1 and success adds 100, so a single counter shows both the number and the kind
    // of answers: 1 is exactly one failure, 2 would be a repeated one, and 100 or more means a
    // success slipped in.
    net().matchCreated.Add([&](bool ok, const MatchInfo&) { createdEvents += ok ? 100 : 1; });
    net().StartMatchmakingGame("|FFA| Test", [&](bool ok, const MatchInfo&) { creates += ok ? 100 : 1; });
    ASSERT_TRUE(FramesUntil([&] { return creates > 0; }));
    EXPECT_EQ(creates, 1);
    EXPECT_EQ(createdEvents, 1);
    EXPECT_EQ(net().state(), NetworkState::Inactive);
    EXPECT_FALSE(net().isNetworkActive());

    // The failed create has to end in Inactive for this start to be accepted, so the second half
    // also proves that the manager can be used again.
    net().StartMatchingmakingClient();
    int joins = 0;
    net().JoinMatchmakingGame(7, [&](bool ok, const MatchInfo&) { joins += ok ? 100 : 1; });
    ASSERT_TRUE(FramesUntil([&] { return joins > 0; }));
    EXPECT_EQ(net().state(), NetworkState::Pregame) << "a failed join lets the player pick another match";
    // This join passes no callback and fails as well. If the callback of the first join were still
    // held, its counter would rise to 2.
    net().JoinMatchmakingGame(8, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return net().state() == NetworkState::Pregame; }));
    EXPECT_EQ(joins, 1) << "the join callback is one-shot";
}

TEST_F(NetworkManagerTest, OnePlayerHostHasItsPlayerAsIdZeroAndCountsItAsEnough)
{
    int started = 0, stopped = 0;
    net().serverStopped.Add([&] { ++stopped; });
    net().StartSinglePlayerMode([&] { ++started; });
    host.RunFrames(5);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(net().state(), NetworkState::Pregame);
    EXPECT_EQ(net().gameType(), NetworkGameType::Singleplayer);
    // The host's own player takes the ordinary route into the player list, so the same object must
    // be found by id 0 and as the local player.
    ASSERT_EQ(net().connectedPlayers().size(), 1u);
    NetworkPlayer* player = net().GetPlayerById(0);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player, NetworkPlayer::s_LocalPlayer());
    EXPECT_TRUE(player->m_Initialized);
    EXPECT_TRUE(net().hasSufficientPlayers());
    // Enough players and ready players are separate conditions: the lone player satisfies the
    // first at once, the second only after SendSetReady.
    EXPECT_FALSE(net().AllPlayersReady());

    player->SendSetReady();
    host.RunFrames(2);
    EXPECT_TRUE(net().AllPlayersReady()) << "one ready player is enough in single player";

    net().Disconnect();
    host.RunFrames(2);
    EXPECT_EQ(net().state(), NetworkState::Inactive);
    EXPECT_TRUE(net().connectedPlayers().empty());
    EXPECT_EQ(stopped, 1);
    // The event counter stays at 1, which shows that a repeated Disconnect does not announce a
    // second stop.
    net().Disconnect();
    host.RunFrames(2);
    EXPECT_EQ(stopped, 1) << "Disconnect while inactive changes nothing";
}

TEST_F(NetworkManagerTest, MatchmadeHostIsListedInTheLobbyHiddenInGameAndDestroyedOnDisconnect)
{
    StartService();
    host.settings().SetModeIndex(0);
    host.settings().SetMapIndex(0);
    bool created = false;
    // The callback copies the match info out, because the network id in it is the key for looking
    // the match up in the service's store later.
    MatchInfo info;
    net().StartMatchmakingGame("|FFA| Lister",
                               [&](bool ok, const MatchInfo& i)
                               {
                                   created = ok;
                                   info = i;
                               });
    EXPECT_EQ(net().state(), NetworkState::Connecting);
    ASSERT_TRUE(FramesUntil([&] { return created; }));
    EXPECT_EQ(net().state(), NetworkState::InLobby);
    EXPECT_TRUE(net().serverActive());
    // Looks the match up afresh on each call, so it sees the current flag. It dereferences the
    // result and may be used only while the match exists; the check after the final Disconnect
    // therefore calls Find directly.
    auto listed = [&] { return service->store().Find(info.networkId, service->Clock())->listed; };
    ASSERT_TRUE(service->store().Find(info.networkId, service->Clock()));
    EXPECT_TRUE(listed());
    EXPECT_EQ(service->store().Find(info.networkId, service->Clock())->maxSize,
              net().m_MultiplayerMaxPlayers);

    // A lone player cannot be ready in a multiplayer lobby.
    NetworkPlayer* own = net().GetPlayerById(0);
    ASSERT_NE(own, nullptr);
    own->SendSetReady();
    host.RunFrames(2);
    EXPECT_FALSE(own->ready());

    net().ProgressToGameScene();
    // Hiding the match is a request to the service like any other, so the flag changes some frames
    // after the scene change was asked for.
    ASSERT_TRUE(FramesUntil([&] { return !listed(); })) << "a match in progress is never listed";
    ASSERT_TRUE(FramesUntil([&] { return net().state() == NetworkState::InGame; }));

    net().ReturnToMenu(Vostrel::UI::MenuPage::Lobby);
    // The scene and the listing come back independently, one through the world and one through the
    // service, so the wait needs both.
    ASSERT_TRUE(FramesUntil([&] { return host.world().activeSceneName() == "LobbyScene" && listed(); }));
    EXPECT_EQ(net().state(), NetworkState::InLobby);

    net().Disconnect();
    EXPECT_EQ(net().state(), NetworkState::Inactive) << "inactive at once";
    EXPECT_TRUE(net().serverActive()) << "the host runs until the service has answered";
    // The state and the server part ways here: the state is Inactive at once, but the server stays
    // up until the destroy request is answered. Code that needs the host gone must wait for
    // serverActive, not for the state.
    ASSERT_TRUE(FramesUntil([&] { return !net().serverActive(); }));
    EXPECT_FALSE(service->store().Find(info.networkId, service->Clock())) << "the host destroys its match";
}

TEST_F(NetworkManagerTest, HostThatLostItsMatchInfoWarnsAndStillStops)
{
    StartService();
    bool created = false;
    net().StartMatchmakingGame("|FFA| Lost", [&](bool ok, const MatchInfo&) { created = ok; });
    ASSERT_TRUE(FramesUntil([&] { return created; }));
    // Without the match info there is no match to name in a destroy request and so no answer to
    // wait for. That is why the server is expected to be down right after Disconnect, with no
    // frames run.
    net().SetMatchInfo(std::nullopt);
    Engine::LogCapture log;
    net().Disconnect();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning,
                             "No matchmaker or matchInfo despite being a server in matchmaking state."));
    EXPECT_FALSE(net().serverActive());
    EXPECT_EQ(net().state(), NetworkState::Inactive);
}

TEST_F(NetworkManagerTest, TheMenuSceneCopyGivesWayToTheRunningManager)
{
    NetworkManager* running = &net();
    running->StartSinglePlayerMode(nullptr);
    host.RunFrames(3);
    // The menu scene contains a network manager of its own. Loading it again while one is running
    // must leave the running one as the instance, with its player still in the list.
    host.world().LoadScene("LobbyScene");
    host.RunFrames(3);
    EXPECT_EQ(NetworkManager::s_Instance(), running);
    EXPECT_EQ(host.world().FindObjectsOfType<NetworkManager>().size(), 1u);
    EXPECT_EQ(running->connectedPlayers().size(), 1u);
}

TEST_F(NetworkManagerTest, SinglePlayerGoesToItsArenaAndBackKeepingItsPlayer)
{
    host.settings().SetModeIndex(0);
    host.settings().SetMapIndex(0);
    net().StartSinglePlayerMode(nullptr);
    host.RunFrames(3);
    NetworkPlayer* player = net().GetPlayerById(0);
    ASSERT_NE(player, nullptr);

    net().ProgressToGameScene();
    // The mode is set by the request itself, before a frame has run; the scene name follows later.
    EXPECT_EQ(net().sceneChangeMode(), SceneChangeMode::Game);
    ASSERT_TRUE(host.RunUntil([&] { return host.world().activeSceneName() == "Dunes"; }));
    EXPECT_EQ(net().state(), NetworkState::InGame);
    // The tank comes after the scene, because the player has to ask for it once it is in the
    // arena.
    ASSERT_TRUE(host.RunUntil([&] { return player->tank() != nullptr; })) << "the player asked for its tank";
    EXPECT_EQ(net().GetPlayerById(0), player) << "the record is kept across scene loads";

    net().ReturnToMenu(Vostrel::UI::MenuPage::Home);
    ASSERT_TRUE(host.RunUntil([&] { return host.world().activeSceneName() == "LobbyScene"; }));
    EXPECT_EQ(net().state(), NetworkState::Pregame) << "a single-player host is back in the level select";
    EXPECT_EQ(net().GetPlayerById(0), player);
    EXPECT_TRUE(net().serverActive());
}

namespace
{
// What the cover looked like when the scene changed.
struct SceneChangeSeen
{
    // Values are copied at the moment of the change, since the cover goes on fading afterwards and
    // a later look would show something else.
    std::string scene;
    bool covered = false;
    float alpha = 0;
};

// Records one entry for each scene change from its construction on, so create it after the setup
// whose changes should not count. The handler captures this and is removed in the destructor,
// which means the world must outlive the watch.
class SceneChangeWatch
{
public:
    explicit SceneChangeWatch(Engine::World& world) : m_World(world)
    {
        m_Handle = world.activeSceneChanged.Add(
            [this](const std::string&, const std::string& scene)
            {
                auto* loading = LoadingModal::s_Instance();
                // A missing loading screen counts as uncovered, and a missing screen or fader
                // gives an alpha of 0, so the watch also works in the test without a cover.
                seen.push_back({scene, loading && loading->isShowing(),
                                loading && loading->fader() ? loading->fader()->alpha() : 0});
            });
    }
    ~SceneChangeWatch() { m_World.activeSceneChanged.Remove(m_Handle); }
    std::vector<SceneChangeSeen> seen;

private:
    Engine::World& m_World;
    Engine::EventHandle m_Handle;
};

// Destroys the whole hierarchy from the root of the loading screen, then runs a frame so that the
// instance is gone before the test goes on.
void RemoveLoadingScreen(VostrelTest::HostMatch& host)
{
    ASSERT_NE(LoadingModal::s_Instance(), nullptr) << "the menu scene brings its loading screen";
    host.world().Destroy(LoadingModal::s_Instance()->transform().root().gameObject());
    host.RunFrames(1);
    ASSERT_EQ(LoadingModal::s_Instance(), nullptr);
}

// The parameter tells whether the loading screen is kept: true keeps it, false removes it before
// the game starts.
class SceneChangeCover : public ::testing::TestWithParam<bool>
{
};
} // namespace

TEST_P(SceneChangeCover, ScenesChangeBehindAnOpaqueLoadingScreenOrAtOnceWithoutOne)
{
    const bool withCover = GetParam();
    VostrelTest::HostMatch device;
    device.net().SetNetworkPort(0);
    device.net().SetServerBindAddress("127.0.0.1");
    device.settings().SetModeIndex(0);
    device.settings().SetMapIndex(0);
    device.RunFor(0.6f); // the menu's own fade-out
    if (!withCover)
        RemoveLoadingScreen(device);
    device.net().StartSinglePlayerMode(nullptr);
    device.RunFrames(3);
    // Created after the lobby is up, so entry 0 is the way into the arena and entry 1 the way
    // back.
    SceneChangeWatch watch(device.world());

    device.net().ProgressToGameScene();
    // One frame to ask, one to load: without a cover the arena is there on the second.
    device.RunFrames(2);
    // Both variants share this line: with a cover the arena must not be there yet after two
    // frames, without one it must be.
    EXPECT_EQ(device.world().activeSceneName() == "Dunes", !withCover);
    ASSERT_TRUE(device.RunUntil([&] { return device.world().activeSceneName() == "Dunes"; }));
    ASSERT_EQ(watch.seen.size(), 1u);
    EXPECT_EQ(watch.seen[0].scene, "Dunes");
    EXPECT_EQ(watch.seen[0].covered, withCover);
    if (withCover)
    {
        EXPECT_FLOAT_EQ(watch.seen[0].alpha, 1.0f) << "the arena loads behind a fully opaque cover";
        // The match uncovers the arena once it has loaded, and says so.
        int fadedOut = 0;
        // The listener is added after the arena has loaded, so it counts just the fade that
        // uncovers the arena, not the menu's earlier one.
        LoadingModal::s_Instance()->fadedOut.Add([&] { ++fadedOut; });
        ASSERT_TRUE(device.RunUntil([&] { return !LoadingModal::s_Instance()->isShowing(); }, 2));
        EXPECT_EQ(fadedOut, 1);
    }

    device.net().ReturnToMenu(Vostrel::UI::MenuPage::Home);
    device.RunFrames(2);
    // The same two-frame rule holds on the way back to the menu.
    EXPECT_EQ(device.world().activeSceneName() == "LobbyScene", !withCover);
    ASSERT_TRUE(device.RunUntil([&] { return device.world().activeSceneName() == "LobbyScene"; }));
    ASSERT_EQ(watch.seen.size(), 2u);
    // (The menu scene brings a loading screen of its own, so only the way out is compared.)
    if (withCover)
    {
        EXPECT_TRUE(watch.seen[1].covered);
        EXPECT_FLOAT_EQ(watch.seen[1].alpha, 1.0f);
    }
    EXPECT_EQ(device.net().state(), NetworkState::Pregame);
}

INSTANTIATE_TEST_SUITE_P(LoadingScreen, SceneChangeCover, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Present" : "Absent"; });

TEST_F(NetworkManagerTest, ReturnToMenuWithoutANetworkGameLoadsTheMenuLocallyBehindTheCover)
{
    // As the shooting range leaves: the game is ended first, then the menu is asked for.
    host.settings().SetModeIndex(0);
    host.settings().SetMapIndex(0);
    net().StartSinglePlayerMode(nullptr);
    net().ProgressToGameScene();
    ASSERT_TRUE(host.RunUntil([&] { return host.world().activeSceneName() == "Dunes"; }));
    ASSERT_TRUE(host.RunUntil([&] { return !LoadingModal::s_Instance()->isShowing(); }, 2));
    // Disconnecting first leaves ReturnToMenu without a running host, so the device has to load
    // the menu scene by itself and stay Inactive while doing so.
    net().Disconnect();
    net().ReturnToMenu(Vostrel::UI::MenuPage::Home);
    SceneChangeWatch watch(host.world());
    host.RunFor(0.4f);
    EXPECT_EQ(host.world().activeSceneName(), "Dunes") << "the cover is still fading in";
    EXPECT_TRUE(LoadingModal::s_Instance()->isShowing());
    // The change is bracketed in time: still the arena after 0.4, the menu within another 0.3, so
    // it falls between 0.4 and 0.7 after the request.
    ASSERT_TRUE(host.RunUntil([&] { return host.world().activeSceneName() == "LobbyScene"; }, 0.3f));
    ASSERT_EQ(watch.seen.size(), 1u);
    EXPECT_FLOAT_EQ(watch.seen[0].alpha, 1.0f);
    EXPECT_EQ(net().state(), NetworkState::Inactive);
    EXPECT_EQ(net().sceneChangeMode(), SceneChangeMode::None);
    EXPECT_FALSE(net().isNetworkActive());

    // Without a loading screen the change comes on the next frame.
    RemoveLoadingScreen(host);
    net().ReturnToMenu(Vostrel::UI::MenuPage::Home);
    host.RunFrames(2);
    // The menu is already the active scene, so its name would prove nothing; the second entry in
    // the watch shows that it was loaded again.
    EXPECT_EQ(watch.seen.size(), 2u);
    EXPECT_EQ(net().sceneChangeMode(), SceneChangeMode::None);
}

TEST(SceneChangeReady, ALobbyReadyWhileThePlayersMoveToTheArenaDoesNotCountThere)
{
    VostrelTest::HostMatch host;
    host.StartLobby({"Ann", "Bea"}, "ffa");
    host.settings().SetMapIndex(0);
    host.net().ProgressToGameScene();
    host.RunFor(0.2f); // the cover is fading in
    // The request arrives while the lobby is still the active scene but the move to the arena has
    // begun. It must not be stored, or the player would count as ready in the arena before its
    // tank exists.
    host.Player(1).CmdSetReady();
    EXPECT_FALSE(host.Player(1).ready()) << "pressed in the lobby behind the cover";
    ASSERT_TRUE(host.RunUntil([&] { return host.world().activeSceneName() == "Dunes"; }));
    EXPECT_FALSE(host.Player(1).ready());
    ASSERT_TRUE(host.RunUntil([&] { return Vostrel::GameManager::Tanks().size() == 2u; }))
        << "both tanks arrive, and only then is everyone ready";
}

// A guest with nothing of the game in it: just a client that tries to connect.
class BareGuest
{
public:
    // The guest has a world of its own beside the host's in one process, so work on it is done
    // under a Scope for that world. The empty scene is written before the world is created on that
    // folder, and the client starts connecting once the scene is loaded.
    explicit BareGuest(uint16_t port)
    {
        m_Content.Write("scenes/Empty.json", R"({"objects": []})");
        m_World = std::make_unique<Engine::World>(Engine::WorldOptions{m_Content.path(), true});
        Engine::World::Scope scope(*m_World);
        m_World->LoadSceneNow("Empty");
        net().StartClient(*m_World, "127.0.0.1", port, 2000);
    }
    // Shuts the world down under its own scope while it still exists. The content folder is
    // declared first and so outlives the world that reads from it.
    ~BareGuest()
    {
        Engine::World::Scope scope(*m_World);
        m_World->Shutdown();
    }
    void Step()
    {
        Engine::World::Scope scope(*m_World);
        m_World->RunFrames(1, 1.0f / 60.0f);
    }
    Engine::Net::NetworkSystem& net() { return m_World->System<Engine::Net::NetworkSystem>(); }

private:
    Engine::Testing::TempDir m_Content;
    std::unique_ptr<Engine::World> m_World;
};

TEST_F(NetworkManagerTest, ConnectionsBeyondTheMatchSizeOrIntoAGameAreTurnedAway)
{
    const std::pair<std::string, std::function<void()>> cases[] = {
        {"a full lobby",
         [&]
         {
             // With a size of 1 the lobby is full as soon as the host's own player is in.
             net().m_MultiplayerMaxPlayers = 1; // the host's own player fills it
             net().StartMultiplayerServer(nullptr);
         }},
        {"a match under way",
         [&]
         {
             // A size of 4 leaves three places free, so a refusal in this case can come only from
             // the match being under way.
             net().m_MultiplayerMaxPlayers = 4;
             net().StartMultiplayerServer(nullptr);
             net().ProgressToGameScene();
             ASSERT_TRUE(host.RunUntil([&] { return net().state() == NetworkState::InGame; }));
         }},
    };
    host.settings().SetModeIndex(0);
    host.settings().SetMapIndex(0);
    for (const auto& [name, setUp] : cases)
    {
        SCOPED_TRACE(name);
        setUp();
        host.RunFrames(3);
        // The capture starts after the host's own player has joined; otherwise that player's
        // "OnServerAddPlayer" line would spoil the check below.
        Engine::LogCapture log;
        BareGuest guest(net().serverPort());
        // Steps both worlds in turn, because neither moves by itself and the connection needs both
        // ends. The pause gives the sockets real time: 1500 rounds of 2 ms allow at least 3
        // seconds before giving up.
        auto pump = [&](const std::function<bool()>& done)
        {
            for (int i = 0; i < 1500 && !done(); ++i)
            {
                host.RunFrames(1);
                guest.Step();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return done();
        };
        // The three waits follow the refusal in order: the guest arrives, the host drops it, the
        // guest learns of it. Without the first, a guest that failed to connect at all would look
        // like one turned away.
        EXPECT_TRUE(pump([&] { return log.Contains("Address 127.0.0.1"); }))
            << "the guest never reached the host";
        EXPECT_TRUE(pump([&] { return log.Contains("OnServerDisconnect"); })) << "the host kept the guest";
        EXPECT_TRUE(pump([&] { return !guest.net().clientConnected(); })) << "the guest was not told";
        EXPECT_EQ(net().connectedPlayers().size(), 1u) << "only the host's own player";
        EXPECT_FALSE(log.Contains("OnServerAddPlayer")) << "no player was added for the refused guest";
        // The next case starts a server on the same manager, which is refused while this one is
        // active.
        net().Disconnect();
        host.RunFrames(3);
    }
}
} // namespace
