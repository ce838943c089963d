/*
 * Runs a whole host in one process for the tests: the constructor loads the menu scene, StartLobby
 * seats the players and StartMatch takes them into an arena, in that order. Time moves only when a
 * test steps the world, which RunUntil does in fixed frames while it polls a condition. The
 * lookups go through the game's singletons and throw when the object is not there, whereas the
 * lobby and match steps use gtest assertions. Since those singletons and the data directory are
 * shared by the process, one host should be gone before the next is made.
 */
#include "game/support/HostMatch.h"

#include "game/support/Briefing.h"

#include "app/DataDirectory.h"
#include "match/GameManager.h"
#include "match/GameSettings.h"
#include "net/NetworkServer.h"
#include "net/NetworkSystem.h"
#include "networking/NetworkManager.h"
#include "networking/NetworkPlayer.h"
#include "tank/TankHealth.h"
#include "tank/TankManager.h"
#include "ui/UIScript.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <stdexcept>

namespace VostrelTest
{
using namespace Vostrel;

namespace
{
std::filesystem::path ContentRoot()
{
    const char* dir = std::getenv("VOSTREL_CONTENT_DIR");
    // The variable may be unset, which gives null, or set to nothing; both are refused.
    if (!dir || !*dir)
        throw std::runtime_error("VOSTREL_CONTENT_DIR is not set; run the test through ctest");
    return dir;
}
} // namespace

// An empty path makes the other constructor use the host's own temporary directory.
HostMatch::HostMatch() : HostMatch(std::filesystem::path()) {}

HostMatch::HostMatch(const std::filesystem::path& dataDirectory,
                     const std::function<void(Engine::World&)>& beforeMenu)
{
    // Set before the world exists, so whatever the scene loads from the profile comes from this
    // directory.
    Engine::App::SetDataDirectory(dataDirectory.empty() ? m_DataRoot.path() / "data" : dataDirectory);
    if (std::getenv("VOSTREL_TEST_VERBOSE"))
        Engine::Log::SetDebugVisible(true);
    // The second option is true without a hook, as in HostWorld's headless world; passing
    // beforeMenu turns it off.
    m_World = std::make_unique<Engine::World>(Engine::WorldOptions{ContentRoot(), !beforeMenu});
    m_Scope = std::make_unique<Engine::World::Scope>(*m_World);
    if (beforeMenu)
        beforeMenu(*m_World);
    m_World->LoadSceneNow("LobbyScene");
}

HostMatch::~HostMatch()
{
    // The reverse of the constructor: the world shuts down while its scope still holds, and the
    // scope, which refers to the world, goes before it.
    m_World->Shutdown();
    m_Scope.reset();
    m_World.reset();
    Engine::App::SetDataDirectory({});
}

Networking::NetworkManager& HostMatch::net()
{
    Networking::NetworkManager* net = Networking::NetworkManager::s_Instance();
    if (!net)
        throw std::runtime_error("no NetworkManager in the menu scene");
    return *net;
}

GameSettings& HostMatch::settings()
{
    GameSettings* settings = GameSettings::s_Instance();
    if (!settings)
        throw std::runtime_error("no GameSettings in the menu scene");
    return *settings;
}

Rules::RulesProcessor& HostMatch::modeTemplate()
{
    return *settings().mode()->rulesProcessor();
}

void HostMatch::StartLobby(const std::vector<std::string>& names, const std::string& modeId)
{
    // An unknown id leaves the mode as it was, and the ASSERT after the loop reports it.
    for (int i = 0; i < settings().m_ModeList->Count(); ++i)
        if ((*settings().m_ModeList)[i].id() == modeId)
            settings().SetModeIndex(i);
    ASSERT_EQ(settings().mode()->id(), modeId);
    net().SetNetworkPort(0);
    net().SetServerBindAddress("127.0.0.1");
    // One process seats every player on the host's own connection, so it allows them all.
    net().SetMaxPlayersPerConnection(static_cast<int>(names.size()));
    net().StartMultiplayerServer(nullptr);
    auto* connection = m_World->System<Engine::Net::NetworkSystem>().connectionToServer();
    ASSERT_NE(connection, nullptr);
    // Starting the host already brings the first player, so the loop begins at 1: three names add
    // ids 1 and 2.
    for (int i = 1; i < static_cast<int>(names.size()); ++i)
        Engine::Net::ClientScene::AddPlayer(*connection, static_cast<int16_t>(i));
    ASSERT_TRUE(RunUntil(
        [&]
        {
            std::vector<Networking::NetworkPlayer*> players = Players();
            if (players.size() != names.size())
                return false;
            for (auto* p : players)
                if (!p->m_Initialized)
                    return false;
            return true;
        }))
        << "the lobby players did not all register and initialise";
    // Names are sent only once every player is initialised, and name i goes to player id i.
    for (size_t i = 0; i < names.size(); ++i)
        Player(static_cast<int>(i)).CmdNameChanged(names[i]);
}

void HostMatch::StartMatch(const std::string& sceneName)
{
    for (int i = 0; i < settings().m_MapList->Count(); ++i)
        if ((*settings().m_MapList)[i].sceneName() == sceneName)
            settings().SetMapIndex(i);
    ASSERT_EQ(settings().map()->sceneName(), sceneName);
    net().ProgressToGameScene();
    // Counted before any frame of the scene change runs, as the number of tanks to wait for.
    const size_t players = Players().size();
    ASSERT_TRUE(RunUntil([&] { return GameManager::s_Instance() && GameManager::Tanks().size() == players; }))
        << "the tanks did not all arrive in " << sceneName;
}

bool HostMatch::RunUntil(const std::function<bool()>& predicate, float seconds)
{
    // The predicate is asked before each step and once more after the last, so a condition met by
    // the final frame still counts. With seconds at 0 it is asked once and nothing moves.
    for (float t = 0; t < seconds; t += kFrame)
    {
        if (predicate())
            return true;
        m_World->Step(kFrame);
    }
    return predicate();
}

bool HostMatch::PressBriefingStart()
{
    auto& script = m_World->System<UI::UIScript>();
    script.SetSteps(UI::UIScript::Parse(PRESS_BRIEFING_START, "briefing"), "briefing");
    for (float t = 0; t < 30 && !script.finished(); t += kFrame)
        m_World->Step(kFrame);
    if (script.failed())
        ADD_FAILURE() << script.failure();
    return script.finished() && !script.failed();
}

std::vector<Networking::NetworkPlayer*> HostMatch::Players()
{
    std::vector<Networking::NetworkPlayer*> players;
    // Empty seats are skipped, so a position in the result need not be the player's id.
    for (const auto& p : net().connectedPlayers())
        if (p)
            players.push_back(p.Get());
    return players;
}

Networking::NetworkPlayer& HostMatch::Player(int id)
{
    Networking::NetworkPlayer* player = net().GetPlayerById(id);
    if (!player)
        throw std::runtime_error("no player " + std::to_string(id));
    return *player;
}

TankControllers::TankManager& HostMatch::Tank(int playerNumber)
{
    // Found by player number, not by place in the list.
    for (TankControllers::TankManager* tank : GameManager::Tanks())
        if (tank->playerNumber() == playerNumber)
            return *tank;
    throw std::runtime_error("no tank for player " + std::to_string(playerNumber));
}

GameManager& HostMatch::Match()
{
    GameManager* match = GameManager::s_Instance();
    if (!match)
        throw std::runtime_error("no GameManager in the arena");
    return *match;
}

void HostMatch::Kill(int killerNumber, TankControllers::TankManager& victim)
{
    // The owner is named before the damage, which it is credited with. The amount is one more than
    // health and shield together: 100 and 50 would make 151.
    victim.health()->SetDamagedBy(killerNumber, "test");
    victim.health()->Damage(victim.health()->currentHealth() + victim.health()->shieldLevel() + 1);
}
} // namespace VostrelTest
