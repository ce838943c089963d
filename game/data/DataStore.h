#pragma once
// The saved profile. Its field names are the keys of the save file, in this order.
#include "core/Fields.h"
#include "data/DecorationData.h"
#include "data/LevelData.h"
#include "data/SettingsData.h"

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vostrel::Data
{
class DataStore
{
public:
    static inline const std::string s_DefaultName = "Player";

    int selectedTank = 0;
    int selectedDecoration = 0;
    int currency = 0;
    std::vector<bool> unlockedTanks;
    std::string playerName = s_DefaultName;
    std::vector<DecorationData> decorations;
    std::vector<LevelData> levels; // only filled while the record is written
    SettingsData settingsData;
    std::vector<std::string> unlockedMultiplayerMaps;
    int64_t tempUnlockDate = 0; // local midnight starting the trial's day, as a UTC file time
    std::string tempUnlockId;
    int tempUnlockColour = 0;

    // A new profile sized to the libraries: one entry per tank and decoration, the first of each owned.
    static DataStore NewProfile(int numberOfTanks, int numberOfDecorations);

    // Entry for the level, created empty when the level has none yet. The reference stays valid
    // until the record is replaced by a load.
    LevelData& GetLevelData(const std::string& id);
    std::vector<LevelData> GetAllLevelData() const;

    // Makes a loaded record usable with the libraries of this build: lists shorter than a library
    // gain fresh entries (never cut, so older saves can still buy new items), a selection outside
    // its library goes back to 0 and a negative gear count reads 0.
    void FitToLibraries(int numberOfTanks, int numberOfDecorations);

    void OnBeforeSerialize() { LevelDataSerialize(); }
    void OnAfterDeserialize() { LevelDataDeserialize(); }

    static void Reflect(Engine::Fields<DataStore>& f);

private:
    void LevelDataSerialize();
    void LevelDataDeserialize();

    // Level progress by id, in the order levels were first recorded. A deque, so that
    // references handed out by GetLevelData survive new entries.
    std::deque<LevelData> m_LevelsDictionary;
    std::unordered_map<std::string, size_t> m_LevelIndex;
};
} // namespace Vostrel::Data
