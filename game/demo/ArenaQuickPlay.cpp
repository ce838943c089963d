/*
 * Drives a local four-player match without the menus. Install picks the map and the free-for-all
 * mode in GameSettings and adds this object as a world system; from then on OnLateFrame runs a
 * small state machine. It hosts once, waits until all four players are initialised, moves to the
 * arena, waits for the tanks and switches the computer drivers on. When the arena is left, it goes
 * back to waiting for players, so a rematch reuses the same connection and players.
 */
#include "demo/ArenaQuickPlay.h"

#include "core/Log.h"
#include "input/Input.h"
#include "map/MapList.h"
#include "match/GameManager.h"
#include "match/GameSettings.h"
#include "match/rules/ModeList.h"
#include "net/NetworkServer.h"
#include "net/NetworkSystem.h"
#include "networking/NetworkManager.h"
#include "networking/NetworkPlayer.h"
#include "scene/World.h"
#include "tank/TankBotInput.h"
#include "tank/TankGamepadInput.h"
#include "tank/TankKeyboardInput.h"
#include "tank/TankManager.h"
#include "tank/TankTouchInput.h"
#include "ui/BackButton.h"

#include <memory>
#include <typeindex>

namespace Vostrel
{
namespace
{
// Indexed by player id, so the host's own player is number 0.
const char* const kNames[ArenaQuickPlay::PLAYER_COUNT] = {"You", "Rusty", "Bolt", "Dozer"};
}

bool ArenaQuickPlay::Install(Engine::World& world, const std::string& arenaScene, bool autopilot)
{
    GameSettings* settings = GameSettings::s_Instance();
    // The settings come from the menu scene, so Install must run once that scene has them ready.
    if (!settings || !settings->m_MapList || !settings->m_ModeList)
        return false;
    int mapIndex = -1;
    for (int i = 0; i < settings->m_MapList->Count(); ++i)
        if ((*settings->m_MapList)[i].sceneName() == arenaScene)
            mapIndex = i;
    // Nothing has been changed up to this point, so a failed call leaves the settings as they
    // were.
    if (mapIndex < 0)
        return false;
    settings->SetMapIndex(mapIndex);
    // If no mode has the id "ffa", the mode already selected stays.
    for (int i = 0; i < settings->m_ModeList->Count(); ++i)
        if ((*settings->m_ModeList)[i].id() == "ffa")
            settings->SetModeIndex(i);
    world.AddSystem(typeid(ArenaQuickPlay), std::make_unique<ArenaQuickPlay>(arenaScene, autopilot));
    return true;
}

bool ArenaQuickPlay::IsArenaScene(Engine::World& world, const std::string& scene)
{
    // The same list the menu scene's GameSettings holds; its pictures load into this world.
    Engine::World::Scope scope(world);
    // The asset is read directly, so this works before a GameSettings exists, unlike Install.
    const auto& maps = world.content().AssetAs<Map::MapList>("match/MapList");
    for (int i = 0; i < maps.Count(); ++i)
        if (maps[i].sceneName() == scene)
            return true;
    return false;
}

void ArenaQuickPlay::OnLateFrame(Engine::World& world)
{
    // Escape belongs to the back buttons (in play, the pause button's); with none listening it quits.
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Escape) && UI::BackButton::s_buttonStack.empty())
        world.RequestQuit();
    // At most one step is taken per frame, and a step whose condition is not met is simply tried
    // again on the next one.
    switch (m_Step)
    {
    case Step::HostGame:
        HostGame(world);
        break;
    case Step::WaitForPlayers:
        if (PlayersReady())
        {
            // PlayersReady has just returned true, which it does only with a live NetworkManager,
            // so the instance is not null here.
            Networking::NetworkManager::s_Instance()->ProgressToGameScene();
            m_Step = Step::WaitForTanks;
        }
        break;
    case Step::WaitForTanks:
        // The scene is compared first, so tanks count only once the arena is the active scene.
        if (world.activeSceneName() == m_ArenaScene && TanksArrived())
        {
            HandTanksToBots();
            m_Step = Step::Fighting;
        }
        break;
    case Step::Fighting:
        // The match is over and everyone is back in the menu: play again.
        if (world.activeSceneName() != m_ArenaScene)
            m_Step = Step::WaitForPlayers;
        break;
    }
}

void ArenaQuickPlay::HostGame(Engine::World& world)
{
    Networking::NetworkManager* net = Networking::NetworkManager::s_Instance();
    // The step stays at HostGame, so hosting is tried again next frame.
    if (!net)
        return;
    // Only this machine plays: nothing listens beyond the loopback address.
    net->SetNetworkPort(0);
    // The address and the player limit are set before the server starts, so it starts with them.
    net->SetServerBindAddress("127.0.0.1");
    net->SetMaxPlayersPerConnection(PLAYER_COUNT); // the three computer players share the host's connection
    net->StartMultiplayerServer(nullptr);
    Engine::Net::NetworkConnection* connection =
        world.System<Engine::Net::NetworkSystem>().connectionToServer();
    if (!connection)
    {
        Engine::Log::Error("[quickplay] the local game could not be hosted");
        world.RequestQuit();
        return;
    }
    // Local player ids 1 to 3 are added here for the computer players; id 0 is left to the host's
    // own player.
    for (int i = 1; i < PLAYER_COUNT; ++i)
        Engine::Net::ClientScene::AddPlayer(*connection, static_cast<int16_t>(i));
    m_Step = Step::WaitForPlayers;
}

// Has a side effect despite its name: once everyone is ready it also sends the names. It returns
// true on one frame per match, because the caller then moves on, so the names are sent again for
// each rematch.
bool ArenaQuickPlay::PlayersReady() const
{
    Networking::NetworkManager* net = Networking::NetworkManager::s_Instance();
    if (!net)
        return false;
    int count = 0;
    for (const auto& player : net->connectedPlayers())
    {
        // One empty slot or uninitialised player holds everyone back, since the scene change takes
        // them all together.
        if (!player || !player->m_Initialized)
            return false;
        ++count;
    }
    // The exact count matters: early on, the first players may be initialised while the others
    // have not been added yet.
    if (count != PLAYER_COUNT)
        return false;
    for (int i = 0; i < PLAYER_COUNT; ++i)
        if (Networking::NetworkPlayer* player = net->GetPlayerById(i))
            player->CmdNameChanged(kNames[i]);
    return true;
}

bool ArenaQuickPlay::TanksArrived() const
{
    // Waiting for the full number matters because the bots are handed out once per match; a tank
    // arriving later would keep its human controls.
    return GameManager::s_Instance() && GameManager::Tanks().size() == PLAYER_COUNT;
}

void ArenaQuickPlay::HandTanksToBots()
{
    for (TankControllers::TankManager* tank : GameManager::Tanks())
    {
        // Tank 0 keeps its keyboard, gamepad and touch input unless autopilot is on, in which case
        // it is treated like the other three.
        if (tank->playerNumber() == 0 && !m_Autopilot)
            continue;
        // The human inputs are switched off so that they do not steer the tank alongside its
        // computer driver. Each is optional, hence the null checks.
        if (auto* keyboard = tank->GetComponent<TankControllers::TankKeyboardInput>())
            keyboard->SetEnabled(false);
        if (auto* pad = tank->GetComponent<TankControllers::TankGamepadInput>())
            pad->SetEnabled(false);
        // The computer players share this device: left on, their touch modules would take the
        // player's finger and the pad from the player's own tank.
        if (auto* touch = tank->GetComponent<TankControllers::TankTouchInput>())
            touch->SetEnabled(false);
        // Every tank carries its computer driver, switched off.
        if (auto* bot = tank->GetComponent<TankControllers::TankBotInput>())
            bot->SetEnabled(true);
        else
            tank->gameObject().AddComponent<TankControllers::TankBotInput>();
    }
}
} // namespace Vostrel
