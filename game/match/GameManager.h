#pragma once
// Runs a match in a game scene. The host advances the state machine every frame and asks
// the mode's rules for every decision; every device, the host included, only reacts to
// the client RPCs below, which travel in order on channel 0.
#include "core/Color.h"
#include "core/Event.h"
#include "match/ColorDictionary.h"
#include "match/GameState.h"
#include "match/rules/DeathNotePhrases.h"
#include "net/NetworkBehaviour.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/MenuPage.h"

#include <string>
#include <vector>

namespace Vostrel
{
class GameSettings;
class RespawningTank;
namespace TankControllers
{
class TankManager;
}
namespace Rules
{
class RulesProcessor;
}
namespace Networking
{
class NetworkManager;
}
namespace Pickups
{
class CrateSpawner;
class PickupBase;
} // namespace Pickups
namespace Hazards
{
class LevelHazard;
}
namespace UI
{
class HUDMultiplayerScore;
}

class GameManager : public Engine::Net::NetworkBehaviourT<GameManager>
{
public:
    using TankManager = TankControllers::TankManager;

    static GameManager* s_Instance() { return s_instance.Get(); }
    // Every tank known on this device, sorted by score on the host. Use Tanks() to read it.
    static inline std::vector<Engine::Ref<TankManager>> s_Tanks;
    // The live tanks of s_Tanks in its order (destroyed ones are dropped first).
    static std::vector<TankManager*> Tanks();

    // ---- editor-set ----
    Engine::Ref<Engine::GameObject> m_ExplosionManagerTemplate; // spawned over the network if set
    Engine::Ref<Engine::GameObject> m_MultiplayerGameModal;     // end-of-match screen template
    Engine::Ref<Engine::GameObject> m_DefaultSinglePlayerModal;
    Engine::Ref<Rules::_deathNotePhrases> m_KillLogPhrases;
    Engine::Ref<Engine::Transform> m_EndGameUiParent;
    Engine::Ref<RespawningTank> m_RespawningTankTemplate;

    static void Reflect(Engine::Fields<GameManager>& f);
    static void DeclareNetwork(Engine::Net::Schema<GameManager>& s);

    GameState state() const { return m_State; }
    TankManager* localPlayer() const { return m_LocalPlayer.Get(); }
    Rules::RulesProcessor* rulesProcessor() const { return m_RulesProcessor.Get(); }
    Engine::GameObject* endGameModal() const { return m_EndGameModal.Get(); }
    UI::HUDMultiplayerScore* mpScoreDisplay() const { return m_MpScoreDisplay.Get(); }
    bool hasEveryoneBailed() const { return m_HasEveryoneBailed; }
    bool gameIsFinished() const { return m_GameIsFinished; }
    const ColorDictionary<int>& colorScoreDictionary() const { return m_ColorScoreDictionary; }
    int round() const { return m_Round; }
    int numberOfPlayers() const { return m_NumberOfPlayers; }

    // ---- flow ----
    static void AddTank(TankManager& tank);
    void RemoveTank(TankManager& tank);
    void HandleEveryoneBailed();
    void ExitGame(UI::MenuPage returnPage);
    int GetLocalPlayerId() const { return m_LocalPlayerNumber; }
    // One more player in the match: AddTank calls it for every tank it registers.
    void ClientReady() { ++m_NumberOfPlayers; }
    void EnableTankControl();
    void DisableTankControl();

    // ---- arena objects: they join on their first frame and leave when destroyed ----
    void AddCrateSpawner(Pickups::CrateSpawner& spawner);
    void AddPowerup(Pickups::PickupBase& powerup);
    void RemovePowerup(Pickups::PickupBase& powerup);
    void AddHazard(Hazards::LevelHazard& hazard);
    void RemoveHazard(Hazards::LevelHazard& hazard);

    // ---- kills, respawns and scores ----
    void HandleKill(TankManager& killed);
    void RespawnTank(int playerNumber, bool showLeaderboard);
    void ServerResetAllTanks();
    void UpdateHudScore(const std::vector<Engine::Color>& teamColours, const std::vector<int>& scores);
    int GetPlayerPosition(TankManager* tank);
    int GetLocalPlayerPosition() { return GetPlayerPosition(m_LocalPlayer.Get()); }
    void ShowLeaderboard(TankManager* tank, const std::string& heading);
    void ClearLeaderboard(TankManager* tank);
    void AssignMoney();

    // ---- client RPCs, in wire order ----
    void RpcInstantiateHudScore();
    void RpcRoundStarting(bool isSinglePlayer);
    void RpcRoundPlaying();
    void RpcRoundEnding(std::string winnerText);
    void RpcGameEnd();
    void RpcDisplayEveryoneBailed();
    void RpcAnnounceKill(std::string msg);
    void RpcRespawnTank(int playerNumber, bool showLeaderboard, int spawnPointIndex);
    void RpcUpdateHudScore(std::vector<Engine::Color> teamColours, std::vector<int> scores);

    void Update() override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void SetTimedTransition(GameState next, float seconds);
    void StartUpStep();
    void FadeOutLoadingScreenThenPlay();
    Engine::Routine PlayAfterUnscaledSeconds(float seconds);
    void RoundStart();
    void ClearArenaForRound();
    void ActivateHazards();
    Pickups::CrateSpawner* FirstCrateSpawner();
    void RoundEnd();
    void MatchEnd();
    void ReportMatchStarted();
    void ReportMatchEnded();
    void ReportKill(const TankManager& killer, const TankManager& killed, bool multiplayer) const;
    void SpawnEndGameModal(Engine::GameObject& modalTemplate);
    void ShowNetworkError();
    Engine::Routine DisconnectAfterError();
    // Highest score first; unstable, so equal scores may change places on every sort.
    static int TankSort(const TankManager& tank1, const TankManager& tank2);
    static void SortTanks();
    static TankManager* GetTankByPlayerNumber(int playerNumber);

    static inline Engine::Ref<GameManager> s_instance;

    Engine::Ref<GameSettings> m_GameSettings;
    GameState m_State = GameState::Inactive;
    GameState m_NextState = GameState::Inactive;
    float m_TransitionTime = 0;
    bool m_GameIsFinished = false;
    Engine::Ref<TankManager> m_LocalPlayer;
    int m_LocalPlayerNumber = 0;
    Engine::Ref<Rules::RulesProcessor> m_RulesProcessor;
    Engine::Ref<Engine::GameObject> m_EndGameModal;
    Engine::Ref<UI::HUDMultiplayerScore> m_MpScoreDisplay;
    int m_NumberOfPlayers = 0;
    bool m_AllBailHandled = false;
    bool m_HasEveryoneBailed = false;
    Engine::Ref<Networking::NetworkManager> m_NetManager;
    int m_Round = 0;
    ColorDictionary<int> m_ColorScoreDictionary;
    std::vector<Engine::Ref<Pickups::CrateSpawner>> m_CrateSpawnerList;
    std::vector<Engine::Ref<Pickups::PickupBase>> m_PowerupList;
    std::vector<Engine::Ref<Hazards::LevelHazard>> m_HazardList;
    bool m_HazardsActive = false;
    Engine::EventHandle m_ClientDisconnectedHandler = 0, m_ClientErrorHandler = 0, m_ServerErrorHandler = 0,
                        m_MatchDroppedHandler = 0;
    bool m_ErrorShown = false;
};
} // namespace Vostrel
