/*
 * Writes records to JSON and reads them back over existing objects. A record lists its fields in
 * Reflect, and that order is also the order in the text. Optional hooks run before writing and
 * after a successful read, so a record can keep its data in a form that is not itself written.
 * Reading is all or nothing: a bad value throws an error with the path of its key, and the target
 * keeps its old state.
 */
#include "app/Records.h"

#include <gtest/gtest.h>
#include <limits>
#include <map>

using namespace Engine;
using namespace Engine::Records;

namespace
{
// Nested inside Profile, so a partial settings object can be checked to change only the keys it
// holds.
struct Settings
{
    float musicVolume = 0.0f;
    float thumbstickSize = 0.6f;
    bool isLeftyMode = false;

    static void Reflect(Fields<Settings>& f)
    {
        f.Field("musicVolume", &Settings::musicVolume)
            .Field("thumbstickSize", &Settings::thumbstickSize)
            .Field("isLeftyMode", &Settings::isLeftyMode);
    }
};

struct Level
{
    std::string id;
    // vector<bool> packs its elements and hands out proxies, so it exercises a different path from
    // ordinary vectors.
    std::vector<bool> objectivesAchieved;

    static void Reflect(Fields<Level>& f)
    {
        f.Field("id", &Level::id).Field("objectivesAchieved", &Level::objectivesAchieved);
    }
};

// Shaped like a saved profile: the level list is a transport field filled by the hooks.
struct Profile
{
    int currency = 0;
    std::vector<bool> unlockedTanks{true, false};
    std::string playerName = "Player";
    std::vector<Level> levels;
    Settings settingsData;
    std::vector<std::string> maps;
    int64_t date = 0;
    // Unsigned, so values above the int64_t range must survive and negative ones must be refused.
    uint64_t counter = 0;

    std::map<std::string, Level> byId; // not serialised
    // Left out of Reflect, so the counts show how often the hooks ran without changing the written
    // text.
    int beforeCalls = 0, afterCalls = 0;

    static void Reflect(Fields<Profile>& f)
    {
        f.Field("currency", &Profile::currency)
            .Field("unlockedTanks", &Profile::unlockedTanks)
            .Field("playerName", &Profile::playerName)
            .Field("levels", &Profile::levels)
            .Field("settingsData", &Profile::settingsData)
            .Field("maps", &Profile::maps)
            .Field("date", &Profile::date)
            .Field("counter", &Profile::counter);
    }
    // Clears the list first, or a second save would write the levels twice. The map makes the
    // output order follow the ids.
    void OnBeforeSerialize()
    {
        ++beforeCalls;
        levels.clear();
        for (const auto& [id, level] : byId)
            levels.push_back(level);
    }
    // Rebuilds the map from the list just read; for a repeated id the last entry wins. Emptying
    // the list afterwards leaves the map as the one copy between saves.
    void OnAfterDeserialize()
    {
        ++afterCalls;
        byId.clear();
        for (const Level& level : levels)
            byId[level.id] = level;
        levels.clear();
    }
};

// Has no hooks, which shows that they are optional.
struct Plain
{
    int a = 1;
    static void Reflect(Fields<Plain>& f) { f.Field("a", &Plain::a); }
};
} // namespace

TEST(Records, WritesCompactJsonInFieldOrderThroughTheHook)
{
    Profile p;
    p.byId["l1"] = Level{"l1", {true, false, true}};
    std::string text = ToJson(p);
    EXPECT_EQ(p.beforeCalls, 1);
    // The float 0.6 is written in its short form, not as the longer digits it has when widened to
    // double.
    EXPECT_EQ(text, R"({"currency":0,"unlockedTanks":[true,false],"playerName":"Player",)"
                    R"("levels":[{"id":"l1","objectivesAchieved":[true,false,true]}],)"
                    R"("settingsData":{"musicVolume":0.0,"thumbstickSize":0.6,"isLeftyMode":false},)"
                    R"("maps":[],"date":0,"counter":0})");
    const Plain plain;
    EXPECT_EQ(ToJson(plain), R"({"a":1})"); // hook-less records may be const
}

TEST(Records, OverwriteModeTable)
{
    struct Case
    {
        const char* what;
        const char* json;
        std::function<void(const Profile&)> check;
    };
    // Each check gets a Profile that had currency 7 and the name "Kept" before the read, so an
    // untouched field can be told from one reset to its default.
    const Case cases[] = {
        {"present keys replace", R"({"currency":120,"playerName":"Ana"})",
         [](const Profile& p)
         {
             EXPECT_EQ(p.currency, 120);
             EXPECT_EQ(p.playerName, "Ana");
         }},
        {"absent keys keep their values", R"({})",
         [](const Profile& p)
         {
             EXPECT_EQ(p.currency, 7);
             EXPECT_EQ(p.playerName, "Kept");
             EXPECT_EQ(p.unlockedTanks, (std::vector<bool>{true, false}));
         }},
        {"unknown keys are ignored", R"({"noSuchField":{"deep":[1,2]},"currency":3})",
         [](const Profile& p) { EXPECT_EQ(p.currency, 3); }},
        {"arrays are replaced whole, shorter", R"({"unlockedTanks":[false]})",
         [](const Profile& p) { EXPECT_EQ(p.unlockedTanks, (std::vector<bool>{false})); }},
        {"arrays are replaced whole, longer", R"({"unlockedTanks":[true,true,true,false],"maps":["a","b"]})",
         [](const Profile& p)
         {
             EXPECT_EQ(p.unlockedTanks, (std::vector<bool>{true, true, true, false}));
             EXPECT_EQ(p.maps, (std::vector<std::string>{"a", "b"}));
         }},
        {"nested records overwrite field by field", R"({"settingsData":{"musicVolume":-12.5}})",
         [](const Profile& p)
         {
             EXPECT_EQ(p.settingsData.musicVolume, -12.5f);
             // The settings object names only the volume, so the stick size keeps its value.
             EXPECT_EQ(p.settingsData.thumbstickSize, 0.6f);
         }},
        {"arrays of records, missing keys take the element defaults",
         R"({"levels":[{"id":"b","objectivesAchieved":[true]},{"id":"c"}]})",
         [](const Profile& p)
         {
             // Array elements are built from new records, so "c" has an empty objectives list, not
             // anything carried over.
             ASSERT_EQ(p.byId.size(), 2u); // the after-load hook moved them
             EXPECT_EQ(p.byId.at("b").objectivesAchieved, (std::vector<bool>{true}));
             EXPECT_TRUE(p.byId.at("c").objectivesAchieved.empty());
             EXPECT_TRUE(p.levels.empty());
         }},
        {"64-bit integers stay exact", R"({"date":-9223372036854775808,"counter":18446744073709551615})",
         [](const Profile& p)
         {
             // Both limits need exact 64-bit parsing; passing through a double would round the
             // unsigned maximum up to 2^64.
             EXPECT_EQ(p.date, std::numeric_limits<int64_t>::min());
             EXPECT_EQ(p.counter, std::numeric_limits<uint64_t>::max());
         }},
        {"a leading byte-order mark is allowed", "\xEF\xBB\xBF{\"currency\":5}",
         [](const Profile& p) { EXPECT_EQ(p.currency, 5); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Profile p;
        p.currency = 7;
        p.playerName = "Kept";
        FromJsonOverwrite(c.json, p, "test.sav");
        // The hook runs once per successful read, even for an empty object.
        EXPECT_EQ(p.afterCalls, 1);
        c.check(p);
    }
}

TEST(Records, Int64RoundTripsExactly)
{
    // 2^53 + 1 is the first positive integer a double can't hold; it would come back as
    // 9007199254740992.
    for (int64_t value : {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(),
                          int64_t{134424936000000000}, int64_t{(1LL << 53) + 1}})
    {
        SCOPED_TRACE(value);
        Profile p;
        p.date = value;
        std::string text = ToJson(p);
        // Looks at the text itself, so a fault in the writer can't be cancelled out by a matching
        // one in the reader.
        EXPECT_NE(text.find("\"date\":" + std::to_string(value)), std::string::npos) << text;
        Profile back;
        FromJsonOverwrite(text, back); // a std::string, not only a view
        EXPECT_EQ(back.date, value);
    }
}

TEST(Records, ABadValueNamesTheKeyAndChangesNothing)
{
    struct Case
    {
        const char* json;
        const char* key;
    };
    // Keys are given as paths, with list positions counted from 0. 3000000000 exceeds the int
    // maximum of 2147483647, and the number 1 is not accepted as a bool. The last three have no
    // key to blame: cut-off text, a top level that is not an object, and empty input.
    const Case cases[] = {
        {R"({"currency":"lots"})", "currency"},
        {R"({"currency":5,"settingsData":{"musicVolume":"loud"}})", "settingsData.musicVolume"},
        {R"({"levels":[{"id":"a"},{"id":5}]})", "levels[1].id"},
        {R"({"unlockedTanks":[true,1]})", "unlockedTanks[1]"},
        {R"({"currency":3000000000})", "currency"},
        {R"({"counter":-1})", "counter"},
        {R"({"settingsData":[]})", "settingsData"},
        {R"({"currency":5,)", ""},
        {R"([1,2])", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        Profile p;
        p.currency = 42;
        p.byId["kept"] = Level{"kept", {true}};
        // ToJson runs the before hook, which changes the record, so the expected text is taken
        // from a copy.
        Profile copy = p;
        const std::string before = ToJson(copy);
        try
        {
            FromJsonOverwrite(std::string_view(c.json), p, "vostrel.sav");
            // Non-fatal, so the checks below and the remaining cases still run.
            ADD_FAILURE() << "accepted";
        }
        catch (const RecordError& e)
        {
            EXPECT_EQ(e.Key(), c.key);
            EXPECT_EQ(e.Source(), "vostrel.sav");
            std::string what = e.what();
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            EXPECT_EQ(what.rfind("[records] vostrel.sav: ", 0), 0u) << what;
            EXPECT_EQ(what.find("[content]"), std::string::npos) << what;
            if (*c.key)
            {
                EXPECT_NE(what.find(std::string("'") + c.key + "'"), std::string::npos) << what;
            }
        }
        // All or nothing: even fields read before the bad one are untouched, and no hook ran.
        EXPECT_EQ(p.currency, 42);
        EXPECT_EQ(p.afterCalls, 0);
        EXPECT_EQ(p.byId.size(), 1u);
        // Writing p runs its hook and rebuilds the list from byId, so the comparison covers the
        // kept level too.
        EXPECT_EQ(ToJson(p), before);
    }
}

TEST(Records, TextThatIsNotUtf8IsStillSaved)
{
    Profile p;
    // The byte 0xFF never occurs in valid UTF-8.
    p.playerName = "bad\xff";
    std::string text;
    ASSERT_NO_THROW(text = ToJson(p));
    Profile back;
    FromJsonOverwrite(text, back); // a std::string, not only a view
    // The bad byte comes back as U+FFFD, three bytes in UTF-8, so the save succeeds at the cost of
    // that one character.
    EXPECT_EQ(back.playerName, "bad\xEF\xBF\xBD");
}
