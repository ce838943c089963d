/*
 * Ties the parts of one tank together and holds the state they share. TankMovement::Init and
 * TankShooting::Init each take the manager and copy from it what they need, so the player id, tank
 * type and display must be set before those two run. The two score steps go through SetSyncVar,
 * while the tank type and the removed mark are plain assignments on the device that makes them.
 */
#pragma once
// The root record of one player's tank, on every device: the player's id, score, rank and
// gears, and the links to movement, shooting, health, display and the lobby player record.
#include "core/Color.h"
#include "core/Event.h"
#include "data/TankTypeDefinition.h"
#include "net/NetworkBehaviour.h"
#include "scene/Ref.h"
#include "scene/Transform.h"

#include <glm/gtc/quaternion.hpp>
#include <string>

namespace Vostrel::Networking
{
class NetworkPlayer;
}

namespace Vostrel::TankControllers
{
// Forward declarations are enough here because the class handles its parts by pointer and Ref
// alone. A source file that calls into one of them must include that part's own header, as the
// movement and shooting code do for the display.
class TankMovement;
class TankShooting;
class TankHealth;
class TankDisplay;

class TankManager : public Engine::Net::NetworkBehaviourT<TankManager>
{
public:
    Engine::Event<const std::string&> onPickupCollected;
    Engine::Event<int> onCurrencyChanged;
    Engine::Event<> rankChanged;
    Engine::Event<> awardCurrencyChanged;

    static void DeclareNetwork(Engine::Net::Schema<TankManager>& s);

    int playerNumber() const { return m_PlayerId; }
    int score() const { return m_Score; }
    int rank() const { return m_Rank; }
    int roundCurrencyCollected() const { return m_RoundCurrencyCollected; }
    int awardCurrency() const { return m_AwardCurrency; }
    // From the lobby record; empty / clear / false while there is none.
    std::string playerName() const;
    Engine::Color playerColor() const;
    bool ready() const;

    Networking::NetworkPlayer* player() const { return m_Player.Get(); }
    void SetPlayer(Networking::NetworkPlayer* player);
    TankMovement* movement() const;
    void SetMovement(TankMovement* movement);
    TankShooting* shooting() const;
    void SetShooting(TankShooting* shooting);
    TankHealth* health() const;
    void SetHealth(TankHealth* health);
    TankDisplay* display() const;
    void SetDisplay(TankDisplay* display);
    const Data::TankTypeDefinition& playerTankType() const { return m_PlayerTankType; }
    // Call this before the parts are initialised: TankMovement::Init copies speed and turnRate and
    // TankShooting::Init copies fireRate, and a type assigned later does not reach those copies.
    void SetPlayerTankType(Data::TankTypeDefinition type) { m_PlayerTankType = std::move(type); }
    bool removedTank() const { return m_RemovedTank; }
    bool initialized() const { return m_Initialized; }

    // ---- server-only ----
    void SetPlayerId(int id);
    void AddPickupCurrency(int addCurrency);
    void AddPickupName(const std::string& pickupName);
    void SetRank(int rank);
    void SetAwardCurrency(int currency);

    void Initialize();
    void Initialize(Networking::NetworkPlayer& player);
    void IncrementScore() { SetSyncVar(&TankManager::m_Score, m_Score + 1); }
    // There is no floor at zero: a decrement at score 0 stores -1.
    void DecrementScore() { SetSyncVar(&TankManager::m_Score, m_Score - 1); }
    void EnableControl();
    void DisableControl();
    void DisableShooting();
    void MoveToSpawnLocation(Engine::Transform* spawnPoint);
    void Reset(Engine::Transform* spawnPoint);
    void Prespawn();
    void RespawnReposition(const glm::vec3& position, const glm::quat& rotation);
    void RespawnReactivate();
    // Sets the flag directly rather than with SetSyncVar, so the call by itself marks the tank
    // only on the device where it runs.
    void MarkTankAsRemoved() { m_RemovedTank = true; }
    void AssignMoneyToPlayerData();

    void RpcOnPickupCollected(std::string pickupName);

    void OnStartClient() override;
    void OnNetworkDestroy() override;

private:
    void OnPlayerIdChanged(int playerId);
    void OnRankChanged(int rank);
    void OnRoundCurrencyChanged(int currency);
    void OnAwardCurrencyChanged(int currency);
    void PlaceBody(const glm::vec3& position, const glm::quat& rotation);
    void SpawnDisplay();
    void ReportTankUsed(const Networking::NetworkPlayer& player) const;

    Engine::Ref<Engine::Transform> m_AssignedSpawnPoint;
    // Starts at -1, before SetPlayerId. TankShooting::Init copies this number and later compares
    // its copy with the id in each relayed shot, so two tanks must not share one.
    int m_PlayerId = -1;
    int m_Score = 0;
    int m_Rank = -1;
    Engine::Ref<Networking::NetworkPlayer> m_Player;
    Engine::Ref<TankMovement> m_Movement;
    Engine::Ref<TankShooting> m_Shooting;
    Engine::Ref<TankHealth> m_Health;
    Engine::Ref<TankDisplay> m_Display;
    Data::TankTypeDefinition m_PlayerTankType;
    bool m_RemovedTank = false;
    bool m_Initialized = false;
    int m_RoundCurrencyCollected = 0;
    int m_AwardCurrency = 0;
};
} // namespace Vostrel::TankControllers
