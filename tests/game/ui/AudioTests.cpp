/*
 * Tests which music plays in the menu and in each arena, how it fades, and how interface sounds
 * share one audio source. The fixture loads the menu and runs it for a second, so tests begin with
 * the menu music at full volume. From there they select a map in GameSettings, load its scene and
 * inspect the music manager's source. The selection has to come before the load, because the music
 * follows the selected map and not the scene.
 */
#include "audio/AudioMixer.h"
#include "audio/MusicManager.h"
#include "audio/UIAudioManager.h"
#include "core/Log.h"
#include "game/ui/MenuWorld.h"
#include "map/MapDetails.h"
#include "match/GameSettings.h"
#include "match/rules/ModeDetails.h"

#include "map/MapList.h"
#include "map/SinglePlayerMapList.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Vostrel;
using namespace Vostrel::Audio;
using VostrelTest::MenuWorld;

namespace
{
// An arena picked without music of its own.
struct SilentMap : Map::MapDetails
{
    // No level music is set, while the scene name is that of a loadable arena, so the silence can
    // only come from the map's details.
    SilentMap()
    {
        m_Name = "Silent oasis";
        m_Id = "silent";
        m_SceneName = "Oasis";
    }
};

class Music : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Menu.Load();
        // One second is long enough for the start delay and the fade to finish; the first test
        // relies on a fade level of 1 here.
        m_Menu.RunFor(1);
    }
    Engine::AudioSource& source() { return *MusicManager::s_Instance()->musicSource(); }
    MusicManager& music() { return *MusicManager::s_Instance(); }
    // Voices the source hands the mixer (main clip and one-shots).
    size_t Voices(Engine::AudioSource& s)
    {
        std::vector<Engine::Audio::VoiceState> voices;
        // Counting voices instead of asking isPlaying shows overlap: a source that plays two
        // one-shots at once reports two.
        s.CollectVoices(Engine::AudioMixer::Main(), voices);
        return voices.size();
    }
    MenuWorld m_Menu;
};
} // namespace

TEST_F(Music, MenuMusicPlaysAtFullVolumeAfterTheStartDelay)
{
    EXPECT_EQ(source().clip(), music().m_MenuMusic);
    EXPECT_TRUE(source().isPlaying());
    EXPECT_FLOAT_EQ(music().m_FadeLevel, 1.0f);
    EXPECT_FLOAT_EQ(source().volume(), music().m_OriginalVolume);
}

TEST_F(Music, ReturningToTheMenuKeepsTheMenuMusicGoing)
{
    const float playhead = source().time();
    // A playhead still at zero would let the later comparison pass even if the clip had been
    // restarted.
    ASSERT_GT(playhead, 0.0f);
    m_Menu.world().LoadScene("LobbyScene");
    m_Menu.RunFrames(3);
    EXPECT_GT(source().time(), playhead); // not restarted
    EXPECT_FLOAT_EQ(music().m_FadeLevel, 1.0f);
}

TEST_F(Music, AMapWithoutMusicPlaysNothingAndTheMenuFadesBackIn)
{
    GameSettings& settings = *GameSettings::s_Instance();
    settings.SetMapIndex(0);
    source().SetPitch(1.6f); // bent, as the shooting range does
    m_Menu.world().LoadScene(settings.map()->sceneName());
    m_Menu.RunFrames(3);
    EXPECT_EQ(source().clip().Get(), settings.map()->levelMusic());
    EXPECT_FLOAT_EQ(source().pitch(), 1.0f);
    // Only three frames have passed, so the new clip must still be fading in.
    EXPECT_LT(music().m_FadeLevel, 1.0f);

    settings.SetupSinglePlayer(SilentMap(), Rules::ModeDetails("Quiet", ""));
    source().SetPitch(0.7f);
    m_Menu.world().LoadScene("Oasis");
    m_Menu.RunFrames(3);
    EXPECT_FALSE(source().clip());
    EXPECT_FALSE(source().isPlaying());
    EXPECT_FLOAT_EQ(source().pitch(), 1.0f);

    m_Menu.world().LoadScene("LobbyScene");
    m_Menu.RunFrames(1);
    EXPECT_EQ(source().clip(), music().m_MenuMusic);
    // The fade level starts below zero and climbs, which is how the start delay is kept; the
    // volume is held at 0 until the level turns positive.
    EXPECT_LT(music().m_FadeLevel, 0.0f); // silent through the start delay
    EXPECT_FLOAT_EQ(source().volume(), 0.0f);
    m_Menu.RunFor(0.5f);
    // Two samples half a second apart show a gradual rise, where a jump to full volume would leave
    // them equal.
    const float rising = source().volume();
    m_Menu.RunFor(0.5f);
    EXPECT_GT(source().volume(), rising);
    m_Menu.RunFor(3);
    EXPECT_FLOAT_EQ(source().volume(), music().m_OriginalVolume);
}

TEST_F(Music, ASceneOpenedWithoutASelectedMapPlaysNothingAndSaysSo)
{
    // Guards the precondition: with a map already selected, the load below would play that map's
    // music and log no warning.
    ASSERT_EQ(GameSettings::s_Instance()->map(), nullptr);
    Engine::LogCapture log;
    m_Menu.world().LoadScene("Oasis");
    m_Menu.RunFrames(2);
    EXPECT_FALSE(source().isPlaying());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "no music plays"));
}

// Every arena and level, reached as a player reaches it: the music manager's is the only music.
TEST_F(Music, EveryArenaAndLevelPlaysExactlyOneMusicSource)
{
    GameSettings& settings = *GameSettings::s_Instance();
    std::vector<std::function<void()>> picks;
    // The index is captured by value, since the picks run after this loop has ended; the settings
    // object outlives them and is captured by reference.
    for (int i = 0; i < settings.m_MapList->Count(); ++i)
        picks.push_back([&settings, i] { settings.SetMapIndex(i); });
    for (int i = 0; i < settings.m_SinglePlayerMapList->Count(); ++i)
        picks.push_back([&settings, i] { settings.SetupSinglePlayer(i, Rules::ModeDetails("Mission", "")); });
    // Keeps the loop below from passing without checking anything if the map lists came up empty.
    ASSERT_GT(picks.size(), 3u);
    for (const auto& pick : picks)
    {
        pick();
        const std::string scene = settings.map()->sceneName();
        SCOPED_TRACE(scene);
        m_Menu.world().LoadScene(scene);
        m_Menu.RunFor(1);
        // A failed load would leave the previous scene active, and its single music source could
        // satisfy the checks below.
        ASSERT_EQ(m_Menu.world().activeSceneName(), scene);
        std::vector<Engine::AudioSource*> music;
        // A playing source counts as music if it feeds the "Music" group or loops, so a looping
        // track left in a scene on another group is caught too.
        for (auto* s : m_Menu.world().FindObjectsOfType<Engine::AudioSource>())
            if (s->isPlaying() && (s->outputAudioMixerGroup() == "Music" || s->loop()))
                music.push_back(s);
        ASSERT_EQ(music.size(), 1u);
        EXPECT_EQ(music[0], &source());
        EXPECT_EQ(source().clip().Get(), settings.map()->levelMusic());
    }
}

TEST_F(Music, CoinSoundsOverlapButButtonClicksRestart)
{
    UIAudioManager& ui = *UIAudioManager::s_Instance();
    Engine::AudioSource& clicks = *ui.buttonSource();
    // Coins and button clicks go through the same source. Coins are layered on it as one-shots,
    // while a click takes over the main clip and silences them.
    ui.PlayCoinSound();
    m_Menu.RunFor(0.05f);
    ui.PlayCoinSound();
    EXPECT_EQ(Voices(clicks), 2u);

    ui.PlayButtonEffect(nullptr);
    EXPECT_EQ(clicks.clip(), ui.m_DefaultButtonSound);
    m_Menu.RunFor(0.05f);
    ui.PlayButtonEffect(nullptr);
    EXPECT_EQ(Voices(clicks), 1u); // the coins stopped, one click from its start
    EXPECT_LT(clicks.time(), 0.01f);

    // A menu button clicks through the sound player.
    ui.PlayVictorySound();
    ASSERT_TRUE(m_Menu.Play("press Menu/Panels/Home/Buttons/Settings\n"));
    EXPECT_EQ(clicks.clip(), ui.m_DefaultButtonSound);
}
