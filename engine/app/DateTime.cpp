/*
 * Converts between a count of 100-nanosecond ticks and calendar fields by way of Unix seconds and
 * the C library. Reading goes through ToUnix() and Fields(); building goes through FromFields()
 * and FromUnix(). Because struct tm has no fraction, the ticks below a second travel separately as
 * subTicks. The kind picks the local or UTC functions and never changes the stored instant. The
 * only shared state here is the replaceable clock, guarded by s_NowMutex.
 */
#include "app/DateTime.h"

#include "core/Errors.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace Engine::App
{
namespace
{
std::mutex s_NowMutex;
std::function<int64_t()> s_NowSource;

// Rounds down where plain division rounds towards zero: -1 / 10'000'000 gives 0, less 1 for the
// remainder with differing signs, so -1.
int64_t FloorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

struct Split
{
    time_t seconds;   // Unix seconds
    int64_t subTicks; // 0 .. TICKS_PER_SECOND-1
};

// Flooring keeps subTicks non-negative before 1970: one tick before the epoch becomes second -1
// with subTicks 9'999'999.
Split ToUnix(int64_t fileTime)
{
    int64_t fromEpoch = fileTime - DateTime::UNIX_EPOCH_FILE_TIME;
    int64_t seconds = FloorDiv(fromEpoch, DateTime::TICKS_PER_SECOND);
    return {static_cast<time_t>(seconds), fromEpoch - seconds * DateTime::TICKS_PER_SECOND};
}

int64_t FromUnix(time_t seconds, int64_t subTicks)
{
    return static_cast<int64_t>(seconds) * DateTime::TICKS_PER_SECOND + subTicks +
           DateTime::UNIX_EPOCH_FILE_TIME;
}

std::tm Fields(int64_t fileTime, DateTimeKind kind)
{
    Split s = ToUnix(fileTime);
    std::tm tm{};
    if (kind == DateTimeKind::Local)
    {
        ::tzset(); // follow TZ changes made while running
        ::localtime_r(&s.seconds, &tm);
    }
    else
        ::gmtime_r(&s.seconds, &tm);
    return tm;
}

// Back from broken-down fields; tm_wday stays -1 when the conversion failed.
int64_t FromFields(std::tm tm, DateTimeKind kind, int64_t subTicks)
{
    // The return value cannot signal failure, since -1 is also the valid second before the epoch.
    // A successful conversion sets tm_wday to 0-6.
    tm.tm_wday = -1;
    time_t t;
    if (kind == DateTimeKind::Local)
    {
        ::tzset();
        // Lets mktime work out daylight saving for the new date; Date() and AddDays() pass fields
        // that still carry the flag of the original instant.
        tm.tm_isdst = -1;
        t = ::mktime(&tm);
    }
    else
        t = ::timegm(&tm);
    if (tm.tm_wday == -1)
        throw ArgumentError("date", "[app] date outside the supported range");
    return FromUnix(t, subTicks);
}

// The month must already be 1-12, as it indexes the table. 2000 is a leap year, 1900 is not.
int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

DateTime Make(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
{
    // The month is tested before DaysInMonth() is called. These checks are needed because mktime
    // and timegm would quietly turn 30 February into a day in March.
    if (year < 1601 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        throw ArgumentError("date", "[app] invalid date " + std::to_string(year) + "-" +
                                        std::to_string(month) + "-" + std::to_string(day) + " " +
                                        std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                                        std::to_string(second));
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    int64_t ft = FromFields(tm, kind, 0);
    return kind == DateTimeKind::Local ? DateTime::FromFileTime(ft) : DateTime::FromFileTimeUtc(ft);
}
} // namespace

DateTime DateTime::Now()
{
    // Takes its instant from UtcNow(), so a replaced clock also governs Now() and Today().
    return FromFileTime(UtcNow().m_FileTime);
}

DateTime DateTime::UtcNow()
{
    {
        // Still held while the source runs, so the source must not call Now(), UtcNow(), Today()
        // or SetNowSource().
        std::lock_guard lock(s_NowMutex);
        if (s_NowSource)
            return FromFileTimeUtc(s_NowSource());
    }
    using namespace std::chrono;
    auto since = duration_cast<duration<int64_t, std::ratio<1, TICKS_PER_SECOND>>>(
        system_clock::now().time_since_epoch());
    return FromFileTimeUtc(since.count() + UNIX_EPOCH_FILE_TIME);
}

DateTime DateTime::Today()
{
    return Now().Date();
}

DateTime DateTime::FromFileTime(int64_t fileTimeUtc)
{
    return {fileTimeUtc, DateTimeKind::Local};
}
DateTime DateTime::FromFileTimeUtc(int64_t fileTimeUtc)
{
    return {fileTimeUtc, DateTimeKind::Utc};
}

DateTime DateTime::Local(int year, int month, int day, int hour, int minute, int second)
{
    return Make(year, month, day, hour, minute, second, DateTimeKind::Local);
}

DateTime DateTime::Utc(int year, int month, int day, int hour, int minute, int second)
{
    return Make(year, month, day, hour, minute, second, DateTimeKind::Utc);
}

// Each field getter repeats the whole conversion; local results follow the TZ in force at the
// call.
int DateTime::Year() const
{
    return Fields(m_FileTime, m_Kind).tm_year + 1900;
}
int DateTime::Month() const
{
    return Fields(m_FileTime, m_Kind).tm_mon + 1;
}
int DateTime::Day() const
{
    return Fields(m_FileTime, m_Kind).tm_mday;
}
int DateTime::Hour() const
{
    return Fields(m_FileTime, m_Kind).tm_hour;
}
int DateTime::Minute() const
{
    return Fields(m_FileTime, m_Kind).tm_min;
}
int DateTime::Second() const
{
    return Fields(m_FileTime, m_Kind).tm_sec;
}
int DateTime::DayOfWeek() const
{
    return Fields(m_FileTime, m_Kind).tm_wday;
}

DateTime DateTime::Date() const
{
    std::tm tm = Fields(m_FileTime, m_Kind);
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    return {FromFields(tm, m_Kind, 0), m_Kind};
}

DateTime DateTime::AddDays(int days) const
{
    std::tm tm = Fields(m_FileTime, m_Kind);
    // The day may leave the month, and the conversion back normalises it: 31 January plus 1 is day
    // 32, which becomes 1 February. Negative counts work the same way.
    tm.tm_mday += days;
    return {FromFields(tm, m_Kind, ToUnix(m_FileTime).subTicks), m_Kind};
}

DateTime DateTime::AddSeconds(double seconds) const
{
    // The cast drops any part of a tick, rounding towards zero; 0.5 seconds is 5'000'000 ticks.
    return AddTicks(static_cast<int64_t>(seconds * static_cast<double>(TICKS_PER_SECOND)));
}

std::string DateTime::ToIsoString() const
{
    std::tm tm = Fields(m_FileTime, m_Kind);
    char text[64];
    // Only whole seconds are printed; n marks where the zone suffix goes.
    int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900,
                          tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    if (m_Kind == DateTimeKind::Utc)
        return std::string(text, static_cast<size_t>(n)) + "Z";
    // Seconds east of UTC. The sign is taken off first so that the division and remainder stay
    // positive: -12600 gives 3 hours and 1800 / 60 = 30 minutes, "-03:30".
    long offset = tm.tm_gmtoff;
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0)
        offset = -offset;
    std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%c%02ld:%02ld", sign, offset / 3600,
                  (offset % 3600) / 60);
    return text;
}

void DateTime::SetNowSource(std::function<int64_t()> source)
{
    std::lock_guard lock(s_NowMutex);
    s_NowSource = std::move(source);
}
} // namespace Engine::App
