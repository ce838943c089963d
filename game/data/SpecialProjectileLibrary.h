#pragma once
// The special projectiles pickups grant; a projectile index is an index into shellDefinitions.
#include "data/ProjectileDefinition.h"
#include "match/utilities/PersistentSingleton.h"

#include <vector>

namespace Vostrel::Data
{
class SpecialProjectileLibrary : public Utilities::PersistentSingleton<SpecialProjectileLibrary>
{
public:
    std::vector<ProjectileDefinition> shellDefinitions;

    static void Reflect(Engine::Fields<SpecialProjectileLibrary>& f)
    {
        f.Field("shellDefinitions", &SpecialProjectileLibrary::shellDefinitions);
    }

    // Warns and throws an IndexError for an index outside the library.
    ProjectileDefinition GetProjectileDataForIndex(int index) const;
    // One of the projectile's fire sounds, uniformly at random.
    Engine::AudioClip* GetFireSoundForIndex(int index) const;
    int GetNumberOfDefinitions() const { return static_cast<int>(shellDefinitions.size()); }

protected:
    void Awake() override;
};
} // namespace Vostrel::Data
