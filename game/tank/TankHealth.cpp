/*
 * Keeps a tank's shield and health in synced fields and carries it through death and revival. Init
 * supplies the display, collider and starting health, so it has to run before SetDefaults, which
 * fills the tank up and switches it on. SetDamagedBy records the source before Damage uses it.
 * Damage that brings health to zero goes through OnZeroHealth to RpcOnZeroHealth and
 * InternalDeath, which switches the tank off, while the server also tells the match rules.
 */
#include "tank/TankHealth.h"

#include "core/Format.h"
#include "core/Log.h"
#include "core/Maths.h"
#include "explosions/ExplosionManager.h"
#include "explosions/ExplosionSettings.h"
#include "map/SpawnPoint.h"
#include "match/GameManager.h"
#include "match/rules/RulesProcessor.h"
#include "physics/BoxCollider.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "tank/TankDisplay.h"
#include "tank/TankManager.h"

#include <cmath>

namespace Vostrel::TankControllers
{
ENGINE_REGISTER_COMPONENT(Vostrel::TankControllers::TankHealth, "TankHealth");

void TankHealth::Reflect(Engine::Fields<TankHealth>& f)
{
    f.Field("m_DeathExplosion", &TankHealth::m_DeathExplosion).Field("m_AimCanvas", &TankHealth::m_AimCanvas);
}

// Health and shield carry change hooks, which feed healthChanged and shieldChanged; the starting
// health and the death flag change without raising an event.
void TankHealth::DeclareNetwork(Engine::Net::Schema<TankHealth>& s)
{
    s.Field("m_StartingHealth", &TankHealth::m_StartingHealth)
        .Field("m_CurrentHealth", &TankHealth::m_CurrentHealth, &TankHealth::OnCurrentHealthChanged)
        .Field("m_ShieldLevel", &TankHealth::m_ShieldLevel, &TankHealth::OnShieldLevelChanged)
        .Field("m_ZeroHealthHappened", &TankHealth::m_ZeroHealthHappened)
        .Rpc("RpcDelayedReset", &TankHealth::RpcDelayedReset)
        .Rpc("RpcDamageFlash", &TankHealth::RpcDamageFlash)
        .Rpc("RpcOnZeroHealth", &TankHealth::RpcOnZeroHealth);
}

glm::vec3 TankHealth::GetPosition() const
{
    return transform().position();
}

void TankHealth::Init(TankManager& manager)
{
    m_Manager = &manager;
    m_TankDisplay = manager.display();
    SetSyncVar(&TankHealth::m_StartingHealth, manager.playerTankType().hitPoints);
    // The box under the display is preferred; with no display, or none found there, the tank's own
    // collider serves.
    m_Collider = m_TankDisplay ? m_TankDisplay->GetComponentInChildren<Engine::BoxCollider>() : nullptr;
    if (!m_Collider)
        m_Collider = GetComponent<Engine::BoxCollider>();
}

void TankHealth::SetDefaults()
{
    SetSyncVar(&TankHealth::m_CurrentHealth, m_StartingHealth);
    SetSyncVar(&TankHealth::m_ShieldLevel, 0.0f);
    if (m_TankDisplay)
        m_TankDisplay->SetShieldBubbleActive(false);
    // Clearing the flag rearms the death in Damage; left set, the tank's next drop to zero would
    // be ignored.
    SetSyncVar(&TankHealth::m_ZeroHealthHappened, false);
    SetTankActive(true);
    playerReset();
}

void TankHealth::SetDamagedBy(int playerNumber, const std::string& explosionId)
{
    // Swapped before it is stored, so the damage flash and later readers see the victim's own
    // number. Before Init there is no manager to ask and the value is kept as given.
    if (playerNumber == TANK_SUICIDE_INDEX && m_Manager)
        playerNumber = m_Manager->playerNumber();
    Engine::Log::Debug(Engine::Format("Destroyed by playerNumber = {0}", playerNumber));
    m_LastDamagedByPlayerNumber = playerNumber;
    m_LastDamagedByExplosionId = explosionId;
}

void TankHealth::Damage(float amount)
{
    if (m_Invulnerable)
        return;
    // Sent before the shield is worked out, so a hit that it absorbs in full still flashes.
    SendRpc(&TankHealth::RpcDamageFlash, m_LastDamagedByPlayerNumber);
    float passing = amount;
    if (m_ShieldLevel > 0)
    {
        // With a shield of 30, a hit of 50 leaves -20: the shield drops to 0 and 20 passes on to
        // health. A hit of 10 leaves 20 on the shield and health is untouched.
        const float left = m_ShieldLevel - amount;
        if (left <= 0)
        {
            SetSyncVar(&TankHealth::m_ShieldLevel, 0.0f);
            passing = std::fabs(left);
        }
        else
        {
            SetSyncVar(&TankHealth::m_ShieldLevel, left);
            passing = 0;
        }
    }
    // Health is not clamped: 15 minus 20 is stored as -5, so tests for death must compare with
    // zero or below, not for equality.
    SetSyncVar(&TankHealth::m_CurrentHealth, m_CurrentHealth - passing);
    if (m_CurrentHealth <= 0 && !m_ZeroHealthHappened)
        OnZeroHealth();
}

void TankHealth::OnZeroHealth()
{
    // Set first, so damage that arrives while the death is being handled cannot start a second
    // one.
    SetSyncVar(&TankHealth::m_ZeroHealthHappened, true);
    SendRpc(&TankHealth::RpcOnZeroHealth);
    if (!isServer())
        return;
    GameManager* match = GameManager::s_Instance();
    if (match && match->rulesProcessor() && m_Manager)
        match->rulesProcessor()->TankDies(*m_Manager);
}

void TankHealth::RpcDelayedReset()
{
    // A null spawn point sends the tank back to the one it was last assigned.
    if (m_Manager)
        m_Manager->Reset(nullptr);
}

void TankHealth::RpcDamageFlash(int sourcePlayer)
{
    GameManager* match = GameManager::s_Instance();
    // The flash shows only on the device of the player who dealt the damage.
    if (match && sourcePlayer == match->GetLocalPlayerId() && m_TankDisplay)
        m_TankDisplay->StartDamageFlash();
}

void TankHealth::RpcOnZeroHealth()
{
    if (m_TankDisplay)
        m_TankDisplay->DetachDecorations();
    // On the host it hurts what stands around, credited to the dead tank's player; elsewhere it
    // only pushes and shakes.
    if (auto* explosions = Explosions::ExplosionManager::s_Instance(); explosions && m_DeathExplosion)
        explosions->SpawnExplosion(transform().position(), Engine::Mathf::Up, &gameObject(),
                                   m_Manager ? m_Manager->playerNumber() : TANK_SUICIDE_INDEX,
                                   *m_DeathExplosion, false);
    // Runs even when no explosion could be spawned, and last, since it hides the display.
    InternalDeath();
}

void TankHealth::InternalDeath()
{
    SetSyncVar(&TankHealth::m_ShieldLevel, 0.0f);
    if (m_TankDisplay)
    {
        m_TankDisplay->SetShieldBubbleActive(false);
        m_TankDisplay->SetNitroParticlesActive(false);
    }
    SetTankActive(false);
    if (m_CurrentSpawnPoint)
        m_CurrentSpawnPoint->Decrement();
    playerDeath();
}

void TankHealth::SetTankActive(bool active)
{
    // Tries again for a tank whose display had no collider to offer during Init.
    if (!m_Collider && m_TankDisplay)
        m_Collider = m_TankDisplay->GetComponentInChildren<Engine::BoxCollider>();
    if (m_Collider)
        m_Collider->SetEnabled(active);
    if (m_TankDisplay)
        m_TankDisplay->SetVisibleObjectsActive(active);
    if (m_AimCanvas)
        m_AimCanvas->SetActive(active);
    if (!m_Manager)
        return;
    // Movement and shooting follow the same switch, so a dead tank neither drives nor fires.
    if (active)
        m_Manager->EnableControl();
    else
        m_Manager->DisableControl();
}

void TankHealth::SetCurrentSpawnPoint(Map::SpawnPoint* point)
{
    m_CurrentSpawnPoint = point;
}

void TankHealth::NullifySpawnPoint(Map::SpawnPoint* point)
{
    // A call from an earlier point leaves a newer assignment alone.
    if (m_CurrentSpawnPoint.Get() == point)
        m_CurrentSpawnPoint.Reset();
}

void TankHealth::OnCurrentHealthChanged(float value)
{
    // Stored first, so the event carries the new share: 25 of 100 gives 0.25.
    SetSyncVar(&TankHealth::m_CurrentHealth, value);
    if (m_StartingHealth != 0)
        healthChanged(m_CurrentHealth / m_StartingHealth);
}

void TankHealth::OnShieldLevelChanged(float value)
{
    SetSyncVar(&TankHealth::m_ShieldLevel, value);
    if (m_TankDisplay)
        m_TankDisplay->SetShieldBubbleActive(m_ShieldLevel > 0);
    // Measured against starting health, as the shield has no maximum of its own here; 50 on a
    // 100-point tank gives 0.5.
    if (m_StartingHealth != 0)
        shieldChanged(m_ShieldLevel / m_StartingHealth);
}
} // namespace Vostrel::TankControllers
