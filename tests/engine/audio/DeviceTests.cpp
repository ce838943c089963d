// The real SDL2_mixer device under SDL_AUDIODRIVER=dummy (set for this test binary), and
// a machine with no device at all.
#include "AudioTestClips.h"
#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "scene/World.h"
#include "support/TempDir.h"

#include "audio/AudioMixer.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace Engine;

namespace
{
// Sets an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const std::string& value) : m_Name(name)
    {
        if (const char* old = std::getenv(name))
            m_Old = old, m_Had = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_Had)
            setenv(m_Name, m_Old.c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    const char* m_Name;
    std::string m_Old;
    bool m_Had = false;
};

// Longest run of stereo frames in the file whose both samples are within 1e-4 of `level`.
size_t LongestRunAt(const std::filesystem::path& file, float level)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* samples = reinterpret_cast<const float*>(bytes.data());
    size_t best = 0, run = 0;
    for (size_t i = 0; i + 1 < bytes.size() / sizeof(float); i += 2)
    {
        const bool at = std::fabs(samples[i] - level) < 1e-4f && std::fabs(samples[i + 1] - level) < 1e-4f;
        run = at ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// The test's environment names the driver; run by hand, default to the silent one.
void UseDummyDriverUnlessTold()
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// Plays a 1 s clip at pitch 2 for 40 frames of 1/64 s and reports whether the device was open.
bool PlayThroughWorld(bool& finishedOnTime)
{
    Testing::TempDir content;
    World world(WorldOptions{content.path(), false});
    World::Scope scope(world);
    auto clip = Testing::ConstantClip(1.0f);
    AudioSource* source = world.CreateGameObject("Speaker").AddComponent<AudioSource>();
    source->SetClip(clip.get());
    source->SetPitch(2.0f);
    source->Play();
    world.RunFrames(31, 1.0f / 64);
    const bool stillPlaying = source->isPlaying();
    world.RunFrames(1, 1.0f / 64);
    finishedOnTime = stillPlaying && !source->isPlaying();
    return world.System<AudioSystem>().deviceOpen();
}
} // namespace

TEST(AudioDevice, DummyDriverOpensAndStateKeepsItsTiming)
{
    UseDummyDriverUnlessTold();
    bool onTime = false;
    EXPECT_TRUE(PlayThroughWorld(onTime));
    EXPECT_TRUE(onTime);
}

TEST(AudioDevice, HeadlessWorldNeverOpensADevice)
{
    Testing::TempDir content;
    World world(WorldOptions{content.path(), true});
    World::Scope scope(world);
    world.CreateGameObject("Speaker").AddComponent<AudioSource>();
    world.RunFrames(2);
    EXPECT_FALSE(world.System<AudioSystem>().deviceOpen());
}

TEST(AudioDevice, NoDeviceAtAllKeepsStateAndTiming)
{
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    const std::string old = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    bool onTime = false;
    const bool open = PlayThroughWorld(onTime);
    if (previous)
        setenv("SDL_AUDIODRIVER", old.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(open);
    EXPECT_TRUE(onTime);
}

// SDL's disk driver writes what the device plays (float stereo at 48 kHz) to a file:
// the source's volume and the mixer's decibels must arrive in the samples. The device
// runs in real time, so this polls the file with a deadline.
TEST(AudioDevice, DiskDriverRecordsTheMix)
{
    Testing::TempDir dir;
    const auto file = dir.path() / "mix.raw";
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv output("SDL_DISKAUDIOFILE", file.string());
    ScopedEnv delay("SDL_DISKAUDIODELAY", "1"); // no need to pace the buffers like a sound card

    World world(WorldOptions{dir.path(), false});
    World::Scope scope(world);
    auto clip = Testing::ConstantClip(600.0f, 0.5f, 48000);
    AudioSource* source = world.CreateGameObject("Speaker").AddComponent<AudioSource>();
    source->SetOutputAudioMixerGroup("SFX");
    source->SetVolume(0.5f);
    AudioMixer::Main().SetFloat("MasterVolume", -6.0206f);
    source->SetClip(clip.get());
    source->Play();
    world.Step(1.0f / 60); // voices reach the device at the end of the frame
    ASSERT_TRUE(world.System<AudioSystem>().deviceOpen());

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    size_t run = 0;
    while ((run = LongestRunAt(file, 0.125f)) < 4096 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(run, 4096u) << "0.5 x 0.5 volume x -6 dB master";
}
