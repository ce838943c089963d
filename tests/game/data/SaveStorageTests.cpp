// The save file on a real disk through the real cipher: first run, the file's shape, older
// files, damaged and foreign files, and saves that fail half way.
#include "DataTestSupport.h"
#include "app/Records.h"
#include "core/Log.h"
#include "data/DataStore.h"
#include "data/EncryptedJsonSaver.h"
#include "data/SaveRecovery.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Vostrel::Data;
using namespace Vostrel::Testing;
namespace Files = Engine::Files;

namespace
{
// A profile with every field away from its default.
DataStore FullProfile()
{
    // Sized for four tanks and three decorations, which the lists and selections below respect.
    DataStore data = DataStore::NewProfile(4, 3);
    data.selectedTank = 2;
    data.selectedDecoration = 1;
    data.currency = 1234;
    data.unlockedTanks = {true, false, true, true};
    // The quotes must be escaped in JSON and the accented letters take several bytes each, so the
    // name tests both on the way to the file and back.
    data.playerName = "Zdeňka \"Z\" Nováková";
    // The colours are deliberately out of order: a load that sorted them would not give the same
    // record.
    data.decorations[1] = DecorationData{true, {2, 0}, 2};
    // Level02 is recorded before Level01, so an order by name would show up in the comparison.
    data.GetLevelData("Level02").objectivesAchieved = {true, false, true};
    data.GetLevelData("Level01").objectivesAchieved = {false};
    // The four numbers all differ, so two fields swapped on the way would be noticed.
    data.settingsData = SettingsData{-12.5f, -3.25f, -40.0f, 0.35f, true};
    data.unlockedMultiplayerMaps = {"Desert", "Snowfield"};
    // Far beyond 32 bits, so a narrowed date would not survive the round trip.
    data.tempUnlockDate = 134'000'000'000'000'000LL;
    data.tempUnlockId = "scout";
    data.tempUnlockColour = -1;
    return data;
}

// Takes the profile by value, so serialising cannot alter the caller's record. Two profiles are
// compared through this text, which covers all the written fields at once.
std::string Json(DataStore data)
{
    return Engine::Records::ToJson(data);
}

// Counts the entries directly in the folder, each comparison adding 0 or 1. The device_id file is
// left out because it identifies the device and is no product of saving.
size_t FilesIn(const std::filesystem::path& dir)
{
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        n += entry.path().filename() != "device_id";
    return n;
}

class SaveStorage : public ::testing::Test
{
protected:
    // Declared before the saver, so the test's own directory is in place before the saver is built
    // and outlives it.
    ScopedDataDirectory m_Data;
    EncryptedJsonSaver m_Saver;
};
} // namespace

TEST(ProfileRecord, NewProfileWritesEveryKeyInOrderWithItsDefault)
{
    // The adjacent literals join into one compact line. Comparing it whole fixes the key names,
    // their order and the defaults together; the first tank and the first decoration are owned
    // from the start.
    EXPECT_EQ(
        Json(DataStore::NewProfile(3, 2)),
        R"({"selectedTank":0,"selectedDecoration":0,"currency":0,"unlockedTanks":[true,false,false],)"
        R"("playerName":"Player","decorations":[{"unlocked":true,"availableColours":[],"selectedColourIndex":0},)"
        R"({"unlocked":false,"availableColours":[],"selectedColourIndex":0}],"levels":[],)"
        R"("settingsData":{"musicVolume":0.0,"sfxVolume":0.0,"masterVolume":0.0,"thumbstickSize":0.6,)"
        R"("isLeftyMode":false},"unlockedMultiplayerMaps":[],"tempUnlockDate":0,"tempUnlockId":"",)"
        R"("tempUnlockColour":0})");
    // With no libraries there is no first entry to own, so both lists stay empty.
    const std::string withoutLibraries = Json(DataStore::NewProfile(0, 0));
    EXPECT_NE(withoutLibraries.find(R"("unlockedTanks":[],"playerName":"Player","decorations":[],)"),
              std::string::npos)
        << withoutLibraries;
}

TEST(ProfileRecord, LevelProgressTravelsInTheOrderLevelsWereFirstRecorded)
{
    DataStore data;
    data.GetLevelData("B").objectivesAchieved = {true};
    // Asking for a level is enough to record it: A gets an entry with no objectives. The second
    // request for B finds the existing entry and adds to it, so B keeps its place ahead of A.
    data.GetLevelData("A");
    data.GetLevelData("B").objectivesAchieved.push_back(false);
    const std::string json = Json(data);
    EXPECT_NE(
        json.find(
            R"("levels":[{"id":"B","objectivesAchieved":[true,false]},{"id":"A","objectivesAchieved":[]}])"),
        std::string::npos)
        << json;

    DataStore loaded;
    Engine::Records::FromJsonOverwrite(json, loaded);
    // The list exists only for the trip through JSON. Loading moves it into the per-level data
    // that GetLevelData serves and leaves it empty.
    EXPECT_TRUE(loaded.levels.empty()) << "levels is only a transport field";
    ASSERT_EQ(loaded.GetAllLevelData().size(), 2u);
    EXPECT_EQ(loaded.GetAllLevelData()[0].id, "B");
    EXPECT_EQ(loaded.GetLevelData("B").objectivesAchieved, (std::vector<bool>{true, false}));
}

TEST(ProfileRecord, FittingToTheLibrariesAddsEntriesAndMendsOutOfRangeValues)
{
    // A row spoils a fresh one-tank, one-decoration profile with arrange, fits it to the given
    // library sizes and looks at the result with check.
    struct Case
    {
        const char* name;
        std::function<void(DataStore&)> arrange;
        int tanks, decorations;
        std::function<void(const DataStore&)> check;
    };
    const std::vector<Case> cases = {
        {"shorter lists grow, never cut, owned entries kept",
         [](DataStore& d)
         {
             // Two owned tanks against a library of four: two locked entries are appended. The
             // rule that the first entry is owned does not apply, as the list was not empty.
             d.unlockedTanks = {true, true};
             d.decorations = {DecorationData{true, {1}, 1}};
         },
         4, 3,
         [](const DataStore& d)
         {
             EXPECT_EQ(d.unlockedTanks, (std::vector<bool>{true, true, false, false}));
             // A failed assertion leaves only this lambda, which is enough to protect the indexing
             // below it.
             ASSERT_EQ(d.decorations.size(), 3u);
             EXPECT_EQ(d.decorations[0].availableColours, std::vector<int>{1});
             EXPECT_FALSE(d.decorations[2].unlocked);
         }},
        {"longer lists are kept whole",
         [](DataStore& d) {
             // Three entries against a library of two: the third stays, so a shorter library costs
             // the player nothing already earned.
             d.unlockedTanks = {true, false, true};
         },
         2, 0, [](const DataStore& d) { EXPECT_EQ(d.unlockedTanks.size(), 3u); }},
        {"an empty list starts with its first entry owned",
         [](DataStore& d)
         {
             // An empty list is filled as for a new profile, so the player still has something to
             // select.
             d.unlockedTanks.clear();
             d.decorations.clear();
         },
         2, 2,
         [](const DataStore& d)
         {
             EXPECT_EQ(d.unlockedTanks, (std::vector<bool>{true, false}));
             EXPECT_TRUE(d.decorations[0].unlocked);
         }},
        {"selections outside their library go back to 0",
         [](DataStore& d)
         {
             // One value above the range and one below it; both must be caught.
             d.selectedTank = 7;
             d.selectedDecoration = -2;
         },
         3, 3,
         [](const DataStore& d)
         {
             EXPECT_EQ(d.selectedTank, 0);
             EXPECT_EQ(d.selectedDecoration, 0);
         }},
        {"selections inside their library stay",
         [](DataStore& d)
         {
             // The last valid indices, 2 of three tanks and 1 of two decorations, so a limit that
             // is one too strict would fail here.
             d.selectedTank = 2;
             d.selectedDecoration = 1;
         },
         3, 2,
         [](const DataStore& d)
         {
             EXPECT_EQ(d.selectedTank, 2);
             EXPECT_EQ(d.selectedDecoration, 1);
         }},
        {"negative gears read 0", [](DataStore& d) { d.currency = -50; }, 1, 1,
         [](const DataStore& d) { EXPECT_EQ(d.currency, 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DataStore data = DataStore::NewProfile(1, 1);
        c.arrange(data);
        data.FitToLibraries(c.tanks, c.decorations);
        c.check(data);
    }
}

TEST_F(SaveStorage, FirstRunLoadsNothingAndCreatesNothing)
{
    DataStore data = DataStore::NewProfile(2, 2);
    const std::string defaults = Json(data);
    // A missing file is an ordinary answer of false, not an exception, and the profile passed in
    // keeps its values.
    EXPECT_FALSE(m_Saver.Load(data));
    EXPECT_EQ(Json(data), defaults);
    EXPECT_FALSE(Files::Exists(SaveFile()));
    EXPECT_EQ(FilesIn(m_Data.path()), 0u);
    EXPECT_NO_THROW(m_Saver.Delete()) << "deleting a file that is not there is no error";
}

TEST_F(SaveStorage, EachSaveHasAFreshVectorAndTheSameLengthAndLoadsTheSameRecord)
{
    DataStore saved = FullProfile();
    m_Saver.Save(saved);
    const std::string first = Files::ReadAllText(SaveFile());
    m_Saver.Save(saved);
    const std::string second = Files::ReadAllText(SaveFile());

    // Equal text fills the same number of cipher blocks, so the length repeats although the bytes
    // do not.
    EXPECT_EQ(first.size(), second.size());
    // The first 16 bytes are the vector. A new one for each save makes the rest differ too, even
    // for an unchanged profile.
    EXPECT_NE(first.substr(0, 16), second.substr(0, 16));
    EXPECT_NE(first, second);
    // The smallest possible file is the vector and one cipher block, 16 + 16 bytes; beyond the
    // vector the length is a whole number of blocks.
    EXPECT_GE(first.size(), 32u);
    EXPECT_EQ((first.size() - 16) % 16, 0u);
    EXPECT_EQ(first.find("Player"), std::string::npos);

    // Starts from a profile of another shape, so the equality below can only come from the file.
    DataStore loaded = DataStore::NewProfile(1, 1);
    ASSERT_TRUE(m_Saver.Load(loaded));
    EXPECT_EQ(Json(loaded), Json(FullProfile()));
    EXPECT_EQ(loaded.GetLevelData("Level02").objectivesAchieved, (std::vector<bool>{true, false, true}));

    m_Saver.Delete();
    EXPECT_FALSE(Files::Exists(SaveFile()));
}

TEST_F(SaveStorage, EnciphersExactlyTheCompactJsonAfterItsVector)
{
    DataStore saved = FullProfile();
    m_Saver.Save(saved);
    const std::string file = Files::ReadAllText(SaveFile());
    const Engine::Crypto::Bytes bytes(file.begin(), file.end());
    // Opens the file without the saver's own reading code: the vector is the first 16 bytes and
    // the rest is the cipher text, under the key derived for this device. The result must be the
    // JSON and nothing more, with no header or trailer. The views point into the named byte
    // buffer, which must live through the call.
    const Engine::Crypto::Bytes plain = Engine::Crypto::AesCbcDecrypt(
        Engine::Crypto::ByteView(bytes).subspan(16), EncryptedJsonSaver::DeriveDeviceKey(),
        Engine::Crypto::ByteView(bytes).first(16));
    EXPECT_EQ(Engine::Crypto::ToString(plain), Json(FullProfile()));
}

TEST_F(SaveStorage, AnOlderFileKeepsTheDefaultOfEachMissingKey)
{
    // Three keys only, and the settings object itself is partial, so defaults must hold inside
    // nested records as well. The volume is written as a whole number and read as a float.
    WriteSaveFile(
        EncipherForThisDevice(R"({"currency":75,"playerName":"Old","settingsData":{"musicVolume":-6}})"));
    DataStore data = DataStore::NewProfile(3, 2);
    ASSERT_TRUE(m_Saver.Load(data));
    EXPECT_EQ(data.currency, 75);
    EXPECT_EQ(data.playerName, "Old");
    EXPECT_EQ(data.settingsData.musicVolume, -6.0f);
    EXPECT_EQ(data.settingsData.thumbstickSize, 0.6f);
    // Loading writes over the record it is given, so a missing key keeps what was there before:
    // here the list of a new profile with three tanks.
    EXPECT_EQ(data.unlockedTanks, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(data.tempUnlockDate, 0);
}

TEST_F(SaveStorage, PlainSaverWritesTheJsonTextAndRefusesMalformedText)
{
    JsonSaver plain;
    DataStore saved = FullProfile();
    plain.Save(saved);
    EXPECT_EQ(Files::ReadAllText(SaveFile()), Json(FullProfile()));
    DataStore loaded;
    ASSERT_TRUE(plain.Load(loaded));
    EXPECT_EQ(Json(loaded), Json(FullProfile()));

    // The three bytes are the UTF-8 byte-order mark. The brace ends the last hex escape; a hex
    // digit in its place would be read as part of it.
    WriteSaveFile("\xEF\xBB\xBF{\"currency\":9}");
    ASSERT_TRUE(plain.Load(loaded)) << "a byte-order mark is honoured";
    EXPECT_EQ(loaded.currency, 9);

    WriteSaveFile(R"({"currency":"lots"})");
    EXPECT_THROW(plain.Load(loaded), Engine::Records::RecordError);
    // The failed read left the 9 of the load before it in place.
    EXPECT_EQ(loaded.currency, 9);
}

TEST_F(SaveStorage, AnUnreadableFileIsKeptAsABackupAndAFreshProfileStarts)
{
    // The damage function gets the bytes of a good save and returns the bytes to test. It does not
    // write them itself, because the loop needs them again to compare with the backup.
    struct Case
    {
        const char* name;
        std::function<std::string(const std::string& good)> damage;
    };
    // The rows fail at different depths. 20 bytes leave 4 after the vector, less than a block, and
    // 16 leave none. The two texts enciphered for this device decipher correctly and fail only as
    // JSON or as a record: 1e12 is a number, but too large for the gears.
    const std::vector<Case> cases = {
        {"last block altered",
         [](std::string s)
         {
             // XOR with a value other than zero is sure to change the byte, and in CBC mode one
             // altered byte garbles the whole block it belongs to.
             s[s.size() - 1] = static_cast<char>(s[s.size() - 1] ^ 0x5a);
             return s;
         }},
        {"cut to 20 bytes", [](const std::string& s) { return s.substr(0, 20); }},
        {"empty", [](const std::string&) { return std::string(); }},
        {"only the vector", [](const std::string& s) { return s.substr(0, 16); }},
        {"plain JSON", [](const std::string&) { return Json(FullProfile()); }},
        {"enciphered text that is not JSON",
         [](const std::string&) { return EncipherForThisDevice("currency=100000"); }},
        {"a value of the wrong type",
         [](const std::string&) { return EncipherForThisDevice(R"({"currency":1e12})"); }},
        {"another device id",
         [this](const std::string&)
         {
             // Writes a sound save under another device's identity and returns to the usual
             // directory before handing over the bytes. The key depends on the device, so the file
             // cannot be read here.
             m_Data.SwitchTo("other-device");
             DataStore theirs = FullProfile();
             EncryptedJsonSaver().Save(theirs);
             std::string bytes = Files::ReadAllText(SaveFile());
             m_Data.SwitchTo("data");
             return bytes;
         }},
    };
    DataStore good = FullProfile();
    m_Saver.Save(good);
    const std::string goodBytes = Files::ReadAllText(SaveFile());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears the save and the backup of the previous row, so each backup gets the plain .bad
        // name with no number. The device_id file stays, because the good bytes were enciphered
        // under it.
        for (const auto& entry : std::filesystem::directory_iterator(m_Data.path()))
            if (entry.path().filename() != "device_id")
                std::filesystem::remove(entry.path());
        const std::string damaged = c.damage(goodBytes);
        WriteSaveFile(damaged);

        DataStore data = DataStore::NewProfile(4, 3);
        const std::string fresh = Json(data);
        Engine::LogCapture log;
        EXPECT_FALSE(LoadOrSetAside(m_Saver, data));
        // A failed load must leave no half-read values behind, whichever row failed and however
        // far it got.
        EXPECT_EQ(Json(data), fresh);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, SaveFile().string()));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "vostrel.sav.bad"));
        // The file is moved aside, not copied, so the next save cannot write over the only trace
        // of the old profile; the backup holds the damaged bytes unchanged.
        EXPECT_FALSE(Files::Exists(SaveFile()));
        ASSERT_TRUE(Files::Exists(m_Data.path() / "vostrel.sav.bad"));
        EXPECT_EQ(Files::ReadAllText(m_Data.path() / "vostrel.sav.bad"), damaged);
    }
}

TEST_F(SaveStorage, EveryUnreadableFileGetsABackupOfItsOwn)
{
    // Three different texts, so each backup can be matched to the file it came from.
    const std::vector<std::string> damaged = {"first", "second", "third"};
    for (const std::string& bytes : damaged)
    {
        WriteSaveFile(bytes);
        DataStore data;
        Engine::LogCapture log;
        EXPECT_FALSE(LoadOrSetAside(m_Saver, data));
    }
    // The first backup takes the plain name and later ones count up from 1, so an earlier backup
    // is not overwritten.
    EXPECT_EQ(Files::ReadAllText(m_Data.path() / "vostrel.sav.bad"), "first");
    EXPECT_EQ(Files::ReadAllText(m_Data.path() / "vostrel.sav.bad.1"), "second");
    EXPECT_EQ(Files::ReadAllText(m_Data.path() / "vostrel.sav.bad.2"), "third");

    DataStore saved = FullProfile();
    m_Saver.Save(saved);
    DataStore loaded;
    // Backups lying next to a good save do not disturb its loading, and the load leaves them
    // alone.
    EXPECT_TRUE(LoadOrSetAside(m_Saver, loaded));
    EXPECT_EQ(loaded.currency, 1234);
    EXPECT_EQ(Files::ReadAllText(m_Data.path() / "vostrel.sav.bad"), "first");
}

TEST_F(SaveStorage, ASaveThatFailsAtTheLastMomentLeavesThePreviousFileAndNoTemporary)
{
    DataStore data = FullProfile();
    m_Saver.Save(data);
    const std::string before = Files::ReadAllText(SaveFile());

    std::filesystem::path temporary;
    // The hook runs when the new bytes are in the temporary file but have not yet replaced the
    // save. Throwing there imitates a full disk at the last step and gives the test the
    // temporary's path.
    Files::Testing::SetBeforeRenameHook(
        [&](const std::filesystem::path& tmp)
        {
            temporary = tmp;
            throw Files::FileError(tmp, "no space left on device");
        });
    // Makes the new content differ from the old; otherwise an overwritten file would pass for an
    // untouched one.
    data.currency = 1;
    EXPECT_THROW(m_Saver.Save(data), Files::FileError);
    // The hook is set through a free function, not on this saver, so it is cleared before the
    // retry below and before other tests save.
    Files::Testing::SetBeforeRenameHook(nullptr);

    // Shows that the hook really ran. With an empty path, the check that the temporary is gone
    // would prove nothing.
    EXPECT_FALSE(temporary.empty());
    EXPECT_FALSE(Files::Exists(temporary));
    EXPECT_EQ(Files::ReadAllText(SaveFile()), before);
    // The save is the only file left besides device_id, so nothing remains under any other name
    // either.
    EXPECT_EQ(FilesIn(m_Data.path()), 1u);

    // The same saver is used again, so the failure must not have left it unable to save.
    m_Saver.Save(data);
    DataStore loaded;
    ASSERT_TRUE(m_Saver.Load(loaded));
    EXPECT_EQ(loaded.currency, 1) << "the next save goes through";
}
