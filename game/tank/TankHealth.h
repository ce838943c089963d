#pragma once
// A tank's hit points and shield. Damage is decided on the host, which records who dealt
// it last; at zero health the death plays on every device and the rules hear of it.
#include "core/Event.h"
#include "net/NetworkBehaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "tank/IDamageObject.h"

#include <glm/vec3.hpp>
#include <string>

namespace Engine
{
class BoxCollider;
class GameObject;
} // namespace Engine

namespace Vostrel::Explosions
{
class ExplosionSettings;
}

namespace Vostrel::Map
{
class SpawnPoint;
}

namespace Vostrel::TankControllers
{
class TankManager;
class TankDisplay;

class TankHealth : public Engine::Net::NetworkBehaviourT<TankHealth>, public IDamageObject
{
public:
    // The damage owner that stands for no player; recorded against the victim.
    static constexpr int TANK_SUICIDE_INDEX = DamageOwner::NO_PLAYER;

    Engine::Ref<Explosions::ExplosionSettings> m_DeathExplosion;
    Engine::Ref<Engine::GameObject> m_AimCanvas;

    Engine::Event<float> healthChanged;
    Engine::Event<float> shieldChanged;
    Engine::Event<> playerDeath;
    Engine::Event<> playerReset;

    static void Reflect(Engine::Fields<TankHealth>& f);
    static void DeclareNetwork(Engine::Net::Schema<TankHealth>& s);

    bool isAlive() const override { return m_CurrentHealth > 0; }
    glm::vec3 GetPosition() const override;
    bool IsPlayerDead() const { return m_ZeroHealthHappened; }
    float startingHealth() const { return m_StartingHealth; }
    float currentHealth() const { return m_CurrentHealth; }
    float shieldLevel() const { return m_ShieldLevel; }
    bool invulnerable() const { return m_Invulnerable; }
    void SetInvulnerable(bool invulnerable) { m_Invulnerable = invulnerable; }
    Map::SpawnPoint* currentSpawnPoint() const { return m_CurrentSpawnPoint.Get(); }
    void SetCurrentSpawnPoint(Map::SpawnPoint* point);
    int lastDamagedByPlayerNumber() const { return m_LastDamagedByPlayerNumber; }
    const std::string& lastDamagedByExplosionId() const { return m_LastDamagedByExplosionId; }

    void Init(TankManager& manager);
    void SetDefaults();
    // Who the next damage is credited to; -1 (no player) becomes this tank's own number.
    void SetDamagedBy(int playerNumber, const std::string& explosionId) override;
    // Host: shield first, then health; the first drop to zero or below runs the death once.
    void Damage(float amount) override;
    void SetShieldLevel(float value) { SetSyncVar(&TankHealth::m_ShieldLevel, value); }
    void NullifySpawnPoint(Map::SpawnPoint* point);

    void RpcDelayedReset();
    void RpcDamageFlash(int sourcePlayer);
    void RpcOnZeroHealth();

private:
    void OnCurrentHealthChanged(float value);
    void OnShieldLevelChanged(float value);
    void OnZeroHealth();
    void SetTankActive(bool active);
    void InternalDeath();

    float m_StartingHealth = 100;
    Engine::Ref<TankManager> m_Manager;
    Engine::Ref<TankDisplay> m_TankDisplay;
    bool m_Invulnerable = false;
    float m_CurrentHealth = 0;
    float m_ShieldLevel = 0;
    bool m_ZeroHealthHappened = false;
    Engine::Ref<Engine::BoxCollider> m_Collider;
    Engine::Ref<Map::SpawnPoint> m_CurrentSpawnPoint;
    int m_LastDamagedByPlayerNumber = -1;
    std::string m_LastDamagedByExplosionId;
};
} // namespace Vostrel::TankControllers
