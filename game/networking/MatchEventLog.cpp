/*
 * Keeps one process-wide event log that can write to a file, to listeners, or to both. Report in
 * the header drops events when neither is present; otherwise ReportArguments stamps the event with
 * the time since Open, writes it as one JSON line and passes the same object to the listeners.
 * Read turns such a file back into objects.
 */
#include "networking/MatchEventLog.h"

#include <chrono>
#include <stdexcept>

namespace Vostrel::Networking
{
namespace
{
struct LogState
{
    std::ofstream file;
    std::filesystem::path path;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    Engine::Event<const nlohmann::ordered_json&> reported;
};

// A function-local static is built on first use, so the log works whatever the order in which
// other static objects are initialised.
LogState& State()
{
    static LogState state;
    return state;
}
} // namespace

void MatchEventLog::Open(const std::filesystem::path& file)
{
    LogState& s = State();
    // Opening a file stream that is already open fails, so the previous log is closed first.
    Close();
    if (file.has_parent_path())
    {
        std::error_code ec;
        // A failure here is not reported on its own; the open below then fails and throws.
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    s.file.open(file, std::ios::binary | std::ios::trunc);
    if (!s.file)
        throw std::runtime_error("cannot write the event log '" + file.string() +
                                 "'; check that its folder exists and is writable");
    s.path = file;
    s.start = std::chrono::steady_clock::now();
}

void MatchEventLog::Close()
{
    LogState& s = State();
    if (s.file.is_open())
        s.file.close();
    s.path.clear();
}

bool MatchEventLog::IsOpen()
{
    return State().file.is_open();
}

bool MatchEventLog::IsWanted()
{
    LogState& s = State();
    return s.file.is_open() || s.reported.HasHandlers();
}

Engine::Event<const nlohmann::ordered_json&>& MatchEventLog::reported()
{
    return State().reported;
}

void MatchEventLog::ReportArguments(std::string_view event, const nlohmann::ordered_json& arguments)
{
    LogState& s = State();
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    // Milliseconds are enough to order a device's own lines; the order of lines is what counts.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - s.start).count();
    // Cuts to whole milliseconds: 1.23456 becomes 1234 and is stored as 1.234.
    line["t"] = static_cast<double>(static_cast<long long>(seconds * 1000.0)) / 1000.0;
    line["event"] = std::string(event);
    // Arguments named like the two fixed fields are dropped, so they cannot overwrite the time or
    // the event name.
    for (const auto& [name, value] : arguments.items())
        if (name != "t" && name != "event")
            line[name] = value;
    if (s.file.is_open())
    {
        // Flushed per line: a device that is killed keeps what it saw.
        s.file << line.dump() << '\n';
        s.file.flush();
    }
    s.reported.Invoke(line);
}

std::vector<nlohmann::ordered_json> MatchEventLog::Read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read the event log '" + file.string() + "'");
    std::vector<nlohmann::ordered_json> lines;
    std::string text;
    // Empty lines are counted too, so the number in an error matches the line in the file.
    for (int number = 1; std::getline(in, text); ++number)
    {
        if (text.empty())
            continue;
        try
        {
            lines.push_back(nlohmann::ordered_json::parse(text));
        }
        catch (const nlohmann::json::exception& e)
        {
            // A line still being written (or cut short by a kill) is not an error.
            if (in.eof())
                break;
            throw std::runtime_error("event log '" + file.string() + "' line " + std::to_string(number) +
                                     " is not JSON: " + e.what());
        }
    }
    return lines;
}
} // namespace Vostrel::Networking
