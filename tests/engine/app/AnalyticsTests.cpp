/*
 * Sends events through the static Analytics interface and reads them back from analytics.jsonl,
 * where each event is one JSON object on its own line. The fixture's scoped data directory gives
 * the sink a folder of its own, and Lines() parses what has been written there so far. The tests
 * cover the order and types of parameters, the extra fields of heatmap events, the switch that
 * turns the sink off, and its behaviour when the file cannot be written.
 */
#include "TempDir.h"
#include "app/Analytics.h"
#include "app/Files.h"
#include "core/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

using namespace Engine;
using namespace Engine::App;
using Json = nlohmann::ordered_json;

namespace
{
class AnalyticsTest : public ::testing::Test
{
protected:
    // The enabled flag is static and outlives the fixture, so it is switched back on even when a
    // test stops half way.
    void TearDown() override { Analytics::SetEnabled(true); }

    // Reads the whole log anew on every call and parses it line by line. A line that is not
    // complete JSON makes parse throw, which fails the test.
    std::vector<Json> Lines()
    {
        std::vector<Json> lines;
        // No file means that no event has been written, which counts as an empty list and not as
        // an error.
        if (!Files::Exists(m_Data.path() / "analytics.jsonl"))
            return lines;
        std::istringstream in(Files::ReadAllText(m_Data.path() / "analytics.jsonl"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(Json::parse(line));
        return lines;
    }
    // Lists the keys in stored order. This works because Json is the ordered variant; plain
    // nlohmann::json would sort them and hide a change of order.
    static std::vector<std::string> Keys(const Json& object)
    {
        std::vector<std::string> keys;
        for (const auto& item : object.items())
            keys.push_back(item.key());
        return keys;
    }

    ScopedDataDirectory m_Data;
};
} // namespace

TEST_F(AnalyticsTest, CustomEventsKeepParameterOrderAndTypes)
{
    Analytics::CustomEvent("MultiplayerGameCompleted", {{"mapId", "desert"},
                                                        {"modeId", std::string("ffa")},
                                                        {"numberOfPlayers", 4},
                                                        {"timeInSeconds", 95},
                                                        {"winningTankId", "light"},
                                                        {"isSinglePlayer", false}});
    Analytics::CustomEvent("Empty");
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    const Json& e = lines[0];
    EXPECT_EQ(e["type"], "custom");
    EXPECT_EQ(e["name"], "MultiplayerGameCompleted");
    EXPECT_EQ(Keys(e["parameters"]),
              (std::vector<std::string>{"mapId", "modeId", "numberOfPlayers", "timeInSeconds",
                                        "winningTankId", "isSinglePlayer"}));
    // A string literal converts to bool more readily than to std::string in C++, so a careless
    // parameter type would store "desert" as true. This check catches that.
    EXPECT_TRUE(e["parameters"]["mapId"].is_string());
    EXPECT_TRUE(e["parameters"]["numberOfPlayers"].is_number_integer());
    EXPECT_TRUE(e["parameters"]["isSinglePlayer"].is_boolean()); // not turned into a string or a number
    EXPECT_EQ(e["parameters"]["numberOfPlayers"], 4);
    // An event without parameters still carries an empty object, so readers of the log need no
    // special case for null or a missing key.
    EXPECT_TRUE(lines[1]["parameters"].is_object());
    EXPECT_TRUE(lines[1]["parameters"].empty());
}

TEST_F(AnalyticsTest, HeatmapEventsCarryPositionAndSceneTime)
{
    Analytics::HeatmapEvent("MultiplayerDeath", glm::vec3(1.1f, -2.0f, 30.25f), 12.5f,
                            {{"mapId", "desert"}, {"killedTankId", "heavy"}});
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    const Json& e = lines[0];
    EXPECT_EQ(e["type"], "heatmap");
    EXPECT_EQ(e["name"], "MultiplayerDeath");
    // Compares the text, not the numbers: 1.1f widened to double would print as 1.10000002...,
    // while the log must hold the short form 1.1.
    EXPECT_EQ(e["position"].dump(), "[1.1,-2.0,30.25]");
    EXPECT_EQ(e["secondsSinceSceneLoad"], 12.5);
    EXPECT_EQ(Keys(e["parameters"]), (std::vector<std::string>{"mapId", "killedTankId"}));
}

// Events sent while the sink is off are dropped, not saved up: after switching it on again, one
// event gives exactly one line.
TEST_F(AnalyticsTest, DisabledSinkWritesNothing)
{
    Analytics::SetEnabled(false);
    Analytics::CustomEvent("SinglePlayerLevelStarted", {{"mapId", "l1"}});
    Analytics::HeatmapEvent("SinglePlayerDeath", glm::vec3(0.0f), 1.0f);
    EXPECT_TRUE(Lines().empty());
    Analytics::SetEnabled(true);
    Analytics::CustomEvent("SinglePlayerLevelStarted", {{"mapId", "l1"}});
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(AnalyticsTest, AnUnwritableSinkNeverThrows)
{
    std::filesystem::create_directories(m_Data.path() / "analytics.jsonl"); // a folder in the way
    LogCapture capture;
    EXPECT_NO_THROW(Analytics::CustomEvent("A"));
    // These bytes are not valid UTF-8, which nlohmann's dump rejects with an exception by default;
    // nothing of that may reach the caller.
    EXPECT_NO_THROW(Analytics::CustomEvent("B", {{"bad utf-8", "\xff\xfe"}}));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1u) << "warned once for this sink";
    {
        ScopedDataDirectory other;
        std::filesystem::create_directories(other.path() / "analytics.jsonl");
        Analytics::CustomEvent("C");
        Analytics::CustomEvent("D");
        EXPECT_EQ(capture.Count(LogLevel::Warning), 2u) << "another sink warns for itself";
    }
    // Points the sink back at the first folder, since the inner scope had redirected it.
    SetDataDirectory(m_Data.path());
    std::filesystem::remove(m_Data.path() / "analytics.jsonl");
    Analytics::CustomEvent("E");
    EXPECT_EQ(Lines().size(), 1u) << "writes again once the way is clear";
    std::filesystem::remove(m_Data.path() / "analytics.jsonl");
    std::filesystem::create_directories(m_Data.path() / "analytics.jsonl");
    // The successful write of "E" re-arms the warning, so the count goes from 2 to 3 although this
    // path was already warned about at the start.
    Analytics::CustomEvent("F");
    EXPECT_EQ(capture.Count(LogLevel::Warning), 3u) << "a new failure after a success is told";
}
