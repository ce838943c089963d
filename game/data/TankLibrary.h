#pragma once
// The tank types a player can drive; a tank index is an index into tankDefinitions.
#include "data/TankTypeDefinition.h"
#include "match/utilities/PersistentSingleton.h"

#include <vector>

namespace Vostrel::Data
{
class TankLibrary : public Utilities::PersistentSingleton<TankLibrary>
{
public:
    std::vector<TankTypeDefinition> tankDefinitions;

    static void Reflect(Engine::Fields<TankLibrary>& f)
    {
        f.Field("tankDefinitions", &TankLibrary::tankDefinitions);
    }

    // Warns and throws an IndexError for an index outside the library.
    TankTypeDefinition GetTankDataForIndex(int index) const;
    // Copies of the definitions the profile owns, in index order.
    std::vector<TankTypeDefinition> GetUnlockedTanks() const;
    int GetNumberOfUnlockedTanks() const;
    int GetNumberOfDefinitions() const { return static_cast<int>(tankDefinitions.size()); }

protected:
    void Awake() override;
};
} // namespace Vostrel::Data
