#pragma once
// Analytics sink: custom and heatmap events as JSON lines in "analytics.jsonl" in the
// data directory. Sending never fails visibly; a write problem is logged once per output file
// (again after it has worked in between).
#include <cstdint>
#include <filesystem>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Engine::App
{
// One parameter value: a string, an integer, a number or a boolean.
class AnalyticsValue
{
public:
    AnalyticsValue(const char* text) : m_Value(std::string(text)) {}
    AnalyticsValue(std::string text) : m_Value(std::move(text)) {}
    AnalyticsValue(std::string_view text) : m_Value(std::string(text)) {}
    AnalyticsValue(int value) : m_Value(static_cast<int64_t>(value)) {}
    AnalyticsValue(int64_t value) : m_Value(value) {}
    AnalyticsValue(float value); // kept as its shortest decimal form
    AnalyticsValue(double value) : m_Value(value) {}
    AnalyticsValue(bool value) : m_Value(value) {}

    const std::variant<std::string, int64_t, double, bool>& value() const { return m_Value; }

private:
    std::variant<std::string, int64_t, double, bool> m_Value;
};

// Parameters in the order they are to appear.
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

namespace Analytics
{
// On by default; while off, events are dropped.
void SetEnabled(bool enabled);
bool IsEnabled();

// {"type":"custom","time":"<UTC ISO time>","name":...,"parameters":{...}}
void CustomEvent(std::string_view name, const AnalyticsParameters& parameters = {});
// {"type":"heatmap","time":...,"name":...,"position":[x,y,z],"secondsSinceSceneLoad":t,"parameters":{...}}
void HeatmapEvent(std::string_view name, const glm::vec3& position, float secondsSinceSceneLoad,
                  const AnalyticsParameters& parameters = {});

// Where events go: "analytics.jsonl" in the current data directory.
std::filesystem::path OutputPath();
} // namespace Analytics
} // namespace Engine::App
