#pragma once
// A point in time, shown in either the local calendar (the TZ rules in force) or UTC.
#include <cstdint>
#include <functional>
#include <string>

namespace Engine::App
{
enum class DateTimeKind
{
    Local,
    Utc,
};

// Stored as a UTC file time: 100-nanosecond ticks since 1601-01-01 00:00 UTC. The kind
// only chooses the calendar the fields, Date() and AddDays() work in; two DateTimes are
// equal when they are the same instant.
class DateTime
{
public:
    static constexpr int64_t TICKS_PER_SECOND = 10'000'000;
    static constexpr int64_t TICKS_PER_DAY = 86'400 * TICKS_PER_SECOND;
    // File time of 1970-01-01 00:00 UTC.
    static constexpr int64_t UNIX_EPOCH_FILE_TIME = 116'444'736'000'000'000;

    // 1601-01-01 00:00 UTC, shown in local time.
    DateTime() = default;

    static DateTime Now();
    static DateTime UtcNow();
    // Local midnight that starts the current local day.
    static DateTime Today();
    static DateTime FromFileTime(int64_t fileTimeUtc);    // a Local DateTime
    static DateTime FromFileTimeUtc(int64_t fileTimeUtc); // a Utc DateTime
    // From calendar fields read in the local zone (a wall time skipped by a clock change
    // moves forward, as mktime does) or in UTC. Throws ArgumentError for invalid fields.
    static DateTime Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    static DateTime Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    int64_t ToFileTimeUtc() const { return m_FileTime; }
    DateTimeKind kind() const { return m_Kind; }
    DateTime ToLocal() const { return {m_FileTime, DateTimeKind::Local}; }
    DateTime ToUtc() const { return {m_FileTime, DateTimeKind::Utc}; }

    int Year() const;
    int Month() const; // 1-12
    int Day() const;   // 1-31
    int Hour() const;
    int Minute() const;
    int Second() const;
    int DayOfWeek() const; // 0 = Sunday

    // Midnight starting this instant's day in its own calendar.
    DateTime Date() const;
    // The same wall-clock time `days` calendar days later (local days may be 23 or 25 hours).
    DateTime AddDays(int days) const;
    DateTime AddSeconds(double seconds) const;
    DateTime AddTicks(int64_t ticks) const { return {m_FileTime + ticks, m_Kind}; }

    // "2026-12-23T10:30:00Z" for UTC, "2026-12-24T00:30:00+14:00" for local.
    std::string ToIsoString() const;

    bool operator==(const DateTime& other) const { return m_FileTime == other.m_FileTime; }
    auto operator<=>(const DateTime& other) const { return m_FileTime <=> other.m_FileTime; }

    // Replaces the system clock (returns the current UTC file time); null restores it.
    static void SetNowSource(std::function<int64_t()> source);

private:
    DateTime(int64_t fileTime, DateTimeKind kind) : m_FileTime(fileTime), m_Kind(kind) {}

    int64_t m_FileTime = 0;
    DateTimeKind m_Kind = DateTimeKind::Local;
};
} // namespace Engine::App
