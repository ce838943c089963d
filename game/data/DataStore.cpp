/*
 * Builds the profile record, fits it to the item libraries and converts level progress between its
 * two forms. In play the progress sits in a deque, with an index from level id to position. Only
 * the plain levels list is reflected, so LevelDataSerialize copies the deque into it and
 * LevelDataDeserialize rebuilds deque and index from it. Deque and index must change together;
 * between loads entries are only appended, which keeps the stored positions right.
 */
#include "data/DataStore.h"

#include <algorithm>

namespace Vostrel::Data
{
void DataStore::Reflect(Engine::Fields<DataStore>& f)
{
    f.Field("selectedTank", &DataStore::selectedTank)
        .Field("selectedDecoration", &DataStore::selectedDecoration)
        .Field("currency", &DataStore::currency)
        .Field("unlockedTanks", &DataStore::unlockedTanks)
        .Field("playerName", &DataStore::playerName)
        .Field("decorations", &DataStore::decorations)
        .Field("levels", &DataStore::levels)
        .Field("settingsData", &DataStore::settingsData)
        .Field("unlockedMultiplayerMaps", &DataStore::unlockedMultiplayerMaps)
        .Field("tempUnlockDate", &DataStore::tempUnlockDate)
        .Field("tempUnlockId", &DataStore::tempUnlockId)
        .Field("tempUnlockColour", &DataStore::tempUnlockColour);
}

DataStore DataStore::NewProfile(int numberOfTanks, int numberOfDecorations)
{
    DataStore data;
    // Clamped before the cast, because a negative count turned into size_t would ask for a huge
    // list.
    data.unlockedTanks.assign(static_cast<size_t>(std::max(numberOfTanks, 0)), false);
    data.decorations.assign(static_cast<size_t>(std::max(numberOfDecorations, 0)), DecorationData{});
    if (!data.decorations.empty())
        data.decorations[0].unlocked = true;
    if (!data.unlockedTanks.empty())
        data.unlockedTanks[0] = true;
    return data;
}

LevelData& DataStore::GetLevelData(const std::string& id)
{
    if (auto it = m_LevelIndex.find(id); it != m_LevelIndex.end())
        return m_LevelsDictionary[it->second];
    // The size before the push is the new entry's position: with two levels recorded, the third
    // gets index 2. Swapping these two lines would store an index one too high.
    m_LevelIndex.emplace(id, m_LevelsDictionary.size());
    m_LevelsDictionary.push_back(LevelData{id, {}});
    return m_LevelsDictionary.back();
}

std::vector<LevelData> DataStore::GetAllLevelData() const
{
    return {m_LevelsDictionary.begin(), m_LevelsDictionary.end()};
}

// Counts come from the libraries, and a count of 0 changes neither list nor selection. For
// example, with 5 tanks and a save that lists 3, two locked entries are added, and a selectedTank
// of 7 becomes 0.
void DataStore::FitToLibraries(int numberOfTanks, int numberOfDecorations)
{
    // A list that was empty gets the first entry owned, as a new profile has it.
    const bool noTanks = unlockedTanks.empty();
    // The size is cast to int to keep the comparison signed, so a negative count never reaches
    // resize.
    if (numberOfTanks > static_cast<int>(unlockedTanks.size()))
        unlockedTanks.resize(static_cast<size_t>(numberOfTanks), false);
    if (noTanks && !unlockedTanks.empty())
        unlockedTanks[0] = true;

    const bool noDecorations = decorations.empty();
    if (numberOfDecorations > static_cast<int>(decorations.size()))
        decorations.resize(static_cast<size_t>(numberOfDecorations));
    if (noDecorations && !decorations.empty())
        decorations[0].unlocked = true;

    if (numberOfTanks > 0 && (selectedTank < 0 || selectedTank >= numberOfTanks))
        selectedTank = 0;
    if (numberOfDecorations > 0 && (selectedDecoration < 0 || selectedDecoration >= numberOfDecorations))
        selectedDecoration = 0;
    if (currency < 0)
        currency = 0;
}

void DataStore::LevelDataSerialize()
{
    levels = GetAllLevelData();
}

void DataStore::LevelDataDeserialize()
{
    // Clearing the deque is what ends the life of references from GetLevelData. For the ids a, b,
    // a the loop leaves a at position 0 with the progress of the third entry, and b at position 1.
    m_LevelsDictionary.clear();
    m_LevelIndex.clear();
    for (LevelData& level : levels)
    {
        // A repeated id (a hand-edited file) keeps its first place and its last progress.
        if (auto it = m_LevelIndex.find(level.id); it != m_LevelIndex.end())
            m_LevelsDictionary[it->second] = std::move(level);
        else
        {
            // The id is copied into the index before the level is moved from on the next line.
            m_LevelIndex.emplace(level.id, m_LevelsDictionary.size());
            m_LevelsDictionary.push_back(std::move(level));
        }
    }
    // The entries have been moved from, so nothing useful is left in them.
    levels.clear();
}
} // namespace Vostrel::Data
