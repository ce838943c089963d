/*
 * Runs a two-stage drop on the host from two timers checked in Update. When m_NextDropTime passes,
 * BeginDrop draws spots and tests them with ProbeSpot until one is open, stores it and sets
 * m_NextSpawnTime; when that passes, SpawnPowerup draws an entry by weight and creates it at the
 * stored spot. Start has to sum the weights and look up the layers before a drop can work, and no
 * drop begins until ActivateSpawner is called.
 */
#include "pickups/CrateSpawner.h"

#include "core/Log.h"
#include "core/Maths.h"
#include "core/Random.h"
#include "effects/HotdropLight.h"
#include "explosions/ExplosionManager.h"
#include "explosions/ExplosionSettings.h"
#include "match/GameManager.h"
#include "match/utilities/IListExtensions.h"
#include "net/NetworkServer.h"
#include "networking/MatchEventLog.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/Layers.h"
#include "scene/World.h"
#include "tank/IDamageObject.h"

#include <string>

ENGINE_REGISTER_COMPONENT(Vostrel::Pickups::CrateSpawner, "CrateSpawner");

namespace Vostrel::Pickups
{
namespace
{
constexpr float PROBE_HEIGHT = 500;
constexpr float PROBE_LENGTH = 600;
} // namespace

void CrateSpawner::Reflect(Engine::Fields<CrateSpawner>& f)
{
    f.Field("m_SpawnExplosion", &CrateSpawner::m_SpawnExplosion)
        .Field("m_DropRadius", &CrateSpawner::m_DropRadius)
        .Field("m_DropInterval", &CrateSpawner::m_DropInterval)
        .Field("m_SpherecastRadius", &CrateSpawner::m_SpherecastRadius)
        .Field("m_HotdropEffectTemplate", &CrateSpawner::m_HotdropEffectTemplate)
        .Field("m_PowerupsToSpawn", &CrateSpawner::m_PowerupsToSpawn);
}

void CrateSpawner::Start()
{
    if (!Engine::Net::NetworkServer::active())
        return;
    if (GameManager* match = GameManager::s_Instance())
        match->AddCrateSpawner(*this);
    m_GroundLayer = Engine::Layers::NameToLayer("Ground");
    m_TankLayer = Engine::Layers::NameToLayer("Players");
    m_TotalWeighting = 0;
    for (const PowerupDefinition& p : m_PowerupsToSpawn)
        m_TotalWeighting += p.dropWeighting;
    if (m_TotalWeighting <= 0)
        Engine::Log::Error("<color=red>[content] CrateSpawner '" + gameObject().name() +
                           "': the drop weightings sum to " + std::to_string(m_TotalWeighting) +
                           "; give at least one entry of m_PowerupsToSpawn a positive dropWeighting. "
                           "No crates will drop.</color>");
}

void CrateSpawner::ActivateSpawner()
{
    m_IsSpawnerActive = true;
    // The first search comes one full interval after activation, not at once: switched on at time
    // 100 with the default 30, it starts at 130.
    m_NextDropTime = Engine::Time::time() + m_DropInterval;
}

// Removes the marker of a drop still in progress and clears m_NextSpawnTime, so a pickup already
// announced does not land after the spawner is off.
void CrateSpawner::DeactivateSpawner()
{
    m_IsSpawnerActive = false;
    if (m_ActiveDropEffect)
        Engine::Net::NetworkServer::Destroy(*m_ActiveDropEffect);
    m_ActiveDropEffect.Reset();
    m_NextSpawnTime = 0;
}

void CrateSpawner::Update()
{
    if (!m_IsSpawnerActive || !Engine::Net::NetworkServer::active())
        return;
    float now = Engine::Time::time();
    // The timer moves on only when a spot was found; otherwise it stays in the past and the search
    // runs again next frame.
    if (now >= m_NextDropTime && BeginDrop() == DropBegun::Yes)
        m_NextDropTime = now + m_DropInterval;
    if (m_NextSpawnTime > 0 && now >= m_NextSpawnTime)
    {
        SpawnPowerup();
        m_NextSpawnTime = 0;
    }
}

CrateSpawner::Probe CrateSpawner::ProbeSpot(const glm::vec3& spot) const
{
    Engine::RaycastHit hit;
    glm::vec3 origin = spot + Engine::Mathf::Up * PROBE_HEIGHT;
    // The cast starts 500 above the spot and travels 600 down, so it ends 100 below the spot's
    // height. Triggers are ignored, so a pickup's trigger cannot hide the ground.
    if (!Engine::Physics::SphereCast(origin, m_SpherecastRadius, -Engine::Mathf::Up, hit, PROBE_LENGTH,
                                     Engine::Physics::kDefaultRaycastLayers,
                                     Engine::QueryTriggerInteraction::Ignore))
        return Probe::Nothing;
    // A tank counts as open ground, so a crate may land on one; PickupBase's delayed trigger is
    // made for that case.
    return hit.layer == m_GroundLayer || hit.layer == m_TankLayer ? Probe::OpenGround : Probe::Covered;
}

CrateSpawner::DropBegun CrateSpawner::BeginDrop()
{
    // A bounded search: an arena without open ground must not stall the host.
    for (int draw = 0; draw < MAX_SPOT_DRAWS_PER_FRAME; ++draw)
    {
        float distance = Engine::Random::Range(0.0f, m_DropRadius);
        float angle = Engine::Random::Range(0.0f, 360.0f);
        // The spot is measured from the world origin at height 0, not from the spawner's own
        // position. Distance is drawn directly rather than by area, so spots crowd towards the
        // centre.
        glm::vec3 spot = Engine::Mathf::AngleAxis(angle, Engine::Mathf::Up) * glm::vec3(distance, 0, 0);
        Probe probe = ProbeSpot(spot);
        if (probe == Probe::Nothing)
            return DropBegun::NotYet;
        if (probe == Probe::Covered)
            continue;
        m_DropTargetPosition = spot;
        float dropTime = 0;
        if (m_HotdropEffectTemplate)
        {
            Engine::GameObject& marker =
                world().Instantiate(m_HotdropEffectTemplate->gameObject(), spot, Engine::Mathf::Identity);
            m_ActiveDropEffect = &marker;
            dropTime = marker.GetComponent<FX::HotdropLight>()->dropTime();
        }
        // Without a marker template dropTime stays 0 and the pickup is due at once.
        m_NextSpawnTime = Engine::Time::time() + dropTime;
        return DropBegun::Yes;
    }
    return DropBegun::NotYet;
}

const PowerupDefinition* CrateSpawner::GetRandomPowerup() const
{
    if (m_TotalWeighting <= 0 || m_PowerupsToSpawn.empty())
        return nullptr;
    return &Extensions::IListExtensions::WeightedSelection(
        m_PowerupsToSpawn, m_TotalWeighting, [](const PowerupDefinition& p) { return p.dropWeighting; });
}

void CrateSpawner::SpawnPowerup()
{
    m_ActiveDropEffect.Reset(); // the marker removes itself when its animation ends
    const PowerupDefinition* powerup = GetRandomPowerup();
    // An entry without a template still takes its share of the weights; drawing it means this drop
    // brings nothing.
    if (!powerup || !powerup->powerupTemplate)
        return;
    // This only creates the host's object; PickupBase::Start adds it to the match and spawns it on
    // the network.
    Engine::GameObject& pickup =
        world().Instantiate(*powerup->powerupTemplate, m_DropTargetPosition, Engine::Mathf::Identity);
    Networking::MatchEventLog::Report("PickupLanded", "pickup", powerup->name, "position",
                                      m_DropTargetPosition);
    if (!m_SpawnExplosion)
        return;
    if (auto* explosions = Explosions::ExplosionManager::s_Instance())
        explosions->SpawnExplosion(pickup.transform().position(), transform().up(), &pickup,
                                   TankControllers::DamageOwner::NO_PLAYER, *m_SpawnExplosion, false);
}
} // namespace Vostrel::Pickups
