// The day-long trial unlock under an injected clock and time zone: when a trial ends, what a
// fresh profile answers, replacing a trial, and trials across a restart.
#include "ProfileWorld.h"
#include "app/DateTime.h"
#include "data/DailyUnlockManager.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>

using namespace Vostrel::Data;
using namespace Vostrel::Testing;
using Engine::App::DateTime;

namespace
{
// Runs the profile world with a clock and a time zone that the test sets itself, so the end of a
// day can be reached without waiting. Both are process-wide settings, which TearDown has to put
// back.
class DailyUnlock : public ProfileWorld
{
protected:
    void SetUp() override
    {
        ProfileWorld::SetUp();
        const char* zone = std::getenv("TZ");
        // Copied into a string because a later setenv may invalidate the pointer from getenv;
        // nullopt keeps "not set" apart from "set to empty".
        m_SavedZone = zone ? std::optional<std::string>(zone) : std::nullopt;
        SetZone("UTC0");
        // The source reads m_Now at each call, so SetNow moves the clock of a running world. It
        // captures this fixture and therefore must not outlive it.
        DateTime::SetNowSource([this] { return m_Now; });
        WriteMenu(std::string(MENU_LIBRARIES) + R"(, {"type": "PlayerDataManager"})",
                  R"({"name": "Daily", "components": [{"type": "DailyUnlockManager"}]})");
    }
    void TearDown() override
    {
        ProfileWorld::TearDown();
        // Drops the source that points into this fixture, after the base TearDown has finished
        // with the world that may still ask for the time.
        DateTime::SetNowSource(nullptr);
        if (m_SavedZone)
            ::setenv("TZ", m_SavedZone->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // Changing TZ alone is not enough: tzset makes the C library take up the new value.
    static void SetZone(const char* zone)
    {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Local wall time in the zone in force.
    void SetNow(int year, int month, int day, int hour, int minute, int second = 0)
    {
        // The conversion uses the zone in force at this moment, so SetZone has to come before
        // SetNow; a later zone change keeps the instant but alters its local reading.
        m_Now = DateTime::Local(year, month, day, hour, minute, second).ToFileTimeUtc();
    }
    DailyUnlockManager& daily() { return *DailyUnlockManager::s_Instance(); }

    int64_t m_Now = 0;
    std::optional<std::string> m_SavedZone;
};

struct Moment
{
    int year, month, day, hour, minute, second;
};
} // namespace

TEST_F(DailyUnlock, ATrialLastsUntilTheNextLocalMidnight)
{
    struct Case
    {
        const char* name;
        const char* zone;
        Moment set;
        Moment check;
        bool active;
    };
    // CET-1 is POSIX notation for one hour ahead of UTC, so 00:30 on the 25th is 23:30 UTC on the
    // 24th. A trial bound to the UTC day would end at 01:00 local time, yet it must hold until
    // 23:59:59. The last case checks the day before the trial was set: an earlier day ends it too,
    // so testing for "not yet past the end" would not do.
    const std::vector<Case> cases = {
        {"a minute before midnight, still that day",
         "UTC0",
         {2026, 12, 24, 23, 59, 0},
         {2026, 12, 24, 23, 59, 59},
         true},
        {"set at 23:59, gone at 00:00", "UTC0", {2026, 12, 24, 23, 59, 0}, {2026, 12, 25, 0, 0, 0}, false},
        {"the local day, not the UTC day",
         "CET-1",
         {2026, 12, 25, 0, 30, 0},
         {2026, 12, 25, 23, 59, 59},
         true},
        {"a zone ahead of UTC ends at its own midnight",
         "CET-1",
         {2026, 12, 25, 0, 30, 0},
         {2026, 12, 26, 0, 0, 0},
         false},
        {"a 23-hour day keeps its trial to the end",
         "CET-1CEST,M3.5.0,M10.5.0/3",
         {2026, 3, 29, 0, 10, 0},
         {2026, 3, 29, 23, 59, 0},
         true},
        {"a clock put back to yesterday", "UTC0", {2026, 12, 24, 8, 0, 0}, {2026, 12, 23, 23, 0, 0}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetZone(c.zone);
        SetNow(c.set.year, c.set.month, c.set.day, c.set.hour, c.set.minute, c.set.second);
        Boot();
        daily().SetDailyUnlock("hat", 2);
        // Checked at the moment of setting, so that a false after the clock moves comes from the
        // time and not from a trial that was never stored.
        EXPECT_TRUE(daily().IsUnlockActive());
        SetNow(c.check.year, c.check.month, c.check.day, c.check.hour, c.check.minute, c.check.second);
        EXPECT_EQ(daily().IsUnlockActive(), c.active);
        EXPECT_EQ(daily().IsItemTempUnlocked("hat"), c.active);
        EXPECT_EQ(daily().GetTempUnlockedColour(), c.active ? 2 : -1);
        Stop();
    }
}

TEST_F(DailyUnlock, AFreshProfileHasNoTrial)
{
    SetNow(2026, 12, 24, 12, 0);
    Boot();
    EXPECT_TRUE(daily().IsInitialized());
    EXPECT_FALSE(daily().IsUnlockActive());
    EXPECT_EQ(daily().GetTempUnlockedColour(), -1) << "the stored colour 0 does not count";
    EXPECT_FALSE(daily().IsItemTempUnlocked(""));
}

TEST_F(DailyUnlock, ANewTrialReplacesTheOneBeforeAndIsSaved)
{
    SetNow(2026, 12, 24, 12, 0);
    Boot();
    // The colour -1 is also the answer when no trial runs, so this test tells the trials apart by
    // their ids.
    daily().SetDailyUnlock("trooper", -1);
    EXPECT_TRUE(daily().IsItemTempUnlocked("trooper"));
    daily().SetDailyUnlock("oasis", -1);
    EXPECT_FALSE(daily().IsItemTempUnlocked("trooper"));
    EXPECT_TRUE(daily().IsItemTempUnlocked("oasis"));
    EXPECT_FALSE(daily().IsItemTempUnlocked("Oasis")) << "ids compare exactly";
    const DataStore saved = Saved();
    EXPECT_EQ(saved.tempUnlockId, "oasis");
    EXPECT_EQ(saved.tempUnlockColour, -1);
    // The stored date is the local midnight that began the day, not the 12:00 at which the trial
    // was set.
    EXPECT_EQ(saved.tempUnlockDate, DateTime::Local(2026, 12, 24).ToFileTimeUtc());
}

TEST_F(DailyUnlock, ATrialSurvivesARestartAndEndsWithItsDay)
{
    SetZone("CET-1");
    SetNow(2026, 12, 24, 9, 0);
    Boot();
    daily().SetDailyUnlock("hat", 1);
    // The clock moves before the restart, so the new manager judges the loaded trial at the later
    // time.
    SetNow(2026, 12, 24, 21, 0);
    Restart();
    EXPECT_TRUE(daily().IsInitialized());
    EXPECT_TRUE(daily().IsItemTempUnlocked("hat"));
    EXPECT_EQ(daily().GetTempUnlockedColour(), 1);
    // One second past midnight in CET is still 23:00:01 UTC on the 24th, so the loaded trial must
    // also be judged by the local day.
    SetNow(2026, 12, 25, 0, 0, 1);
    Restart();
    EXPECT_FALSE(daily().IsItemTempUnlocked("hat"));
    EXPECT_EQ(daily().GetTempUnlockedColour(), -1);
}
