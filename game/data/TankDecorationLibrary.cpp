/*
 * Looks up decorations and their colours by index, and draws a random decoration that still has
 * something to unlock. Index lookups go through At, which holds the bounds check. The draw
 * combines this list with the player's profile, which knows the locked colours, and leaves the
 * final pick to WeightedSelection.
 */
#include "data/TankDecorationLibrary.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "data/PlayerDataManager.h"
#include "match/utilities/IListExtensions.h"
#include "scene/ComponentRegistry.h"

namespace Vostrel::Data
{
ENGINE_REGISTER_COMPONENT(Vostrel::Data::TankDecorationLibrary, "TankDecorationLibrary");

void TankDecorationLibrary::Awake()
{
    PersistentSingleton::Awake();
    if (m_TankDecorations.empty())
        Engine::Log::Warning(
            "<color=red>WARNING: No tank decorations have been defined in the Decorations Library!</color>");
}

const TankDecorationDefinition& TankDecorationLibrary::At(int index) const
{
    if (index < 0 || index >= GetNumberOfDefinitions())
        throw Engine::IndexError("[data] decoration index " + std::to_string(index) +
                                 " is outside the decoration library (" +
                                 std::to_string(m_TankDecorations.size()) + " decorations)");
    return m_TankDecorations[static_cast<size_t>(index)];
}

TankDecorationDefinition TankDecorationLibrary::GetDecorationForIndex(int index) const
{
    // Only an index past the end gets this extra warning; a negative one goes straight to At,
    // which throws for both.
    if (index >= GetNumberOfDefinitions())
        Engine::Log::Warning(
            "<color=red>WARNING: Requested index exceeds Decorations Library bounds!</color>");
    return At(index);
}

TankDecorationDefinition TankDecorationLibrary::SelectRandomLockedDecoration()
{
    // The candidate list is a member kept between calls, so entries from the last draw must be
    // cleared first.
    m_TempList.clear();
    int weightSum = 0;
    PlayerDataManager* profile = PlayerDataManager::s_Instance();
    for (int d = 0; d < GetNumberOfDefinitions(); ++d)
    {
        // Without a profile every decoration is skipped, so the selection receives an empty list
        // and a sum of 0, just as when no colour is locked.
        if (!profile || profile->GetNumberOfLockedColours(d) <= 0)
            continue;
        const TankDecorationDefinition& def = m_TankDecorations[static_cast<size_t>(d)];
        m_TempList.push_back(def);
        // The weight counts all colours of the decoration, not just the locked ones. Weighting 2
        // with 3 colours adds 6 and weighting 1 with 4 colours adds 4, for a sum of 10. The lambda
        // below must use the same formula, or the sum no longer fits the weights.
        weightSum += def.selectionWeighting * static_cast<int>(def.availableMaterials.size());
    }
    return Extensions::IListExtensions::WeightedSelection(
        m_TempList, weightSum,
        [](const TankDecorationDefinition& def)
        { return def.selectionWeighting * static_cast<int>(def.availableMaterials.size()); });
}

int TankDecorationLibrary::GetIndexForDecoration(const TankDecorationDefinition& item) const
{
    // Only the id is compared, so the first entry wins if two share one, and -1 means not found.
    for (int i = 0; i < GetNumberOfDefinitions(); ++i)
        if (m_TankDecorations[static_cast<size_t>(i)].id == item.id)
            return i;
    return -1;
}

int TankDecorationLibrary::GetMaterialQuantityForIndex(int index) const
{
    return static_cast<int>(At(index).availableMaterials.size());
}

Engine::Material* TankDecorationLibrary::GetMaterialForDecoration(int decorationIndex,
                                                                  int materialIndex) const
{
    // At rejects a bad decoration index before the colour is looked at. With 3 colours, 0 to 2 are
    // accepted.
    const auto& materials = At(decorationIndex).availableMaterials;
    if (materialIndex < 0 || materialIndex >= static_cast<int>(materials.size()))
        throw Engine::IndexError("[data] colour index " + std::to_string(materialIndex) +
                                 " is outside decoration " + std::to_string(decorationIndex) + "'s " +
                                 std::to_string(materials.size()) + " colours");
    return materials[static_cast<size_t>(materialIndex)].Get();
}
} // namespace Vostrel::Data
