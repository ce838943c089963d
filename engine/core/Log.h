#pragma once
// Logging: three levels; lines go to stderr and to any active LogCapture. Safe to call from
// any thread (services such as the matchmaker log from their own).
// Texts are kept as given, rich-text colour tags included.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine
{
enum class LogLevel
{
    Debug,
    Warning,
    Error,
};

struct LogLine
{
    LogLevel level;
    std::string text;
};

namespace Log
{
void Debug(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);
// Debug lines are hidden on stderr unless enabled (captures always see them).
void SetDebugVisible(bool visible);
} // namespace Log

// Collects every line logged while it lives (tests assert on expected errors).
class LogCapture
{
public:
    // quiet: keep captured lines off stderr.
    explicit LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Read under the lock the writers take, so another thread may log meanwhile.
    std::vector<LogLine> Lines() const; // a copy
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    size_t Count(LogLevel level) const;
    void Clear();

private:
    friend void Log::Write(LogLevel, std::string_view);
    std::vector<LogLine> m_Lines;
    bool m_Quiet;
    LogCapture* m_Previous;
};
} // namespace Engine
