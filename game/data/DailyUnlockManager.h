#pragma once
// The day-long trial of one locked item: set for today, it lasts until the next local midnight.
#include "app/DateTime.h"
#include "match/utilities/Singleton.h"

#include <string>

namespace Vostrel::Data
{
class DailyUnlockManager : public Utilities::Singleton<DailyUnlockManager>
{
public:
    // A new trial replaces the previous one; the profile saves it.
    void SetDailyUnlock(const std::string& itemId, int itemColour);
    // Today's local midnight is exactly the trial's day: it ends at the first frame after midnight.
    bool IsUnlockActive() const;
    bool IsInitialized() const { return m_Initialized; }
    bool IsItemTempUnlocked(const std::string& itemId) const;
    // The trial's colour while it lasts, else -1.
    int GetTempUnlockedColour() const;

protected:
    void Start() override;

private:
    std::string m_TempUnlockId;
    int m_TempUnlockColour = -1;
    Engine::App::DateTime m_UnlockDay;
    bool m_Initialized = false;
};
} // namespace Vostrel::Data
