/*
 * Sends each log line to the active captures and then, unless silenced, to stderr. Captures form a
 * linked list headed by s_Capture: constructing one pushes it on the front and destroying it
 * restores the one before. One mutex guards the list and the captured lines.
 */
#include "core/Log.h"

#include <cstdio>
#include <mutex>

namespace Engine
{
namespace
{
LogCapture* s_Capture = nullptr;
std::mutex s_Mutex; // services such as the matchmaker log from their own threads
bool s_DebugVisible = false;

const char* Prefix(LogLevel level)
{
    switch (level)
    {
    case LogLevel::Debug:
        return "";
    case LogLevel::Warning:
        return "warning: ";
    case LogLevel::Error:
        return "error: ";
    }
    return "";
}
} // namespace

// The lock is held to the end, so lines from different threads do not interleave. The mutex is not
// recursive, so nothing called under it may log.
void Log::Write(LogLevel level, std::string_view text)
{
    std::lock_guard lock(s_Mutex);
    bool quiet = false;
    // Nested captures each get a copy, and one quiet capture anywhere in the chain silences stderr
    // for all.
    for (LogCapture* c = s_Capture; c; c = c->m_Previous)
    {
        c->m_Lines.push_back({level, std::string(text)});
        quiet = quiet || c->m_Quiet;
    }
    if (quiet || (level == LogLevel::Debug && !s_DebugVisible))
        return;
    // A string_view need not end in a null, so the length is passed explicitly.
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
}

void Log::Debug(std::string_view text)
{
    Write(LogLevel::Debug, text);
}
void Log::Warning(std::string_view text)
{
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text)
{
    Write(LogLevel::Error, text);
}
void Log::SetDebugVisible(bool visible)
{
    s_DebugVisible = visible;
}

LogCapture::LogCapture(bool quiet) : m_Quiet(quiet)
{
    std::lock_guard lock(s_Mutex);
    m_Previous = s_Capture;
    s_Capture = this;
}

// Captures must end in reverse order of creation, because this puts back the head saved at
// construction.
LogCapture::~LogCapture()
{
    std::lock_guard lock(s_Mutex);
    s_Capture = m_Previous;
}

std::vector<LogLine> LogCapture::Lines() const
{
    std::lock_guard lock(s_Mutex);
    return m_Lines;
}

void LogCapture::Clear()
{
    std::lock_guard lock(s_Mutex);
    m_Lines.clear();
}

// An empty fragment matches as soon as one line has been captured.
bool LogCapture::Contains(std::string_view fragment) const
{
    std::lock_guard lock(s_Mutex);
    for (const LogLine& line : m_Lines)
        if (line.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const
{
    std::lock_guard lock(s_Mutex);
    for (const LogLine& line : m_Lines)
        if (line.level == level && line.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

size_t LogCapture::Count(LogLevel level) const
{
    std::lock_guard lock(s_Mutex);
    size_t n = 0;
    for (const LogLine& line : m_Lines)
        n += line.level == level;
    return n;
}
} // namespace Engine
