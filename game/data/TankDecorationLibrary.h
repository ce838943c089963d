#pragma once
// The decorations a tank can wear and their colour variants; a decoration index is an
// index into m_TankDecorations, a colour index an index into its availableMaterials.
#include "data/TankDecorationDefinition.h"
#include "match/utilities/PersistentSingleton.h"

#include <vector>

namespace Vostrel::Data
{
class TankDecorationLibrary : public Utilities::PersistentSingleton<TankDecorationLibrary>
{
public:
    std::vector<TankDecorationDefinition> m_TankDecorations;

    static void Reflect(Engine::Fields<TankDecorationLibrary>& f)
    {
        f.Field("m_TankDecorations", &TankDecorationLibrary::m_TankDecorations);
    }

    // Warns (for an index past the end) and throws an IndexError for an index outside the library.
    TankDecorationDefinition GetDecorationForIndex(int index) const;
    // A crate prize: a decoration with a colour the player does not own, weighted by
    // selectionWeighting times its number of colours. Fails when every colour is owned.
    TankDecorationDefinition SelectRandomLockedDecoration();
    int GetIndexForDecoration(const TankDecorationDefinition& item) const;
    int GetNumberOfDefinitions() const { return static_cast<int>(m_TankDecorations.size()); }
    int GetMaterialQuantityForIndex(int index) const;
    Engine::Material* GetMaterialForDecoration(int decorationIndex, int materialIndex) const;

protected:
    void Awake() override;

private:
    const TankDecorationDefinition& At(int index) const;

    std::vector<TankDecorationDefinition> m_TempList;
};
} // namespace Vostrel::Data
