/*
 * Checks that the settings dialog previews volume changes on the mixer at once, and that Ok keeps
 * them while Back drops them. Each menu test loads a world, runs it for 0.6 s, opens the dialog
 * and moves sliders, then compares three places that hold a level: mixer, profile and slider. The
 * save path is proved by building a second world on the same data folder. The last test calls the
 * two conversion functions directly, with values past the ends of their ranges.
 */
#include "audio/AudioMixer.h"
#include "data/PlayerDataManager.h"
#include "game/ui/MenuWorld.h"
#include "networking/NetworkManager.h"
#include "ui/MainMenuUI.h"
#include "ui/SettingsModal.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace Vostrel;
using namespace Vostrel::UI;
using VostrelTest::MenuWorld;

namespace
{
float Mixer(const char* parameter)
{
    // 999 is far from every level compared here, so a read that leaves db untouched fails the
    // test.
    float db = 999;
    Engine::AudioMixer::Main().GetFloat(parameter, db);
    return db;
}

SettingsModal& OpenSettings(MenuWorld& menu)
{
    MainMenuUI::s_Instance()->ShowSettingsModal();
    menu.RunFrames(2);
    return *menu.world().FindObjectOfType<SettingsModal>();
}

struct VolumeCase
{
    float position;
    float decibels;
};

class StoredVolumes : public ::testing::TestWithParam<VolumeCase>
{
};
} // namespace

TEST_P(StoredVolumes, OkStoresTheSliderAsDecibelsAndTheSaveFileKeepsThem)
{
    const VolumeCase c = GetParam();
    // Declared outside the inner scope so the folder outlives the first menu; the second one must
    // find the files it wrote.
    Engine::Testing::TempDir data;
    {
        MenuWorld menu(data.path());
        menu.Load();
        menu.RunFor(0.6f);
        SettingsModal& settings = OpenSettings(menu);
        settings.m_Music->SetValue(c.position); // the live preview
        EXPECT_NEAR(Mixer("MusicVolume"), c.decibels, 0.01f);
        ASSERT_TRUE(menu.Play("press Menu/Settings/Card/Ok\n"));
        EXPECT_FALSE(settings.gameObject().activeSelf());
        EXPECT_NEAR(Data::PlayerDataManager::s_Instance()->musicVolume(), c.decibels, 0.01f);
    }
    // The next start reads the same profile back (a muted slider included) and shows it.
    MenuWorld again(data.path());
    again.Load();
    again.RunFor(0.6f);
    EXPECT_NEAR(Data::PlayerDataManager::s_Instance()->musicVolume(), c.decibels, 0.01f);
    EXPECT_NEAR(Mixer("MusicVolume"), c.decibels, 0.01f);
    SettingsModal& settings = OpenSettings(again);
    // A slider at 0 is stored as -80 dB, which converts back to 10^(-80/40) = 0.01, so it reopens
    // at 0.01 and not at 0.
    EXPECT_NEAR(settings.m_Music->value(), std::max(c.position, 0.01f), 1e-4f);
}

// The expected levels follow 40 * log10(position): 0.5 gives -12.0412 and 0.1 gives -40. Position
// 0 has no logarithm and takes the -80 dB floor.
INSTANTIATE_TEST_SUITE_P(Positions, StoredVolumes,
                         ::testing::Values(VolumeCase{1.0f, 0.0f}, VolumeCase{0.5f, -12.0412f},
                                           VolumeCase{0.1f, -40.0f}, VolumeCase{0.0f, -80.0f}),
                         [](const auto& info) { return "Position" + std::to_string(info.index); });

TEST(Settings, BackUndoesThePreviewAndKeepsTheProfile)
{
    MenuWorld menu;
    menu.Load();
    menu.RunFor(0.6f);
    Data::PlayerDataManager& profile = *Data::PlayerDataManager::s_Instance();
    // Copied by value before the preview, because profile is a reference and would show any change
    // made to the stored level.
    const float stored = profile.musicVolume();
    SettingsModal& settings = OpenSettings(menu);
    settings.m_Music->SetValue(0.5f);
    settings.m_Sfx->SetValue(0.1f);
    // Flips whatever the profile holds, so the undo is visible with either default.
    settings.m_LeftyMode->SetIsOn(!profile.isLeftyMode());
    EXPECT_NEAR(Mixer("SFXVolume"), -40.0f, 0.01f);
    ASSERT_TRUE(menu.Play("key escape\n")); // the back key presses Back
    EXPECT_FALSE(settings.gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Mixer("MusicVolume"), stored);
    EXPECT_FLOAT_EQ(Mixer("SFXVolume"), profile.sfxVolume());
    EXPECT_EQ(settings.m_LeftyMode->isOn(), profile.isLeftyMode());
    EXPECT_FLOAT_EQ(profile.musicVolume(), stored);
}

TEST(Settings, ShownLevelsAreClampedSliderPositions)
{
    EXPECT_FLOAT_EQ(SettingsModal::DecibelsToSlider(0), 1.0f);
    EXPECT_NEAR(SettingsModal::DecibelsToSlider(-40), 0.1f, 1e-6f);
    // +12 dB would be 10^(12/40), about 2.0, which is past the slider's end and is cut to 1.
    EXPECT_FLOAT_EQ(SettingsModal::DecibelsToSlider(12), 1.0f);
    EXPECT_FLOAT_EQ(SettingsModal::DecibelsToSlider(-INFINITY), 0.0f);
    EXPECT_FLOAT_EQ(SettingsModal::DecibelsToSlider(NAN), 0.0f);
    EXPECT_FLOAT_EQ(SettingsModal::SliderToDecibels(-1), -80.0f);
    // 40 * log10(0.001) is -120, which is raised to the -80 floor.
    EXPECT_FLOAT_EQ(SettingsModal::SliderToDecibels(0.001f), -80.0f);
}
