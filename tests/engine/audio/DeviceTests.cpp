// The real SDL2_mixer device under SDL_AUDIODRIVER=dummy (set for this test binary), and
// a machine with no device at all.
#include "AudioTestClips.h"
#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "scene/World.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace Engine;

namespace
{
// The test's environment names the driver; run by hand, default to the silent one.
void UseDummyDriverUnlessTold() { setenv("SDL_AUDIODRIVER", "dummy", 0); }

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
