/*
 * Builds WAV files byte by byte in memory and checks what the parser, the clip and a playing
 * source make of them. The parser tests hand those bytes straight to ParseWav, while the
 * ClipContent tests write them into a temporary sounds folder and load them through assets or a
 * scene. That folder is found through an environment variable, so the override has to be in place
 * before a clip is loaded.
 */
#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "audio/WavFile.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "support/WorldFixture.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

using namespace Engine;

namespace
{
// Appends the low bytes of v, lowest first, as WAV stores its numbers: 0x1234 in 2 bytes becomes
// 34 12. Higher bytes are dropped.
void Put(std::vector<uint8_t>& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Tag(std::vector<uint8_t>& b, const char* t)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(t[i]));
}

// Header fields are written as given, even when they make no sense, so the same builder yields
// good and malformed files. Leaving out the data chunk gives a file that ends after its format.
std::vector<uint8_t> Wav(int format, int channels, int rate, int bits, const std::vector<uint8_t>& data,
                         bool withData = true)
{
    std::vector<uint8_t> b;
    Tag(b, "RIFF");
    // The RIFF size stays 0, so these tests also require a parser that does not rely on it.
    Put(b, 0, 4);
    Tag(b, "WAVE");
    Tag(b, "LIST"); // an unrelated chunk of odd size, padded
    // The size says 3 but 4 bytes follow: chunks start on even offsets and the pad byte is not
    // counted. A reader that skips only 3 would miss the "fmt " tag.
    Put(b, 3, 4);
    b.insert(b.end(), {1, 2, 3, 0});
    Tag(b, "fmt ");
    Put(b, 16, 4);
    Put(b, format, 2);
    Put(b, channels, 2);
    Put(b, rate, 4);
    // Bytes per second, then bytes per frame: 22050 Hz, 2 channels and 16 bits give 88200 and 4.
    Put(b, rate * channels * bits / 8, 4);
    Put(b, channels * bits / 8, 2);
    Put(b, bits, 2);
    if (withData)
    {
        Tag(b, "data");
        Put(b, static_cast<uint32_t>(data.size()), 4);
        b.insert(b.end(), data.begin(), data.end());
    }
    return b;
}

std::vector<uint8_t> Pcm16(std::initializer_list<int16_t> values)
{
    std::vector<uint8_t> d;
    for (int16_t v : values)
        Put(d, static_cast<uint16_t>(v), 2);
    return d;
}
} // namespace

// Integer samples are scaled by half their range, so full negative is exactly -1: 16384 / 32768 =
// 0.5, and 24-bit 0x400000 / 0x800000 = 0.5. 8-bit data is unsigned around 128, so 192 gives (192
// - 128) / 128 = 0.5 and 0 gives -1.
TEST(WavFile, DecodesEverySupportedSampleForm)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int channels;
        std::vector<float> samples;
    };
    std::vector<uint8_t> float32;
    for (float f : {0.25f, -1.0f})
    {
        // Copies the bit pattern; a cast would convert the value and turn 0.25 into 0.
        uint32_t raw;
        std::memcpy(&raw, &f, 4);
        Put(float32, raw, 4);
    }
    const Case cases[] = {
        {"16-bit stereo",
         Wav(1, 2, 22050, 16, Pcm16({16384, -32768, 0, 8192})),
         2,
         {0.5f, -1.0f, 0.0f, 0.25f}},
        {"8-bit", Wav(1, 1, 8000, 8, {128, 192, 0}), 1, {0.0f, 0.5f, -1.0f}},
        {"24-bit", Wav(1, 1, 8000, 24, {0, 0, 0x40}), 1, {0.5f}},
        {"float", Wav(3, 1, 48000, 32, float32), 1, {0.25f, -1.0f}},
    };
    for (const Case& c : cases)
    {
        Audio::ClipData clip = Audio::ParseWav(c.bytes, "test.wav");
        EXPECT_EQ(clip.channels, c.channels) << c.what;
        // Fatal on mismatch, because the loop below indexes both vectors by the expected size.
        ASSERT_EQ(clip.samples.size(), c.samples.size()) << c.what;
        for (size_t i = 0; i < c.samples.size(); ++i)
            EXPECT_NEAR(clip.samples[i], c.samples[i], 1e-6f) << c.what << " sample " << i;
    }
}

TEST(WavFile, MalformedFilesNameTheFileAndTheFault)
{
    std::vector<uint8_t> truncated = Wav(1, 1, 8000, 16, Pcm16({1, 2, 3}));
    // Three samples take 6 bytes; cutting 4 leaves 2 while the data chunk still declares 6.
    truncated.resize(truncated.size() - 4);
    const struct
    {
        std::vector<uint8_t> bytes;
        const char* fault;
    } cases[] = {
        {{'n', 'o', 'p', 'e'}, "not a RIFF/WAVE"},
        {truncated, "runs past the end"},
        {Wav(1, 1, 8000, 16, {}, false), "no data chunk"},
        {Wav(1, 3, 8000, 16, Pcm16({1, 2, 3})), "3 channels"},
        {Wav(1, 1, 8000, 12, Pcm16({1})), "not supported"},
        {Wav(2, 1, 8000, 16, Pcm16({1})), "not supported"}, // ADPCM
        {Wav(1, 1, 10, 16, Pcm16({1})), "out of range"},
    };
    for (const auto& c : cases)
    {
        try
        {
            Audio::ParseWav(c.bytes, "broken.wav");
            // Reached only when the parser accepts the file. It records the failure without
            // returning, so the remaining cases still run.
            ADD_FAILURE() << c.fault;
        }
        catch (const ContentError& e)
        {
            EXPECT_EQ(e.File(), "broken.wav");
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
}

// samples() counts frames, not floats: 44100 floats in 2 channels are 22050 frames, half a second
// at 44100 Hz.
TEST(AudioClipCreate, ShapeAndLength)
{
    auto clip = AudioClip::Create("Beep", std::vector<float>(44100, 0.1f), 2, 44100);
    EXPECT_EQ(clip->samples(), 22050);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    EXPECT_EQ(clip->name(), "Beep");

    EXPECT_THROW(AudioClip::Create("Odd", std::vector<float>(3), 2, 44100), ArgumentError);
    // Six floats divide evenly into 6 channels, so only the channel count itself can be refused
    // here.
    EXPECT_THROW(AudioClip::Create("Wide", std::vector<float>(6), 6, 44100), ArgumentError);
    EXPECT_THROW(AudioClip::Create("Slow", std::vector<float>(6), 1, 0), ArgumentError);
}

namespace
{
// Points the sounds folder at a temp dir for one test.
class SoundsDirOverride
{
public:
    explicit SoundsDirOverride(const std::filesystem::path& dir)
    {
        // The old value is copied, since the pointer from getenv may not survive the setenv below.
        if (const char* old = std::getenv("VOSTREL_SOUNDS_DIR"))
            m_Old = old;
        setenv("VOSTREL_SOUNDS_DIR", dir.c_str(), 1);
    }
    ~SoundsDirOverride()
    {
        if (m_Old.empty())
            unsetenv("VOSTREL_SOUNDS_DIR");
        else
            setenv("VOSTREL_SOUNDS_DIR", m_Old.c_str(), 1);
    }

private:
    std::string m_Old;
};

// Gives each test a content folder whose sounds subfolder holds both the WAV files and the assets
// that name them.
class ClipContent : public Testing::WorldFixture
{
protected:
    // Writes a mono 16-bit file of constant level; frames / rate is its length in seconds.
    void WriteSound(const std::string& name, int frames, int rate)
    {
        std::vector<int16_t> values(static_cast<size_t>(frames), 1000);
        std::vector<uint8_t> data;
        for (int16_t v : values)
            Put(data, static_cast<uint16_t>(v), 2);
        auto bytes = Wav(1, 1, rate, 16, data);
        // Built from a range, so zero bytes in the WAV do not cut the string short.
        WriteFile("sounds/" + name + ".wav", std::string(bytes.begin(), bytes.end()));
    }
    // The base fixture is constructed first, so content() is ready here; this member is destroyed
    // before it, restoring the variable while the fixture still exists.
    SoundsDirOverride m_Sounds{content().path() / "sounds"};
};
} // namespace

// The two lengths differ, 4000 / 8000 = 0.5 s and 2000 / 8000 = 0.25 s, so they show which file
// was read. No Click.wav exists, so ui/Click can only get its length through m_Sound.
TEST_F(ClipContent, AssetLoadsTheNamedSoundOrTheOneItsPathNames)
{
    WriteSound("Beep", 4000, 8000);
    WriteSound("Boop", 2000, 8000);
    WriteAsset("sounds/Beep", R"({"type": "AudioClip"})");
    WriteAsset("ui/Click", R"({"type": "AudioClip", "m_Sound": "Boop"})");
    auto& beep = world().content().AssetAs<AudioClip>("sounds/Beep");
    EXPECT_FLOAT_EQ(beep.length(), 0.5f);
    EXPECT_EQ(beep.name(), "Beep");
    EXPECT_FLOAT_EQ(world().content().AssetAs<AudioClip>("ui/Click").length(), 0.25f);
}

TEST_F(ClipContent, MissingSoundLogsAndLeavesASilentClip)
{
    WriteAsset("sounds/Gone", R"({"type": "AudioClip"})");
    // Capturing starts before the asset is requested, so errors logged during loading are seen.
    LogCapture log;
    auto& gone = world().content().AssetAs<AudioClip>("sounds/Gone");
    EXPECT_EQ(gone.length(), 0.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Gone.wav"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "vostrel_sounds"));
}

TEST_F(ClipContent, SceneSourcePlaysItsAssetClipWhenLoaded)
{
    WriteSound("Loop", 8000, 8000);
    WriteAsset("sounds/Loop", R"({"type": "AudioClip"})");
    WriteScene("Hall", R"({"objects": [{"name": "Music", "components": [
        {"type": "AudioSource", "m_Clip": {"asset": "sounds/Loop"}, "m_OutputAudioMixerGroup": "Music",
         "m_PlayOnAwake": true, "m_Loop": true, "m_Volume": 0.8, "m_Pitch": 2}]}]})");
    Load("Hall");
    auto* source = world().FindObjectOfType<AudioSource>();
    ASSERT_NE(source, nullptr);
    // Checked before any frame has run: loading the scene is enough to start a source with
    // m_PlayOnAwake.
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->loop());
    EXPECT_EQ(source->outputAudioMixerGroup(), "Music");
    EXPECT_FLOAT_EQ(source->volume(), 0.8f);
    ASSERT_TRUE(source->clip());
    EXPECT_FLOAT_EQ(source->clip()->length(), 1.0f);
    // 16 frames of 1/64 s are 0.25 s, which pitch 2 turns into 0.5 s of clip time, short of the
    // loop point at 1 s. 1/64 is exact in binary, so the steps add no rounding error.
    RunFrames(16, 1.0f / 64);
    EXPECT_FLOAT_EQ(source->time(), 0.5f);
}
