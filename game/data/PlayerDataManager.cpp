/*
 * Owns the profile while the game runs: Awake loads it, the queries read it and the setters change
 * it. Currency, unlock, map and trial setters write the whole file at once through SaveData, while
 * SetSelectedMaterialForDecoration changes only memory and relies on a later save, at the latest
 * the one in OnDestroy. Lookups check the index against the profile's own lists, not the
 * libraries. Changes to currency are also announced through onCurrencyChanged.
 */
#include "data/PlayerDataManager.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "data/EncryptedJsonSaver.h"
#include "data/SaveRecovery.h"
#include "data/TankDecorationLibrary.h"
#include "data/TankLibrary.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"

#include <algorithm>
#include <limits>

ENGINE_REGISTER_COMPONENT(Vostrel::Data::PlayerDataManager, "PlayerDataManager");

namespace Vostrel::Data
{
namespace
{
// Without a library the count is 0, which makes a new profile's list empty and makes
// FitToLibraries leave the loaded one alone.
int NumberOfTanks()
{
    const TankLibrary* library = TankLibrary::s_Instance();
    return library ? library->GetNumberOfDefinitions() : 0;
}

int NumberOfDecorations()
{
    const TankDecorationLibrary* library = TankDecorationLibrary::s_Instance();
    return library ? library->GetNumberOfDefinitions() : 0;
}
} // namespace

void PlayerDataManager::Awake()
{
    // Keeps the profile's object alive across scene changes; the instance check below then deals
    // with the copy a reloaded scene brings.
    Engine::DontDestroyOnLoad(gameObject());
    Singleton::Awake();
    if (s_Instance() != this)
        return; // a second copy from a reloaded scene: destroyed, never loads or saves
    m_Saver = std::make_unique<EncryptedJsonSaver>();
    // The fresh profile comes first because a load that finds no file leaves the record untouched,
    // and this is then what the player starts with.
    m_Data = CreateFreshProfile();
    LoadOrSetAside(*m_Saver, m_Data);
    // Has to follow the load, since the saved lists may be shorter than the libraries now in use.
    m_Data.FitToLibraries(NumberOfTanks(), NumberOfDecorations());
}

DataStore PlayerDataManager::CreateFreshProfile() const
{
    if (!TankDecorationLibrary::s_Instance())
        Engine::Log::Error("No decoration library. Failed to init decoration size");
    if (!TankLibrary::s_Instance())
        Engine::Log::Error("No tank library. Failed to init unlocked tanks");
    return DataStore::NewProfile(NumberOfTanks(), NumberOfDecorations());
}

// Without a mixer none of the three volumes is applied.
void PlayerDataManager::Start()
{
    if (!m_AudioMixer)
    {
        Engine::Log::Error("Missing AudioMixer");
        return;
    }
    m_AudioMixer->SetFloat("MusicVolume", musicVolume());
    m_AudioMixer->SetFloat("SFXVolume", sfxVolume());
    m_AudioMixer->SetFloat("MasterVolume", masterVolume());
}

// Saves before the base class's teardown, and only as the instance, so a duplicate being destroyed
// does not write its own data over the save.
void PlayerDataManager::OnDestroy()
{
    if (s_Instance() == this)
        SaveData(); // keeps what only setters changed (name, selections, volumes)
    Singleton::OnDestroy();
}

void PlayerDataManager::SaveData()
{
    // The saver is created only in the copy that Awake accepted as the instance; any other has
    // none and writes nothing.
    if (!m_Saver)
        return;
    try
    {
        // Failures end here as a log entry, so a setter that saves still completes and its change
        // stays in memory.
        m_Saver->Save(m_Data);
    }
    catch (const std::exception& error)
    {
        Engine::Log::Error("[data] the profile could not be saved to " + m_Saver->Path().string() + " (" +
                           error.what() + "); the previous save is kept and the next save tries again");
    }
}

void PlayerDataManager::AddCurrency(int currencyToAdd)
{
    if (currencyToAdd < 0)
    {
        Engine::Log::Warning(
            "<color=red>Attempting to add negative currency. Please use RemoveCurrency for this.</color>");
        return;
    }
    // Summed in 64 bits because the int sum could overflow. Holding 2147483600 and adding 100
    // gives 2147483700, which is cut to 2147483647.
    const int64_t total = static_cast<int64_t>(m_Data.currency) + currencyToAdd;
    m_Data.currency = static_cast<int>(std::min<int64_t>(total, std::numeric_limits<int>::max()));
    SaveData();
    onCurrencyChanged(m_Data.currency);
}

void PlayerDataManager::RemoveCurrency(int currencyToRemove)
{
    if (currencyToRemove < 0)
    {
        Engine::Log::Warning(
            "<color=red>Attempting to remove negative currency. Please use AddCurrency for this.</color>");
        return;
    }
    // Stops at 0 without reporting a shortfall: removing 50 from 30 leaves 0. Callers that sell
    // something must compare the balance with the price first.
    m_Data.currency = std::max(m_Data.currency - currencyToRemove, 0);
    // Listeners run before the save here, whereas AddCurrency saves first.
    onCurrencyChanged(m_Data.currency);
    SaveData();
}

// An index outside the list reads as locked, while SetTankUnlocked throws for the same index.
bool PlayerDataManager::IsTankUnlocked(int index) const
{
    return index >= 0 && index < static_cast<int>(m_Data.unlockedTanks.size()) && m_Data.unlockedTanks[index];
}

void PlayerDataManager::SetTankUnlocked(int index, bool setUnlocked)
{
    if (index < 0 || index >= static_cast<int>(m_Data.unlockedTanks.size()))
        throw Engine::IndexError("Tank index invalid");
    m_Data.unlockedTanks[index] = setUnlocked;
    SaveData();
}

bool PlayerDataManager::IsDecorationUnlocked(int index) const
{
    return index >= 0 && index < static_cast<int>(m_Data.decorations.size()) &&
           m_Data.decorations[index].unlocked;
}

void PlayerDataManager::SetDecorationUnlocked(int index, bool setUnlocked)
{
    if (index < 0 || index >= static_cast<int>(m_Data.decorations.size()))
        throw Engine::IndexError("Tank index invalid");
    m_Data.decorations[index].unlocked = setUnlocked;
    SaveData();
}

// Looks only at the colours bought; the decoration's own unlocked flag plays no part.
bool PlayerDataManager::IsColourUnlockedForDecoration(int decorationIndex, int colourIndex) const
{
    if (decorationIndex < 0 || decorationIndex >= static_cast<int>(m_Data.decorations.size()))
        return false;
    const std::vector<int>& colours = m_Data.decorations[decorationIndex].availableColours;
    return std::find(colours.begin(), colours.end(), colourIndex) != colours.end();
}

void PlayerDataManager::SetDecorationColourUnlocked(int decorationIndex, int colourIndex, bool setUnlocked)
{
    // Acting only on a real change keeps each colour in the list once. An index outside the list
    // changes nothing, though the save below still runs.
    if (decorationIndex >= 0 && decorationIndex < static_cast<int>(m_Data.decorations.size()) &&
        IsColourUnlockedForDecoration(decorationIndex, colourIndex) != setUnlocked)
    {
        std::vector<int>& colours = m_Data.decorations[decorationIndex].availableColours;
        if (setUnlocked)
            colours.push_back(colourIndex);
        else
            colours.erase(std::remove(colours.begin(), colours.end(), colourIndex), colours.end());
    }
    SaveData();
}

// Returns the stored choice without checking that the colour is owned; -1 means there is no such
// decoration.
int PlayerDataManager::GetSelectedMaterialForDecoration(int decorationIndex) const
{
    if (decorationIndex < 0 || decorationIndex >= static_cast<int>(m_Data.decorations.size()))
        return -1;
    return m_Data.decorations[decorationIndex].selectedColourIndex;
}

// An index outside the list is ignored, and materialIndex is stored as given, so callers must pass
// a valid one.
void PlayerDataManager::SetSelectedMaterialForDecoration(int decorationIndex, int materialIndex)
{
    if (decorationIndex >= 0 && decorationIndex < static_cast<int>(m_Data.decorations.size()))
        m_Data.decorations[decorationIndex].selectedColourIndex = materialIndex;
}

int PlayerDataManager::GetNumberOfUnlockedColours(int decorationIndex) const
{
    if (decorationIndex < 0 || decorationIndex >= static_cast<int>(m_Data.decorations.size()))
        return 0;
    return static_cast<int>(m_Data.decorations[decorationIndex].availableColours.size());
}

// Takes the colours owned from the number of materials in the library: 5 materials with 2 owned
// leave 3 locked. Unlike the other counts it cannot answer without the library, so it throws, and
// DecorationHasLockedColours passes that on.
int PlayerDataManager::GetNumberOfLockedColours(int decorationIndex) const
{
    const TankDecorationLibrary* library = TankDecorationLibrary::s_Instance();
    if (!library)
        throw Engine::InvalidOperationError("GetNumberOfLockedColours needs the decoration library");
    return library->GetMaterialQuantityForIndex(decorationIndex) -
           GetNumberOfUnlockedColours(decorationIndex);
}

bool PlayerDataManager::DecorationHasLockedColours(int decorationIndex) const
{
    return GetNumberOfLockedColours(decorationIndex) > 0;
}

// Decided by colours alone: one locked colour on any library decoration makes it false. With no
// decorations in the library the loop does not run and the result is true.
bool PlayerDataManager::AreAllDecorationsUnlocked() const
{
    for (int d = 0; d < NumberOfDecorations(); ++d)
        if (DecorationHasLockedColours(d))
            return false;
    return true;
}

// Counts the achieved objectives over all recorded levels: true, false, true on one level and true
// on another make 3. Levels never recorded add nothing.
int PlayerDataManager::GetTotalMedalCount() const
{
    int medals = 0;
    for (const LevelData& level : m_Data.GetAllLevelData())
        medals += static_cast<int>(
            std::count(level.objectivesAchieved.begin(), level.objectivesAchieved.end(), true));
    return medals;
}

void PlayerDataManager::SetMapUnlocked(const std::string& mapId, bool setUnlocked)
{
    std::vector<std::string>& maps = m_Data.unlockedMultiplayerMaps;
    // The check keeps a map from being listed twice.
    if (setUnlocked && !IsMapUnlocked(mapId))
        maps.push_back(mapId);
    else if (!setUnlocked)
        maps.erase(std::remove(maps.begin(), maps.end(), mapId), maps.end());
    SaveData();
}

bool PlayerDataManager::IsMapUnlocked(const std::string& mapId) const
{
    const std::vector<std::string>& maps = m_Data.unlockedMultiplayerMaps;
    return std::find(maps.begin(), maps.end(), mapId) != maps.end();
}

void PlayerDataManager::SaveTempUnlockData(const std::string& tempUnlockId, int tempUnlockColour,
                                           Engine::App::DateTime unlockDate)
{
    m_Data.tempUnlockId = tempUnlockId;
    m_Data.tempUnlockColour = tempUnlockColour;
    // Stored as a UTC file time, which LoadUnlockTime turns back into a DateTime. The two
    // conversions must stay exact inverses, because DailyUnlockManager compares the day for
    // equality and any difference would end the trial.
    m_Data.tempUnlockDate = unlockDate.ToFileTimeUtc();
    SaveData();
}

Engine::App::DateTime PlayerDataManager::LoadUnlockTime() const
{
    return Engine::App::DateTime::FromFileTime(m_Data.tempUnlockDate);
}
} // namespace Vostrel::Data
