/*
 * Runs the level, map and mode pickers and the mission briefing in scenes written as JSON, then
 * checks texts, buttons and icons after direct calls to their click handlers. The fixture's SetUp
 * writes the pictures, icon templates and objectives that the tests share. Open then turns a list
 * of Level values into a map list asset and a menu scene, fills the profile, and only after that
 * activates the level select, because the opening index and the icons depend on the saved entries.
 * Tests with other screens write their own scene on the same fixture and load it themselves.
 */
#include "app/DataDirectory.h"
#include "core/Log.h"
#include "data/PlayerDataManager.h"
#include "map/MapList.h"
#include "map/SinglePlayerMapList.h"
#include "match/rules/ModeList.h"
#include "render/ImageFile.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/Transform.h"
#include "singleplayer/SinglePlayerRulesProcessor.h"
#include "singleplayer/objectives/_Objective.h"
#include "support/WorldFixture.h"
#include "ui/LevelSelect.h"
#include "ui/MapSelect.h"
#include "ui/ModeSelect.h"
#include "ui/SinglePlayerStartGameModal.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace Engine;
using namespace Vostrel;
using namespace Vostrel::UI;

namespace
{
// An objective that words its briefing text from its template.
class BriefedObjective : public Rules::SinglePlayer::Objectives::_Objective
{
public:
    // Filled from the template through Reflect and returned unchanged as the description, so a
    // test can look for the exact words it wrote in the JSON.
    std::string m_Text;
    static void Reflect(Fields<BriefedObjective>& f)
    {
        // The Base call brings in the inherited fields. The Main template sets
        // m_IsPrimaryObjective on this component, and that field is not registered here, so it has
        // to come from the base.
        f.Base<Rules::SinglePlayer::Objectives::_Objective>().Field("m_Text", &BriefedObjective::m_Text);
    }
    std::string objectiveDescription() const override { return m_Text; }
};
} // namespace

// The string is the name that the templates write as "type". It differs from the class name, so
// renaming it means changing the objective templates in SetUp as well.
ENGINE_REGISTER_COMPONENT(BriefedObjective, "TestBriefedObjective");

namespace
{
struct Level
{
    // The defaults let a test spell out only what matters to it: {"Last stand", 5} is a level with
    // a picture and no saved entries that needs five medals. To leave out the picture, the earlier
    // arguments must be given too, as in {"Without", 0, {}, false}.
    Level(std::string n, int required = 0, std::vector<bool> entries = {}, bool withPicture = true)
        : name(std::move(n)), medals(required), saved(std::move(entries)), picture(withPicture)
    {
    }
    std::string name;
    int medals;              // required
    std::vector<bool> saved; // the profile's entries
    bool picture;
};

// A level select over authored levels, each with three objectives (the first the main one), on a
// profile with the given saved entries.
class Selection : public Testing::WorldFixture
{
protected:
    // The base fixture goes first because the content directory and the template writer used below
    // come from it. The data directory points at m_Data, a member of the fixture, and since
    // GoogleTest builds a new fixture for each test, no test is pointed at another's directory.
    void SetUp() override
    {
        WorldFixture::SetUp();
        App::SetDataDirectory(m_Data.path());
        // A single pixel is enough, since the tests compare which texture is shown and not what is
        // in it. The maps refer to these files without the extension, as "images/Level" and
        // "images/Null".
        Render::Image pixel{1, 1, {200, 100, 50, 255}};
        Render::WritePng(content().path() / "images" / "Level.png", pixel);
        Render::WritePng(content().path() / "images" / "Null.png", pixel);
        // Each template holds nothing but its name, for example {"name": "Primary"}. Icons() later
        // reads the first three letters of that name, so the three names must differ within those
        // letters.
        for (const char* icon : {"Primary", "Bonus", "Unachieved"})
            WriteTemplate(std::string("icons/") + icon, std::string(R"({"name": ")") + icon + R"("})");
        WriteTemplate("objectives/Main", R"({"name": "Main", "components": [{"type": "TestBriefedObjective",
            "m_IsPrimaryObjective": true, "m_Text": "Destroy them all"}]})");
        WriteTemplate("objectives/Bonus", R"({"name": "Bonus", "components": [{"type": "TestBriefedObjective",
            "m_Text": "Be quick"}]})");
        // Three objectives, the main one first and the same bonus template twice. This count is
        // what an empty saved list is filled up to, and the tests on medal icons rely on it.
        WriteTemplate("rules/Mission",
                      R"({"name": "Mission", "components": [{"type": "SinglePlayerRulesProcessor",
            "m_Objectives": [{"template": "objectives/Main"}, {"template": "objectives/Bonus"},
                             {"template": "objectives/Bonus"}]}]})");
    }
    // The data directory is set through a free function rather than on the fixture, so it is
    // cleared here to keep the path from carrying over into later tests. The world is torn down
    // first, while the path still stands.
    void TearDown() override
    {
        WorldFixture::TearDown();
        App::SetDataDirectory({});
    }

    // Returns the active level select, opened on the given levels. The index in the vector gives
    // the id, so the second level is "level1" in both the map list and the profile. With nullImage
    // false the scene leaves out the m_NullImage key altogether, rather than naming a file that
    // does not exist.
    LevelSelect& Open(const std::vector<Level>& levels, bool nullImage = true)
    {
        std::ostringstream list;
        list << R"({"type": "SinglePlayerMapList", "m_Details": [)";
        // Builds one JSON object per level, with a comma before all but the first. Names are
        // pasted in without escaping, so a test name must not contain a quote or a backslash. A
        // level without a picture has no m_Image key.
        for (size_t i = 0; i < levels.size(); ++i)
            list << (i ? "," : "") << R"({"m_Name": ")" << levels[i].name << R"(", "m_Id": "level)" << i
                 << R"(", "m_MedalCountRequired": )" << levels[i].medals
                 << R"(, "m_RulesProcessor": {"template": "rules/Mission"})"
                 << (levels[i].picture ? R"(, "m_Image": "images/Level")" : "") << "}";
        list << "]}";
        WriteAsset("levels", list.str());
        // The Levels object starts inactive so that the select does not open during Load, before
        // the profile has its entries. PlayerDataManager sits on an active object of its own,
        // because its instance is needed right after loading.
        WriteScene("Menu", std::string(R"({"objects": [
            {"name": "Data", "components": [{"type": "PlayerDataManager"}]},
            {"name": "Levels", "active": false, "components": [{"type": "LevelSelect",
                "m_MapList": {"asset": "levels"}, )") +
                               (nullImage ? R"("m_NullImage": "images/Null", )" : "") + R"(
                "m_LevelName": {"path": "Levels/Name", "component": "Text"},
                "m_Description": {"path": "Levels/Description", "component": "Text"},
                "m_MedalCount": {"path": "Levels/Medals", "component": "Text"},
                "m_MedalRequirementText": {"path": "Levels/Lock/Needs", "component": "Text"},
                "m_StartGame": {"path": "Levels/Start", "component": "Button"},
                "m_MapPreview": {"path": "Levels/Preview", "component": "Image"},
                "m_AchievementsParent": "Levels/Icons",
                "m_PrimaryAchievedTemplate": {"template": "icons/Primary"},
                "m_AchievedTemplate": {"template": "icons/Bonus"},
                "m_UnachievedTemplate": {"template": "icons/Unachieved"},
                "m_LockOverlay": "Levels/Lock"}],
             "children": [{"name": "Name", "components": [{"type": "Text"}]},
                          {"name": "Description", "components": [{"type": "Text"}]},
                          {"name": "Medals", "components": [{"type": "Text"}]},
                          {"name": "Start", "components": [{"type": "Button"}]},
                          {"name": "Preview", "components": [{"type": "Image"}]},
                          {"name": "Icons"},
                          {"name": "Lock", "children": [{"name": "Needs", "components": [{"type": "Text"}]}]}]}]})");
        Load("Menu");
        auto& profile = *Data::PlayerDataManager::s_Instance();
        // Runs between loading and activating. Moved below SetActive, it would leave the select to
        // choose its opening level from a profile without the medals.
        for (size_t i = 0; i < levels.size(); ++i)
            profile.GetLevelData("level" + std::to_string(i)).objectivesAchieved = levels[i].saved;
        // The argument true makes the search include inactive objects, which is needed because
        // Levels has not been activated yet.
        LevelSelect* select = world().FindObjectOfType<LevelSelect>(true);
        select->gameObject().SetActive(true);
        return *select;
    }
    // Gives the icons in child order as three-letter codes joined by commas: Primary, Unachieved
    // and Bonus become "Pri,Una,Bon". No icons give an empty string.
    std::string Icons(LevelSelect& select)
    {
        std::string names;
        for (Transform* icon : select.m_AchievementsParent->children())
            names += (names.empty() ? "" : ",") + icon->gameObject().name().substr(0, 3);
        return names;
    }
    Testing::TempDir m_Data;
};

// The size of required sets the number of levels. The size of achievedLevels is also the expected
// medal total, because each listed level has exactly one true entry; an index listed twice would
// break that.
struct StartCase
{
    std::vector<int> required;
    std::vector<int> achievedLevels; // each with one achieved objective
    int start;
};

class StartIndex : public Selection, public ::testing::WithParamInterface<StartCase>
{
};
} // namespace

TEST(SelectWrap, BothEndsWrapAndAnEmptyListStaysAtZero)
{
    // Each row is index, count and expected result. One step below zero in a list of three gives 2
    // and one past the end gives 0. With a count of zero the answer is 0 for -1 and for 5 alike,
    // so callers still have to check for an empty list before indexing.
    const int cases[][3] = {{-1, 3, 2}, {3, 3, 0}, {1, 3, 1}, {0, 1, 0}, {-1, 0, 0}, {5, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Select::Wrap(c[0], c[1]), c[2]) << c[0] << " in " << c[1];
}

TEST_P(StartIndex, OpensOnTheFirstUnplayedLevel)
{
    const StartCase c = GetParam();
    std::vector<Level> levels;
    for (size_t i = 0; i < c.required.size(); ++i)
        levels.emplace_back("Level " + std::to_string(i), c.required[i]);
    // The entries are set before Open, which copies them into the profile. Only the first of the
    // three is true, so each of these levels adds one medal to the total.
    for (int achieved : c.achievedLevels)
        levels[achieved].saved = {true, false, false};
    LevelSelect& select = Open(levels);
    EXPECT_EQ(select.currentIndex(), c.start);
    EXPECT_EQ(select.m_MedalCount->text(), std::to_string(c.achievedLevels.size()));
}

// The second case has every level played and stays on the last, 2. In the third, four medals do
// not reach the five that level 4 needs, and the expected start is 3. In the last, both levels
// need two medals and none are earned, yet the select still opens on 0.
INSTANTIATE_TEST_SUITE_P(Levels, StartIndex,
                         ::testing::Values(StartCase{{0, 3}, {}, 0}, StartCase{{0, 1, 2}, {0, 1, 2}, 2},
                                           StartCase{{0, 0, 0, 0, 5, 5, 5, 5}, {0, 1, 2, 3}, 3},
                                           StartCase{{0, 0, 0, 9}, {0, 1, 2}, 3},
                                           StartCase{{0, 0, 0}, {0}, 1}, StartCase{{2, 2}, {}, 0}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(Selection, NextAndPreviousWrapAndTheLastViewedLevelIsRemembered)
{
    LevelSelect& select = Open({{"One"}, {"Two"}, {"Three"}});
    select.OnPreviousClick();
    EXPECT_EQ(select.currentIndex(), 2);
    select.OnNextClick();
    EXPECT_EQ(select.currentIndex(), 0);
    select.OnNextClick();
    // Nothing is played here, so a select that chose its level afresh would open on 0. Getting 1
    // back after hiding and showing it proves that the viewed level was stored, and the profile
    // holds the same index.
    select.gameObject().SetActive(false);
    select.gameObject().SetActive(true);
    EXPECT_EQ(select.currentIndex(), 1);
    EXPECT_EQ(Data::PlayerDataManager::s_Instance()->lastLevelSelected(), 1);
}

TEST_F(Selection, NamesAreNumberedFromOneAndUpperCasedAndLockedLevelsSaySo)
{
    // No level has saved entries, so the medal total is zero and a requirement of five keeps the
    // third one locked. The second name starts in lower case to show that the whole name is
    // converted.
    LevelSelect& select = Open({{"Desert patrol"}, {"frozen convoy"}, {"Last stand", 5}});
    EXPECT_EQ(select.m_LevelName->text(), "1. DESERT PATROL");
    select.OnNextClick();
    EXPECT_EQ(select.m_LevelName->text(), "2. FROZEN CONVOY");
    EXPECT_TRUE(select.m_StartGame->interactable());
    EXPECT_FALSE(select.m_LockOverlay->activeSelf());
    select.OnNextClick();
    // The number stays and only the name is replaced, so a locked level does not give its title
    // away. Its icons are left out as well, as the empty string below shows.
    EXPECT_EQ(select.m_LevelName->text(), "3. LOCKED");
    EXPECT_EQ(select.m_Description->text(), "This level is locked - earn 5 medals to unlock.");
    EXPECT_EQ(select.m_MedalRequirementText->text(), "5");
    EXPECT_TRUE(select.m_LockOverlay->activeSelf());
    EXPECT_FALSE(select.m_StartGame->interactable());
    EXPECT_EQ(Icons(select), "");
}

TEST_F(Selection, MedalIconsFollowTheSavedEntries)
{
    LevelSelect& select =
        Open({{"Empty"}, {"Played", 0, {true, false, true}}, {"Old layout", 0, {true, true, false, true}}});
    // An empty saved list becomes one unachieved entry per objective.
    EXPECT_EQ(Icons(select), "Una,Una,Una");
    // The filled list is written back to the profile and not just used for drawing, so the entry
    // that Open stored as empty now has three elements.
    EXPECT_EQ(Data::PlayerDataManager::s_Instance()->GetLevelData("level0").objectivesAchieved.size(), 3u);
    select.OnNextClick();
    RunFrames(1);
    // The entries true, false, true map by position: an achieved first entry gets the primary
    // icon, an achieved later one the bonus icon, and a false one the unachieved icon.
    EXPECT_EQ(Icons(select), "Pri,Una,Bon");
    select.OnNextClick();
    EXPECT_EQ(Icons(select), "Pri,Bon,Una,Bon"); // an entry beyond the objectives counts as a bonus
}

TEST_F(Selection, ALevelWithoutAPictureShowsThePlaceholder)
{
    LevelSelect& select = Open({{"With"}, {"Without", 0, {}, false}});
    // Created after Open, so that the message looked for belongs to the click and not to the
    // loading of the scene.
    LogCapture log;
    select.OnNextClick();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "MISSING IMAGE - SETTING TO NULL IMAGE"));
    // Must hold before the comparison below, since two empty textures would compare equal and the
    // test would pass without any placeholder.
    ASSERT_TRUE(select.m_NullImage);
    EXPECT_EQ(select.m_MapPreview->texture(), select.m_NullImage);
}

TEST_F(Selection, WithoutAPlaceholderThePreviousPictureStays)
{
    LevelSelect& select = Open({{"With"}, {"Without", 0, {}, false}}, false);
    // Taken while the first level is shown. It has to be a real texture, or the final comparison
    // could succeed with nothing on screen at all.
    auto before = select.m_MapPreview->texture();
    ASSERT_TRUE(before);
    LogCapture log;
    select.OnNextClick();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Missing NULL image"));
    EXPECT_EQ(select.m_MapPreview->texture(), before);
}

// Both handlers are called on a list with no element, where any indexing would go out of range.
// The test checks that they return, that the name is blank, and that no level counts as selected.
TEST_F(Selection, AnEmptyListShowsNothingAndCannotStart)
{
    LevelSelect& select = Open({});
    select.OnNextClick();
    select.OnStartClick();
    EXPECT_EQ(select.m_LevelName->text(), "");
    EXPECT_FALSE(select.m_StartGame->interactable());
    EXPECT_EQ(select.selectedLevel(), nullptr);
}

TEST_F(Selection, BuyingALockedMapEnablesCreatingAtOnce)
{
    // One free map and one locked map, in that order, so that the screen opens on a map that can
    // be created and a single click reaches the one that costs 250.
    WriteAsset("maps", R"({"type": "MapList", "m_Details": [
        {"m_Name": "Open field", "m_Id": "open"},
        {"m_Name": "Gold mine", "m_Id": "mine", "m_IsLocked": true, "m_UnlockCost": 250}]})");
    WriteAsset("modes", R"({"type": "ModeList", "m_Modes": []})");
    WriteScene("Create", R"({"objects": [
        {"name": "Data", "components": [{"type": "PlayerDataManager"}]},
        {"name": "Map", "components": [{"type": "MapSelect", "m_MapList": {"asset": "maps"},
            "m_CreateButton": {"path": "Map/Create", "component": "Button"},
            "m_UnlockButton": {"path": "Map/Cost/Unlock", "component": "Button"},
            "m_MapNamePrompt": {"path": "Map/Name", "component": "Text"},
            "m_MapCostPrompt": {"path": "Map/Cost/Price", "component": "Text"},
            "m_CostParent": "Map/Cost"}],
         "children": [{"name": "Create", "components": [{"type": "Button"}]},
                      {"name": "Name", "components": [{"type": "Text"}]},
                      {"name": "Cost", "children": [{"name": "Unlock", "components": [{"type": "Button"}]},
                                                     {"name": "Price", "components": [{"type": "Text"}]}]}]},
        {"name": "Mode", "components": [{"type": "ModeSelect", "m_ModeList": {"asset": "modes"},
            "m_ModeName": {"path": "Mode", "component": "Text"}}, {"type": "Text", "m_Text": "old"}]}]})");
    Load("Create");
    auto& map = *world().FindObjectOfType<MapSelect>();
    EXPECT_EQ(map.m_MapNamePrompt->text(), "OPEN FIELD");
    EXPECT_TRUE(map.m_CreateButton->interactable());
    EXPECT_FALSE(map.m_CostParent->activeSelf());
    map.OnNextClick();
    EXPECT_EQ(map.m_MapNamePrompt->text(), "GOLD MINE");
    EXPECT_FALSE(map.m_CreateButton->interactable());
    EXPECT_TRUE(map.m_CostParent->activeSelf());
    EXPECT_TRUE(map.m_UnlockButton->gameObject().activeSelf());
    EXPECT_EQ(map.m_MapCostPrompt->text(), "250");

    // No frame is run between the purchase and the checks, so the handler itself has to refresh
    // the buttons. The map is looked up in the profile by its id, "mine", not by its name.
    map.OnMapBuy();
    EXPECT_TRUE(Data::PlayerDataManager::s_Instance()->IsMapUnlocked("mine"));
    EXPECT_TRUE(map.m_CreateButton->interactable());
    EXPECT_FALSE(map.m_CostParent->activeSelf());
    EXPECT_FALSE(map.m_UnlockButton->gameObject().activeSelf());

    // No modes: nothing to show, nothing indexed.
    auto& mode = *world().FindObjectOfType<ModeSelect>();
    // The text component starts as "old" in the scene, so the empty string below proves that the
    // screen cleared it and did not merely leave it alone.
    mode.OnNextClick();
    EXPECT_EQ(mode.selectedMode(), nullptr);
    EXPECT_EQ(mode.m_ModeName->text(), "");
}

TEST_F(Selection, TheBriefingFreezesTheLevelAndListsTheObjectives)
{
    WriteTemplate(
        "ui/Heading",
        R"({"name": "Heading", "children": [{"name": "Label", "components": [{"type": "Text"}]}]})");
    WriteTemplate("ui/Row", R"({"name": "Row", "components": [{"type": "ObjectiveUI",
        "m_SummaryText": {"path": "Text", "component": "Text"}}],
        "children": [{"name": "Text", "components": [{"type": "Text"}]}]})");
    // The rules here have one main and one bonus objective, and both kinds of row use the same
    // template. What sets them apart in the list is therefore their order and the headings above
    // them.
    WriteScene("Level", R"({"objects": [
        {"name": "Rules", "components": [{"type": "SinglePlayerRulesProcessor", "m_StartGameModal": "Briefing",
            "m_Objectives": [{"template": "objectives/Main"}, {"template": "objectives/Bonus"}]}]},
        {"name": "Briefing", "components": [{"type": "SinglePlayerStartGameModal",
            "m_LevelName": {"path": "Briefing/Name", "component": "Text"},
            "m_ObjectiveUiElement": {"template": "ui/Row"}, "m_PrimaryObjectiveUiElement": {"template": "ui/Row"},
            "m_AchievementHeadingTemplate": {"template": "ui/Heading"}, "m_ObjectiveList": "Briefing/List"}],
         "children": [{"name": "Name", "components": [{"type": "Text"}]}, {"name": "List"}]}]})");
    Load("Level");
    RunFrames(1);
    auto* rules = world().FindObjectOfType<Rules::SinglePlayer::SinglePlayerRulesProcessor>();
    auto* briefing = world().FindObjectOfType<SinglePlayerStartGameModal>();
    // Setup and Show are called by the test, yet the rules already refuse to start before either,
    // since they name a briefing in m_StartGameModal. Only the click on start releases them.
    EXPECT_FALSE(rules->canStartGame());
    briefing->Setup(rules);
    briefing->Show();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    std::string rows;
    // Joins the text of each child with a bar after it, the last one included. Headings keep their
    // text in a child object and rows in a child called Text, so the search has to go through the
    // children.
    for (Transform* row : briefing->m_ObjectiveList->children())
        rows += row->gameObject().GetComponentInChildren<Engine::UI::Text>()->text() + "|";
    EXPECT_EQ(rows, "MAIN OBJECTIVE|Destroy them all|BONUS OBJECTIVES|Be quick|");
    briefing->OnStartClick();
    EXPECT_TRUE(rules->canStartGame());
    // The time scale is read from Time, not from the modal, so the click has to bring it back to 1
    // as well as hide the briefing.
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(briefing->gameObject().activeSelf());
}
