// The profile manager on a real save file: a new profile, gears, unlocks with their bad-index
// answers, medals, maps, when the record is written, older and unreadable saves, the mixer.
#include "ProfileWorld.h"
#include "audio/AudioMixer.h"
#include "core/Errors.h"
#include "core/Log.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>

using namespace Vostrel::Data;
using namespace Vostrel::Testing;

namespace
{
// Adds a check for whether a call wrote the save file, since when the record is written is part of
// what these tests pin down.
class PlayerProfile : public ProfileWorld
{
protected:
    // Whether `change` wrote the file.
    bool Saves(const std::function<void()>& change)
    {
        const std::string before = FileBytes();
        change();
        // A save starts with a fresh random IV, so writing an unchanged record still changes the
        // bytes. Adding 0 gears therefore counts as a save, although the balance stays at 200.
        return FileBytes() != before;
    }
};
} // namespace

TEST_F(PlayerProfile, ANewProfileOwnsTheFirstTankAndDecorationAndWritesNothingYet)
{
    Boot();
    PlayerDataManager& p = profile();
    EXPECT_EQ(p.currency(), 0);
    EXPECT_EQ(p.playerName(), "Player");
    EXPECT_EQ(p.selectedTank(), 0);
    EXPECT_EQ(p.selectedDecoration(), 0);
    EXPECT_TRUE(p.IsTankUnlocked(0));
    EXPECT_FALSE(p.IsTankUnlocked(1));
    EXPECT_TRUE(p.IsDecorationUnlocked(0));
    EXPECT_FALSE(p.IsDecorationUnlocked(1));
    EXPECT_EQ(p.thumbstickSize(), 0.6f);
    EXPECT_EQ(p.musicVolume(), 0.0f);
    EXPECT_EQ(p.sfxVolume(), 0.0f);
    EXPECT_EQ(p.masterVolume(), 0.0f);
    EXPECT_FALSE(p.isLeftyMode());
    EXPECT_EQ(p.GetTotalMedalCount(), 0);
    EXPECT_EQ(p.lastLevelSelected(), -1);
    // Booting and reading leave the disk alone; the file first appears with a call that saves.
    EXPECT_FALSE(Engine::Files::Exists(SaveFile()));
}

TEST_F(PlayerProfile, GearsChangeSaveAndRaiseTheEventOrAreRefused)
{
    // One row gives the starting balance, the call, the balance expected in memory and on disk,
    // whether the file is rewritten, the totals passed to listeners in order, and the text logged,
    // or null when none is checked.
    struct Case
    {
        const char* name;
        int start;
        std::function<void(PlayerDataManager&)> change;
        int total;
        bool saves;
        std::vector<int> events;
        const char* logged;
    };
    // The balance stays between 0 and INT_MAX: removing 500 from 200 gives 0, and adding 100 to
    // INT_MAX - 10 gives INT_MAX where plain int addition would overflow. A negative amount is
    // refused outright, with no save and no event.
    const std::vector<Case> cases = {
        {"removing more than owned leaves 0",
         200,
         [](PlayerDataManager& p) { p.RemoveCurrency(500); },
         0,
         true,
         {0},
         nullptr},
        {"removing part", 200, [](PlayerDataManager& p) { p.RemoveCurrency(150); }, 50, true, {50}, nullptr},
        {"adding", 200, [](PlayerDataManager& p) { p.AddCurrency(25); }, 225, true, {225}, nullptr},
        {"adding zero still saves",
         200,
         [](PlayerDataManager& p) { p.AddCurrency(0); },
         200,
         true,
         {200},
         nullptr},
        {"adding a negative amount",
         200,
         [](PlayerDataManager& p) { p.AddCurrency(-5); },
         200,
         false,
         {},
         "<color=red>Attempting to add negative currency. Please use RemoveCurrency for this.</color>"},
        {"removing a negative amount",
         200,
         [](PlayerDataManager& p) { p.RemoveCurrency(-5); },
         200,
         false,
         {},
         "<color=red>Attempting to remove negative currency. Please use AddCurrency for this.</color>"},
        {"adding stops at the largest total",
         INT_MAX - 10,
         [](PlayerDataManager& p) { p.AddCurrency(100); },
         INT_MAX,
         true,
         {INT_MAX},
         nullptr},
    };
    Boot();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlayerDataManager& p = profile();
        // The cases share one booted profile, so the balance is emptied and then set to the row's
        // start. Adding the start also saves it, which is why the file can be compared even for
        // refused changes.
        p.RemoveCurrency(p.currency());
        p.AddCurrency(c.start);
        std::vector<int> events;
        // Subscribed after the balance is set up, so those events are not recorded. The handle is
        // removed below because the vector it fills dies at the end of this pass.
        const auto handle = p.onCurrencyChanged.Add([&](int total) { events.push_back(total); });
        Engine::LogCapture log;
        EXPECT_EQ(Saves([&] { c.change(p); }), c.saves);
        p.onCurrencyChanged.Remove(handle);
        EXPECT_EQ(p.currency(), c.total);
        EXPECT_EQ(Saved().currency, c.total);
        EXPECT_EQ(events, c.events);
        if (c.logged)
        {
            EXPECT_TRUE(log.Contains(c.logged));
        }
    }
}

TEST_F(PlayerProfile, AddingSavesBeforeTheEventAndRemovingAfterIt)
{
    Boot();
    PlayerDataManager& p = profile();
    p.AddCurrency(300);
    std::vector<int> savedWhenRaised;
    // Reads the file from inside the event, to show what is on disk at the moment listeners are
    // told.
    p.onCurrencyChanged.Add([&](int) { savedWhenRaised.push_back(Saved().currency); });
    p.AddCurrency(20);
    p.RemoveCurrency(100);
    // Adding 20 to 300 has already written 320 when the event comes. Removing 100 then raises the
    // event while the file still says 320, and 220 is written afterwards. A listener that reads
    // the file would see the old total after a removal.
    EXPECT_EQ(savedWhenRaised, (std::vector<int>{320, 320}));
    EXPECT_EQ(Saved().currency, 220);
}

TEST_F(PlayerProfile, OwnershipWithABadIndexIsRefusedOrAnswersFalseZeroOrMinusOne)
{
    Boot();
    PlayerDataManager& p = profile();
    // The menu has three tanks and three decorations, so index 3 is the first one past the end.
    const struct
    {
        const char* name;
        std::function<void()> set;
    } refused[] = {
        {"tank at the tank count", [&] { p.SetTankUnlocked(3, true); }},
        {"tank -1", [&] { p.SetTankUnlocked(-1, true); }},
        {"decoration at the decoration count", [&] { p.SetDecorationUnlocked(3, true); }},
        {"decoration -1", [&] { p.SetDecorationUnlocked(-1, false); }},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.name);
        const std::string before = FileBytes();
        // Caught by hand so the message can be compared too; the decoration setter reports the
        // same tank text.
        try
        {
            c.set();
            ADD_FAILURE() << "no error";
        }
        catch (const Engine::IndexError& e)
        {
            EXPECT_STREQ(e.what(), "Tank index invalid");
        }
        EXPECT_EQ(FileBytes(), before) << "nothing is saved";
    }
    // Queries are lenient where the ownership setters throw: a bad index gives false, 0 or -1, so
    // callers can ask without checking the range first.
    EXPECT_FALSE(p.IsTankUnlocked(3));
    EXPECT_FALSE(p.IsTankUnlocked(-1));
    EXPECT_FALSE(p.IsDecorationUnlocked(3));
    EXPECT_FALSE(p.IsColourUnlockedForDecoration(7, 0));
    EXPECT_EQ(p.GetSelectedMaterialForDecoration(7), -1);
    EXPECT_EQ(p.GetNumberOfUnlockedColours(-1), 0);
    p.SetSelectedMaterialForDecoration(7, 2); // ignored

    EXPECT_TRUE(Saves([&] { p.SetTankUnlocked(2, true); }));
    EXPECT_TRUE(Saves([&] { p.SetDecorationUnlocked(1, true); }));
    // Tank 0 comes with the new profile and index 1 was never unlocked, hence the gap in the
    // middle.
    EXPECT_EQ(Saved().unlockedTanks, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(Saved().decorations[1].unlocked);
}

TEST_F(PlayerProfile, ColoursAreOwnedOnceCountedAgainstTheLibraryAndAlwaysSaved)
{
    Boot();
    PlayerDataManager& p = profile();
    // Locked colours are the library's materials less those owned: decoration 1 has three, so
    // owning colour 2 leaves two.
    EXPECT_EQ(p.GetNumberOfLockedColours(1), 3);
    EXPECT_TRUE(p.DecorationHasLockedColours(1));
    EXPECT_FALSE(p.DecorationHasLockedColours(0)) << "no decoration has no colours to buy";
    EXPECT_TRUE(Saves([&] { p.SetDecorationColourUnlocked(1, 2, true); }));
    // Unlocking the same colour again writes the file once more but adds no second entry to the
    // list.
    EXPECT_TRUE(Saves([&] { p.SetDecorationColourUnlocked(1, 2, true); }));
    EXPECT_EQ(Saved().decorations[1].availableColours, std::vector<int>{2});
    EXPECT_TRUE(Saves([&] { p.SetDecorationColourUnlocked(9, 0, true); })) << "saves even for a bad index";
    EXPECT_TRUE(p.IsColourUnlockedForDecoration(1, 2));
    EXPECT_EQ(p.GetNumberOfUnlockedColours(1), 1);
    EXPECT_EQ(p.GetNumberOfLockedColours(1), 2);

    EXPECT_FALSE(p.AreAllDecorationsUnlocked());
    // Together with colour 2 from above this completes decoration 1; decoration 2 has a single
    // colour.
    for (int c : {0, 1})
        p.SetDecorationColourUnlocked(1, c, true);
    p.SetDecorationColourUnlocked(2, 0, true);
    EXPECT_TRUE(p.AreAllDecorationsUnlocked()) << "ownership of the decoration itself plays no part";
    p.SetDecorationColourUnlocked(1, 0, false);
    // The list keeps the order of purchase: 2, 0, 1 becomes 2, 1 once 0 is taken out, so its
    // positions must not be read as colour indexes.
    EXPECT_EQ(Saved().decorations[1].availableColours, (std::vector<int>{2, 1}));

    const std::string before = FileBytes();
    p.SetSelectedMaterialForDecoration(1, 2);
    EXPECT_EQ(p.GetSelectedMaterialForDecoration(1), 2);
    EXPECT_EQ(FileBytes(), before) << "the colour worn is kept in memory until the next save";
}

TEST_F(PlayerProfile, MedalsMapsAndTheDayTrialAreKeptAndSaved)
{
    Boot();
    PlayerDataManager& p = profile();
    // Asking for a level creates its entry and gives access to the stored one, so this assignment
    // changes the profile directly. It does not save; the map unlock below carries it to the file.
    p.GetLevelData("L1").objectivesAchieved = {true, false, true};
    p.GetLevelData("L2");
    // Counts the true flags over the levels: two from L1 and none from L2, whose list is empty.
    EXPECT_EQ(p.GetTotalMedalCount(), 2);
    EXPECT_TRUE(Saves([&] { p.SetMapUnlocked("oasis", true); }));
    // Repeating an unlock saves again but keeps one entry, and locking glacier removes its entry,
    // so the saved list holds oasis alone.
    EXPECT_TRUE(Saves([&] { p.SetMapUnlocked("oasis", true); }));
    EXPECT_TRUE(Saves([&] { p.SetMapUnlocked("glacier", true); }));
    EXPECT_TRUE(Saves([&] { p.SetMapUnlocked("glacier", false); }));
    EXPECT_TRUE(p.IsMapUnlocked("oasis"));
    EXPECT_FALSE(p.IsMapUnlocked("glacier"));

    const auto day = Engine::App::DateTime::Utc(2026, 12, 24);
    EXPECT_TRUE(Saves([&] { p.SaveTempUnlockData("hat", 2, day); }));
    EXPECT_EQ(p.LoadUnlockTime(), day);
    EXPECT_EQ(p.GetLastUnlockId(), "hat");
    EXPECT_EQ(p.GetLastUnlockColour(), 2);

    DataStore saved = Saved();
    EXPECT_EQ(saved.unlockedMultiplayerMaps, std::vector<std::string>{"oasis"});
    // The day is stored as a UTC file time number and comes back from LoadUnlockTime as an equal
    // date.
    EXPECT_EQ(saved.tempUnlockDate, day.ToFileTimeUtc());
    ASSERT_EQ(saved.GetAllLevelData().size(), 2u);
    EXPECT_EQ(saved.GetLevelData("L1").objectivesAchieved, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(saved.GetLevelData("L2").objectivesAchieved.empty()) << "an empty entry is written too";
}

TEST_F(PlayerProfile, SetterChangesReachTheFileWhenTheProgramEndsAndADuplicateNeverSaves)
{
    Boot();
    profile().SetPlayerName("Ann");
    profile().SetSelectedTank(2);
    profile().SetMusicVolume(-20.0f);
    profile().SetLeftyMode(true);
    EXPECT_FALSE(Engine::Files::Exists(SaveFile())) << "setters change memory only";

    world().LoadScene("Menu"); // the menu again: its manager is a duplicate
    RunFrames(2);
    EXPECT_FALSE(Engine::Files::Exists(SaveFile())) << "the duplicate is destroyed without saving";
    // The surviving manager still holds the unsaved name, so the second menu neither replaced it
    // nor reloaded the profile over it.
    EXPECT_EQ(profile().playerName(), "Ann");

    // Ending the running world is what writes the setters' changes; the new world then reads them
    // back from the file.
    Restart();
    EXPECT_EQ(profile().playerName(), "Ann");
    EXPECT_EQ(profile().selectedTank(), 2);
    EXPECT_EQ(profile().musicVolume(), -20.0f);
    EXPECT_TRUE(profile().isLeftyMode());
}

TEST_F(PlayerProfile, AnOlderSaveGainsEntriesForNewContentAndOutOfRangeValuesAreMended)
{
    // This save knows two tanks and one decoration where the menu now has three of each. Its
    // selections, 7 and -1, lie outside both ranges, and its balance is below 0.
    WriteSaveFile(
        EncipherForThisDevice(R"({"selectedTank":7,"selectedDecoration":-1,"currency":-40,)"
                              R"("unlockedTanks":[true,true],"decorations":[{"unlocked":true,)"
                              R"("availableColours":[0],"selectedColourIndex":0}],"playerName":"Old"})"));
    Boot();
    PlayerDataManager& p = profile();
    EXPECT_EQ(p.playerName(), "Old");
    EXPECT_TRUE(p.IsTankUnlocked(1));
    EXPECT_FALSE(p.IsTankUnlocked(2));
    EXPECT_FALSE(p.IsDecorationUnlocked(2));
    // The missing entries were added as locked during loading; without them index 2 would be
    // refused as out of range.
    EXPECT_NO_THROW(p.SetDecorationUnlocked(2, true)) << "new items can be bought with an older save";
    EXPECT_NO_THROW(p.SetTankUnlocked(2, true));
    // Both selections fall back to 0 and the balance of -40 is raised to 0, while valid values
    // such as the name are kept.
    EXPECT_EQ(p.selectedTank(), 0);
    EXPECT_EQ(p.selectedDecoration(), 0);
    EXPECT_EQ(p.currency(), 0);
    EXPECT_EQ(Saved().unlockedTanks, (std::vector<bool>{true, true, true}));
}

TEST_F(PlayerProfile, AnUnreadableSaveIsKeptAsideAndTheNewProfileSavesBesideIt)
{
    WriteSaveFile("not a profile at all");
    // The capture has to be running before the boot, since the unreadable file is reported while
    // the profile loads.
    Engine::LogCapture log;
    Boot();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "vostrel.sav.bad"));
    EXPECT_EQ(profile().currency(), 0);
    EXPECT_TRUE(profile().IsTankUnlocked(0));
    // Forces a first save of the new profile, to show that it goes to the usual name and leaves
    // the file set aside untouched.
    profile().AddCurrency(10);
    EXPECT_EQ(Engine::Files::ReadAllText(m_Data.path() / "vostrel.sav.bad"), "not a profile at all");
    EXPECT_EQ(Saved().currency, 10);
}

TEST_F(PlayerProfile, AFailedSaveIsLoggedKeepsThePreviousFileAndTheNextSaveRetries)
{
    Boot();
    profile().AddCurrency(50);
    const std::string before = FileBytes();
    // The hook fails the write after the temporary file is made and before it is renamed over the
    // real one, so the previous save stays whole.
    Engine::Files::Testing::SetBeforeRenameHook(
        [](const std::filesystem::path& tmp)
        { throw Engine::Files::FileError(tmp, "No space left on device"); });
    Engine::LogCapture log;
    // The file error must end as a log entry inside the save; thrown out of AddCurrency it would
    // stop the game over a full disk.
    EXPECT_NO_THROW(profile().AddCurrency(25));
    // The hook is shared by later writes, so it is cleared before the retry below.
    Engine::Files::Testing::SetBeforeRenameHook(nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, SaveFile().string()));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "No space left on device"));
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(profile().currency(), 75) << "the game carries on";

    profile().SetTankUnlocked(1, true);
    // Any save writes the whole record, so unlocking a tank also stores the 50 + 25 gears that the
    // failed save left in memory.
    EXPECT_EQ(Saved().currency, 75);
}

TEST_F(PlayerProfile, StartingWithoutLibrariesOrMixerIsReportedAndOwnsNothing)
{
    // A menu with the profile manager alone: no libraries to size the ownership lists from, and no
    // mixer.
    WriteMenu(R"({"type": "PlayerDataManager"})");
    Engine::LogCapture log;
    Boot();
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Error, "No decoration library. Failed to init decoration size"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "No tank library. Failed to init unlocked tanks"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Missing AudioMixer"));
    EXPECT_FALSE(profile().IsTankUnlocked(0));
    EXPECT_FALSE(profile().IsDecorationUnlocked(0));
    // With no tank library the list is empty, so even index 0 is out of range here, though a
    // normal new profile owns it.
    EXPECT_THROW(profile().SetTankUnlocked(0, true), Engine::IndexError);
}

TEST_F(PlayerProfile, TheSavedVolumesReachTheMixerOnTheFirstFrame)
{
    // The record holds settings and nothing else, so fields left out of a save do not stop it from
    // loading.
    WriteSaveFile(EncipherForThisDevice(
        R"({"settingsData":{"musicVolume":-12.5,"sfxVolume":-3,"masterVolume":-40,"thumbstickSize":0.2}})"));
    Engine::LogCapture log;
    Boot();
    EXPECT_FALSE(log.Contains("Missing AudioMixer"));
    Engine::AudioMixer& mixer = world().content().AssetAs<Engine::AudioMixer>("audio/Mixer");
    float db = 0;
    // Asserted rather than expected, because after a failed read db would still hold an earlier
    // value and the comparison below would mislead.
    ASSERT_TRUE(mixer.GetFloat("MusicVolume", db));
    EXPECT_EQ(db, -12.5f);
    ASSERT_TRUE(mixer.GetFloat("SFXVolume", db));
    EXPECT_EQ(db, -3.0f);
    ASSERT_TRUE(mixer.GetFloat("MasterVolume", db));
    EXPECT_EQ(db, -40.0f);
    // The thumbstick size is no mixer parameter, so it is read from the profile; 0.2 in place of
    // the default 0.6 shows that it came from the file.
    EXPECT_EQ(profile().thumbstickSize(), 0.2f);
}
