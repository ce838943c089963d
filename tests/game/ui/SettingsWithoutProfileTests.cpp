/*
 * Covers the settings dialog, the pip bar and the quality manager in small worlds written as JSON
 * scenes, without the full menu. The scene tests write a scene, load it and then read back the
 * component, the log or the engine state. The pip and device tables run one check per row. Mixer
 * levels, the mobile flag and the texture quality are reached through static calls, so a test that
 * changes the last two puts them back.
 */
#include "audio/AudioMixer.h"
#include "core/Log.h"
#include "core/Platform.h"
#include "input/InputSystem.h"
#include "managers/QualitySettingsManager.h"
#include "render/RenderSystem.h"
#include "support/WorldFixture.h"
#include "ui/DiscretePointSlider.h"
#include "ui/SettingsModal.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Vostrel::UI;

namespace
{
class Settings : public Testing::WorldFixture
{
};

struct PipCase
{
    float maxValue;
    std::vector<float> values; // applied in turn
    int lit;
};

// WorldFixture already brings the gtest Test base, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class Pips : public Testing::WorldFixture, public ::testing::WithParamInterface<PipCase>
{
};

struct QualityCase
{
    int memory, height;
    bool low;
};

class Quality : public ::testing::TestWithParam<QualityCase>
{
};
} // namespace

TEST_F(Settings, WithoutAProfileTheModalWarnsPreviewsAndOnlyCloses)
{
    // Only m_Music is wired in this scene, so the dialog also has to work with its other
    // references left unset.
    WriteScene("Menu", R"({"objects": [{"name": "Settings", "components": [
        {"type": "SettingsModal", "m_Music": {"path": "Settings/Music", "component": "Slider"}}],
        "children": [{"name": "Music", "components": [{"type": "Slider", "m_Value": 1}]}]}]})");
    // The capture has to exist before Load, or a warning logged during loading would be missed.
    LogCapture log;
    Load("Menu");
    RunFrames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "No PlayerDataManager instance"));
    auto* settings = world().FindObjectOfType<SettingsModal>();
    settings->m_Music->SetValue(0.5f);
    settings->OnVolumeChanged();
    settings->AcceptNewSettings();
    EXPECT_FALSE(settings->gameObject().activeSelf());
    float db = 0;
    AudioMixer::Main().GetFloat("MusicVolume", db);
    // 40 * log10(0.5) is about -12.04, so the previewed level is still on the mixer after closing.
    EXPECT_NEAR(db, -12.04f, 0.01f); // nothing to restore from
}

TEST_P(Pips, LightTheShareOfTheMaximum)
{
    const PipCase c = GetParam();
    WriteScene("Pips", R"({"objects": [{"name": "Bar", "components": [{"type": "DiscretePointSlider",
        "m_SliderPips": ["Bar/P0", "Bar/P1", "Bar/P2", "Bar/P3", "Bar/P4"]}], "children": [
        {"name": "P0"}, {"name": "P1"}, {"name": "P2"}, {"name": "P3"}, {"name": "P4"}]}]})");
    Load("Pips");
    auto* bar = world().FindObjectOfType<DiscretePointSlider>();
    // Set before the updates, because the number of lit pips depends on the maximum at that time.
    bar->m_MaxValue = c.maxValue;
    for (float v : c.values)
        bar->UpdateValue(v);
    EXPECT_EQ(bar->litPips(), c.lit);
}

// With five pips and a maximum of 5, a value of 3 lights three, and 0.2 still lights one, so a
// started share counts as a whole pip. Repeating 3 must not add pips, and going from 3 to 0 must
// put them out. A maximum of 0 or -1 lights none.
INSTANTIATE_TEST_SUITE_P(Ratings, Pips,
                         ::testing::Values(PipCase{5, {3}, 3}, PipCase{5, {3, 3}, 3}, PipCase{5, {0}, 0},
                                           PipCase{5, {3, 0}, 0}, PipCase{5, {5}, 5}, PipCase{5, {0.2f}, 1},
                                           PipCase{0, {3}, 0}, PipCase{-1, {3}, 0}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_P(Quality, LowDevicesAreSmallInMemoryOrScreen)
{
    const QualityCase c = GetParam();
    // The manager needs no world here, since IsLowDevice takes the memory and height as arguments.
    Vostrel::Managers::QualitySettingsManager manager;
    EXPECT_EQ(manager.IsLowDevice(c.memory, c.height), c.low);
}

// Either figure alone is enough, and both limits are inclusive: 512 or 768 is low, while 513 with
// 769 is not.
INSTANTIATE_TEST_SUITE_P(Devices, Quality,
                         ::testing::Values(QualityCase{512, 1080, true}, QualityCase{1024, 768, true},
                                           QualityCase{1024, 1080, false}, QualityCase{513, 769, false}),
                         [](const auto& info) { return "Device" + std::to_string(info.index); });

TEST_F(Settings, APhoneWithALowScreenGetsHalfSizeTexturesAndADesktopKeepsThem)
{
    WriteScene("Boot",
               R"({"objects": [{"name": "Quality", "components": [{"type": "QualitySettingsManager"}]}]})");
    // A height of 720 is under the 768 limit, so the device counts as low however much memory the
    // test machine has.
    world().System<InputSystem>().InjectScreen(1280, 720, 0);
    RunFrames(1);
    Render::SetTextureQuality(0);
    {
        LogCapture log;
        Load("Boot");
        EXPECT_TRUE(log.Contains("System memory: "));
        EXPECT_FALSE(log.Contains("Setting max mip level to 1"));
        EXPECT_EQ(Render::textureQuality(), 0);
    }
    // The mobile flag is the only input changed between the two loads, so it alone accounts for
    // the different texture quality.
    Platform::SetMobile(true);
    {
        LogCapture log;
        Load("Boot");
        EXPECT_TRUE(log.Contains("Setting max mip level to 1"));
        EXPECT_EQ(Render::textureQuality(), 1);
    }
    // Both settings outlive this test's world, so they are reset for the tests that follow in the
    // same process.
    Platform::SetMobile(false);
    Render::SetTextureQuality(0);
}
