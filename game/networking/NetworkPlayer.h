#pragma once
// The record of one connected player for the whole network game, kept across scene loads:
// its lobby choices, the colour the server gave it, its ready and initialised flags and id.
// In a game scene the owning device asks the server for the player's tank.
#include "core/Color.h"
#include "core/Event.h"
#include "net/NetworkBehaviour.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <memory>
#include <string>

namespace Vostrel
{
class GameSettings;
namespace TankControllers
{
class TankManager;
}
namespace Rules
{
class RulesProcessor;
}
namespace UI
{
class IColorProvider;
class PlayerColorProvider;
} // namespace UI
} // namespace Vostrel

namespace Vostrel::Networking
{
class NetworkManager;

class NetworkPlayer : public Engine::Net::NetworkBehaviourT<NetworkPlayer>
{
public:
    NetworkPlayer();
    ~NetworkPlayer() override;

    Engine::Event<NetworkPlayer&> valuesChanged;
    Engine::Event<NetworkPlayer&> becameReady;
    Engine::Event<> gameDetailsReady;

    Engine::Ref<Engine::GameObject> m_TankTemplate;  // root carries a TankManager
    Engine::Ref<Engine::GameObject> m_LobbyTemplate; // root carries the lobby row

    std::string m_PlayerName;
    Engine::Color m_PlayerColor{0, 0, 0, 0};
    int m_PlayerTankType = -1;
    int m_PlayerTankDecoration = -1;
    int m_PlayerTankDecorationMaterial = -1;
    bool m_Ready = false;
    bool m_Initialized = false;
    int m_PlayerId = 0;

    // Names come from the peers as typed: the host keeps them to this many characters.
    static constexpr int NAME_CHARACTER_LIMIT = 16;
    // The first NAME_CHARACTER_LIMIT characters (UTF-8 sequences kept whole).
    static std::string LimitName(std::string name);

    static NetworkPlayer* s_LocalPlayer() { return s_localPlayer.Get(); }

    static void Reflect(Engine::Fields<NetworkPlayer>& f);
    static void DeclareNetwork(Engine::Net::Schema<NetworkPlayer>& s);

    int playerId() const { return m_PlayerId; }
    const std::string& playerName() const { return m_PlayerName; }
    const Engine::Color& color() const { return m_PlayerColor; }
    int tankType() const { return m_PlayerTankType; }
    int tankDecoration() const { return m_PlayerTankDecoration; }
    int tankDecorationMaterial() const { return m_PlayerTankDecorationMaterial; }
    bool ready() const { return m_Ready; }
    TankControllers::TankManager* tank() const { return m_Tank.Get(); }
    void SetTank(TankControllers::TankManager* tank);
    bool lateSetupOfClientPlayer() const { return m_LateSetupOfClientPlayer; }
    // This player's lobby row on this device (absent outside the menu scene).
    Engine::GameObject* lobbyObject() const { return m_LobbyObject.Get(); }
    void SetLobbyObject(Engine::GameObject* row) { m_LobbyObject = row; }

    // ---- server commands (the owning device sends them with the Send... wrappers) ----
    void CmdClientReadyInGameScene();
    void CmdSetInitialValues(int tankType, int decorationIndex, int decorationMaterial, std::string newName);
    void CmdChangeTank(int tankType);
    void CmdChangeDecorationProperties(int decorationIndex, int decorationMaterial);
    void CmdColorChange();
    void CmdNameChanged(std::string name);
    void CmdSetReady();
    void SendClientReadyInGameScene() { SendCommand(&NetworkPlayer::CmdClientReadyInGameScene); }
    void SendSetReady() { SendCommand(&NetworkPlayer::CmdSetReady); }
    void SendColorChange() { SendCommand(&NetworkPlayer::CmdColorChange); }
    void SendNameChanged(const std::string& name) { SendCommand(&NetworkPlayer::CmdNameChanged, name); }
    void SendChangeTank(int tankType) { SendCommand(&NetworkPlayer::CmdChangeTank, tankType); }

    // ---- client RPCs ----
    void RpcSetGameSettings(int mapIndex, int modeIndex);
    void RpcPrepareForLoad();
    void SendPrepareForLoad() { SendRpc(&NetworkPlayer::RpcPrepareForLoad); }
    void SendSetGameSettings(int mapIndex, int modeIndex)
    {
        SendRpc(&NetworkPlayer::RpcSetGameSettings, mapIndex, modeIndex);
    }

    // ---- server-only ----
    void ClearReady();
    void SetPlayerId(int playerId);
    void LazyLoadColorProvider();
    void SelectColour();

    // ---- client-only ----
    void UpdatePlayerSelections();
    void OnEnterGameScene();
    void OnEnterLobbyScene();

    void CreateLobbyObject();
    void AddClientToServer();

    void OnStartClient() override;
    void OnStartLocalPlayer() override;
    void OnNetworkDestroy() override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnMyName(const std::string& newName);
    void OnMyColor(const Engine::Color& newColor);
    void StoreSelection(int NetworkPlayer::*field, int value);
    void OnMyTank(int tankIndex);
    void OnMyDecoration(int decorationIndex);
    void OnMyDecorationMaterial(int decorationMatIndex);
    void OnReadyChanged(bool value);
    void OnHasInitialized(bool value);
    UI::IColorProvider* colorProvider();
    NetworkManager* netManager();
    void DestroyLobbyObject();
    void StopWaitingForSpawnManager();

    static inline Engine::Ref<NetworkPlayer> s_localPlayer;

    // The colour source: a mode template's provider, or a provider of this record's own.
    Engine::Ref<Rules::RulesProcessor> m_ColorProviderRules;
    std::unique_ptr<UI::PlayerColorProvider> m_OwnColorProvider;
    Engine::Ref<NetworkManager> m_NetManager;
    bool m_LateSetupOfClientPlayer = false;
    Engine::EventHandle m_SpawnManagerHandler = 0;
    Engine::Ref<TankControllers::TankManager> m_Tank;
    Engine::Ref<Engine::GameObject> m_LobbyObject;
};
} // namespace Vostrel::Networking
