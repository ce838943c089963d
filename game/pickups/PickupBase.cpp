/*
 * Carries a pickup from arrival to removal. Awake switches the trigger off; on the host, Start
 * registers and network-spawns the object, and Update later opens the trigger and starts the
 * attractor. It then ends in one of two ways, OnTriggerEnter for a collecting tank or Damage for a
 * strong enough hit; both set m_Spent before acting and finish with NetworkServer::Destroy, so
 * whichever comes first shuts out the other. Derived kinds plug in through OnPickupCollected.
 */
#include "pickups/PickupBase.h"

#include "core/Maths.h"
#include "explosions/ExplosionManager.h"
#include "explosions/ExplosionSettings.h"
#include "match/GameManager.h"
#include "net/NetworkServer.h"
#include "networking/MatchEventLog.h"
#include "physics/Collider.h"
#include "pickups/TankSeeker.h"
#include "scene/Clock.h"
#include "scene/Layers.h"
#include "scene/World.h"
#include "tank/TankHealth.h"
#include "tank/TankManager.h"

namespace Vostrel::Pickups
{
void PickupBase::Reflect(Engine::Fields<PickupBase>& f)
{
    f.Field("m_PickupName", &PickupBase::m_PickupName)
        .Field("m_DeathExplosion", &PickupBase::m_DeathExplosion)
        .Field("m_MinDamage", &PickupBase::m_MinDamage)
        .Field("m_CollectionEffect", &PickupBase::m_CollectionEffect)
        .Field("m_AttractorActivationDelay", &PickupBase::m_AttractorActivationDelay);
}

void PickupBase::Awake()
{
    m_PickupLayer = Engine::Layers::NameToLayer("Players");
    // Only the first trigger found is held back; other colliders keep their state.
    for (Engine::Collider* collider : gameObject().GetComponents<Engine::Collider>())
        if (collider->isTrigger())
        {
            m_Trigger = collider;
            break;
        }
    if (m_Trigger)
        m_Trigger->SetEnabled(false);
    m_IsAlive = true;
}

void PickupBase::Start()
{
    if (!Engine::Net::NetworkServer::active())
        return;
    m_Attractor = GetComponent<TankSeeker>();
    if (m_Attractor)
        m_AttractorActivationTime = Engine::Time::time() + m_AttractorActivationDelay;
    if (GameManager* match = GameManager::s_Instance())
        match->AddPowerup(*this);
    Engine::Net::NetworkServer::Spawn(gameObject());
}

void PickupBase::Update()
{
    if (!isServer())
        return;
    // From 2 the count runs down by one per Update: the first call sees 2, the second sees 1 and
    // enables the trigger, the third sees 0 and leaves -1, which ends the countdown.
    if (m_ColliderEnableCount >= 0)
    {
        // Not in the frame it arrives: a pickup dropped onto a tank waits for the next contact.
        if (m_ColliderEnableCount-- == 1 && m_Trigger)
            m_Trigger->SetEnabled(true);
    }
    // Zero means no activation is pending, so attraction is switched on once.
    if (m_AttractorActivationTime > 0 && Engine::Time::time() >= m_AttractorActivationTime)
    {
        if (m_Attractor)
            m_Attractor->SetAttracted(true);
        m_AttractorActivationTime = 0;
    }
}

void PickupBase::OnTriggerEnter(Engine::Collider& other)
{
    if (!isServer() || m_Spent || other.gameObject().layer() != m_PickupLayer)
        return;
    auto* tank = other.gameObject().GetComponentInParent<TankControllers::TankManager>();
    if (!tank)
        return;
    // Two tanks, or a touch and a shot, in one step: only the first counts.
    m_Spent = true;
    SpawnCollectionEffect();
    // Must come before the report: a derived kind may rename the pickup or change the shield, and
    // the event records both as they are afterwards.
    OnPickupCollected(tank->gameObject());
    const TankControllers::TankHealth* health = tank->health();
    Networking::MatchEventLog::Report("PickupCollected", "pickup", m_PickupName, "playerNumber",
                                      tank->playerNumber(), "shieldLevel",
                                      health ? health->shieldLevel() : 0.0f);
    Engine::Net::NetworkServer::Destroy(gameObject());
}

void PickupBase::SpawnCollectionEffect()
{
    if (!m_CollectionEffect)
        return;
    glm::vec3 at = transform().position() + Engine::Mathf::Up;
    // The effect removes itself once played (its template's Effect).
    world().Instantiate(*m_CollectionEffect, at,
                        Engine::Mathf::FromToRotation(Engine::Mathf::Forward, Engine::Mathf::Up));
}

void PickupBase::OnPickupCollected(Engine::GameObject& targetTank)
{
    if (auto* tank = targetTank.GetComponent<TankControllers::TankManager>())
        tank->AddPickupName(m_PickupName);
}

glm::vec3 PickupBase::GetPosition() const
{
    return transform().position();
}

// Has to be called before Damage for the blast to be credited to the shooter; until then NO_PLAYER
// stands.
void PickupBase::SetDamagedBy(int playerNumber, const std::string&)
{
    m_DestroyingPlayer = playerNumber;
}

// Hits do not add up: with the default m_MinDamage of 45, two hits of 30 do nothing.
void PickupBase::Damage(float damage)
{
    if (damage < m_MinDamage || !m_IsAlive || m_Spent)
        return;
    // Both flags are set before the blast, so damage from it that reaches this pickup again is
    // ignored.
    m_IsAlive = false;
    m_Spent = true;
    if (m_DeathExplosion)
    {
        if (auto* explosions = Explosions::ExplosionManager::s_Instance())
            explosions->SpawnExplosion(transform().position(), transform().up(), &gameObject(),
                                       m_DestroyingPlayer, *m_DeathExplosion, false);
        else
            Engine::Log::Debug("[pickups] '" + gameObject().name() +
                               "' shot with no explosion manager in the scene: destroyed without a blast");
    }
    Engine::Net::NetworkServer::Destroy(gameObject());
}

void PickupBase::OnNetworkDestroy()
{
    Networking::MatchEventLog::Report("PickupGone", "position", transform().position());
}

// Start adds the pickup on the host only, but there is no such check here, so RemovePowerup can
// receive a pickup that was never added.
void PickupBase::OnDestroy()
{
    if (GameManager* match = GameManager::s_Instance())
        match->RemovePowerup(*this);
}
} // namespace Vostrel::Pickups
