// A home button pressed while the previous matchmade game is still being taken down by a real
// matchmaking service: the panel opens only once the host has stopped and the cover has been up.
#include "game/ui/MenuWorld.h"
#include "match/GameSettings.h"
#include "matchmaking/InMemoryMatchStore.h"
#include "matchmaking/MatchServer.h"
#include "matchmaking/MatchService.h"
#include "networking/NetworkManager.h"
#include "ui/LoadingModal.h"
#include "ui/MainMenuUI.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace Vostrel;
using VostrelTest::MenuWorld;

TEST(MatchmadeStop, HomeButtonOpensItsPanelOnlyAfterTheServiceLetTheHostGo)
{
    Engine::Matchmaking::MatchService service(std::make_unique<Engine::Matchmaking::InMemoryMatchStore>());
    Engine::Matchmaking::MatchServer server(service);
    const int port = server.Bind("127.0.0.1", 0);
    server.Start();

    MenuWorld menu;
    menu.Load();
    auto& net = *Networking::NetworkManager::s_Instance();
    net.SetNetworkPort(0);
    net.SetServerBindAddress("127.0.0.1");
    net.SetMatchmakerUrl("http://127.0.0.1:" + std::to_string(port));
    menu.RunFor(0.6f);
    GameSettings::s_Instance()->SetModeIndex(0);
    GameSettings::s_Instance()->SetMapIndex(0);

    // The service answers from its own thread: frames wait for it in real time.
    auto until = [&](const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline)
        {
            menu.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    bool created = false;
    net.StartMatchmakingGame("|FFA| Menu",
                             [&](bool ok, const Engine::Matchmaking::MatchInfo&) { created = ok; });
    ASSERT_TRUE(until([&] { return created; }));

    net.Disconnect();
    ASSERT_EQ(net.state(), Networking::NetworkState::Inactive);
    ASSERT_TRUE(net.serverActive()) << "the host waits for the service";
    ASSERT_TRUE(menu.Play("press Menu/Panels/Home/Buttons/CreateGame\n"));
    EXPECT_TRUE(menu.Active("Menu/Panels/Home"));
    EXPECT_FALSE(menu.Active("Menu/Panels/CreateGame"));
    EXPECT_TRUE(UI::MainMenuUI::s_Instance()->isWaitingForNetwork());

    ASSERT_TRUE(until([&] { return menu.Active("Menu/Panels/CreateGame"); }));
    EXPECT_FALSE(net.isNetworkActive());
    menu.RunFor(0.6f);
    EXPECT_FALSE(UI::LoadingModal::s_Instance()->gameObject().activeSelf());
    server.Stop();
}
