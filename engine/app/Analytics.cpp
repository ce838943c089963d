/*
 * Turns each event into one line of JSON and appends it to the file named by OutputPath(). An
 * event function checks the enabled flag, lets Base() lay down the common fields, adds its own and
 * passes the object to Append(). Append() serialises before taking s_WriteMutex, then opens,
 * writes and closes the file under it, so no descriptor is kept between events.
 */
#include "app/Analytics.h"

#include "app/DataDirectory.h"
#include "app/DateTime.h"
#include "core/Log.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <unistd.h>

namespace Engine::App
{
namespace
{
// The shortest decimal that reads back as the same float: 1.1f is written 1.1, not 1.100000023841858.
double Decimal(float value)
{
    char text[32];
    // to_chars writes no terminator, so one byte is held back for the '\0' that strtod needs.
    auto [end, ec] = std::to_chars(text, text + sizeof text - 1, value);
    if (ec != std::errc())
        return value;
    *end = '\0';
    return std::strtod(text, nullptr);
}
} // namespace

AnalyticsValue::AnalyticsValue(float value) : m_Value(Decimal(value)) {}

namespace Analytics
{
namespace
{
using Json = nlohmann::ordered_json;

std::atomic<bool> s_Enabled{true};
std::mutex s_WriteMutex;
std::set<std::filesystem::path> s_FailingSinks; // warned about; cleared by a write that works

Json ToJson(const AnalyticsParameters& parameters)
{
    // Starting from an object rather than a null value makes an empty parameter list come out as
    // {}.
    Json object = Json::object();
    // A key given twice keeps its first position but takes the last value.
    for (const auto& [key, value] : parameters)
        std::visit([&, &key = key](const auto& v) { object[key] = v; }, value.value());
    return object;
}

void Append(const Json& event)
{
    // Newlines inside strings are escaped by dump(), so the "\n" added at the end is the only one
    // in the line.
    std::string line;
    try
    {
        // Replace rather than throw on bad UTF-8: an event must never take the game down.
        line = event.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    }
    catch (const std::exception& e)
    {
        Log::Warning(std::string("[analytics] event dropped: ") + e.what());
        return;
    }
    std::lock_guard lock(s_WriteMutex);
    std::string failure;
    // Stays empty if OutputPath() throws; the empty path then serves as the key in s_FailingSinks.
    std::filesystem::path path;
    try
    {
        // Asked for on every event, so a changed data directory takes effect with the next one.
        path = OutputPath();
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            failure = path.string() + ": " + std::strerror(errno);
        else
        {
            // One write per line keeps lines whole in an append-only file.
            ssize_t n = ::write(fd, line.data(), line.size());
            if (n != static_cast<ssize_t>(line.size()))
                failure = path.string() + ": " + (n < 0 ? std::strerror(errno) : "short write");
            ::close(fd);
        }
    }
    catch (const std::exception& e)
    {
        failure = e.what();
    }
    if (failure.empty())
        s_FailingSinks.erase(path);
    else if (s_FailingSinks.insert(path).second)
        Log::Warning("[analytics] cannot write events (further failures are not logged): " + failure);
}

Json Base(std::string_view type, std::string_view name)
{
    // The ordered JSON type keeps insertion order, so type, time and name lead every line.
    Json event = Json::object();
    event["type"] = type;
    event["time"] = DateTime::UtcNow().ToIsoString();
    event["name"] = name;
    return event;
}
} // namespace

void SetEnabled(bool enabled)
{
    s_Enabled.store(enabled);
}
bool IsEnabled()
{
    return s_Enabled.load();
}

std::filesystem::path OutputPath()
{
    return DataPath("analytics.jsonl");
}

void CustomEvent(std::string_view name, const AnalyticsParameters& parameters)
{
    if (!IsEnabled())
        return;
    Json event = Base("custom", name);
    event["parameters"] = ToJson(parameters);
    Append(event);
}

void HeatmapEvent(std::string_view name, const glm::vec3& position, float secondsSinceSceneLoad,
                  const AnalyticsParameters& parameters)
{
    if (!IsEnabled())
        return;
    Json event = Base("heatmap", name);
    // Decimal() keeps 1.1f from being widened to 1.100000023841858; a coordinate that is not
    // finite is written as null.
    event["position"] = Json::array({Decimal(position.x), Decimal(position.y), Decimal(position.z)});
    event["secondsSinceSceneLoad"] = Decimal(secondsSinceSceneLoad);
    event["parameters"] = ToJson(parameters);
    Append(event);
}
} // namespace Analytics
} // namespace Engine::App
