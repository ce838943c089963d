// Prize crates on their path and the shooting range's rules, on the profile's own libraries.
#include "MissionWorld.h"

#include "data/TankDecorationLibrary.h"
#include "scene/Content.h"
#include "singleplayer/Crate.h"
#include "singleplayer/CrateManager.h"
#include "singleplayer/rules/ShootingRangeRulesProcessor.h"

#include <cmath>
#include <set>

namespace Vostrel::Testing
{
namespace
{
using Vostrel::SinglePlayer::Crate;
using Vostrel::SinglePlayer::CrateManager;

// Decoration 1 is "hat" (three colours), 2 is "flag" (one colour).
constexpr int HAT = 1, FLAG = 2;

// Builds small crate loops and the shooting range's rules in a test world and checks motion,
// prizes, speed and what reaches the saved profile. Ring makes the path and the manager that fills
// it with crates; the rules object is then told directly which crate was destroyed, so no shot has
// to be fired. What the profile already owns decides which prizes a ring can hold, so tests change
// it before they call Ring.
class CrateRangeTest : public MissionWorld
{
public:
    void SetUp() override
    {
        // The base class comes first because it provides the content folder. The template has to
        // be written before Ring loads it by name.
        MissionWorld::SetUp();
        content().Write("templates/sp/Crate.json", R"({"name": "Crate", "components": [
            {"type": "Rigidbody", "m_UseGravity": false},
            {"type": "BoxCollider", "m_Size": [1, 1, 1]},
            {"type": "Crate", "m_SmoothMovementTime": 0.05}]})");
    }
    // A square loop of side 8 around the origin, at height 2.
    CrateManager& Ring(int crates, int points = 4, float speed = 2, float side = 8)
    {
        // Side 8 gives h = 4 and corners at plus and minus 4. The points argument takes the first
        // corners of the array, so it can be at most 4; 1 makes a path that is too short, and side
        // 0 puts all points in one place.
        auto& go = scene().CreateGameObject("Crates");
        auto* manager = go.AddComponent<CrateManager>();
        const float h = side / 2;
        const glm::vec3 corners[] = {{-h, 2, -h}, {h, 2, -h}, {h, 2, h}, {-h, 2, h}};
        for (int i = 0; i < points; ++i)
        {
            auto& p = scene().CreateGameObject("P" + std::to_string(i), &go.transform());
            p.transform().SetPosition(corners[i]);
            manager->m_CratePath.emplace_back(&p.transform());
        }
        manager->m_NumCrates = crates;
        manager->m_CrateSpeed = speed;
        manager->m_CrateTemplate = scene().content().Template("sp/Crate").GetComponent<Crate>();
        // The manager's fields are filled in before this frame runs, and the crates are there to
        // be read after it.
        RunFrames(1);
        return *manager;
    }
};
} // namespace

TEST_F(CrateRangeTest, CratesStartEvenlySpacedAndFlyAtConstantSpeedRoundTheLoop)
{
    CrateManager& ring = Ring(2, 4, 8);
    // The frame inside Ring may already have moved the crates, so they are put back to test the
    // starting positions exactly.
    ring.ResetCrates(); // a new ring, not yet moved by a step
    std::vector<Crate*> crates = ring.crates();
    ASSERT_EQ(crates.size(), 2u);
    EXPECT_FLOAT_EQ(crates[0]->movementProgress(), 0.0f);
    // Here that is 1 x 4 / 2 = 2, the third point of the path, which is the corner (4, 2, 4).
    EXPECT_FLOAT_EQ(crates[1]->movementProgress(), 2.0f) << "i x L / n for the second of two on four points";
    EXPECT_EQ(crates[1]->transform().position(), glm::vec3(4, 2, 4));

    // Starting just before the end of the loop makes the wrap happen within the ten frames.
    // Progress falls when it wraps, which is what the comparison with the last value detects.
    crates[0]->SetMovementProgress(3.9f);
    glm::vec3 before = ring.GetCurvePosition(3.9f);
    float arc = 0, last = 3.9f;
    bool wrapped = false;
    for (int i = 0; i < 10; ++i)
    {
        RunFrames(1); // a 60 Hz frame holds at most one 0.02 s physics step
        float now = crates[0]->movementProgress();
        EXPECT_GE(now, 0.0f);
        EXPECT_LT(now, 4.0f);
        wrapped |= now < last;
        glm::vec3 here = ring.GetCurvePosition(now);
        arc += glm::distance(before, here);
        before = here;
        last = now;
    }
    EXPECT_TRUE(wrapped) << "3.9 on a four-point loop comes round to the start";
    // Ten frames of 1/60 s hold eight or nine physics steps of 0.02 s at 8 units per second,
    // across the wrap as before it.
    EXPECT_GT(arc, 8 * 0.02f * 7.5f);
    // One step covers 8 x 0.02 = 0.16 units, so eight steps give 1.28 and nine give 1.44. The
    // limits of 1.2 and 1.52 lie half a step outside, which leaves room for measuring straight
    // lines between points of a curve.
    EXPECT_LT(arc, 8 * 0.02f * 9.5f);
    // The loop has length 4: -0.5 + 4 = 3.5, and 8.25 less two rounds is 0.25.
    EXPECT_FLOAT_EQ(ring.WrapProgress(-0.5f), 3.5f);
    EXPECT_FLOAT_EQ(ring.WrapProgress(8.25f), 0.25f);
}

TEST_F(CrateRangeTest, APathThatStandsStillKeepsItsCratesOnIt)
{
    // Four points in one place: the curve has no length and no derivative anywhere.
    CrateManager& ring = Ring(1, 4, 2, 0);
    ASSERT_EQ(ring.crates().size(), 1u);
    RunFrames(10);
    for (Crate* crate : ring.crates())
    {
        // Dividing by a zero derivative would give infinity or NaN, and a NaN would then spread to
        // the crate's position.
        EXPECT_TRUE(std::isfinite(crate->movementProgress()));
        EXPECT_GE(crate->movementProgress(), 0.0f);
        EXPECT_LT(crate->movementProgress(), 4.0f);
        EXPECT_LT(glm::distance(crate->transform().position(), glm::vec3(0, 2, 0)), 1e-3f);
    }
}

TEST_F(CrateRangeTest, ACratePrizeIsAlwaysAColourThePlayerLacks)
{
    profile().SetDecorationColourUnlocked(HAT, 1, true);
    profile().SetDecorationColourUnlocked(FLAG, 0, true); // the flag is owned whole: never a prize
    // Colour 1 of the hat is owned, so 0 and 2 remain. A ring of 24 leaves ample room for both to
    // turn up.
    CrateManager& ring = Ring(24);
    std::set<int> colours;
    for (Crate* crate : ring.crates())
    {
        EXPECT_EQ(crate->cratePrize().id, "hat");
        colours.insert(crate->decorationMaterialIndex());
    }
    EXPECT_EQ(colours, (std::set<int>{0, 2}));
}

TEST_F(CrateRangeTest, ABadPathOrNothingLeftToWinMakesNoCratesButSaysWhy)
{
    {
        Engine::LogCapture log;
        EXPECT_TRUE(Ring(3, 1).crates().empty());
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "needs at least two"));
    }
    // The second half needs a fresh world without the first ring, and the single-player setup is
    // made again for it.
    Restart();
    GameSettings::s_Instance()->SetupSinglePlayer(0, Vostrel::Rules::ModeDetails("Test level", ""));
    for (int c = 0; c < 3; ++c)
        profile().SetDecorationColourUnlocked(HAT, c, true);
    profile().SetDecorationColourUnlocked(FLAG, 0, true);
    Engine::LogCapture log;
    EXPECT_TRUE(Ring(2).crates().empty());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no decoration colour is left to win"));
}

TEST_F(CrateRangeTest, TheCratesSpeedUpByAHundredthASecondUpToThreeTimes)
{
    auto& rules = Make<Vostrel::Rules::SinglePlayer::ShootingRangeRulesProcessor>("Range");
    // 3600 frames of 1/60 s are 60 seconds, so the target is 1 + 60 x 0.01 = 1.6. The current
    // speed has a wider tolerance because it follows the target. The pitch rises half as fast: 1 +
    // 0.6 / 2 = 1.3.
    for (int i = 0; i < 3600; ++i)
        rules.AdvanceSpeed(1.0f / 60.0f);
    EXPECT_NEAR(rules.targetSpeed(), 1.6f, 1e-3f);
    EXPECT_NEAR(rules.currentSpeed(), 1.6f, 0.02f);
    EXPECT_NEAR(rules.musicPitch(), 1.3f, 0.01f);
    float highest = 0;
    // From 1.6 the limit of 3 is 140 seconds away, so 400 seconds go well past it. The highest
    // value is kept to catch an overshoot that has settled by the end.
    for (int i = 0; i < 60 * 400; ++i)
    {
        rules.AdvanceSpeed(1.0f / 60.0f);
        highest = std::max(highest, rules.currentSpeed());
    }
    EXPECT_LE(highest, 3.0f);
    EXPECT_NEAR(rules.currentSpeed(), 3.0f, 1e-3f);
    EXPECT_NEAR(rules.musicPitch(), 2.0f, 1e-3f);
}

TEST_F(CrateRangeTest, TheFirstCrateBrokenIsThePrizeAndTakingItUnlocksItsColour)
{
    CrateManager& ring = Ring(2);
    auto& rules = Make<Vostrel::Rules::SinglePlayer::ShootingRangeRulesProcessor>("Range");
    std::vector<Crate*> crates = ring.crates();
    ASSERT_EQ(crates.size(), 2u);
    // The prizes are set by hand so that the two crates differ. The hat's colour is still chosen
    // by the crate, so it is read back and not assumed.
    crates[0]->SetupCrate(Data::TankDecorationLibrary::s_Instance()->GetDecorationForIndex(HAT));
    crates[1]->SetupCrate(Data::TankDecorationLibrary::s_Instance()->GetDecorationForIndex(FLAG));
    int colour = crates[0]->decorationMaterialIndex();
    // Both go in the same step; the first one reported is the prize.
    rules.DestroyNpc(*crates[0]);
    rules.DestroyNpc(*crates[1]);
    ASSERT_NE(rules.prize(), nullptr);
    EXPECT_EQ(rules.prize()->id, "hat");
    EXPECT_EQ(rules.prizeColourId(), colour);
    EXPECT_TRUE(rules.matchOver());
    EXPECT_FALSE(profile().IsDecorationUnlocked(HAT)) << "nothing is unlocked before the player takes it";

    Engine::LogCapture log;
    rules.CompleteGame();
    EXPECT_TRUE(log.Contains("unlocking decoration id: hat"));
    // The saved data is checked after CompleteGame, and the list must hold just the colour that
    // was won, not all three of the hat.
    Data::DataStore saved = Saved();
    EXPECT_TRUE(saved.decorations[HAT].unlocked);
    EXPECT_EQ(saved.decorations[HAT].availableColours, (std::vector<int>{colour}));
}

TEST_F(CrateRangeTest, QuittingTheRangeUnlocksNothing)
{
    CrateManager& ring = Ring(1);
    auto& rules = Make<Vostrel::Rules::SinglePlayer::ShootingRangeRulesProcessor>("Range");
    // A crate is broken first, so a prize is there to lose when the player quits. The loop then
    // covers both decorations, whichever one the crate held.
    rules.DestroyNpc(*ring.crates()[0]);
    rules.Bail();
    for (int d = 1; d <= 2; ++d)
        EXPECT_FALSE(profile().IsDecorationUnlocked(d));
}
} // namespace Vostrel::Testing
