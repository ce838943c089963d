// Shells on a host with real Bullet: where they land, how often they explode, what they leave.
#include "explosions/ExplosionManager.h"
#include "game/support/HostWorld.h"
#include "physics/BoxCollider.h"
#include "physics/ConstantForce.h"
#include "physics/Rigidbody.h"
#include "render/TrailRenderer.h"
#include "scene/GameObject.h"
#include "shells/FiringLogic.h"
#include "shells/Shell.h"

#include <gtest/gtest.h>

namespace
{
using Vostrel::Explosions::ExplosionClass;
using Vostrel::Shells::FiringLogic;
using Vostrel::Shells::Shell;

// One blast as it was shown; the frame number lets a test tell two blasts in the same frame from
// two in a row.
struct Blast
{
    glm::vec3 position;
    ExplosionClass type;
    int64_t frame;
};

// Fires shells from their templates on a host and records each blast through the manager's event,
// so tests judge a shell by where, when and how often it exploded.
class ShellTest : public Vostrel::Testing::HostWorld
{
protected:
    void SetUp() override
    {
        HostWorld::SetUp();
        StartHost();
        m_Manager = &SpawnExplosionManager();
        m_Manager->visualExplosionShown.Add(
            [this](const glm::vec3& p, ExplosionClass c) {
                blasts.push_back({p, c, world().clock().frameCount});
            });
    }

    // Spawns a shell template as a tank would: placed, given its launch vector, set up.
    Engine::Ref<Shell> Fire(const std::string& templatePath, const glm::vec3& from, const glm::vec3& velocity,
                            int owner = 1)
    {
        auto& go = world().InstantiateTemplate("shells/" + templatePath);
        go.transform().SetPosition(from);
        auto* body = go.GetComponent<Engine::Rigidbody>();
        body->SetVelocity(velocity);
        Shell* shell = go.GetComponent<Shell>();
        shell->Setup(owner, nullptr, 1234);
        return shell;
    }
    Engine::Ref<Shell> FireAt(const std::string& templatePath, const glm::vec3& from, const glm::vec3& target,
                              float angle)
    {
        // The solver reads the gravity factor from the template's own shell, so a heavy shell gets
        // the faster launch it needs.
        auto proto = world().content().Template("shells/" + templatePath).GetComponent<Shell>();
        auto v = FiringLogic::CalculateFireVector(proto, target, from, angle);
        EXPECT_TRUE(v);
        // EXPECT_TRUE does not stop the test, so a refused shot falls back to zero velocity
        // instead of reading an empty optional.
        return Fire(templatePath, from, v.value_or(glm::vec3(0)));
    }
    // Frames until the shell is gone (or the limit).
    int RunUntilGone(const Engine::Ref<Shell>& shell, int limit = 600)
    {
        int frames = 0;
        // The Ref turns false when the shell is destroyed. Reaching the limit also ends the loop,
        // so callers check the shell afterwards.
        while (shell && frames < limit)
        {
            RunFrames(1);
            ++frames;
        }
        return frames;
    }

    Vostrel::Explosions::ExplosionManager* m_Manager = nullptr;
    std::vector<Blast> blasts;
};

TEST_F(ShellTest, LandsOnItsAimPointWhateverItsGravity)
{
    AddGround();
    const glm::vec3 from(0, 1, 0), target(10, 0, 4);
    struct Case
    {
        const char* shell;
        float angle;
    } cases[] = {{"StandardShell", 45}, {"StandardShell", 70}, {"StandardShell", 20}, {"HeavyShell", 45}};
    // Kept in the order of the cases: entries 0 and 3 are the standard and the heavy shell, both
    // at 45 degrees, and so can be compared.
    std::vector<int> flightFrames;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.shell) + " at " + std::to_string(c.angle));
        // The fixture's list keeps growing, so blasts of the previous case must go before this one
        // is counted.
        blasts.clear();
        auto shell = FireAt(c.shell, from, target, c.angle);
        flightFrames.push_back(RunUntilGone(shell));
        ASSERT_FALSE(shell);
        ASSERT_EQ(blasts.size(), 1u);
        glm::vec2 landed(blasts[0].position.x, blasts[0].position.z);
        EXPECT_LT(glm::distance(landed, glm::vec2(target.x, target.z)), 0.6f);
    }
    // Twice the gravity: the same arc in 1/sqrt(2) of the time.
    EXPECT_NEAR(static_cast<float>(flightFrames[3]) / flightFrames[0], 1.0f / std::sqrt(2.0f), 0.1f);
}

TEST_F(ShellTest, TwoBouncesExplodeThreeTimesAndEndTheShell)
{
    AddGround();
    auto shell = FireAt("BouncyShell", {0, 1, 0}, {8, 0, 0}, 45);
    // The template allows two bounces. Each one explodes and the last landing explodes again,
    // which makes three.
    ASSERT_EQ(shell->bouncesLeft(), 2);
    RunUntilGone(shell, 1200);
    EXPECT_FALSE(shell);
    ASSERT_EQ(blasts.size(), 3u);
    EXPECT_EQ(blasts[0].type, ExplosionClass::BounceExplosion);
    EXPECT_EQ(blasts[1].type, ExplosionClass::BounceExplosion);
    EXPECT_EQ(blasts[2].type, ExplosionClass::Large);
    // Each bounce carries it on, away from the muzzle.
    EXPECT_LT(blasts[0].position.x, blasts[1].position.x);
    EXPECT_LT(blasts[1].position.x, blasts[2].position.x);
}

TEST_F(ShellTest, TwoContactsInOneFrameMakeOneExplosion)
{
    // Two slabs meeting under the shell: it touches both in the same step.
    for (float x : {-1.0f, 1.0f})
    {
        auto& slab = world().CreateGameObject("Slab");
        slab.SetLayer(Engine::Layers::NameToLayer("Ground"));
        // Each slab is 2 wide, so they span -2 to 0 and 0 to 2 and meet at x = 0, right below the
        // shell, with their tops at y = 0.
        slab.transform().SetPosition({x, -0.5f, 0});
        slab.AddComponent<Engine::BoxCollider>()->SetSize({2, 1, 4});
    }
    auto shell = Fire("BouncyShell", {0, 0.6f, 0}, {0, -6, 0});
    // Raised after Setup so the shell survives the first contact. One explosion uses up one
    // bounce, leaving 4; counting both contacts would leave 3.
    shell->m_Bounces = 5;
    for (int i = 0; i < 30 && blasts.empty(); ++i)
        RunFrames(1);
    // One more frame, so a second blast that is shown late is still recorded.
    RunFrames(1);
    ASSERT_FALSE(blasts.empty());
    int64_t first = blasts[0].frame;
    int sameFrame = 0;
    for (const Blast& b : blasts)
        sameFrame += b.frame == first;
    EXPECT_EQ(sameFrame, 1);
    EXPECT_EQ(shell->bouncesLeft(), 4);
}

TEST_F(ShellTest, FallingOffTheArenaRemovesItWithoutABlast)
{
    AddGround(4);
    // Under a gravity of 9.81 it would travel about 12 units before coming back down to ground
    // height, by which time it is past the small ground.
    auto shell = Fire("StandardShell", {0, 1, 0}, {12, 4, 0});
    RunUntilGone(shell);
    EXPECT_FALSE(shell);
    EXPECT_TRUE(blasts.empty());
}

TEST_F(ShellTest, HeavierGravityComesFromAConstantForce)
{
    // Both start at rest from the same height, three units apart so they cannot touch. The fall is
    // g * t * t / 2, so after equal times the ratio of the falls is the ratio of the gravities.
    auto heavy = Fire("HeavyShell", {0, 10, 0}, {0, 0, 0});
    auto plain = Fire("StandardShell", {3, 10, 0}, {0, 0, 0});
    ASSERT_NE(heavy->GetComponent<Engine::ConstantForce>(), nullptr);
    EXPECT_EQ(plain->GetComponent<Engine::ConstantForce>(), nullptr);
    RunFor(0.5f);
    float heavyFall = 10 - heavy->transform().position().y;
    float plainFall = 10 - plain->transform().position().y;
    EXPECT_NEAR(heavyFall / plainFall, 2.0f, 0.1f);
}

TEST_F(ShellTest, FacesWhereItFliesAndRollsAsItGoes)
{
    auto shell = Fire("StandardShell", {0, 20, 0}, {6, 0, 0});
    RunFrames(3);
    auto* body = shell->GetComponent<Engine::Rigidbody>();
    glm::vec3 forward = shell->transform().forward();
    EXPECT_GT(glm::dot(forward, glm::normalize(body->velocity())), 0.999f);
    // The forward axis hardly changes within one frame, so a turned up axis means roll. A dot
    // product under 0.9 means more than about 26 degrees.
    glm::vec3 upBefore = shell->transform().up();
    RunFrames(1);
    // 720 degrees per unit at about 6 units per second: a good fraction of a turn per frame.
    EXPECT_LT(glm::dot(upBefore, shell->transform().up()), 0.9f);
}

TEST_F(ShellTest, TrailOutlivesTheShellAndThenFades)
{
    AddGround();
    auto shell = FireAt("StandardShell", {0, 1, 0}, {6, 0, 0}, 45);
    RunFrames(5);
    // Taken while the shell is alive, because afterwards there is no shell left to find the trail
    // through.
    Engine::Ref<Engine::TrailRenderer> trail = shell->GetComponentInChildren<Engine::TrailRenderer>();
    ASSERT_TRUE(trail);
    RunUntilGone(shell);
    ASSERT_FALSE(shell);
    RunFrames(1);
    ASSERT_TRUE(trail) << "the trail went with its shell";
    // The trail has to be detached before its shell is destroyed, or it would go down with its
    // parent.
    EXPECT_EQ(trail->transform().parent(), nullptr);
    EXPECT_GT(trail->positionCount(), 0);
    // Twice the trail's own time plus half a second leaves room for the last points to expire and
    // for the removal after that.
    RunFor(trail->time() * 2 + 0.5f);
    EXPECT_FALSE(trail) << "an unparented trail removes itself once it has faded";
}
} // namespace
