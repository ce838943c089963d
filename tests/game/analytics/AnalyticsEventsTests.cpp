// Each event the game reports, as it reaches "analytics.jsonl": its name, its keys in order
// and the JSON type of every value.
#include "../data/DataTestSupport.h"
#include "analytics/AnalyticsHelper.h"
#include "analytics/HeatmapsHelper.h"
#include "app/Analytics.h"
#include "app/Files.h"
#include "support/WorldFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using namespace Vostrel;
using Json = Engine::Json;

namespace
{
// Reads the whole output back, one JSON value for each line. A file that does not exist gives an
// empty list, so the test fails on its count of lines and not on a read error.
std::vector<Json> AnalyticsLines()
{
    std::vector<Json> lines;
    const auto path = Engine::App::Analytics::OutputPath();
    if (!Engine::Files::Exists(path))
        return lines;
    std::istringstream in(Engine::Files::ReadAllText(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(Json::parse(line));
    return lines;
}

// Keys in order, each with its type: 's' string, 'i' integer, 'b' boolean.
using Shape = std::vector<std::pair<std::string, char>>;

// Lists the parameters in the order items() yields them. Shape is a vector, so comparing two of
// them fails on swapped keys as well as on a missing or extra key.
Shape ShapeOf(const Json& parameters)
{
    Shape shape;
    for (const auto& item : parameters.items())
    {
        const Json& v = item.value();
        // A value of another kind, such as a floating-point number, a null or a nested object,
        // becomes '?', which no expected shape contains. A count written as 3 gives 'i', but 3.0
        // gives '?' and fails the comparison.
        char type = v.is_string() ? 's' : v.is_number_integer() ? 'i' : v.is_boolean() ? 'b' : '?';
        shape.emplace_back(item.key(), type);
    }
    return shape;
}

// Pairs one call with the line it must leave in the file. The call is stored as a function, so
// building the table sends nothing.
struct EventCase
{
    std::function<void()> send;
    std::string type; // "custom" or "heatmap"
    std::string name;
    Shape shape;
};

// Shared by the tank-killed event and the heatmap death and kill events. The killed tank comes
// before the killer, and the order is part of what is checked.
const Shape KILL = {
    {"mapId", 's'}, {"modeId", 's'}, {"killedTankId", 's'}, {"killerTankId", 's'}, {"weaponId", 's'}};
// Shared by the custom and the heatmap form of the multiplayer suicide, which name one tank, not a
// killed and a killer.
const Shape SUICIDE = {{"mapId", 's'}, {"modeId", 's'}, {"playerTankId", 's'}, {"weaponId", 's'}};

class AnalyticsEvents : public Engine::Testing::WorldFixture
{
protected:
    Vostrel::Testing::ScopedDataDirectory m_Data;
};
} // namespace

TEST_F(AnalyticsEvents, EveryEventHasItsNameKeysInOrderAndValueTypes)
{
    WriteScene("Arena", R"({"objects": []})");
    Load("Arena");
    // Gives secondsSinceSceneLoad a known value for the heatmap checks. No time is run between the
    // calls below, so the heatmap events all expect the same 1.5 s.
    RunFor(1.5f);
    // These coordinates are exact in binary floating point, so the position can be compared for
    // equality without a tolerance.
    const glm::vec3 at{3.0f, 0.0f, -7.5f};
    const std::vector<EventCase> cases = {
        {[] { AnalyticsHelper::PlayerUsedTankInGame("heavy", false); },
         "custom",
         "PlayerUsedTankInGame",
         {{"tankId", 's'}, {"isSinglePlayer", 'b'}}},
        {[] { AnalyticsHelper::PlayerUsedDecorationInGame("hat", true); },
         "custom",
         "PlayerUsedDecorationInGame",
         {{"decorationId", 's'}, {"isSinglePlayer", 'b'}}},
        {[] { AnalyticsHelper::SinglePlayerLevelStarted("L1"); },
         "custom",
         "SinglePlayerLevelStarted",
         {{"mapId", 's'}}},
        {[] { AnalyticsHelper::SinglePlayerLevelCompleted("L1", 3); },
         "custom",
         "SinglePlayerLevelCompleted",
         {{"mapId", 's'}, {"stars", 'i'}}},
        {[] { AnalyticsHelper::SinglePlayerLevelFailed("L1"); },
         "custom",
         "SinglePlayerLevelFailed",
         {{"mapId", 's'}}},
        {[] { AnalyticsHelper::SinglePlayerLevelQuit("L1"); },
         "custom",
         "SinglePlayerLevelQuit",
         {{"mapId", 's'}}},
        {[] { AnalyticsHelper::SinglePlayerSuicide("L1", "mine"); },
         "custom",
         "SinglePlayerSuicide",
         {{"mapId", 's'}, {"weaponId", 's'}}},
        {[] { AnalyticsHelper::MultiplayerGameStarted("Desert", "FFA", 4); },
         "custom",
         "MultiplayerGameStarted",
         {{"mapId", 's'}, {"modeId", 's'}, {"numberOfPlayers", 'i'}}},
        {[] { AnalyticsHelper::MultiplayerGameCompleted("Desert", "FFA", 4, 182, "light"); },
         "custom",
         "MultiplayerGameCompleted",
         {{"mapId", 's'},
          {"modeId", 's'},
          {"numberOfPlayers", 'i'},
          {"timeInSeconds", 'i'},
          {"winningTankId", 's'}}},
        {[] { AnalyticsHelper::MultiplayerGamePlayerBailed("Desert", "LMS", 3, 40, 2, "heavy"); },
         "custom",
         "MultiplayerGamePlayerBailed",
         {{"mapId", 's'},
          {"modeId", 's'},
          {"numberOfPlayers", 'i'},
          {"timeInSeconds", 'i'},
          {"playerPosition", 'i'},
          {"playerTankId", 's'}}},
        {[] { AnalyticsHelper::MultiplayerSuicide("Desert", "FFA", "heavy", "shell"); }, "custom",
         "MultiplayerSuicide", SUICIDE},
        {[] { AnalyticsHelper::MultiplayerTankKilled("Desert", "FFA", "heavy", "light", "shell"); }, "custom",
         "MultiplayerTankKilled", KILL},
        {[at] { HeatmapsHelper::SinglePlayerDeath("L1", at); },
         "heatmap",
         "SinglePlayerDeath",
         {{"mapId", 's'}}},
        {[at] { HeatmapsHelper::MultiplayerDeath("Desert", "FFA", "heavy", "light", "shell", at); },
         "heatmap", "MultiplayerDeath", KILL},
        {[at] { HeatmapsHelper::MultiplayerKill("Desert", "FFA", "heavy", "light", "shell", at); }, "heatmap",
         "MultiplayerKill", KILL},
        {[at] { HeatmapsHelper::MultiplayerSuicide("Desert", "FFA", "heavy", "mine", at); }, "heatmap",
         "MultiplayerSuicide", SUICIDE},
    };
    // Lines are matched to cases by index, so the calls go out in table order. An event reported
    // while the scene loaded or ran would shift the lines and break the count below.
    for (const EventCase& c : cases)
        c.send();

    const std::vector<Json> lines = AnalyticsLines();
    // Stops the test on a mismatch, since the loop indexes lines by the number of cases.
    ASSERT_EQ(lines.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(lines[i]["type"], cases[i].type);
        EXPECT_EQ(lines[i]["name"], cases[i].name);
        EXPECT_EQ(ShapeOf(lines[i]["parameters"]), cases[i].shape);
        // Only heatmap events are checked for a position and a time; both stand beside the
        // parameters, not among them.
        if (cases[i].type == "heatmap")
        {
            EXPECT_EQ(lines[i]["position"], Json::parse("[3.0, 0.0, -7.5]"));
            EXPECT_NEAR(lines[i]["secondsSinceSceneLoad"].get<double>(), 1.5, 0.05);
        }
    }
    // The shape check cannot notice two arguments of one type being swapped, so a few values are
    // checked as well. The indices count from 0 in the table above: 8 is MultiplayerGameCompleted,
    // 9 MultiplayerGamePlayerBailed and 13 the heatmap MultiplayerDeath. A case inserted before
    // them moves these numbers.
    EXPECT_EQ(lines[8]["parameters"]["winningTankId"], "light");
    EXPECT_EQ(lines[9]["parameters"]["playerPosition"], 2);
    EXPECT_EQ(lines[13]["parameters"]["killerTankId"], "light");
}
