/*
 * Gathers the spawn points under its object into one list and serves them by position. Callers
 * either reserve a random empty point and get its index, or turn an index into a point or
 * transform. Both ways fill the list first if it is still empty, so they work before Awake has
 * run.
 */
#include "map/SpawnManager.h"

#include "core/Log.h"
#include "core/Random.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"

namespace Vostrel::Map
{
ENGINE_REGISTER_COMPONENT(Vostrel::Map::SpawnManager, "SpawnManager");

void SpawnManager::Awake()
{
    Singleton::Awake();
    LazyLoadSpawnPoints();
}

void SpawnManager::LazyLoadSpawnPoints()
{
    // A list that already has entries is kept, so points added to the scene later are not picked
    // up.
    if (!spawnPoints.empty())
        return;
    for (SpawnPoint* point : gameObject().GetComponentsInChildren<SpawnPoint>())
        spawnPoints.emplace_back(point);
}

int SpawnManager::GetRandomEmptySpawnPointIndex()
{
    LazyLoadSpawnPoints();
    std::vector<int> empty;
    for (size_t i = 0; i < spawnPoints.size(); ++i)
        if (spawnPoints[i] && spawnPoints[i]->isEmptyZone())
            empty.push_back(static_cast<int>(i));
    // This 0 reserves nothing: point 0 is not marked dirty and may be occupied.
    if (empty.empty())
        return 0;
    // The draw picks a position in the list of empty points, not a spawn index: with points 1 and
    // 4 empty, drawing 1 yields 4.
    int index = empty[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(empty.size())))];
    spawnPoints[static_cast<size_t>(index)]->SetDirty();
    return index;
}

SpawnPoint* SpawnManager::GetSpawnPointByIndex(int i)
{
    LazyLoadSpawnPoints();
    if (i < 0 || i >= static_cast<int>(spawnPoints.size()) || !spawnPoints[static_cast<size_t>(i)])
    {
        Engine::Log::Warning("[map] spawn point " + std::to_string(i) + " does not exist (the arena has " +
                             std::to_string(spawnPoints.size()) + "); give the map a spawn point per player");
        return nullptr;
    }
    return spawnPoints[static_cast<size_t>(i)].Get();
}

Engine::Transform* SpawnManager::GetSpawnPointTransformByIndex(int i)
{
    SpawnPoint* point = GetSpawnPointByIndex(i);
    return point ? &point->spawnPointTransform() : nullptr;
}

void SpawnManager::CleanupSpawnPoints()
{
    for (auto& point : spawnPoints)
        if (point)
            point->Cleanup();
}
} // namespace Vostrel::Map
