#pragma once
// The match events this device saw, as JSON lines, so runs on several devices can be
// compared: {"t": seconds since the log opened, "event": name, then the arguments by name}.
// One call per event from wherever the match reports it:
//
//   MatchEventLog::Report("RpcUpdateHudScore", "playerId", playerId, "score", score);
//
// Reporting costs nothing while no file is open and nobody listens.
#include "core/Color.h"
#include "core/Event.h"

#include <filesystem>
#include <fstream>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace Vostrel::Networking
{
class MatchEventLog
{
public:
    // Starts a new file (truncating an old one); throws std::runtime_error naming the file.
    static void Open(const std::filesystem::path& file);
    static void Close();
    static bool IsOpen();
    // Whether a report would go anywhere (a file or a listener).
    static bool IsWanted();

    // Name-value pairs: "playerId", 2, "text", "...". Values: numbers, booleans, strings,
    // colours, vectors and lists of them.
    template <typename... Pairs> static void Report(std::string_view event, const Pairs&... pairs)
    {
        static_assert(sizeof...(Pairs) % 2 == 0, "arguments come as name-value pairs");
        if (!IsWanted())
            return;
        nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
        AddPairs(arguments, pairs...);
        ReportArguments(event, arguments);
    }
    static void ReportArguments(std::string_view event, const nlohmann::ordered_json& arguments);

    // Every reported line, for the terminal's kill feed and tests.
    static Engine::Event<const nlohmann::ordered_json&>& reported();

    // Reads a log back (for tests and tools); a malformed line throws std::runtime_error naming it.
    static std::vector<nlohmann::ordered_json> Read(const std::filesystem::path& file);

private:
    static void AddPairs(nlohmann::ordered_json&) {}
    template <typename V, typename... Rest>
    static void AddPairs(nlohmann::ordered_json& out, std::string_view name, const V& value,
                         const Rest&... rest)
    {
        out[std::string(name)] = ToJson(value);
        AddPairs(out, rest...);
    }
    static nlohmann::ordered_json ToJson(const Engine::Color& c) { return {c.r, c.g, c.b, c.a}; }
    static nlohmann::ordered_json ToJson(const glm::vec3& v) { return {v.x, v.y, v.z}; }
    template <typename V> static nlohmann::ordered_json ToJson(const std::vector<V>& values)
    {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const V& v : values)
            list.push_back(ToJson(v));
        return list;
    }
    template <typename V> static nlohmann::ordered_json ToJson(const V& value)
    {
        if constexpr (std::is_enum_v<V>)
            return static_cast<int>(value);
        else
            return value;
    }
};
} // namespace Vostrel::Networking
