#include "data/PlayerDataManager.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "data/TankDecorationLibrary.h"
#include "data/TankLibrary.h"
#include "scene/ComponentRegistry.h"

#include <algorithm>

namespace Vostrel::Data
{
ENGINE_REGISTER_COMPONENT(Vostrel::Data::PlayerDataManager, "PlayerDataManager");

void PlayerDataManager::Awake()
{
    Singleton::Awake();
    // A fresh profile owns the first tank and the first decoration; the libraries register first.
    TankLibrary* tanks = TankLibrary::s_Instance();
    m_UnlockedTanks.assign(tanks ? static_cast<size_t>(tanks->GetNumberOfDefinitions()) : 0, false);
    if (!m_UnlockedTanks.empty())
        m_UnlockedTanks[0] = true;
    TankDecorationLibrary* decorations = TankDecorationLibrary::s_Instance();
    m_Decorations.assign(decorations ? static_cast<size_t>(decorations->GetNumberOfDefinitions()) : 0, {});
    if (!m_Decorations.empty())
        m_Decorations[0].unlocked = true;
}

void PlayerDataManager::AddCurrency(int currencyToAdd)
{
    if (currencyToAdd < 0)
    {
        Engine::Log::Warning(
            "<color=red>Attempting to add negative currency. Please use RemoveCurrency for this.</color>");
        return;
    }
    m_Currency += currencyToAdd;
    onCurrencyChanged(m_Currency);
}

bool PlayerDataManager::IsTankUnlocked(int index) const
{
    return index >= 0 && index < static_cast<int>(m_UnlockedTanks.size()) &&
           m_UnlockedTanks[static_cast<size_t>(index)];
}

void PlayerDataManager::SetTankUnlocked(int index, bool setUnlocked)
{
    if (index < 0 || index >= static_cast<int>(m_UnlockedTanks.size()))
        throw Engine::IndexError("Tank index invalid");
    m_UnlockedTanks[static_cast<size_t>(index)] = setUnlocked;
}

PlayerDataManager::DecorationData* PlayerDataManager::Decoration(int index)
{
    return index >= 0 && index < static_cast<int>(m_Decorations.size())
               ? &m_Decorations[static_cast<size_t>(index)]
               : nullptr;
}

const PlayerDataManager::DecorationData* PlayerDataManager::Decoration(int index) const
{
    return const_cast<PlayerDataManager*>(this)->Decoration(index);
}

bool PlayerDataManager::IsColourUnlockedForDecoration(int decorationIndex, int colourIndex) const
{
    const DecorationData* d = Decoration(decorationIndex);
    return d && std::find(d->availableColours.begin(), d->availableColours.end(), colourIndex) !=
                    d->availableColours.end();
}

void PlayerDataManager::SetDecorationColourUnlocked(int decorationIndex, int colourIndex, bool setUnlocked)
{
    DecorationData* d = Decoration(decorationIndex);
    if (!d || IsColourUnlockedForDecoration(decorationIndex, colourIndex) == setUnlocked)
        return;
    if (setUnlocked)
        d->availableColours.push_back(colourIndex);
    else
        std::erase(d->availableColours, colourIndex);
}

int PlayerDataManager::GetSelectedMaterialForDecoration(int decorationIndex) const
{
    const DecorationData* d = Decoration(decorationIndex);
    return d ? d->selectedColourIndex : -1;
}

void PlayerDataManager::SetSelectedMaterialForDecoration(int decorationIndex, int materialIndex)
{
    if (DecorationData* d = Decoration(decorationIndex))
        d->selectedColourIndex = materialIndex;
}

int PlayerDataManager::GetNumberOfUnlockedColours(int decorationIndex) const
{
    const DecorationData* d = Decoration(decorationIndex);
    return d ? static_cast<int>(d->availableColours.size()) : 0;
}

int PlayerDataManager::GetNumberOfLockedColours(int decorationIndex) const
{
    TankDecorationLibrary* library = TankDecorationLibrary::s_Instance();
    int total = library ? library->GetMaterialQuantityForIndex(decorationIndex) : 0;
    return total - GetNumberOfUnlockedColours(decorationIndex);
}
} // namespace Vostrel::Data
