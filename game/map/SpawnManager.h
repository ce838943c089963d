#pragma once
// The spawn points of a game scene: those on this object and its active descendants.
#include "map/SpawnPoint.h"
#include "match/utilities/Singleton.h"

#include <vector>

namespace Vostrel::Map
{
class SpawnManager : public Utilities::Singleton<SpawnManager>
{
public:
    std::vector<Engine::Ref<SpawnPoint>> spawnPoints;

    // Host: a random empty point, marked dirty so it is not chosen twice before its tank
    // arrives; 0 when none is empty.
    int GetRandomEmptySpawnPointIndex();
    // Null (with a warning) for an index the arena does not have.
    SpawnPoint* GetSpawnPointByIndex(int i);
    Engine::Transform* GetSpawnPointTransformByIndex(int i);
    void CleanupSpawnPoints();

protected:
    void Awake() override;

private:
    void LazyLoadSpawnPoints();
};
} // namespace Vostrel::Map
