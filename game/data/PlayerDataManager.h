#pragma once
// The player's profile for the whole run: loaded from the save when the manager is created,
// offered through typed operations, saved after each change that matters and once more when
// the program ends. Property setters change memory only.
#include "app/DateTime.h"
#include "audio/AudioMixer.h"
#include "core/Event.h"
#include "data/DataStore.h"
#include "data/IDataSaver.h"
#include "match/utilities/Singleton.h"
#include "scene/RefFields.h"

#include <memory>
#include <string>

namespace Vostrel::Data
{
class PlayerDataManager : public Utilities::Singleton<PlayerDataManager>
{
public:
    Engine::Ref<Engine::AudioMixer> m_AudioMixer;

    int currency() const { return m_Data.currency; }
    int selectedTank() const { return m_Data.selectedTank; }
    void SetSelectedTank(int index) { m_Data.selectedTank = index; }
    int selectedDecoration() const { return m_Data.selectedDecoration; }
    void SetSelectedDecoration(int index) { m_Data.selectedDecoration = index; }
    const std::string& playerName() const { return m_Data.playerName; }
    void SetPlayerName(std::string name) { m_Data.playerName = std::move(name); }
    float masterVolume() const { return m_Data.settingsData.masterVolume; }
    void SetMasterVolume(float decibels) { m_Data.settingsData.masterVolume = decibels; }
    float musicVolume() const { return m_Data.settingsData.musicVolume; }
    void SetMusicVolume(float decibels) { m_Data.settingsData.musicVolume = decibels; }
    float sfxVolume() const { return m_Data.settingsData.sfxVolume; }
    void SetSfxVolume(float decibels) { m_Data.settingsData.sfxVolume = decibels; }
    float thumbstickSize() const { return m_Data.settingsData.thumbstickSize; }
    void SetThumbstickSize(float size) { m_Data.settingsData.thumbstickSize = size; }
    bool isLeftyMode() const { return m_Data.settingsData.isLeftyMode; }
    void SetLeftyMode(bool lefty) { m_Data.settingsData.isLeftyMode = lefty; }
    int lastLevelSelected() const { return m_LastLevelSelected; }
    void SetLastLevelSelected(int index) { m_LastLevelSelected = index; }

    // Raised with the new gear total.
    Engine::Event<int> onCurrencyChanged;

    // Writes the record; a failed save is logged, the game carries on and the next save retries.
    void SaveData();

    bool CanPlayerAffordPurchase(int cost) const { return m_Data.currency >= cost; }
    // Negative amounts are refused with a log line. The total stops at the largest int.
    void AddCurrency(int currencyToAdd);
    void RemoveCurrency(int currencyToRemove);

    bool IsTankUnlocked(int index) const;
    // IndexError "Tank index invalid" outside the tank list; nothing changes then.
    void SetTankUnlocked(int index, bool setUnlocked);
    bool IsDecorationUnlocked(int index) const;
    void SetDecorationUnlocked(int index, bool setUnlocked);
    bool IsColourUnlockedForDecoration(int decorationIndex, int colourIndex) const;
    // Saves in every case, a bad index included.
    void SetDecorationColourUnlocked(int decorationIndex, int colourIndex, bool setUnlocked);
    int GetSelectedMaterialForDecoration(int decorationIndex) const;
    void SetSelectedMaterialForDecoration(int decorationIndex, int materialIndex);
    int GetNumberOfUnlockedColours(int decorationIndex) const;
    // decorationIndex must be a valid library index.
    int GetNumberOfLockedColours(int decorationIndex) const;
    bool DecorationHasLockedColours(int decorationIndex) const;
    bool AreAllDecorationsUnlocked() const;

    LevelData& GetLevelData(const std::string& id) { return m_Data.GetLevelData(id); }
    int GetTotalMedalCount() const;

    void SetMapUnlocked(const std::string& mapId, bool setUnlocked);
    bool IsMapUnlocked(const std::string& mapId) const;

    void SaveTempUnlockData(const std::string& tempUnlockId, int tempUnlockColour,
                            Engine::App::DateTime unlockDate);
    Engine::App::DateTime LoadUnlockTime() const;
    const std::string& GetLastUnlockId() const { return m_Data.tempUnlockId; }
    int GetLastUnlockColour() const { return m_Data.tempUnlockColour; }

    static void Reflect(Engine::Fields<PlayerDataManager>& f)
    {
        f.Field("m_AudioMixer", &PlayerDataManager::m_AudioMixer);
    }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    DataStore CreateFreshProfile() const;

    DataStore m_Data;
    std::unique_ptr<IDataSaver> m_Saver;
    int m_LastLevelSelected = -1;
};
} // namespace Vostrel::Data
