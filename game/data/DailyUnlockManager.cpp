/*
 * Keeps the current trial in memory and mirrors it in the saved profile. Start reads back the day,
 * item and colour that an earlier SetDailyUnlock stored there. The item and colour are not erased
 * when the trial ends; the queries go through IsUnlockActive, which compares days, so an old trial
 * simply stops matching.
 */
#include "data/DailyUnlockManager.h"

#include "core/Log.h"
#include "data/PlayerDataManager.h"
#include "scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(Vostrel::Data::DailyUnlockManager, "DailyUnlockManager");

namespace Vostrel::Data
{
using Engine::App::DateTime;

void DailyUnlockManager::Start()
{
    PlayerDataManager* profile = PlayerDataManager::s_Instance();
    if (!profile)
    {
        Engine::Log::Warning(
            "[data] DailyUnlockManager found no PlayerDataManager; no trial unlock is known");
        // Leaves m_Initialized false, so IsInitialized tells callers that no saved trial was read.
        return;
    }
    m_UnlockDay = profile->LoadUnlockTime();
    m_TempUnlockId = profile->GetLastUnlockId();
    m_TempUnlockColour = profile->GetLastUnlockColour();
    m_Initialized = true;
}

void DailyUnlockManager::SetDailyUnlock(const std::string& itemId, int itemColour)
{
    // Memory is updated before the profile is looked up, so the trial also works in a run without
    // one, just unsaved.
    m_UnlockDay = DateTime::Today();
    m_TempUnlockId = itemId;
    m_TempUnlockColour = itemColour;
    if (PlayerDataManager* profile = PlayerDataManager::s_Instance())
        profile->SaveTempUnlockData(itemId, itemColour, m_UnlockDay);
    else
        Engine::Log::Warning("[data] no PlayerDataManager: the trial unlock of " + itemId + " is not saved");
}

bool DailyUnlockManager::IsUnlockActive() const
{
    // The test is equality, not a range, so a clock set back to an earlier day ends the trial too.
    return DateTime::Today() == m_UnlockDay;
}

bool DailyUnlockManager::IsItemTempUnlocked(const std::string& itemId) const
{
    return IsUnlockActive() && itemId == m_TempUnlockId;
}

int DailyUnlockManager::GetTempUnlockedColour() const
{
    return IsUnlockActive() ? m_TempUnlockColour : -1;
}
} // namespace Vostrel::Data
