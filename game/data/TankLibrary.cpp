/*
 * Holds the tank definitions behind bounds-checked lookups and filters them by what the player
 * owns. Ownership is not stored here: each query asks PlayerDataManager again by tank index, so
 * the order of tankDefinitions must match the indices the profile uses.
 */
#include "data/TankLibrary.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "data/PlayerDataManager.h"
#include "scene/ComponentRegistry.h"

namespace Vostrel::Data
{
ENGINE_REGISTER_COMPONENT(Vostrel::Data::TankLibrary, "TankLibrary");

void TankLibrary::Awake()
{
    PersistentSingleton::Awake();
    if (tankDefinitions.empty())
        Engine::Log::Warning("<color=red>WARNING: No tanks have been defined in the Tank Library!</color>");
}

TankTypeDefinition TankLibrary::GetTankDataForIndex(int index) const
{
    // Checked before the cast to size_t, where a negative index would turn into a huge one. With 3
    // tanks, 0 to 2 pass while -1 and 3 throw.
    if (index < 0 || index >= GetNumberOfDefinitions())
    {
        Engine::Log::Warning(
            "<color=red>WARNING: Requested tank data index exceeds definition array bounds.</color>");
        throw Engine::IndexError("[data] tank index " + std::to_string(index) +
                                 " is outside the tank library (" + std::to_string(tankDefinitions.size()) +
                                 " tanks)");
    }
    return tankDefinitions[static_cast<size_t>(index)];
}

std::vector<TankTypeDefinition> TankLibrary::GetUnlockedTanks() const
{
    std::vector<TankTypeDefinition> unlocked;
    PlayerDataManager* profile = PlayerDataManager::s_Instance();
    // Without a profile the list stays empty. A place in the result is not a tank index: with
    // tanks 0 and 2 owned, tank 2 sits at place 1.
    for (int i = 0; i < GetNumberOfDefinitions(); ++i)
        if (profile && profile->IsTankUnlocked(i))
            unlocked.push_back(tankDefinitions[static_cast<size_t>(i)]);
    return unlocked;
}

int TankLibrary::GetNumberOfUnlockedTanks() const
{
    return static_cast<int>(GetUnlockedTanks().size());
}
} // namespace Vostrel::Data
