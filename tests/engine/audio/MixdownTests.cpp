/*
 * Feeds voice lists to a Mixdown and reads the rendered samples directly, with no audio device
 * involved. Update hands over one publisher's whole list, and each Render then moves the playheads
 * on, so the order and size of the calls decide what a test sees. Constant clips expose gain and
 * duration, while ramp clips expose the playhead, because their sample value is the position.
 */
#include "AudioTestClips.h"
#include "audio/Mixdown.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Engine::Audio;
using Engine::Testing::ConstantClip;
using Engine::Testing::RampClip;

namespace
{
constexpr int RATE = 48000;

// Leaves position at its default; tests that need another start set it afterwards.
VoiceState Voice(uint64_t id, const std::shared_ptr<AudioClip>& clip, float gain = 1, float pitch = 1,
                 bool loop = false)
{
    VoiceState v;
    v.id = id;
    v.clip = clip->pcm();
    v.gain = gain;
    v.pitch = pitch;
    v.loop = loop;
    return v;
}

std::vector<float> Render(Mixdown& mix, int frames)
{
    // Filled with 99 so that samples the mixer fails to overwrite stand out, even where silence is
    // expected.
    std::vector<float> out(static_cast<size_t>(frames) * mix.channels(), 99.0f);
    mix.Render(out.data(), frames);
    return out;
}

// Frames (of a stereo buffer) whose left sample is not silent.
int SoundingFrames(const std::vector<float>& stereo)
{
    int n = 0;
    for (size_t i = 0; i < stereo.size(); i += 2)
        n += stereo[i] != 0.0f;
    return n;
}
} // namespace

TEST(Mixdown, GainScalesTheSignalOnBothChannels)
{
    Mixdown mix(RATE, 2);
    auto clip = ConstantClip(0.1f, 0.8f, RATE);
    // A new voice has its full gain from the first frame, 0.8 * 0.5 = 0.4; only later changes are
    // ramped.
    mix.Update(1, {Voice(1, clip, 0.5f)});
    auto out = Render(mix, 1000);
    for (float s : out)
        ASSERT_FLOAT_EQ(s, 0.4f);
}

// Output frames are 4800 * (48000 / clip rate) / pitch: a 24000 Hz clip at pitch 1 advances half a
// clip frame per output frame and lasts 9600.
TEST(Mixdown, PitchAndRateDecideHowManyFramesAClipLasts)
{
    struct Case
    {
        int clipRate;
        float pitch;
        int frames; // of 4800 clip frames, at 48 kHz out
    } cases[] = {{RATE, 1.0f, 4800},
                 {RATE, 2.0f, 2400},
                 {RATE, 0.5f, 9600},
                 {RATE / 2, 1.0f, 9600},
                 {RATE / 2, 2.0f, 4800}};
    for (const Case& c : cases)
    {
        Mixdown mix(RATE, 2);
        auto clip = ConstantClip(4800.0f / c.clipRate, 0.5f, c.clipRate);
        mix.Update(1, {Voice(1, clip, 1, c.pitch)});
        // 12000 frames outlast the longest case, so the count shows where the clip ended and not
        // where the buffer did.
        EXPECT_EQ(SoundingFrames(Render(mix, 12000)), c.frames) << c.clipRate << " Hz at pitch " << c.pitch;
    }
}

TEST(Mixdown, OverlappingVoicesAddUp)
{
    Mixdown mix(RATE, 2);
    auto clip = ConstantClip(0.1f, 0.25f, RATE);
    mix.Update(1, {Voice(1, clip), Voice(2, clip, 0.5f)});
    EXPECT_FLOAT_EQ(Render(mix, 10)[0], 0.375f);
}

TEST(Mixdown, LoopingVoiceNeverRunsOut)
{
    Mixdown mix(RATE, 2);
    auto clip = ConstantClip(0.01f, 0.5f, RATE);
    // The clip has 480 frames, so at pitch 1.5 it wraps every 320 output frames, about 15 times in
    // 5000. A gap at any seam would lower the count.
    mix.Update(1, {Voice(1, clip, 1, 1.5f, true)});
    EXPECT_EQ(SoundingFrames(Render(mix, 5000)), 5000);
}

TEST(Mixdown, PauseHoldsThePositionAndAVoiceContinuesAcrossUpdates)
{
    Mixdown mix(RATE, 1);
    auto ramp = RampClip(1000, RATE);
    VoiceState v = Voice(7, ramp);
    mix.Update(1, {v});
    // Moves the playhead to frame 500, where the ramp holds 500 / 1000 = 0.5.
    Render(mix, 500);
    v.paused = true;
    mix.Update(1, {v});
    EXPECT_EQ(Render(mix, 100)[0], 0.0f);
    v.paused = false;
    v.position = 0; // ignored for a voice already playing: the device keeps its own playhead
    mix.Update(1, {v});
    // Obeying the new position would give 0, and moving on during the 100 paused frames would give
    // 0.6.
    EXPECT_NEAR(Render(mix, 1)[0], 0.5f, 1e-6f);
}

TEST(Mixdown, NewIdStartsAtThePublishedPosition)
{
    Mixdown mix(RATE, 1);
    auto ramp = RampClip(1000, RATE);
    VoiceState v = Voice(1, ramp);
    // Position is in seconds: 250 / 48000 s lands on ramp frame 250, which holds 0.25.
    v.position = 250.0 / RATE;
    mix.Update(1, {v});
    EXPECT_NEAR(Render(mix, 1)[0], 0.25f, 1e-6f);
}

TEST(Mixdown, StereoClipKeepsItsSides)
{
    Mixdown mix(RATE, 2);
    auto clip = AudioClip::Create("Sides", {0.5f, -0.25f, 0.5f, -0.25f}, 2, RATE);
    mix.Update(1, {Voice(1, clip)});
    auto out = Render(mix, 2);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], -0.25f);
}

TEST(Mixdown, VoicesLeaveWhenTheirPublisherStopsListingThem)
{
    Mixdown mix(RATE, 2);
    auto clip = ConstantClip(1.0f, 0.5f, RATE);
    mix.Update(1, {Voice(1, clip)});
    mix.Update(2, {Voice(2, clip)});
    EXPECT_EQ(mix.voiceCount(), 2u);
    // An empty list drops only what publisher 1 had listed before.
    mix.Update(1, {});
    EXPECT_EQ(mix.voiceCount(), 1u); // the other world's voice stays
    mix.Remove(2);
    EXPECT_EQ(mix.voiceCount(), 0u);
    EXPECT_EQ(Render(mix, 4)[0], 0.0f);
}

// The clip is a constant 1, so each output sample equals the gain in force. It falls by 0.01 per
// frame, giving 0.5 at frame 50 and about 0.01 at frame 99, and is exactly 0 in the next buffer.
TEST(Mixdown, GainChangesRampInsteadOfJumping)
{
    Mixdown mix(RATE, 1);
    auto clip = ConstantClip(1.0f, 1.0f, RATE);
    VoiceState v = Voice(1, clip, 1.0f);
    mix.Update(1, {v});
    v.gain = 0.0f;
    mix.Update(1, {v});
    auto out = Render(mix, 100);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_NEAR(out[50], 0.5f, 1e-5f);
    EXPECT_LT(out[99], 0.02f);
    EXPECT_EQ(Render(mix, 10)[5], 0.0f);
}
