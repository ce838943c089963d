/*
 * Checks the mixer from the inside out: decibel conversion, then named volume parameters, then the
 * gain of a group as the product of its own level and those of its parents. The first tests use a
 * mixer built on the spot. The AudioMixerContent tests go through a world, where
 * AudioMixer::Main() takes its groups from the audio/Mixer asset if there is one and uses a
 * built-in set otherwise.
 */
#include "audio/AudioMixer.h"
#include "audio/AudioSystem.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "support/WorldFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Engine;

// Gain is 10^(dB / 20), so -6.0206 dB gives 0.5. At -80 dB and below the result is cut to 0, where
// the formula alone would still give 0.0001; the -79.9 row shows the curve is intact just above
// the cut. NaN counts as silence.
TEST(AudioMixerDecibels, MapToLinearGain)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float decibels;
        float gain;
    } cases[] = {
        {0.0f, 1.0f},    {-6.0206f, 0.5f},
        {-20.0f, 0.1f},  {-40.0f, 0.01f},
        {6.0206f, 2.0f}, {-79.9f, 1.0116e-4f},
        {-80.0f, 0.0f},  {-100.0f, 0.0f},
        {-inf, 0.0f},    {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    // The tolerance is 0.1% of the expected gain plus a tiny constant, which keeps it strict for
    // small gains and usable for 0.
    for (const Case& c : cases)
        EXPECT_NEAR(AudioMixer::DecibelsToLinear(c.decibels), c.gain, c.gain * 1e-3f + 1e-7f)
            << c.decibels << " dB";
}

TEST(AudioMixerDecibels, LinearBackToDecibels)
{
    EXPECT_NEAR(AudioMixer::LinearToDecibels(1.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(AudioMixer::LinearToDecibels(0.5f), -6.0206f, 1e-3f);
    // The logarithm of 0 is minus infinity and 1e-9 would be -180 dB; both must stop at the floor
    // exactly.
    EXPECT_EQ(AudioMixer::LinearToDecibels(0.0f), AudioMixer::SILENCE_DB);
    EXPECT_EQ(AudioMixer::LinearToDecibels(1e-9f), AudioMixer::SILENCE_DB);
}

// The rows share one mixer and run in order: the NaN row expects 20 because the row before it
// stored 35, limited to 20. Accepted values are held between -80 and 20 dB.
TEST(AudioMixerParameters, SetGetClampAndReject)
{
    AudioMixer mixer;
    LogCapture log;
    struct Case
    {
        const char* name;
        float set;
        bool accepted;
        float read;
    } cases[] = {
        {"MusicVolume", -12.0f, true, -12.0f},
        {"MusicVolume", -100.0f, true, -80.0f},
        {"MusicVolume", -std::numeric_limits<float>::infinity(), true, -80.0f}, // a slider at 0
        {"SFXVolume", 35.0f, true, 20.0f},
        {"SFXVolume", std::numeric_limits<float>::quiet_NaN(), false, 20.0f}, // keeps the last value
        {"MasterVolume", 0.0f, true, 0.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(mixer.SetFloat(c.name, c.set), c.accepted) << c.name << " " << c.set;
        // A value no row expects, so a GetFloat that returns true without writing is caught.
        float value = 123;
        ASSERT_TRUE(mixer.GetFloat(c.name, value));
        EXPECT_FLOAT_EQ(value, c.read) << c.name << " " << c.set;
    }
    // An unknown name is refused by both calls, and a failed read must leave the caller's variable
    // as it was.
    float untouched = 7;
    EXPECT_FALSE(mixer.SetFloat("VoiceVolume", 0));
    EXPECT_FALSE(mixer.GetFloat("VoiceVolume", untouched));
    EXPECT_EQ(untouched, 7);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "VoiceVolume"));
}

// With both volumes at half, Music is 0.5 * 0.5 = 0.25, while SFX keeps its own 0 dB and gets only
// the master's 0.5.
TEST(AudioMixerParameters, GroupsMultiplyDownTheTree)
{
    AudioMixer mixer;
    mixer.SetFloat("MasterVolume", -6.0206f);
    mixer.SetFloat("MusicVolume", -6.0206f);
    EXPECT_NEAR(mixer.GroupGain("Master"), 0.5f, 1e-4f);
    EXPECT_NEAR(mixer.GroupGain("Music"), 0.25f, 1e-4f);
    EXPECT_NEAR(mixer.GroupGain("SFX"), 0.5f, 1e-4f);
    EXPECT_NEAR(mixer.GroupGain(""), 0.5f, 1e-4f); // no group: the root

    mixer.SetFloat("MasterVolume", -80.0f);
    // Exactly 0, since a silent parent multiplies everything below it by 0.
    EXPECT_EQ(mixer.GroupGain("SFX"), 0.0f);

    mixer.ClearFloat("MasterVolume");
    // Starts at 1 so that reading 0 proves the call wrote the restored level.
    float master = 1;
    mixer.GetFloat("MasterVolume", master);
    EXPECT_EQ(master, 0.0f);
}

// Adds nothing to the base; it gives these tests a suite name of their own.
class AudioMixerContent : public Testing::WorldFixture
{
};

// Voice sits under SFX, which is authored at half: 1 * 0.5 * 1 = 0.5. Setting Voice to half as
// well gives 0.25. The asset is written before the first call to Main().
TEST_F(AudioMixerContent, WorldUsesTheAuthoredMixer)
{
    WriteAsset("audio/Mixer", R"({"type": "AudioMixer",
        "m_Groups": [{"m_Name": "Master"}, {"m_Name": "SFX", "m_Parent": "Master", "m_Volume": -6.0206},
                     {"m_Name": "Voice", "m_Parent": "SFX"}],
        "m_ExposedParameters": [{"m_Name": "SFXVolume", "m_Group": "SFX"}, {"m_Name": "VoiceVolume", "m_Group": "Voice"}]})");
    AudioMixer& mixer = AudioMixer::Main();
    EXPECT_EQ(&mixer,
              &world().content().AssetAs<AudioMixer>("audio/Mixer")); // one mixer for fields and sources
    EXPECT_NEAR(mixer.GroupGain("Voice"), 0.5f, 1e-4f);
    mixer.SetFloat("VoiceVolume", -6.0206f);
    EXPECT_NEAR(mixer.GroupGain("Voice"), 0.25f, 1e-4f);
    mixer.ClearFloat("SFXVolume");
    EXPECT_NEAR(mixer.GroupGain("SFX"), 0.5f, 1e-4f); // back to the authored level
    // The authored parameter list replaces the built-in one, so a name it does not expose is
    // refused.
    EXPECT_FALSE(mixer.SetFloat("MusicVolume", 0));
}

TEST_F(AudioMixerContent, DefaultMixerWithoutContent)
{
    AudioMixer& mixer = AudioMixer::Main();
    EXPECT_TRUE(mixer.HasGroup("Music"));
    EXPECT_TRUE(mixer.SetFloat("MasterVolume", -3));
    // Repeated calls return the same object, so a volume set through one is seen by the others.
    EXPECT_EQ(&mixer, &AudioMixer::Main());
}

TEST_F(AudioMixerContent, BrokenTreesAreRejectedWithTheFileNamed)
{
    // In order: no groups at all, a parent that does not exist, a repeated group name, and a
    // parameter for an unknown group.
    const char* broken[] = {
        R"({"type": "AudioMixer", "m_Groups": []})",
        R"({"type": "AudioMixer", "m_Groups": [{"m_Name": "Master"}, {"m_Name": "Music", "m_Parent": "Nowhere"}]})",
        R"({"type": "AudioMixer", "m_Groups": [{"m_Name": "Master"}, {"m_Name": "Master"}]})",
        R"({"type": "AudioMixer", "m_ExposedParameters": [{"m_Name": "X", "m_Group": "Drums"}]})",
    };
    int i = 0;
    for (const char* json : broken)
    {
        // Each tree gets its own path, Broken0 to Broken3, so finding it in the message proves
        // that the error names this file and not an earlier one.
        const std::string path = "audio/Broken" + std::to_string(i++);
        WriteAsset(path, json);
        try
        {
            world().content().AssetAs<AudioMixer>(path);
            ADD_FAILURE() << json;
        }
        catch (const ContentError& e)
        {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}
