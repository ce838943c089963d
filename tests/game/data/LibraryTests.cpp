/*
 * Checks how the tank, decoration and projectile libraries answer lookups, and how their ownership
 * answers follow the player profile. The fixture writes a menu scene with a few entries per
 * library plus the profile manager, and a second scene whose libraries are empty. A test loads one
 * of them and then works through the components' static instances. What the profile owns decides
 * which tanks count as unlocked and which decorations the crate can still give, so tests set
 * ownership first and query the library afterwards.
 */
#include "DataTestSupport.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "data/PlayerDataManager.h"
#include "data/SpecialProjectileLibrary.h"
#include "data/TankDecorationLibrary.h"
#include "data/TankLibrary.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

using namespace Vostrel::Data;

namespace
{
// The data directory is a member, so it is in place before SetUp and goes after TearDown; a save
// made while the world shuts down still lands in the test's own folder.
class Libraries : public Engine::Testing::WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // These are the materials the decorations below refer to by name; they are written before
        // any scene that uses them is loaded.
        for (const char* m : {"A1", "A2", "A3", "B1", "B2"})
            WriteFile(std::string("materials/") + m + ".json",
                      R"({"m_Shader": "Lit", "m_Color": [1, 0, 0, 1]})");
        // Position in a list is the index the tests use: light 0 and heavy 1; none 0, a 1 and b 2.
        // "none" has the largest weighting but no materials, which the crate test relies on.
        WriteScene("Menu", R"({"objects": [{"name": "Data", "components": [
            {"type": "TankLibrary", "tankDefinitions": [
                {"id": "light", "name": "Light", "speed": 14, "hitPoints": 80},
                {"id": "heavy", "name": "Heavy", "speed": 8, "hitPoints": 150}]},
            {"type": "TankDecorationLibrary", "m_TankDecorations": [
                {"id": "none", "availableMaterials": [], "selectionWeighting": 5},
                {"id": "a", "availableMaterials": ["A1", "A2", "A3"], "selectionWeighting": 2},
                {"id": "b", "availableMaterials": ["B1", "B2"], "selectionWeighting": 1}]},
            {"type": "SpecialProjectileLibrary", "shellDefinitions": [{"id": "bouncy"}]},
            {"type": "PlayerDataManager"}]}]})");
        WriteScene("Empty", R"({"objects": [{"name": "Data", "components": [
            {"type": "TankLibrary"}, {"type": "TankDecorationLibrary"}, {"type": "SpecialProjectileLibrary"}]}]})");
    }
    TankLibrary& tanks() { return *TankLibrary::s_Instance(); }
    TankDecorationLibrary& decorations() { return *TankDecorationLibrary::s_Instance(); }
    PlayerDataManager& profile() { return *PlayerDataManager::s_Instance(); }
    // Unlocks colours 0 to count - 1, so count must equal the decoration's number of materials for
    // it to be fully owned. Colours owned already may be included.
    void OwnAllColours(int decoration, int count)
    {
        for (int c = 0; c < count; ++c)
            profile().SetDecorationColourUnlocked(decoration, c, true);
    }
    // Each test starts from a new profile: the manager saves what the test owns.
    Vostrel::Testing::ScopedDataDirectory m_Data;
};
} // namespace

TEST_F(Libraries, EmptyLibrariesWarnAndCarryOn)
{
    // Capturing starts before the load because the warnings are logged while the scene comes up.
    Engine::LogCapture log;
    Load("Empty");
    EXPECT_TRUE(log.Contains("WARNING: No tanks have been defined in the Tank Library!"));
    EXPECT_TRUE(log.Contains("WARNING: No tank decorations have been defined in the Decorations Library!"));
    EXPECT_TRUE(
        log.Contains("WARNING: No special projectiles have been defined in the Special Projectile Library!"));
}

TEST_F(Libraries, LookupsOutsideTheLibrariesWarnAndFail)
{
    Load("Menu");
    struct Case
    {
        const char* name;
        std::function<void()> lookup;
        const char* warning; // null: no warning
    };
    // The upper bounds are the first invalid ones: two tanks make 2 invalid, three decorations
    // make 3 invalid, and decoration 1 has three materials, so material 3 is out. A negative tank
    // index warns, whereas a negative decoration index and a bad material index throw silently.
    for (const Case& c :
         std::vector<Case>{
             {"tank -1", [&] { tanks().GetTankDataForIndex(-1); }, "Requested tank data index exceeds"},
             {"tank past the end", [&] { tanks().GetTankDataForIndex(2); },
              "Requested tank data index exceeds"},
             {"decoration -1", [&] { decorations().GetDecorationForIndex(-1); }, nullptr},
             {"decoration past the end", [&] { decorations().GetDecorationForIndex(3); },
              "Requested index exceeds Decorations Library bounds!"},
             {"material", [&] { decorations().GetMaterialForDecoration(1, 3); }, nullptr},
             {"projectile", [&] { SpecialProjectileLibrary::s_Instance()->GetProjectileDataForIndex(1); },
              "Requested projectile data index exceeds"},
         })
    {
        // A new capture per case, so the count of 0 warnings is not spoilt by the case before.
        Engine::LogCapture log;
        EXPECT_THROW(c.lookup(), Engine::IndexError) << c.name;
        if (c.warning)
            EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, c.warning)) << c.name;
        else
            EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0u) << c.name;
    }
    // The last valid tank index still answers, which shows that the bounds are not one too strict.
    EXPECT_EQ(tanks().GetTankDataForIndex(1).id, "heavy");
    EXPECT_EQ(decorations().GetMaterialQuantityForIndex(1), 3);
}

TEST_F(Libraries, ANewProfileOwnsExactlyTheFirstTank)
{
    Load("Menu");
    // The result joins the library's definitions with the profile's ownership flags, so unlocking
    // index 1 in the profile raises the count without touching the library.
    std::vector<TankTypeDefinition> unlocked = tanks().GetUnlockedTanks();
    ASSERT_EQ(unlocked.size(), 1u);
    EXPECT_EQ(unlocked[0].id, "light");
    profile().SetTankUnlocked(1, true);
    EXPECT_EQ(tanks().GetNumberOfUnlockedTanks(), 2);
}

TEST_F(Libraries, DecorationsAreFoundByIdOrNotAtAll)
{
    Load("Menu");
    EXPECT_EQ(decorations().GetIndexForDecoration(decorations().GetDecorationForIndex(2)), 2);
    TankDecorationDefinition stranger;
    stranger.id = "A";
    EXPECT_EQ(decorations().GetIndexForDecoration(stranger), -1) << "ids compare case-sensitively";
}

TEST_F(Libraries, TheCratePrizeIsADecorationWithALockedColour)
{
    Load("Menu");
    // a: weighting 2, three colours, one owned; b: weighting 1, both colours owned.
    profile().SetDecorationColourUnlocked(1, 0, true);
    OwnAllColours(2, 2);
    // With b fully owned and "none" without colours, a is the sole candidate. If nothing were left
    // out, a would win just 2 draws in 8 (weightings 5 + 2 + 1), so fifty draws make a wrong
    // candidate show up almost surely.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(decorations().SelectRandomLockedDecoration().id, "a");
    // Colour 0 was owned already; colours 1 and 2 take away the last candidate.
    OwnAllColours(1, 3);
    EXPECT_THROW(decorations().SelectRandomLockedDecoration(), Engine::ArgumentError)
        << "with every colour owned the weighted pick has nothing to weigh";
}

TEST_F(Libraries, TheProfileRefusesNegativeCurrency)
{
    Load("Menu");
    int raised = 0;
    profile().onCurrencyChanged.Add([&](int) { ++raised; });
    Engine::LogCapture log;
    profile().AddCurrency(-5);
    // The refusal comes before both the change and the event: the balance stays 0 and no listener
    // hears of it.
    EXPECT_EQ(profile().currency(), 0);
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(log.Contains("Attempting to add negative currency"));
    profile().AddCurrency(32);
    EXPECT_EQ(profile().currency(), 32);
    EXPECT_EQ(raised, 1);
}
