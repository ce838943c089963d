// The HUD of the game's own arena, bound to the host's first tank in a free-for-all.
#include "data/PlayerDataManager.h"
#include "game/support/HostMatch.h"
#include "match/GameManager.h"
#include "scene/GameObject.h"
#include "tank/TankHealth.h"
#include "tank/TankManager.h"
#include "tank/TankMovement.h"
#include "tank/TankShooting.h"
#include "tank/TankTouchInput.h"
#include "ui/CanvasGroup.h"
#include "ui/HUDController.h"
#include "ui/HUDMultiplayerScore.h"
#include "ui/Image.h"
#include "ui/LoadingModal.h"
#include "ui/Outline.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using UI::HUDController;
using VostrelTest::HostMatch;

namespace
{
// A hosted free-for-all of three in which Ann's tank, number 0, is the local one the HUD follows.
// Many tests call the tank's events directly, so the HUD's reaction is seen without real hits,
// shots or pickups.
class HudInArena : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Host.StartLobby({"Ann", "Bea", "Cid"}, "ffa");
        m_Host.StartMatch("Dunes");
        ASSERT_TRUE(m_Host.RunUntil([&] { return m_Host.Match().state() == GameState::Playing; }));
        // hud() dereferences the instance unchecked, so a missing HUD has to stop the test here.
        ASSERT_NE(HUDController::s_Instance(), nullptr);
    }
    HUDController& hud() { return *HUDController::s_Instance(); }
    TankControllers::TankManager& ann() { return m_Host.Tank(0); }
    HostMatch m_Host;
};
} // namespace

TEST_F(HudInArena, BindsToTheLocalTankShowsAndSpawnsTheModesScorePanel)
{
    EXPECT_EQ(hud().tankManager(), &ann());
    EXPECT_TRUE(hud().hudEnabled());
    EXPECT_TRUE(hud().m_HudParent->activeSelf());
    UI::HUDMultiplayerScore* score = m_Host.Match().mpScoreDisplay();
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->m_TargetValue->text(), "20");
    // The three tanks' scores arrived: three slots shown, the fourth hidden.
    EXPECT_TRUE(score->m_ScoreParent[2]->activeSelf());
    EXPECT_FALSE(score->m_ScoreParent[3]->activeSelf());
    // Death hides the HUD and the reset shows it again, both at once, with no frame run in
    // between.
    ann().health()->playerDeath();
    EXPECT_FALSE(hud().m_HudParent->activeSelf());
    ann().health()->playerReset();
    EXPECT_TRUE(hud().m_HudParent->activeSelf());
}

TEST_F(HudInArena, InMultiplayerItShowsOnceTheLoadingScreenHasFadedOut)
{
    UI::LoadingModal* loading = UI::LoadingModal::s_Instance();
    ASSERT_NE(loading, nullptr) << "kept from the menu scene";
    // A round starting while the cover is still up, as after the scene change.
    hud().SetHudEnabled(false);
    loading->Show();
    // The round start asks for the HUD while the cover is up. The request has to be held back and
    // carried out later, not dropped.
    m_Host.Match().RpcRoundStarting(false);
    EXPECT_FALSE(hud().m_HudParent->activeSelf()) << "not under the loading screen";
    m_Host.RunFor(loading->m_FadeTime / 2);
    EXPECT_FALSE(hud().m_HudParent->activeSelf()) << "nor while it fades";
    // One and a half fade times have now passed, so the fade is over, and the held request is
    // carried out without another call.
    m_Host.RunFor(loading->m_FadeTime);
    EXPECT_FALSE(loading->gameObject().activeSelf());
    EXPECT_TRUE(hud().hudEnabled());
    EXPECT_TRUE(hud().m_HudParent->activeSelf());
}

TEST_F(HudInArena, SpecialAmmunitionFillsTheGaugeByFifths)
{
    struct Case
    {
        int ammo;
        bool shown;
        float fill;
    };
    // Five rounds fill the gauge, so two give 2 / 5 = 0.4. At zero the gauge is hidden and its
    // fill is not touched, so it keeps the 0.4 of the case before; the order of the cases matters.
    for (Case c : {Case{5, true, 1.0f}, Case{2, true, 0.4f}, Case{0, false, 0.4f}})
    {
        ann().shooting()->ammoQtyChanged(c.ammo);
        EXPECT_EQ(hud().m_AmmoDisplayParent->activeSelf(), c.shown) << c.ammo;
        EXPECT_FLOAT_EQ(hud().m_RadialAmmoCount->fillAmount(), c.fill) << c.ammo;
    }
}

TEST_F(HudInArena, AShellIndexTheLibraryDoesNotHoldHidesTheIcon)
{
    // Index 0 shows the icon first, so that the hiding below is a real change. 99 lies past the
    // end of the library and -1 before its start.
    ann().shooting()->overrideShellChanged(0);
    EXPECT_TRUE(hud().m_AmmoIcon->gameObject().activeSelf());
    ann().shooting()->overrideShellChanged(99);
    EXPECT_FALSE(hud().m_AmmoIcon->gameObject().activeSelf());
    ann().shooting()->overrideShellChanged(-1);
    EXPECT_FALSE(hud().m_AmmoIcon->gameObject().activeSelf());
}

TEST_F(HudInArena, DamageFlashesAndPulsesAFullResetDoesNeither)
{
    Engine::UI::CanvasGroup* flash = hud().m_DamageFlashGroup.Get();
    // The value is the share of full health. A drop starts two effects with their own lengths: the
    // flash, followed first, and the slower pulse of the icon.
    ann().health()->healthChanged(0.7f);
    EXPECT_FLOAT_EQ(hud().m_HealthSlider->fillAmount(), 0.7f);
    EXPECT_TRUE(flash->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(flash->alpha(), 0.5f);
    EXPECT_FLOAT_EQ(hud().healthPulseScale(), 1.5f);
    // The flash fades evenly from 0.5 to 0 in half a second, so 0.25 s leave 0.25. The tolerance
    // allows for about one frame.
    m_Host.RunFor(0.25f);
    EXPECT_NEAR(flash->alpha(), 0.25f, 0.02f);
    // 0.55 s in, the flash is over while the pulse has only begun to shrink.
    m_Host.RunFor(0.3f);
    EXPECT_FALSE(flash->gameObject().activeSelf());
    EXPECT_GT(hud().healthPulseScale(), 1.3f);
    m_Host.RunFor(1.8f); // 2.35 s in
    EXPECT_GT(hud().healthPulseScale(), 1.0f);
    // 2.55 s in. The pulse was still above 1 at 2.35 s, so it ends between the two and must land
    // on exactly 1.
    m_Host.RunFor(0.2f);
    EXPECT_FLOAT_EQ(hud().healthPulseScale(), 1.0f);
    EXPECT_FLOAT_EQ(hud().m_HealthIcon->transform().localScale().x, 1.0f);

    // Going up to full health counts as a reset: the bar follows, but neither effect starts.
    ann().health()->healthChanged(1.0f);
    EXPECT_FALSE(flash->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(hud().healthPulseScale(), 1.0f);
    EXPECT_FLOAT_EQ(hud().m_HealthSlider->fillAmount(), 1.0f);
}

TEST_F(HudInArena, ASecondPickupRestartsTheNotice)
{
    Engine::UI::Text* notice = hud().m_PickupInfoText.Get();
    // Kept as the reference for the fade, because the notice changes its own alpha.
    const Engine::Color base = notice->color();
    ann().onPickupCollected("Nitro");
    EXPECT_TRUE(notice->gameObject().activeSelf());
    EXPECT_EQ(notice->text(), "Nitro collected.");
    m_Host.RunFor(1.0f);
    ann().onPickupCollected("Shield");
    EXPECT_EQ(notice->text(), "Shield collected.");
    m_Host.RunFor(1.25f); // 2.25 s after the first: still shown, not yet fading
    // Without the restart, the first notice's 2 s would have ended a quarter of a second ago.
    EXPECT_TRUE(notice->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(notice->color().a, base.a);
    // 1.75 s after the second pickup. The next 0.3 s take it to 2.05 s, past the end of the
    // notice.
    m_Host.RunFor(0.5f); // in the last half second
    EXPECT_LT(notice->color().a, base.a);
    m_Host.RunFor(0.3f);
    EXPECT_FALSE(notice->gameObject().activeSelf());
}

TEST_F(HudInArena, AShieldBackToZeroRestoresTheIconAtOnce)
{
    Engine::UI::Image* icon = hud().m_HealthIcon.Get();
    Engine::UI::Outline* outline = icon->GetComponent<Engine::UI::Outline>();
    // Colour and thickness are read before the shield event, since the shield changes both.
    const Engine::Color base = icon->color();
    const glm::vec2 thickness = outline->effectDistance();
    ann().health()->shieldChanged(0.6f);
    EXPECT_EQ(icon->color(), hud().m_ShieldSlider->color());
    EXPECT_TRUE(hud().shieldOutlineJitter());
    // The outline's offset varies while the shield holds, so some frames are needed before it
    // differs.
    m_Host.RunFor(0.3f);
    EXPECT_NE(outline->effectDistance(), thickness);
    // No frame runs after this call, so the handler itself has to restore everything and stop the
    // jitter; otherwise the next frame would move the outline again.
    ann().health()->shieldChanged(0.0f);
    EXPECT_EQ(icon->color(), base);
    EXPECT_EQ(outline->effectColor(), Engine::Color::black);
    EXPECT_EQ(outline->effectDistance(), thickness);
    EXPECT_FALSE(hud().shieldOutlineJitter());
}

TEST_F(HudInArena, ScoreArraysShowOnlyTheEntriesEveryArrayHolds)
{
    UI::HUDMultiplayerScore& score = *m_Host.Match().mpScoreDisplay();
    const Engine::Color red = Engine::Color::red, blue = Engine::Color::blue, green = Engine::Color::green;
    struct Case
    {
        std::vector<Engine::Color> colours;
        std::vector<int> scores;
        size_t shown;
    };
    // The number of slots shown is the smallest of the colours, the scores and the four slots:
    // three colours with one score show 1, and six of each show 4.
    const std::vector<Case> cases = {
        {{red, blue, green}, {3, 2, 1}, 3},
        {{red, blue, green}, {3}, 1},
        {{red}, {3, 2, 1}, 1},
        {{red, blue, green, red, blue, green}, {1, 2, 3, 4, 5, 6}, 4},
        {{}, {}, 0},
    };
    for (const Case& c : cases)
    {
        // All cases go to the same panel, so a shorter update also has to hide the slots the one
        // before it had filled.
        m_Host.Match().RpcUpdateHudScore(c.colours, c.scores);
        for (size_t i = 0; i < score.m_ScoreParent.size(); ++i)
            EXPECT_EQ(score.m_ScoreParent[i]->activeSelf(), i < c.shown) << c.shown << " slot " << i;
        // Without this check the empty case would read scores[0] out of range. Every other case
        // begins with red.
        if (c.shown > 0)
        {
            EXPECT_EQ(score.m_TeamIcons[0]->color(), red);
            EXPECT_EQ(score.m_TeamScores[0]->text(), std::to_string(c.scores[0]));
        }
    }
}

TEST_F(HudInArena, TheVirtualPadRestsInItsCornerAndFadesWhenHeld)
{
    struct Case
    {
        bool lefty;
        float x;
    };
    // The pad alone: no touch module drives it here (every tank on this host has one).
    for (int p = 0; p < 3; ++p)
        m_Host.Tank(p).GetComponent<TankControllers::TankTouchInput>()->SetEnabled(false);
    // 1280 x 720: m = min(0.3 * 1280, 0.4 * 720) = 288, resting 144 + 15 from the corner.
    for (Case c : {Case{false, 159.0f}, Case{true, 1280.0f - 159.0f}})
    {
        // The setting comes before ShowVPad, which works out the resting corner from it.
        // Left-handed mode mirrors x to 1280 - 159 = 1121 and leaves y alone.
        Data::PlayerDataManager::s_Instance()->SetLeftyMode(c.lefty);
        hud().ShowVPad(0.3f, 0.4f);
        EXPECT_TRUE(hud().m_VPadGroup->gameObject().activeSelf());
        EXPECT_FLOAT_EQ(hud().m_VPadGroup->alpha(), 0.3f);
        EXPECT_FLOAT_EQ(hud().vPadDefault().x, c.x) << c.lefty;
        EXPECT_FLOAT_EQ(hud().vPadDefault().y, 159.0f);
        EXPECT_FLOAT_EQ(hud().m_VPadMain->transform().position().x, c.x) << c.lefty;
        // The pad is drawn 30 smaller than m: 288 - 30 = 258.
        EXPECT_FLOAT_EQ(hud().m_VPadMain->rectTransform()->sizeDelta().x, 258.0f);
    }
    // The first point moves the pad itself, the second the mark for the held position.
    hud().UpdateVPad({500, 200}, {560, 230}, true);
    EXPECT_FLOAT_EQ(hud().m_VPadMain->transform().position().x, 500);
    EXPECT_FLOAT_EQ(hud().m_VPadHeldPos->transform().position().y, 230);
    hud().SetVPadHeld();
    // The alpha goes from 0.3 to 0.65 in 0.2 s. An even fade gives 0.475 half way, which is within
    // the tolerance.
    m_Host.RunFor(0.1f);
    EXPECT_NEAR(hud().m_VPadGroup->alpha(), 0.5f, 0.04f);
    m_Host.RunFor(0.1f);
    EXPECT_FLOAT_EQ(hud().m_VPadGroup->alpha(), 0.65f);
    // With false the two points are ignored and the mark returns to the resting place, here the
    // left-handed one set by the last case.
    hud().UpdateVPad({}, {}, false);
    EXPECT_FLOAT_EQ(hud().m_VPadHeldPos->transform().position().x, hud().vPadDefault().x);
    hud().HideVPad();
    EXPECT_FALSE(hud().m_VPadGroup->gameObject().activeSelf());
}

TEST_F(HudInArena, TheHudLetsGoOfTheTankWhenDestroyed)
{
    // Shows that there is a handler to remove, so the check after the destruction means something.
    EXPECT_TRUE(ann().onPickupCollected.HasHandlers());
    m_Host.world().Destroy(hud().gameObject());
    // The results are checked after a frame has run. From here on hud() must not be called, as the
    // instance is null.
    m_Host.RunFrames(1);
    EXPECT_EQ(HUDController::s_Instance(), nullptr);
    EXPECT_FALSE(ann().onPickupCollected.HasHandlers());
    ann().health()->healthChanged(0.5f); // nobody left to hear it
}
