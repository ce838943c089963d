// The shooting range's result screen on the game's own range level: the prize, its colour and
// the retry that costs gears.
#include "PlaySinglePlayer.h"
#include "data/PlayerDataManager.h"
#include "game/support/HostMatch.h"
#include "map/SinglePlayerMapList.h"
#include "match/GameManager.h"
#include "match/GameSettings.h"
#include "render/Material.h"
#include "render/ParticleSystem.h"
#include "scene/Content.h"
#include "scene/GameObject.h"
#include "singleplayer/Crate.h"
#include "singleplayer/CrateManager.h"
#include "singleplayer/rules/ShootingRangeRulesProcessor.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ShootingRangeEndGameModal.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using VostrelTest::HostMatch;

namespace
{
// Each test calls BreakACrate once with the gears it needs; that call also fills m_Rules and
// m_Crate.
class RangeResult : public ::testing::Test
{
protected:
    // Into the range as the prize screen sends the player, then the first crate breaks.
    UI::ShootingRangeEndGameModal& BreakACrate(int gears)
    {
        Data::PlayerDataManager& profile = *Data::PlayerDataManager::s_Instance();
        // Empties the balance first, so the player owns exactly the given gears whatever the
        // profile held before.
        profile.RemoveCurrency(profile.currency());
        profile.AddCurrency(gears);
        const auto& range =
            m_Host.world().content().AssetAs<Map::SinglePlayerMapList>("match/ShootingRangeLevel")[0];
        m_Host.settings().SetupSinglePlayer(
            range, Rules::ModeDetails(range.name(), range.description(), range.rulesProcessor()));
        EXPECT_TRUE(VostrelTest::PlaySinglePlayer(m_Host));
        m_Rules =
            dynamic_cast<Rules::SinglePlayer::ShootingRangeRulesProcessor*>(m_Host.Match().rulesProcessor());
        auto* screen = m_Host.Match().endGameModal()->GetComponent<UI::ShootingRangeEndGameModal>();
        EXPECT_TRUE(m_Rules && screen) << "the range ends on its own result screen";
        m_Crate = SinglePlayer::CrateManager::s_Instance()->crates().front();
        // Tells the rules directly that the crate is gone instead of shooting it. The screen does
        // not open at once, so the wait runs until it is active.
        m_Rules->DestroyNpc(*m_Crate);
        EXPECT_TRUE(m_Host.RunUntil([&] { return screen->gameObject().activeSelf(); }, 5));
        return *screen;
    }

    HostMatch m_Host;
    Rules::SinglePlayer::ShootingRangeRulesProcessor* m_Rules = nullptr;
    SinglePlayer::Crate* m_Crate = nullptr;
};
} // namespace

TEST_F(RangeResult, ShowsThePrizeInItsColourAndGrowsItIn)
{
    UI::ShootingRangeEndGameModal& screen = BreakACrate(200);
    const Data::TankDecorationDefinition& prize = m_Crate->cratePrize();
    EXPECT_EQ(screen.m_Label->text(), prize.name);
    // The crate's material index picks the colour from the prize's list, so swatch and crate have
    // to agree on the same index.
    EXPECT_EQ(screen.m_ColourSwatch->color(),
              prize.availableMaterials.at(m_Crate->decorationMaterialIndex())->color());
    EXPECT_EQ(screen.m_CostMessageLabel->text(), "50");
    // Read as soon as the screen is active, before the growth has got far; after another 1.2
    // seconds the scale has to be 1.
    EXPECT_LT(screen.m_PreviewImage->transform().localScale().x, 0.5f) << "the preview starts small";
    for (const auto& confetti : screen.m_ConfettiParticleSystems)
        EXPECT_TRUE(confetti && confetti->isPlaying());
    m_Host.RunFor(1.2f);
    EXPECT_FLOAT_EQ(screen.m_PreviewImage->transform().localScale().x, 1.0f) << "and grows to full size";
}

TEST_F(RangeResult, FortyGearsCannotPayAFiftyGearRetry)
{
    UI::ShootingRangeEndGameModal& screen = BreakACrate(40);
    // With 40 gears against a cost of 50 only the retry is barred; the player can still continue.
    EXPECT_FALSE(screen.m_RetryButton->interactable());
    EXPECT_TRUE(screen.m_ContinueButton->interactable());
    // Calls the handler past the disabled button, so the handler has to check the balance itself.
    // Without that check the 40 gears would be touched or the range reloaded.
    screen.OnResetClick(); // as if clicked anyway
    m_Host.RunFrames(2);
    EXPECT_EQ(Data::PlayerDataManager::s_Instance()->currency(), 40) << "no retry for less than its cost";
    EXPECT_TRUE(screen.gameObject().activeSelf());
}

TEST_F(RangeResult, ARetryTakesItsCostAndReloadsTheRangeWithNewCrates)
{
    UI::ShootingRangeEndGameModal& screen = BreakACrate(60);
    ASSERT_TRUE(screen.m_RetryButton->interactable());
    // Kept only to tell the new level's manager from the old one. The instance may be null between
    // the two, which is why the wait tests for that first.
    GameManager* before = GameManager::s_Instance();
    screen.OnResetClick();
    // 60 less the cost of 50 leaves 10, and the gears are taken at once, before the scene reloads.
    EXPECT_EQ(Data::PlayerDataManager::s_Instance()->currency(), 10);
    ASSERT_TRUE(m_Host.RunUntil(
        [&] { return GameManager::s_Instance() && GameManager::s_Instance() != before; }, 10));
    EXPECT_EQ(m_Host.world().activeSceneName(), "ShootingRange");
    // From here on the test asks the host for everything again, because the screen and the crate
    // belong to the level that was replaced.
    ASSERT_TRUE(m_Host.RunUntil([&] { return m_Host.Match().state() == GameState::Playing; }, 10));
    // The broken crate ended the last round, so the reloaded level must come with rules that are
    // not over yet.
    EXPECT_FALSE(m_Host.Match().rulesProcessor()->matchOver()) << "a fresh draw";
}
