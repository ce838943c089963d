// Aiming, charging and firing on a host: the horn, the charge angles, reload, special ammunition.
#include "CombatMatch.h"
#include "audio/AudioSource.h"
#include "core/Log.h"
#include "core/Maths.h"
#include "data/SpecialProjectileLibrary.h"
#include "physics/Rigidbody.h"

#include <algorithm>
#include <limits>

namespace VostrelTest
{
namespace
{
using Vostrel::Shells::Shell;
using Vostrel::TankControllers::TankShooting;

class TankShootingTest : public CombatMatch
{
protected:
    void SetUp() override
    {
        StartMatch();
        Place(Tank(0), {0, 0, 0}, 0);
        // Stands beyond the default aim point, which is 12 units along +z, so shots at that point
        // fall short of it.
        Place(Tank(1), {0, 0, 30});
    }
    TankShooting& Gun() { return *Tank(0).shooting(); }

    // Holds fire for `frames` frames, then releases; returns the launch elevation of the shell
    // that came out (negative when none did).
    float ChargeAndRelease(int frames, const glm::vec3& aim = kField + glm::vec3(0, 0, 12))
    {
        // The shells already flying are remembered before the press, so the new one can be told
        // from them by pointer.
        auto before = Shells();
        Gun().SetDesiredFirePosition(aim);
        Gun().SetFireIsHeld(true);
        // Launches go upward, so a negative value can stand for "no shell yet" and also end the
        // loop's search.
        float elevation = -1;
        // Release comes at i == frames, and one further pass gives the shell a frame to appear.
        // For frames = 1 that is hold, release, wait. The loop also ends at the first new shell,
        // which is how a shot at full charge is caught before the release.
        for (int i = 0; i <= frames + 1 && elevation < 0; ++i)
        {
            if (i == frames)
                Gun().SetFireIsHeld(false);
            host().RunFrames(1);
            elevation = NewShellElevation(before);
        }
        // When a full charge fires by itself the loop ends with fire still held. Releasing here,
        // and running a frame so that the gun sees it, lets the next call start with a real press.
        Gun().SetFireIsHeld(false);
        host().RunFrames(1);
        return elevation;
    }
    float NewShellElevation(const std::vector<Shell*>& before)
    {
        for (Shell* s : Shells())
            if (std::find(before.begin(), before.end(), s) == before.end())
            {
                // The angle above the ground comes from vertical against horizontal speed, so
                // equal parts give 45 degrees. It has to be read soon after launch, because
                // gravity lowers it as the shell flies.
                glm::vec3 v = s->GetComponent<Engine::Rigidbody>()->velocity();
                return std::atan2(v.y, glm::length(glm::vec2(v.x, v.z))) * Engine::Mathf::Rad2Deg;
            }
        return -1;
    }
    void WaitForReload()
    {
        host().RunUntil([&] { return Gun().reloadTime() <= 0; });
    }
};

TEST_F(TankShootingTest, AFullChargeFiresByItselfAndAReleaseFiresWhereTheAngleHasGot)
{
    // The angle starts falling in the frame after the press, at (70 - 20) / 0.75 degrees a second.
    const struct
    {
        const char* name;
        // At 60 frames a second, 90 frames are 1.5 seconds, twice the 0.75 a full charge takes.
        // With 18 frames the angle falls during 17 of them, about 18.9 degrees, from 70 to about
        // 51.1.
        int frames;
        float angle;
    } cases[] = {
        {"held long", 90, 20}, {"released at 0.3 s", 18, 70 - 17 / 60.0f * 66.667f}, {"a tap", 1, 70}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A press during the reload is ignored, so without this wait the second row would produce
        // no shell.
        WaitForReload();
        // One frame moves the angle by about 1.1 degrees, so the tolerance allows for being a
        // frame off.
        EXPECT_NEAR(ChargeAndRelease(c.frames), c.angle, 1.5f);
        EXPECT_FALSE(Gun().isCharging());
        EXPECT_EQ(Gun().currentLaunchAngle(), Gun().m_MaxLaunchAngle);
    }
}

TEST_F(TankShootingTest, PointBlankSoundsTheHornInsteadOfCharging)
{
    // Three units away is too close to charge, while the 12 units used further down are far
    // enough.
    Gun().SetDesiredFirePosition(kField + glm::vec3(0, 0, 3));
    Gun().SetFireIsHeld(true);
    host().RunFrames(2);
    EXPECT_FALSE(Gun().isCharging());
    EXPECT_TRUE(Gun().m_HooterAudio->isPlaying()) << "the horn went through the host and back";
    // Holding on and aiming away does not start a charge: that needs a new press.
    Gun().SetDesiredFirePosition(kField + glm::vec3(0, 0, 12));
    host().RunFrames(10);
    EXPECT_FALSE(Gun().isCharging());
    Gun().SetFireIsHeld(false);
    // A frame has to pass with fire released. Setting it to false and true again within one frame
    // would leave the gun no release to see.
    host().RunFrames(1);
    Gun().SetFireIsHeld(true);
    host().RunFrames(2);
    EXPECT_TRUE(Gun().isCharging());
}

TEST_F(TankShootingTest, APressWhileReloadingIsIgnoredUntilPressedAgain)
{
    // Fires once only to start the reload, and checks that a shell really came out.
    ASSERT_GT(ChargeAndRelease(1), 0);
    ASSERT_GT(Gun().reloadTime(), 0);
    Gun().SetFireIsHeld(true);
    host().RunFrames(2);
    EXPECT_FALSE(Gun().isCharging());
    // Fire stays held during the whole wait, so the gun becomes ready with the button down and
    // must still not charge.
    WaitForReload();
    host().RunFrames(2);
    EXPECT_FALSE(Gun().isCharging()) << "held through the reload";
    Gun().SetFireIsHeld(false);
    host().RunFrames(1);
    Gun().SetFireIsHeld(true);
    host().RunFrames(1);
    EXPECT_TRUE(Gun().isCharging());
    EXPECT_NEAR(Gun().refireRate(), Tank(0).playerTankType().fireRate, 1e-6f);
}

TEST_F(TankShootingTest, EachShotFliesOnceOnTheShootersDevice)
{
    // This host drives both tanks: neither's relayed shot may add a second shell.
    for (int shooter : {0, 1})
    {
        SCOPED_TRACE(shooter);
        TankShooting& gun = *Tank(shooter).shooting();
        auto before = Shells().size();
        int relayed = 0;
        // The handler refers to `relayed`, which lives for one pass of the loop, so it is removed
        // before the pass ends.
        auto handle = gun.fired.Add([&] { ++relayed; });
        // Aimed along +x because the two tanks stand apart along z; neither shoots toward the
        // other.
        gun.SetDesiredFirePosition(Tank(shooter).transform().position() + glm::vec3(8, 0, 0));
        gun.SetFireIsHeld(true);
        host().RunFrames(3);
        gun.SetFireIsHeld(false);
        host().RunFrames(3);
        gun.fired.Remove(handle);
        EXPECT_EQ(relayed, 1);
        EXPECT_EQ(Shells().size(), before + 1);
    }
}

TEST_F(TankShootingTest, SpecialAmmunitionAddsUpToTheCapOrIsReplaced)
{
    const struct
    {
        // A negative haveType means the gun starts with standard shells only.
        int haveType, haveCount, pickType, pickCount;
        int expectType, expectCount;
    } cases[] = {{2, 4, 2, 3, 2, 5}, {2, 4, 1, 3, 1, 3}, {-1, 0, 0, 2, 0, 2}, {0, 1, 0, 1, 0, 2}};
    // The same type adds up, 4 + 3 being cut to the cap of 5. Another type replaces what was
    // there, so 4 of type 2 and a pickup of 3 of type 1 leave 3 of type 1.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.haveType << "x" << c.haveCount << " + " << c.pickType << "x" << c.pickCount);
        // Clears what the previous row left, since every row uses the same gun.
        Gun().SetDefaults();
        if (c.haveType >= 0)
            Gun().SetSpecialAmmo(c.haveType, c.haveCount, "");
        std::vector<int> counts;
        // Subscribed after the starting ammunition is set, so the list holds only what the pickup
        // reports. Only its last value is compared, which leaves room for more than one
        // notification.
        auto handle = Gun().ammoQtyChanged.Add([&](int n) { counts.push_back(n); });
        Gun().SetSpecialAmmo(c.pickType, c.pickCount, "");
        Gun().ammoQtyChanged.Remove(handle);
        EXPECT_EQ(Gun().shellIndex(), c.expectType);
        EXPECT_EQ(Gun().specialAmmoCount(), c.expectCount);
        ASSERT_FALSE(counts.empty());
        EXPECT_EQ(counts.back(), c.expectCount);
    }
}

TEST_F(TankShootingTest, TheLastSpecialShellIsSpecialAndTheNextIsStandard)
{
    auto* library = Vostrel::Data::SpecialProjectileLibrary::s_Instance();
    ASSERT_NE(library, nullptr);
    std::string special = library->GetProjectileDataForIndex(0).projectileTemplate->name();
    Gun().SetSpecialAmmo(0, 1, "");
    // Gives the names of shells that are not in `before`, cut at the first "(" so that a copy's
    // name can be compared with its template's. A name without one is kept whole.
    auto names = [&](std::vector<Shell*> before)
    {
        std::vector<std::string> fresh;
        for (Shell* s : Shells())
            if (std::find(before.begin(), before.end(), s) == before.end())
                fresh.push_back(s->gameObject().name().substr(0, s->gameObject().name().find('(')));
        return fresh;
    };
    auto before = Shells();
    ASSERT_GT(ChargeAndRelease(2), 0);
    EXPECT_EQ(names(before), std::vector<std::string>{special});
    EXPECT_EQ(Gun().specialAmmoCount(), 0);
    WaitForReload();
    // Taken afresh, because otherwise the special shell could still be flying and be listed with
    // the standard one.
    before = Shells();
    ASSERT_GT(ChargeAndRelease(2), 0);
    EXPECT_EQ(names(before), std::vector<std::string>{Gun().m_Shell->name()});
}

TEST_F(TankShootingTest, TheTurretFacesTheAimPointAndNoShotHitsItsOwnTank)
{
    glm::vec3 aim = kField + glm::vec3(-8, 0, 8);
    Gun().SetDesiredFirePosition(aim);
    // Read without running a frame, so setting the aim point must turn the turret at once. The
    // offset (-8, 8) is halfway between -x and +z, hence -45.
    EXPECT_NEAR(Gun().turretHeading(), -45.0f, 1e-3f);
    glm::vec3 barrel = Gun().fireTransform()->position() - Gun().turretTransform()->position();
    EXPECT_GT(glm::dot(glm::normalize(glm::vec2(barrel.x, barrel.z)), glm::normalize(glm::vec2(-1, 1))),
              0.999f)
        << "the barrel points at the aim";
    float health = Tank(0).health()->currentHealth();
    // The aim is passed on because ChargeAndRelease sets it again, and its default would swing the
    // gun back to straight ahead.
    ASSERT_GT(ChargeAndRelease(3, aim), 0);
    // Time for the shell to leave the barrel, fly and land, so a hit on the shooter would have
    // shown in its health.
    host().RunFor(3);
    EXPECT_EQ(Tank(0).health()->currentHealth(), health);
}
TEST_F(TankShootingTest, TheHostRelaysOnlyShotsThatCanComeFromTheTank)
{
    int relayed = 0;
    Gun().fired.Add([&] { ++relayed; });
    glm::vec3 muzzle = Gun().fireTransform()->position();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        // Each rejected row breaks one condition and keeps the rest plausible. The NaN row matters
        // because ordered comparisons with NaN are false, so a lone "greater than the limit" test
        // would let it pass.
        const char* name;
        glm::vec3 shot, from;
        bool relayed;
    } cases[] = {
        {"from the muzzle", {5, 6, 0}, muzzle, true},
        {"from across the arena", {5, 6, 0}, muzzle + glm::vec3(40, 0, 0), false},
        {"not a number", {nan, 6, 0}, muzzle, false},
        {"faster than any gun", {0, 500, 0}, muzzle, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        relayed = 0;
        // A new capture for each row, so a warning from an earlier row is not counted against this
        // one.
        Engine::LogCapture log;
        // Calls the command directly, without aiming or charging, so the host's own check is what
        // decides.
        Gun().CmdFire(c.shot, c.from, 11);
        host().RunFrames(2);
        EXPECT_EQ(relayed, c.relayed ? 1 : 0);
        EXPECT_EQ(log.Contains(Engine::LogLevel::Warning, "cannot come from its tank"), !c.relayed);
    }
}
} // namespace
} // namespace VostrelTest
