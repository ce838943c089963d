// The clips tools/soundgen writes at build time.
#include "audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace Engine;

namespace
{
// One row per generated clip. The loops flag decides which edge test applies: silence at both ends
// for one-shots, a smooth seam for loops.
struct Expected
{
    const char* name;
    float seconds;
    bool loops;
    int channels;
};

// Shared by all three tests, so a clip added here is checked for length, channels, loudness and
// its edges at once. Every one-shot is mono; only the two music loops are stereo.
const Expected SOUNDS[] = {
    {"EngineIdle", 1.0f, true, 1},
    {"EngineDriving", 1.0f, true, 1},
    {"EngineStartDriving", 0.8f, false, 1},
    {"NitroDriving", 1.0f, true, 1},
    {"Shot", 0.45f, false, 1},
    {"Charge", 1.2f, false, 1},
    {"ExplosionDefault1", 1.4f, false, 1},
    {"ExplosionDefault2", 1.7f, false, 1},
    {"ExplosionDefault3", 2.0f, false, 1},
    {"ExplosionDesert1", 1.2f, false, 1},
    {"ExplosionDesert2", 1.5f, false, 1},
    {"ExplosionDesert3", 1.8f, false, 1},
    {"ExplosionSnow1", 1.6f, false, 1},
    {"ExplosionSnow2", 1.9f, false, 1},
    {"ExplosionSnow3", 2.2f, false, 1},
    {"Horn", 0.45f, false, 1},
    {"Pickup", 0.45f, false, 1},
    {"UIClick", 0.06f, false, 1},
    {"Coin", 0.45f, false, 1},
    {"CountTick", 0.05f, false, 1},
    {"Medal", 0.9f, false, 1},
    {"Victory", 2.2f, false, 1},
    {"Failure", 2.2f, false, 1},
    {"RoundStart", 1.5f, false, 1},
    {"MusicMenu", 8.0f, true, 2},
    {"MusicLevel", 8.0f, true, 2},
};

// Samples are interleaved by frame: frame 10, channel 1 of a stereo clip is at index 10 * 2 + 1 =
// 21. The caller keeps frame and channel in range.
float Sample(const AudioClip& clip, int frame, int channel)
{
    return clip.data()[static_cast<size_t>(frame * clip.channels() + channel)];
}
} // namespace

TEST(GeneratedSounds, EveryClipExistsWithItsLengthAndIsAudible)
{
    for (const Expected& e : SOUNDS)
    {
        // Adds the clip's name to each failure in this pass, since the checks below do not mention
        // it.
        SCOPED_TRACE(e.name);
        auto clip = AudioClip::LoadSound(e.name);
        EXPECT_NEAR(clip->length(), e.seconds, 1e-3f);
        EXPECT_EQ(clip->channels(), e.channels);
        float peak = 0;
        for (float s : clip->data())
            peak = std::max(peak, std::fabs(s));
        // The lower bound rejects silent or very faint clips; the upper one rejects samples beyond
        // full scale.
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, 1.0f);
    }
}

// A clip that begins or ends away from zero makes a sudden step against the silence around it,
// heard as a click. Reading channel 0 is enough because the one-shots in the table are mono.
TEST(GeneratedSounds, OneShotsStartAndEndAtSilence)
{
    for (const Expected& e : SOUNDS)
    {
        if (e.loops)
            continue;
        SCOPED_TRACE(e.name);
        auto clip = AudioClip::LoadSound(e.name);
        EXPECT_LT(std::fabs(Sample(*clip, 0, 0)), 0.01f);
        EXPECT_LT(std::fabs(Sample(*clip, clip->samples() - 1, 0)), 0.01f);
    }
}

// When a loop wraps, the last frame is followed by frame 0, so that pair is compared like any two
// neighbours. The limit comes from the clip itself: a loud engine may take larger steps than soft
// music.
TEST(GeneratedSounds, LoopsJoinWithoutAClick)
{
    for (const Expected& e : SOUNDS)
    {
        if (!e.loops)
            continue;
        SCOPED_TRACE(e.name);
        auto clip = AudioClip::LoadSound(e.name);
        const int last = clip->samples() - 1;
        for (int ch = 0; ch < clip->channels(); ++ch)
        {
            // The step across the seam is no bigger than steps inside the clip.
            float largestStep = 0;
            // Stops before last, because each pass also reads frame i + 1.
            for (int i = 0; i < last; ++i)
                largestStep =
                    std::max(largestStep, std::fabs(Sample(*clip, i + 1, ch) - Sample(*clip, i, ch)));
            EXPECT_LE(std::fabs(Sample(*clip, 0, ch) - Sample(*clip, last, ch)), largestStep);
        }
    }
    // Music has a stricter rule on top of the seam test: both ends lie within 0.002 of zero, so
    // the step across the seam stays below 0.004 and starting the track makes no jump.
    for (const char* music : {"MusicMenu", "MusicLevel"})
    {
        SCOPED_TRACE(music);
        auto clip = AudioClip::LoadSound(music);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_LT(std::fabs(Sample(*clip, 0, ch)), 0.002f);
            EXPECT_LT(std::fabs(Sample(*clip, clip->samples() - 1, ch)), 0.002f);
        }
    }
}
