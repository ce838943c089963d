/*
 * Checks conversion between 100 ns ticks counted from 1601 and calendar dates, in UTC and in local
 * time. The fixture changes two process-wide settings, the TZ variable and the source of the
 * current time, and puts both back after a test. Tests choose a zone first, then build local
 * values, since the same fields give different ticks in different zones. Most expectations come
 * down to tick counts, which do not depend on the zone.
 */
#include "app/DateTime.h"
#include "core/Errors.h"

#include <ctime>
#include <gtest/gtest.h>
#include <optional>

using namespace Engine;
using namespace Engine::App;

namespace
{
// 2026-12-23 10:30 UTC: already 00:30 on the 24th in Kiritimati (UTC+14),
// still 02:30 on the 23rd in Los Angeles (UTC-8).
constexpr int64_t INSTANT = 134424954000000000;
// 18,000,000,000 ticks before INSTANT, which is 1800 s or the 30 minutes since local midnight.
constexpr int64_t KIRITIMATI_MIDNIGHT = 134424936000000000;  // 2026-12-24 00:00 +14 = 12-23 10:00 UTC
constexpr int64_t LOS_ANGELES_MIDNIGHT = 134424864000000000; // 2026-12-23 00:00 -8 = 12-23 08:00 UTC

class DateTimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copied into a string because later setenv calls may invalidate the pointer. An empty
        // optional records that TZ was unset, which differs from set but empty.
        if (const char* tz = std::getenv("TZ"))
            m_OldTz = tz;
    }
    void TearDown() override
    {
        // The manual clock captures this fixture, so it must be dropped before the fixture is
        // destroyed.
        DateTime::SetNowSource(nullptr);
        if (m_OldTz)
            ::setenv("TZ", m_OldTz->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // tzset makes the C library read the changed TZ; without it local conversions may keep using
    // the previous zone.
    static void Zone(const char* tz)
    {
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    // A clock the test moves by hand.
    int64_t m_Now = INSTANT;
    void UseManualClock()
    {
        // Reads m_Now at call time, so a test can move the clock after installing it.
        DateTime::SetNowSource([this] { return m_Now; });
    }

private:
    std::optional<std::string> m_OldTz;
};
} // namespace

TEST_F(DateTimeTest, FileTimeEpochs)
{
    EXPECT_EQ(DateTime().ToFileTimeUtc(), 0);
    DateTime start = DateTime::FromFileTimeUtc(0);
    EXPECT_EQ(start.Year(), 1601);
    EXPECT_EQ(start.Month(), 1);
    EXPECT_EQ(start.Day(), 1);
    EXPECT_EQ(start.Hour(), 0);
    // 11,644,473,600 seconds lie between the start of 1601 and the start of 1970, at ten million
    // ticks each.
    EXPECT_EQ(DateTime::Utc(1970, 1, 1).ToFileTimeUtc(), 116444736000000000);
    EXPECT_EQ(DateTime::Utc(2026, 12, 23, 10, 30).ToFileTimeUtc(), INSTANT);
    EXPECT_EQ(DateTime::FromFileTimeUtc(INSTANT).ToIsoString(), "2026-12-23T10:30:00Z");
    // Sub-second ticks survive the trip both ways.
    EXPECT_EQ(DateTime::FromFileTime(INSTANT + 1234567).ToUtc().ToFileTimeUtc(), INSTANT + 1234567);
}

TEST_F(DateTimeTest, LocalCalendarFollowsTheZoneAcrossTheDateLine)
{
    struct Case
    {
        const char* zone;
        int day, hour;
        int64_t midnight;
        const char* iso;
    };
    // One instant, three local days or hours. The UTC midnight is INSTANT less 10 h 30 min; a UTC
    // local time prints +00:00, while a UTC value prints Z.
    const Case cases[] = {
        {"Pacific/Kiritimati", 24, 0, KIRITIMATI_MIDNIGHT, "2026-12-24T00:30:00+14:00"},
        {"America/Los_Angeles", 23, 2, LOS_ANGELES_MIDNIGHT, "2026-12-23T02:30:00-08:00"},
        {"UTC", 23, 10,
         INSTANT - 10 * 3600 * DateTime::TICKS_PER_SECOND - 30 * 60 * DateTime::TICKS_PER_SECOND,
         "2026-12-23T10:30:00+00:00"},
    };
    UseManualClock();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.zone);
        Zone(c.zone);
        DateTime local = DateTime::FromFileTime(INSTANT);
        EXPECT_EQ(local.Day(), c.day);
        EXPECT_EQ(local.Hour(), c.hour);
        EXPECT_EQ(local.ToIsoString(), c.iso);
        EXPECT_EQ(local.Date().ToFileTimeUtc(), c.midnight);
        EXPECT_EQ(DateTime::Today().ToFileTimeUtc(), c.midnight);
        // A local midnight stored as a file time and read back is still that midnight.
        EXPECT_EQ(DateTime::FromFileTime(DateTime::Today().ToFileTimeUtc()), DateTime::Today());
        EXPECT_EQ(DateTime::Local(2026, 12, c.day).ToFileTimeUtc(), c.midnight);
        // The UTC view of the same instant does not move with the zone.
        EXPECT_EQ(DateTime::UtcNow().Day(), 23);
        EXPECT_EQ(DateTime::UtcNow().Hour(), 10);
    }
}

TEST_F(DateTimeTest, MidnightRollsOverOneMinuteAfter2359)
{
    Zone("Pacific/Kiritimati");
    // The zone has to be set before this line, as Local turns the wall time into ticks using the
    // current zone.
    m_Now = DateTime::Local(2026, 12, 24, 23, 59).ToFileTimeUtc();
    UseManualClock();
    DateTime unlockDay = DateTime::Today();
    EXPECT_EQ(unlockDay, DateTime::Local(2026, 12, 24));
    // 23:59:59, the last second of the day; one more second reaches 00:00 on the 25th.
    m_Now += 59 * DateTime::TICKS_PER_SECOND;
    EXPECT_EQ(DateTime::Today(), unlockDay);
    m_Now += 1 * DateTime::TICKS_PER_SECOND;
    EXPECT_NE(DateTime::Today(), unlockDay);
    EXPECT_EQ(DateTime::Today(), unlockDay.AddDays(1));
    // The never-set date (file time 0) is never today.
    EXPECT_NE(DateTime::FromFileTime(0).Date(), DateTime::Today());
}

TEST_F(DateTimeTest, DayArithmeticUsesCalendarDays)
{
    Zone("America/Los_Angeles");
    // Clocks go forward on 2026-03-08: that local day is 23 hours long.
    DateTime before = DateTime::Local(2026, 3, 8);
    // Adding a fixed 24 hours would land on 01:00 on the 9th. Moving the calendar date lands on
    // midnight, 23 hours later.
    DateTime after = before.AddDays(1);
    EXPECT_EQ(after, DateTime::Local(2026, 3, 9));
    EXPECT_EQ(after.ToFileTimeUtc() - before.ToFileTimeUtc(), 23 * 3600 * DateTime::TICKS_PER_SECOND);
    EXPECT_EQ(after.AddDays(-1), before);
    // Month and year ends roll over; wall time is kept.
    DateTime lateNight = DateTime::Local(2026, 12, 31, 22, 15).AddDays(1);
    EXPECT_EQ(lateNight.Year(), 2027);
    EXPECT_EQ(lateNight.Month(), 1);
    EXPECT_EQ(lateNight.Day(), 1);
    EXPECT_EQ(lateNight.Hour(), 22);
    EXPECT_EQ(DateTime::Utc(2024, 2, 28).AddDays(1).Day(), 29);
    EXPECT_EQ(DateTime::Utc(2026, 1, 1).AddSeconds(-1).ToIsoString(), "2025-12-31T23:59:59Z");
}

TEST_F(DateTimeTest, RejectsImpossibleDates)
{
    // 2026 is no leap year, April has 30 days, months run from 1 to 12, and 1500 lies before the
    // 1601 epoch.
    for (auto [y, m, d] :
         {std::tuple{2026, 2, 29}, {2026, 4, 31}, {2026, 13, 1}, {2026, 0, 10}, {1500, 1, 1}})
    {
        SCOPED_TRACE(std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d));
        EXPECT_THROW(DateTime::Utc(y, m, d), ArgumentError);
    }
    EXPECT_NO_THROW(DateTime::Utc(2024, 2, 29));
}
