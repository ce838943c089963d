/*
 * Carries one player's choices between devices and, in a game scene, gets that player a tank. The
 * owning device sends its saved profile to the server through a command. The server checks the
 * values, picks a colour and marks the record initialised, which makes each device that receives
 * the change build a lobby row. Commands run on the server and write synced fields, change hooks
 * store arriving values and raise valuesChanged, and RPCs pass on match settings and the loading
 * cover. The tank is spawned once a SpawnManager exists, so a request that comes earlier waits for
 * it.
 */
#include "networking/NetworkPlayer.h"

#include "core/Log.h"
#include "data/PlayerDataManager.h"
#include "data/TankDecorationLibrary.h"
#include "data/TankLibrary.h"
#include "map/SpawnManager.h"
#include "match/GameSettings.h"
#include "match/rules/PlayerColorProvider.h"
#include "match/rules/RulesProcessor.h"
#include "net/NetworkServer.h"
#include "networking/MatchEventLog.h"
#include "networking/NetworkManager.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "tank/TankManager.h"
#include "ui/LoadingModal.h"

namespace Vostrel::Networking
{
ENGINE_REGISTER_COMPONENT(Vostrel::Networking::NetworkPlayer, "NetworkPlayer");

// Defined here because m_OwnColorProvider is a unique_ptr to a type the header only forward
// declares. Destroying it needs the complete type, which this file includes.
NetworkPlayer::NetworkPlayer() = default;
NetworkPlayer::~NetworkPlayer() = default;

void NetworkPlayer::Reflect(Engine::Fields<NetworkPlayer>& f)
{
    f.Field("m_TankTemplate", &NetworkPlayer::m_TankTemplate)
        .Field("m_LobbyTemplate", &NetworkPlayer::m_LobbyTemplate);
}

void NetworkPlayer::DeclareNetwork(Engine::Net::Schema<NetworkPlayer>& s)
{
    // m_PlayerId is registered without a hook, so a new id does not raise valuesChanged when it
    // arrives.
    s.Field("m_PlayerName", &NetworkPlayer::m_PlayerName, &NetworkPlayer::OnMyName)
        .Field("m_PlayerColor", &NetworkPlayer::m_PlayerColor, &NetworkPlayer::OnMyColor)
        .Field("m_PlayerTankType", &NetworkPlayer::m_PlayerTankType, &NetworkPlayer::OnMyTank)
        .Field("m_PlayerTankDecoration", &NetworkPlayer::m_PlayerTankDecoration,
               &NetworkPlayer::OnMyDecoration)
        .Field("m_PlayerTankDecorationMaterial", &NetworkPlayer::m_PlayerTankDecorationMaterial,
               &NetworkPlayer::OnMyDecorationMaterial)
        .Field("m_Ready", &NetworkPlayer::m_Ready, &NetworkPlayer::OnReadyChanged)
        .Field("m_Initialized", &NetworkPlayer::m_Initialized, &NetworkPlayer::OnHasInitialized)
        .Field("m_PlayerId", &NetworkPlayer::m_PlayerId)
        .Command("CmdClientReadyInGameScene", &NetworkPlayer::CmdClientReadyInGameScene)
        .Command("CmdSetInitialValues", &NetworkPlayer::CmdSetInitialValues)
        .Command("CmdChangeTank", &NetworkPlayer::CmdChangeTank)
        .Command("CmdChangeDecorationProperties", &NetworkPlayer::CmdChangeDecorationProperties)
        .Command("CmdColorChange", &NetworkPlayer::CmdColorChange)
        .Command("CmdNameChanged", &NetworkPlayer::CmdNameChanged)
        .Command("CmdSetReady", &NetworkPlayer::CmdSetReady)
        .Rpc("RpcSetGameSettings", &NetworkPlayer::RpcSetGameSettings)
        .Rpc("RpcPrepareForLoad", &NetworkPlayer::RpcPrepareForLoad);
}

// Looks the manager up on first use and again on each call while none has been found. The result
// can be null, so callers test it.
NetworkManager* NetworkPlayer::netManager()
{
    if (!m_NetManager)
        m_NetManager = NetworkManager::s_Instance();
    return m_NetManager.Get();
}

void NetworkPlayer::SetTank(TankControllers::TankManager* tank)
{
    m_Tank = tank;
}

// ---- change hooks ----

void NetworkPlayer::OnMyName(const std::string& newName)
{
    // The hook stores the value itself, and does so before the event, so that handlers which read
    // the record see the new name. The colour and ready hooks keep the same order.
    SetSyncVar(&NetworkPlayer::m_PlayerName, newName);
    valuesChanged(*this);
}

void NetworkPlayer::OnMyColor(const Engine::Color& newColor)
{
    SetSyncVar(&NetworkPlayer::m_PlayerColor, newColor);
    valuesChanged(*this);
}

void NetworkPlayer::OnReadyChanged(bool value)
{
    SetSyncVar(&NetworkPlayer::m_Ready, value);
    valuesChanged(*this);
}

// Shared by the three selection hooks, which pass the field to write as a pointer to member. With
// tank 2 stored, an incoming -1 leaves 2 in place and raises no event, while an incoming 0 is a
// real index and is stored.
void NetworkPlayer::StoreSelection(int NetworkPlayer::*field, int value)
{
    // -1 means "no choice" and never replaces a choice already made.
    if (value == -1)
        return;
    SetSyncVar(field, value);
    valuesChanged(*this);
}

void NetworkPlayer::OnMyTank(int tankIndex)
{
    StoreSelection(&NetworkPlayer::m_PlayerTankType, tankIndex);
}

void NetworkPlayer::OnMyDecoration(int decorationIndex)
{
    StoreSelection(&NetworkPlayer::m_PlayerTankDecoration, decorationIndex);
}

void NetworkPlayer::OnMyDecorationMaterial(int decorationMatIndex)
{
    StoreSelection(&NetworkPlayer::m_PlayerTankDecorationMaterial, decorationMatIndex);
}

// Does its work once, on the change from false to true. It tests the stored flag, so it must run
// before the new value is written; otherwise it would return early and the player would get no
// lobby row from here.
void NetworkPlayer::OnHasInitialized(bool value)
{
    if (m_Initialized || !value)
        return;
    SetSyncVar(&NetworkPlayer::m_Initialized, true);
    CreateLobbyObject();
    GameSettings* settings = GameSettings::s_Instance();
    // The server tells the devices which map and mode are chosen once the player is initialised.
    // In single player nothing is sent.
    if (isServer() && settings && !settings->isSinglePlayer())
        SendRpc(&NetworkPlayer::RpcSetGameSettings, settings->mapIndex(), settings->modeIndex());
}

// ---- server commands ----

namespace
{
// A missing library refuses every index. With 5 definitions, 0 to 4 pass, and -1 and 5 are
// refused.
bool ValidTank(int index)
{
    Data::TankLibrary* tanks = Data::TankLibrary::s_Instance();
    return tanks && index >= 0 && index < tanks->GetNumberOfDefinitions();
}

bool ValidDecoration(int index)
{
    Data::TankDecorationLibrary* decorations = Data::TankDecorationLibrary::s_Instance();
    return decorations && index >= 0 && index < decorations->GetNumberOfDefinitions();
}

// ValidDecoration comes first because it also proves that the library exists, which the
// dereference after it relies on.
bool ValidMaterial(int decoration, int material)
{
    return ValidDecoration(decoration) && material >= 0 &&
           material < Data::TankDecorationLibrary::s_Instance()->GetMaterialQuantityForIndex(decoration);
}
} // namespace

// Runs on the server when the owning device has entered the game scene. If the server has no
// SpawnManager yet, the tank is put off until one is set.
void NetworkPlayer::CmdClientReadyInGameScene()
{
    if (Map::SpawnManager::s_InstanceExists())
    {
        AddClientToServer();
        return;
    }
    // A repeated request while already waiting must not add a second handler, or the player would
    // be given two tanks.
    if (m_LateSetupOfClientPlayer)
        return;
    m_LateSetupOfClientPlayer = true;
    // The handler captures this record, so the handle is kept and StopWaitingForSpawnManager
    // removes it before the record goes away.
    m_SpawnManagerHandler = Map::SpawnManager::InstanceSet.Add([this] { AddClientToServer(); });
}

// Indices outside the libraries are refused, so every device can look the stored ones up.
std::string NetworkPlayer::LimitName(std::string name)
{
    // Counts the bytes that begin a character; UTF-8 continuation bytes (binary 10xxxxxx) are
    // skipped. The test uses the count before the increment, so the cut falls on the first byte of
    // the 17th character. With seventeen two-byte letters, that byte is at index 32 and the name
    // keeps 32 bytes, which is 16 letters.
    size_t characters = 0;
    for (size_t i = 0; i < name.size(); ++i)
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80 && characters++ == NAME_CHARACTER_LIMIT)
        {
            name.resize(i);
            break;
        }
    return name;
}

// Each index is checked by itself, and a refused one leaves the stored value as it was, while the
// other values are still taken.
void NetworkPlayer::CmdSetInitialValues(int tankType, int decorationIndex, int decorationMaterial,
                                        std::string newName)
{
    if (ValidTank(tankType))
        SetSyncVar(&NetworkPlayer::m_PlayerTankType, tankType);
    if (ValidDecoration(decorationIndex))
        SetSyncVar(&NetworkPlayer::m_PlayerTankDecoration, decorationIndex);
    // Checked against the decoration now stored, not the one sent, so the decoration has to be
    // handled first. If that decoration has 3 materials, 0 to 2 are accepted.
    if (ValidMaterial(m_PlayerTankDecoration, decorationMaterial))
        SetSyncVar(&NetworkPlayer::m_PlayerTankDecorationMaterial, decorationMaterial);
    SetSyncVar(&NetworkPlayer::m_PlayerName, LimitName(std::move(newName)));
    SelectColour();
    // Set last, because this flag triggers the lobby row and the choices, name and colour should
    // be in place by then.
    SetSyncVar(&NetworkPlayer::m_Initialized, true);
}

void NetworkPlayer::CmdChangeTank(int tankType)
{
    Engine::Log::Debug("CmdChangeTank");
    if (ValidTank(tankType))
        SetSyncVar(&NetworkPlayer::m_PlayerTankType, tankType);
}

void NetworkPlayer::CmdChangeDecorationProperties(int decorationIndex, int decorationMaterial)
{
    Engine::Log::Debug("CmdChangeDecorationProperties");
    if (ValidDecoration(decorationIndex))
        SetSyncVar(&NetworkPlayer::m_PlayerTankDecoration, decorationIndex);
    if (ValidMaterial(m_PlayerTankDecoration, decorationMaterial))
        SetSyncVar(&NetworkPlayer::m_PlayerTankDecorationMaterial, decorationMaterial);
}

void NetworkPlayer::CmdColorChange()
{
    Engine::Log::Debug("CmdColorChange");
    SelectColour();
}

void NetworkPlayer::CmdNameChanged(std::string name)
{
    Engine::Log::Debug("CmdNameChanged");
    SetSyncVar(&NetworkPlayer::m_PlayerName, LimitName(std::move(name)));
}

void NetworkPlayer::CmdSetReady()
{
    Engine::Log::Debug("CmdSetReady");
    NetworkManager* net = netManager();
    // A multiplayer game needs at least two players before anyone can be ready, so a host alone in
    // its lobby is refused. Single player needs just one.
    if (!net || net->playerCount() < (net->isSinglePlayer() ? 1 : 2))
        return;
    // A lobby ready that comes while the players move to the arena would count there as a
    // ready tank and start the match without it: only a device in the current scene counts.
    Engine::Net::NetworkConnection* sender = connectionToClient();
    if (net->sceneChangeMode() == SceneChangeMode::Game || (sender && !sender->isReady()))
    {
        Engine::Log::Debug("[net] a ready from a device between scenes is ignored");
        return;
    }
    // The flag is stored before the event, so a handler that checks whether all players are ready
    // counts this one too.
    SetSyncVar(&NetworkPlayer::m_Ready, true);
    becameReady(*this);
}

// ---- client RPCs ----

void NetworkPlayer::RpcSetGameSettings(int mapIndex, int modeIndex)
{
    MatchEventLog::Report("RpcSetGameSettings", "playerId", m_PlayerId, "mapIndex", mapIndex, "modeIndex",
                          modeIndex);
    GameSettings* settings = GameSettings::s_Instance();
    // The server is the source of these indices, so only the other devices write them to their
    // settings.
    if (!isServer() && settings)
    {
        settings->SetMapIndex(mapIndex);
        settings->SetModeIndex(modeIndex);
    }
    // The call arrives on this player's record on every client, but only the device whose local
    // player it is raises the event.
    if (s_localPlayer.Get() == this && gameDetailsReady.HasHandlers())
        gameDetailsReady();
}

void NetworkPlayer::RpcPrepareForLoad()
{
    MatchEventLog::Report("RpcPrepareForLoad", "playerId", m_PlayerId);
    // Copies of other players' records ignore the call, so a device covers its screen only for its
    // own local player.
    if (s_localPlayer.Get() != this)
        return;
    if (auto* loading = UI::LoadingModal::s_Instance())
        loading->Cover();
}

// ---- server-only ----

void NetworkPlayer::ClearReady()
{
    ENGINE_SERVER_ONLY();
    SetSyncVar(&NetworkPlayer::m_Ready, false);
}

void NetworkPlayer::SetPlayerId(int playerId)
{
    ENGINE_SERVER_ONLY();
    // A tank that is already spawned got its id in AddClientToServer and is not told of a new one
    // here.
    SetSyncVar(&NetworkPlayer::m_PlayerId, playerId);
}

// Chooses the colour source once and keeps it. The current mode's rules come first, so players who
// use the same rules draw from one provider; without a mode or rules the record makes a provider
// of its own.
void NetworkPlayer::LazyLoadColorProvider()
{
    ENGINE_SERVER_ONLY();
    if (m_ColorProviderRules || m_OwnColorProvider)
        return;
    GameSettings* settings = GameSettings::s_Instance();
    Rules::RulesProcessor* rules =
        settings && settings->mode() ? settings->mode()->rulesProcessor() : nullptr;
    if (rules)
    {
        rules->SetupColorProvider();
        m_ColorProviderRules = rules;
        return;
    }
    Engine::Log::Debug("Missing mode - assigning PlayerColorProvider by default");
    m_OwnColorProvider = std::make_unique<UI::PlayerColorProvider>();
}

UI::IColorProvider* NetworkPlayer::colorProvider()
{
    if (m_ColorProviderRules)
        return &m_ColorProviderRules->GetColorProvider();
    return m_OwnColorProvider.get();
}

// The provider picks the colour from the record, so a device can ask for a change but never names
// the colour it wants. Without a provider the old colour stays.
void NetworkPlayer::SelectColour()
{
    ENGINE_SERVER_ONLY();
    LazyLoadColorProvider();
    UI::IColorProvider* provider = colorProvider();
    if (!provider)
    {
        Engine::Log::Warning("Could not find color provider");
        return;
    }
    SetSyncVar(&NetworkPlayer::m_PlayerColor, provider->ServerGetColor(*this));
}

// ---- client side ----

void NetworkPlayer::OnStartClient()
{
    // The record has to outlive the moves between menu and game scenes, since the choices and id
    // it holds are needed in both.
    world().DontDestroyOnLoad(gameObject());
    netManager();
    Engine::Log::Debug("Client Network Player start");
    if (NetworkManager* net = netManager())
        net->RegisterNetworkPlayer(*this);
}

void NetworkPlayer::OnStartLocalPlayer()
{
    Engine::Log::Debug("Local Network Player start");
    UpdatePlayerSelections();
    // A device with several local players (a split screen, the tests) is owned by its first.
    if (!s_localPlayer)
        s_localPlayer = this;
}

// Shows the saved profile on this device at once and sends the same values to the server, which
// may refuse an index or shorten the name. Without a profile nothing is sent, so the player is not
// initialised from here.
void NetworkPlayer::UpdatePlayerSelections()
{
    ENGINE_CLIENT_ONLY();
    Engine::Log::Debug("UpdatePlayerSelections");
    Data::PlayerDataManager* profile = Data::PlayerDataManager::s_Instance();
    if (!profile)
        return;
    const int tankType = profile->selectedTank();
    const int decoration = profile->selectedDecoration();
    const int material = profile->GetSelectedMaterialForDecoration(decoration);
    // On a pure client these change only the local copy until the server's values arrive.
    SetSyncVar(&NetworkPlayer::m_PlayerTankType, tankType);
    SetSyncVar(&NetworkPlayer::m_PlayerTankDecoration, decoration);
    SetSyncVar(&NetworkPlayer::m_PlayerTankDecorationMaterial, material);
    SetSyncVar(&NetworkPlayer::m_PlayerName, profile->playerName());
    SendCommand(&NetworkPlayer::CmdSetInitialValues, tankType, decoration, material, profile->playerName());
}

void NetworkPlayer::OnEnterGameScene()
{
    ENGINE_CLIENT_ONLY();
    // Every device holds a record for each player, but only the owner may ask for the tank, so the
    // server gets one request per player.
    if (hasAuthority())
        SendClientReadyInGameScene();
}

void NetworkPlayer::OnEnterLobbyScene()
{
    ENGINE_CLIENT_ONLY();
    Engine::Log::Debug("OnEnterLobbyScene");
    // A device that joins late builds rows for the players already there; every device
    // rebuilds its rows after a match.
    if (m_Initialized && !m_LobbyObject)
        CreateLobbyObject();
}

// Does not look for an existing row. Callers must make sure there is none: OnHasInitialized passes
// only once and OnEnterLobbyScene tests m_LobbyObject.
void NetworkPlayer::CreateLobbyObject()
{
    // The lobby panels (m_LobbyTemplate's LobbyPlayer) take the row over once they exist.
    if (!m_LobbyTemplate)
        return;
    m_LobbyObject = &world().Instantiate(*m_LobbyTemplate);
}

void NetworkPlayer::DestroyLobbyObject()
{
    // The row may already be gone, for instance with its scene or after an earlier call, and then
    // only the reference is cleared.
    if (Engine::GameObject* row = m_LobbyObject.Get())
        world().Destroy(*row);
    m_LobbyObject.Reset();
}

// The flag says whether the handle is in use. It makes repeated calls harmless, which matters
// because the spawn path and both teardown methods call this.
void NetworkPlayer::StopWaitingForSpawnManager()
{
    if (!m_LateSetupOfClientPlayer)
        return;
    m_LateSetupOfClientPlayer = false;
    Map::SpawnManager::InstanceSet.Remove(m_SpawnManagerHandler);
}

void NetworkPlayer::AddClientToServer()
{
    Engine::Log::Debug("CmdClientReadyInScene");
    // Ends the wait first, so a later SpawnManager cannot trigger a second tank through the same
    // handler.
    StopWaitingForSpawnManager();
    if (!m_TankTemplate)
    {
        Engine::Log::Error("[net] NetworkPlayer has no m_TankTemplate; player " + std::to_string(m_PlayerId) +
                           " gets no tank");
        return;
    }
    Engine::GameObject& tankObject = world().Instantiate(*m_TankTemplate);
    // The tank exists only on the server until this succeeds. On failure it is destroyed, or it
    // would stay in the scene without an owner.
    if (!Engine::Net::NetworkServer::SpawnWithClientAuthority(tankObject, gameObject()))
    {
        world().Destroy(tankObject);
        return;
    }
    m_Tank = tankObject.GetComponent<TankControllers::TankManager>();
    if (m_Tank)
        m_Tank->SetPlayerId(m_PlayerId);
}

// Undoes OnStartClient's registration as well as the local cleanup, so the manager does not keep a
// player who has left.
void NetworkPlayer::OnNetworkDestroy()
{
    Engine::Log::Debug("Client Network Player OnNetworkDestroy");
    DestroyLobbyObject();
    StopWaitingForSpawnManager();
    if (NetworkManager* net = netManager())
        net->DeregisterNetworkPlayer(*this);
}

void NetworkPlayer::Start()
{
    netManager();
}

// Repeats the local cleanup for a record destroyed without OnNetworkDestroy; after that call both
// steps find nothing left to do.
void NetworkPlayer::OnDestroy()
{
    DestroyLobbyObject();
    StopWaitingForSpawnManager();
}
} // namespace Vostrel::Networking
