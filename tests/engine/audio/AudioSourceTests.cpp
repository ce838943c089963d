/*
 * Drives audio sources frame by frame and checks their playheads and the voices they hand to the
 * audio system. A source has one main clip, which Play restarts, and one-shots that overlap it and
 * run on their own. Time moves only when a test runs frames, so positions can be worked out by
 * hand: 64 frames make one second, the length of the test clips. Voices reports the current state
 * of what is heard, with the main clip ahead of the one-shots.
 */
#include "AudioTestClips.h"
#include "audio/AudioMixer.h"
#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "scene/Clock.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

using namespace Engine;
using Engine::Testing::ConstantClip;

namespace
{
// 1/64 s frames keep every playhead sum exact in binary.
constexpr float FRAME = 1.0f / 64.0f;

// Owns the clips through shared pointers, while sources are given raw pointers to them.
class AudioSourceTest : public Testing::WorldFixture
{
protected:
    // A source on an active object; play-on-enable off unless asked for.
    AudioSource& MakeSource(bool playOnAwake = false)
    {
        GameObject& go = world().CreateGameObject("Speaker");
        AudioSource* source = go.AddComponent<AudioSource>();
        source->SetPlayOnAwake(playOnAwake);
        return *source;
    }
    void Frames(int n) { RunFrames(n, FRAME); }
    std::vector<Audio::VoiceState> Voices() { return world().System<AudioSystem>().Voices(); }

    std::shared_ptr<AudioClip> m_Second = ConstantClip(1.0f);
    std::shared_ptr<AudioClip> m_Other = ConstantClip(1.0f, 0.25f);
};
} // namespace

TEST_F(AudioSourceTest, PitchScalesHowLongAClipPlays)
{
    struct Case
    {
        float pitch;
        // 64 frames divided by the pitch, rounded up: at pitch 3 that is 21.33, so the clip ends
        // during frame 22.
        int framesToFinish; // of 1/64 s, for a 1 s clip
    } cases[] = {{1.0f, 64}, {2.0f, 32}, {0.5f, 128}, {3.0f, 22}};
    for (const Case& c : cases)
    {
        AudioSource& source = MakeSource();
        source.SetClip(m_Second.get());
        source.SetPitch(c.pitch);
        source.Play();
        Frames(c.framesToFinish - 1);
        EXPECT_TRUE(source.isPlaying()) << "pitch " << c.pitch;
        Frames(1);
        EXPECT_FALSE(source.isPlaying()) << "pitch " << c.pitch;
        // A clip that ran out puts the playhead back to 0 instead of leaving it at the end.
        EXPECT_EQ(source.time(), 0.0f);
    }
}

TEST_F(AudioSourceTest, PlayheadFollowsUnscaledTimeTimesPitch)
{
    AudioSource& source = MakeSource();
    source.SetClip(m_Second.get());
    source.SetPitch(2.0f);
    source.Play();
    Frames(8);
    // 8 frames are 0.125 s, doubled by the pitch.
    EXPECT_FLOAT_EQ(source.time(), 0.25f);
    Time::SetTimeScale(0.0f); // a paused game does not freeze its sound
    Frames(8);
    EXPECT_FLOAT_EQ(source.time(), 0.5f);
}

TEST_F(AudioSourceTest, OneShotOverlapsWhileReplayedClipRestarts)
{
    AudioSource& source = MakeSource();
    source.SetClip(m_Second.get());
    source.Play();
    Frames(32);
    // The main clip is now at 0.5 s, and both one-shots start from 0.
    source.PlayOneShot(m_Other.get());
    source.PlayOneShot(m_Other.get(), 0.5f);
    Frames(16);
    ASSERT_EQ(Voices().size(), 3u);

    source.Play(); // a click restarts the main clip...
    EXPECT_EQ(source.time(), 0.0f);
    auto voices = Voices();
    ASSERT_EQ(voices.size(), 3u); // ...but the one-shots play on where they were
    EXPECT_EQ(voices[0].position, 0.0);
    // The 16 frames played before the restart, unaffected by it.
    EXPECT_DOUBLE_EQ(voices[1].position, 0.25);
    EXPECT_FLOAT_EQ(voices[2].gain, 0.5f);

    Frames(48); // one-shots end 1 s after they began; the restarted clip is at 0.75 s
    voices = Voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_FLOAT_EQ(source.time(), 0.75f);

    source.PlayOneShot(m_Other.get());
    // Stop silences the one-shots as well as the main clip, unlike Play, which leaves them
    // running.
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(Voices().empty());
}

TEST_F(AudioSourceTest, OneShotAloneCountsAsPlaying)
{
    AudioSource& source = MakeSource();
    source.PlayOneShot(m_Second.get());
    // isPlaying covers one-shots, while time follows the main clip alone.
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f); // no main clip
    Frames(64);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, PlaysWhenEnabledIfPlayOnAwake)
{
    for (bool playOnAwake : {true, false})
    {
        GameObject& go = world().CreateGameObject("Music");
        // Inactive while it is set up, so the source has its clip and flags before it is first
        // enabled.
        go.SetActive(false);
        AudioSource* source = go.AddComponent<AudioSource>();
        source->SetPlayOnAwake(playOnAwake);
        source->SetClip(m_Second.get());
        source->SetLoop(true);
        EXPECT_FALSE(source->isPlaying());

        go.SetActive(true);
        EXPECT_EQ(source->isPlaying(), playOnAwake);
        Frames(16);

        source->SetEnabled(false); // disabling silences the source and forgets the playhead
        EXPECT_FALSE(source->isPlaying());
        source->SetEnabled(true);
        // Enabling again behaves like the first time: playback starts only with play-on-awake, and
        // from 0 rather than the 0.25 s reached before.
        EXPECT_EQ(source->isPlaying(), playOnAwake);
        EXPECT_EQ(source->time(), 0.0f);
    }
}

TEST_F(AudioSourceTest, PlayDelayedWaitsThenPlays)
{
    AudioSource& source = MakeSource();
    source.SetClip(m_Second.get());
    source.PlayDelayed(0.5f);
    // A source waiting out its delay already counts as playing, though it has no voice yet.
    EXPECT_TRUE(source.isPlaying());
    Frames(31);
    EXPECT_EQ(source.time(), 0.0f);
    EXPECT_TRUE(Voices().empty()); // nothing to hear while waiting
    // The delay ends after 32 frames, so 16 of the 48 run so far were played: 0.25 s. The clip
    // ends at frame 32 + 64 = 96.
    Frames(17);
    EXPECT_FLOAT_EQ(source.time(), 0.25f);
    EXPECT_EQ(Voices().size(), 1u);
    Frames(47);
    EXPECT_TRUE(source.isPlaying());
    Frames(1);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, LoopWrapsAndNeverEnds)
{
    AudioSource& source = MakeSource();
    source.SetClip(m_Second.get());
    source.SetLoop(true);
    source.Play();
    Frames(100);
    EXPECT_TRUE(source.isPlaying());
    // 100 frames less one full pass of 64 leaves 36.
    EXPECT_FLOAT_EQ(source.time(), 36.0f / 64.0f);
    source.SetLoop(false); // the current pass still finishes
    // Brings the second pass to frame 63, one short of its end.
    Frames(27);
    EXPECT_TRUE(source.isPlaying());
    Frames(1);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, PauseKeepsThePlayhead)
{
    AudioSource& source = MakeSource();
    source.SetClip(m_Second.get());
    source.Play();
    source.PlayOneShot(m_Other.get());
    Frames(16);
    // Pausing holds the one-shots too; their voices stay listed but are marked as paused.
    source.Pause();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(source.isPaused());
    Frames(100);
    EXPECT_FLOAT_EQ(source.time(), 0.25f);
    auto voices = Voices();
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_TRUE(voices[0].paused && voices[1].paused);

    source.UnPause();
    Frames(16);
    EXPECT_FLOAT_EQ(source.time(), 0.5f);
    // The one-shot also resumes where it was: 16 frames before the pause and 16 after it.
    EXPECT_DOUBLE_EQ(Voices()[1].position, 0.5);

    source.Pause();
    source.Play(); // Play starts over; only UnPause resumes
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheMainClip)
{
    AudioSource& source = MakeSource();
    source.SetClip(m_Second.get());
    source.Play();
    // Setting the clip already in use must not interrupt it; only a different clip stops playback.
    source.SetClip(m_Second.get()); // the same clip: no change
    EXPECT_TRUE(source.isPlaying());
    source.SetClip(m_Other.get());
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.clip().Get(), m_Other.get());
}

TEST_F(AudioSourceTest, SeekingMovesThePlayheadWithinTheClip)
{
    AudioSource& source = MakeSource();
    source.SetClip(m_Second.get());
    source.Play();
    const uint64_t before = Voices()[0].id;
    source.SetTime(0.75f);
    EXPECT_FLOAT_EQ(source.time(), 0.75f);
    // A voice's id changes on a seek, so it can't be used to follow a source over time.
    EXPECT_NE(Voices()[0].id, before); // the device restarts the voice at the new place
    // Past the end of the clip, so it is held to the length of 1 s, and the next frame finishes
    // it.
    source.SetTime(5.0f);
    EXPECT_FLOAT_EQ(source.time(), 1.0f);
    Frames(1);
    EXPECT_FALSE(source.isPlaying());

    source.SetTime(0.5f); // stopped: the next Play starts there
    // The stored start position is not reported while the source is stopped.
    EXPECT_EQ(source.time(), 0.0f);
    source.Play();
    EXPECT_FLOAT_EQ(source.time(), 0.5f);
    EXPECT_DOUBLE_EQ(Voices()[0].position, 0.5);
    // Stop also discards the position set by seeking, so the following Play begins at 0.
    source.Stop();
    source.Play();
    EXPECT_EQ(source.time(), 0.0f);
}

TEST_F(AudioSourceTest, DisabledSourceRefusesToPlay)
{
    LogCapture log;
    AudioSource& source = MakeSource();
    source.SetClip(m_Second.get());
    source.SetEnabled(false);
    source.Play();
    source.PlayOneShot(m_Other.get());
    EXPECT_FALSE(source.isPlaying());
    // One warning for each refused call.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains("Can not play a disabled audio source"));

    source.SetEnabled(true);
    source.PlayOneShot(nullptr);
    EXPECT_TRUE(log.Contains("null clip"));
    source.SetClip(nullptr);
    source.Play(); // an empty clip plays nothing, quietly
    EXPECT_FALSE(source.isPlaying());
    // Only the null one-shot added a warning; playing with no main clip added none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3u);
}

TEST_F(AudioSourceTest, GainComesFromVolumeMuteAndMixerGroup)
{
    AudioMixer& mixer = AudioMixer::Main();
    // -6.0206 dB is a factor of 10^(-6.0206 / 20), or 0.5.
    mixer.SetFloat("MusicVolume", -6.0206f);
    mixer.SetFloat("MasterVolume", -6.0206f);
    AudioSource& music = MakeSource();
    music.SetOutputAudioMixerGroup("Music");
    music.SetClip(m_Second.get());
    music.SetVolume(0.5f);
    music.Play();
    AudioSource& effects = MakeSource();
    effects.SetOutputAudioMixerGroup("SFX");
    effects.PlayOneShot(m_Other.get(), 0.5f);

    auto voices = Voices();
    ASSERT_EQ(voices.size(), 2u);
    // Source volume 0.5, times 0.5 for the Music group, times 0.5 for Master: 0.125.
    EXPECT_NEAR(voices[0].gain, 0.5f * 0.25f, 1e-5f);
    // The one-shot's own scale of 0.5 times Master; its group is left at full level.
    EXPECT_NEAR(voices[1].gain, 0.5f * 0.5f, 1e-5f);

    music.SetMute(true);
    mixer.SetFloat("SFXVolume", -80.0f);
    // No frame has run since the changes, so gains are worked out from the current settings even
    // for voices already playing.
    voices = Voices();
    EXPECT_EQ(voices[0].gain, 0.0f);
    // -80 dB counts as full silence, not as the factor 0.0001 the formula would give.
    EXPECT_EQ(voices[1].gain, 0.0f);
    EXPECT_TRUE(music.isPlaying()); // muted sources keep time

    LogCapture log;
    effects.SetOutputAudioMixerGroup("Drums");
    // Back to full level; the newest voice should now be lowered by Master alone.
    mixer.SetFloat("SFXVolume", 0.0f);
    effects.PlayOneShot(m_Other.get());
    voices = Voices();
    EXPECT_NEAR(voices.back().gain, 0.5f, 1e-5f); // unknown group: the root (Master at -6 dB)
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Drums"));
}

TEST_F(AudioSourceTest, VolumeAndPitchStayInRange)
{
    AudioSource& source = MakeSource();
    // Volume is held to 0 to 1, and pitch to at most 3.
    source.SetVolume(4.0f);
    EXPECT_EQ(source.volume(), 1.0f);
    source.SetVolume(-1.0f);
    EXPECT_EQ(source.volume(), 0.0f);
    source.SetPitch(10.0f);
    EXPECT_EQ(source.pitch(), 3.0f);
    // NaN fails every comparison, so a plain range clamp could let it through; it becomes the
    // normal pitch of 1.
    source.SetPitch(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(source.pitch(), 1.0f);
}

TEST_F(AudioSourceTest, DestroyedSourceLeavesTheSystem)
{
    AudioSource& source = MakeSource();
    source.SetClip(m_Second.get());
    source.Play();
    EXPECT_EQ(world().System<AudioSystem>().sources().size(), 1u);
    Destroy(source.gameObject());
    // The source is off the system's list by the end of this frame, with its clip still
    // unfinished.
    Frames(1);
    EXPECT_TRUE(world().System<AudioSystem>().sources().empty());
    Frames(1); // and the next frame's advance must not touch it
}
