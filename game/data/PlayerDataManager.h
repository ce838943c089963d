#pragma once
// The player's profile: gears, owned tanks and decoration colours, current selections.
// This holds the profile in memory; loading and saving the file come with the save storage.
#include "core/Event.h"
#include "match/utilities/Singleton.h"

#include <string>
#include <vector>

namespace Vostrel::Data
{
class PlayerDataManager : public Utilities::Singleton<PlayerDataManager>
{
public:
    static inline const std::string s_DefaultName = "Player";

    Engine::Event<int> onCurrencyChanged;

    int currency() const { return m_Currency; }
    int selectedTank() const { return m_SelectedTank; }
    void SetSelectedTank(int index) { m_SelectedTank = index; }
    int selectedDecoration() const { return m_SelectedDecoration; }
    void SetSelectedDecoration(int index) { m_SelectedDecoration = index; }
    const std::string& playerName() const { return m_PlayerName; }
    void SetPlayerName(std::string name) { m_PlayerName = std::move(name); }

    // A negative amount is refused with a warning.
    void AddCurrency(int currencyToAdd);
    bool IsTankUnlocked(int index) const;
    void SetTankUnlocked(int index, bool setUnlocked);
    bool IsColourUnlockedForDecoration(int decorationIndex, int colourIndex) const;
    void SetDecorationColourUnlocked(int decorationIndex, int colourIndex, bool setUnlocked);
    // -1 for a decoration index outside the profile.
    int GetSelectedMaterialForDecoration(int decorationIndex) const;
    void SetSelectedMaterialForDecoration(int decorationIndex, int materialIndex);
    int GetNumberOfUnlockedColours(int decorationIndex) const;
    // The decoration's colours in the library minus the owned ones.
    int GetNumberOfLockedColours(int decorationIndex) const;

protected:
    void Awake() override;

private:
    struct DecorationData
    {
        bool unlocked = false;
        std::vector<int> availableColours;
        int selectedColourIndex = 0;
    };
    DecorationData* Decoration(int index);
    const DecorationData* Decoration(int index) const;

    int m_Currency = 0;
    int m_SelectedTank = 0;
    int m_SelectedDecoration = 0;
    std::string m_PlayerName = s_DefaultName;
    std::vector<bool> m_UnlockedTanks;
    std::vector<DecorationData> m_Decorations;
};
} // namespace Vostrel::Data
