/*
 * Tracks whether a spawn zone is free, using a count driven by trigger events and a dirty mark
 * that reserves the zone before a tank is inside.
 */
#include "map/SpawnPoint.h"

#include "physics/Collider.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "tank/TankHealth.h"

namespace Vostrel::Map
{
ENGINE_REGISTER_COMPONENT(Vostrel::Map::SpawnPoint, "SpawnPoint");

namespace
{
// The collider may sit on a child of the tank, so the parents are searched; null means it is no
// tank and the zone ignores it.
TankControllers::TankHealth* TankOf(Engine::Collider& collider)
{
    return collider.gameObject().GetComponentInParent<TankControllers::TankHealth>();
}
} // namespace

Engine::Transform& SpawnPoint::spawnPointTransform()
{
    if (!m_SpawnPointTransform)
        m_SpawnPointTransform = &transform();
    return *m_SpawnPointTransform;
}

void SpawnPoint::Decrement()
{
    // Cleanup can zero the count while a tank is still inside, and its later exit must not take
    // the count negative.
    if (m_NumberOfTanksInZone > 0)
        --m_NumberOfTanksInZone;
    m_IsDirty = false;
}

void SpawnPoint::Cleanup()
{
    m_NumberOfTanksInZone = 0;
    m_IsDirty = false;
}

void SpawnPoint::OnTriggerEnter(Engine::Collider& other)
{
    if (TankControllers::TankHealth* tank = TankOf(other))
    {
        ++m_NumberOfTanksInZone;
        tank->SetCurrentSpawnPoint(this);
    }
}

void SpawnPoint::OnTriggerExit(Engine::Collider& other)
{
    if (TankControllers::TankHealth* tank = TankOf(other))
    {
        Decrement();
        tank->NullifySpawnPoint(this);
    }
}
} // namespace Vostrel::Map
