// Feeds arbitrary text to the record reader the save file goes through. A read either
// fails with a RecordError and changes nothing, or succeeds and its record writes out
// text that reads back to the same record.
// Built as a libFuzzer target (VOSTREL_FUZZ with clang), as a standalone replay tool, and
// into the app tests, which run it over the corpus in fuzz/records/corpus.
#include "app/Records.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
struct FuzzLevel
{
    std::string id;
    std::vector<bool> objectivesAchieved;
    static void Reflect(Engine::Fields<FuzzLevel>& f)
    {
        f.Field("id", &FuzzLevel::id).Field("objectivesAchieved", &FuzzLevel::objectivesAchieved);
    }
};

struct FuzzSettings
{
    float musicVolume = 0;
    float thumbstickSize = 0.6f;
    bool isLeftyMode = false;
    static void Reflect(Engine::Fields<FuzzSettings>& f)
    {
        f.Field("musicVolume", &FuzzSettings::musicVolume)
            .Field("thumbstickSize", &FuzzSettings::thumbstickSize)
            .Field("isLeftyMode", &FuzzSettings::isLeftyMode);
    }
};

struct FuzzProfile
{
    int currency = 0;
    std::vector<bool> unlockedTanks{true, false};
    std::string playerName = "Player";
    std::vector<FuzzLevel> levels;
    FuzzSettings settingsData;
    int64_t date = 0;
    uint8_t counter = 0;
    static void Reflect(Engine::Fields<FuzzProfile>& f)
    {
        f.Field("currency", &FuzzProfile::currency)
            .Field("unlockedTanks", &FuzzProfile::unlockedTanks)
            .Field("playerName", &FuzzProfile::playerName)
            .Field("levels", &FuzzProfile::levels)
            .Field("settingsData", &FuzzProfile::settingsData)
            .Field("date", &FuzzProfile::date)
            .Field("counter", &FuzzProfile::counter);
    }
};

[[noreturn]] void Broken(const char* what, const std::string& text)
{
    std::fprintf(stderr, "records fuzz: %s\ninput: %s\n", what, text.c_str());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string untouched = Engine::Records::ToJson(FuzzProfile{});
    FuzzProfile profile;
    try
    {
        Engine::Records::FromJsonOverwrite(text, profile, "fuzz.sav");
    }
    catch (const Engine::Records::RecordError&)
    {
        if (Engine::Records::ToJson(profile) != untouched)
            Broken("a failed read changed the record", text);
        return 0;
    }
    const std::string written = Engine::Records::ToJson(profile);
    FuzzProfile again;
    try
    {
        Engine::Records::FromJsonOverwrite(written, again, "fuzz.sav");
    }
    catch (const Engine::Records::RecordError& e)
    {
        Broken(e.what(), written);
    }
    if (Engine::Records::ToJson(again) != written)
        Broken("what was written does not read back the same", written);
    return 0;
}

#ifdef VOSTREL_FUZZ_STANDALONE
#include "common/FuzzSupport.h"

int main(int argc, char** argv)
{
    return Engine::Fuzz::ReplayMain(
        argc, argv, "records_replay",
        "Feeds each file to the record reader; aborts on a record a read corrupted.");
}
#endif
