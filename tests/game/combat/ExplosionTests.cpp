// Explosions: falloff damage on the host only, pushes, shake, the visible blast and debris.
#include "camera/ScreenShakeController.h"
#include "core/Maths.h"
#include "core/Random.h"
#include "explosions/DebrisSettings.h"
#include "explosions/ExplosionManager.h"
#include "explosions/ExplosionSettings.h"
#include "game/support/DamageTarget.h"
#include "game/support/HostWorld.h"
#include "net/NetworkIdentity.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"
#include "render/Camera.h"
#include "shells/PhysicsAffected.h"
#include "shells/Shell.h"

#include <gtest/gtest.h>

namespace
{
using Vostrel::Explosions::DebrisSettings;
using Vostrel::Explosions::ExplosionClass;
using Vostrel::Explosions::ExplosionManager;
using Vostrel::Explosions::ExplosionSettings;
using Vostrel::Testing::DamageTarget;

// Supplies blast settings, damageable targets and loose crates. Tests that call StartHost act as
// the server; those that use LocalManager instead act as a device without one, where pushes and
// shake still work but damage does not.
class ExplosionTest : public Vostrel::Testing::HostWorld
{
protected:
    ExplosionSettings& Settings(float radius, float damage, float physicsRadius = 0, float force = 0)
    {
        // Each call makes a new object held by pointer, so references handed out earlier stay
        // valid when the vector grows, and one test can use several settings side by side.
        auto& s = *m_Settings.emplace_back(std::make_unique<ExplosionSettings>());
        s.id = "testblast";
        s.explosionClass = ExplosionClass::Small;
        s.explosionRadius = radius;
        s.damage = damage;
        s.physicsRadius = physicsRadius;
        s.physicsForce = force;
        s.shakeMagnitude = 0.5f;
        return s;
    }
    // The layer decides whether a blast can hurt the target: one on "Players" is hit, while one on
    // "Default" at the same distance is left out.
    DamageTarget& Target(const glm::vec3& at, const char* layer = "Players")
    {
        auto& go = world().CreateGameObject("Target");
        go.SetLayer(Engine::Layers::NameToLayer(layer));
        go.transform().SetPosition(at);
        go.AddComponent<Engine::SphereCollider>()->SetRadius(0.3f);
        return *go.AddComponent<DamageTarget>();
    }
    Engine::Rigidbody& Crate(const glm::vec3& at)
    {
        auto& go = world().CreateGameObject("Crate");
        go.SetLayer(Engine::Layers::NameToLayer("Powerups"));
        go.transform().SetPosition(at);
        go.AddComponent<Engine::SphereCollider>()->SetRadius(0.3f);
        auto* body = go.AddComponent<Engine::Rigidbody>();
        // Without gravity the blast is the only thing that moves a crate, so tests can compare the
        // velocity of an untouched one with exactly zero.
        body->SetUseGravity(false);
        go.AddComponent<Vostrel::Shells::PhysicsAffected>();
        return *body;
    }
    // An explosion manager that is not on any network: a device without a server.
    ExplosionManager& LocalManager()
    {
        return *world().CreateGameObject("ExplosionManager").AddComponent<ExplosionManager>();
    }

private:
    std::vector<std::unique_ptr<ExplosionSettings>> m_Settings;
};

TEST_F(ExplosionTest, DamageFallsOffLinearlyToNothingAtTheRadius)
{
    StartHost();
    ExplosionManager& manager = SpawnExplosionManager();
    struct Case
    {
        glm::vec3 at;
        // Damage is 50 * (1 - distance / 4): 25 at distance 2, 12.5 at distance 3, and nothing
        // from 4 outwards.
        float expected;
    } cases[] = {{{0, 0, 0}, 50}, {{2, 0, 0}, 25}, {{0, 0, -3}, 12.5f}, {{0, 0, 4}, 0}, {{-5, 0, 0}, 0}};
    std::vector<DamageTarget*> targets;
    for (const Case& c : cases)
        targets.push_back(&Target(c.at));
    RunFrames(1);
    // The physics radius of 6 takes in the target at distance 5, which must still go unhurt:
    // damage goes by the explosion radius of 4 alone.
    manager.SpawnExplosion({0, 0, 0}, {0, 1, 0}, nullptr, 3, Settings(4, 50, 6), false);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(targets[i]->total(), cases[i].expected, 1e-4f);
        // Out of the radius is no hit at all, not a hit of 0.
        ASSERT_EQ(targets[i]->hits.size(), cases[i].expected > 0 ? 1u : 0u);
        if (!targets[i]->hits.empty())
        {
            EXPECT_EQ(targets[i]->hits[0].owner, 3);
            EXPECT_EQ(targets[i]->hits[0].explosionId, "testblast");
        }
    }
}

TEST_F(ExplosionTest, SparesTheIgnoredObjectTheDeadAndOtherLayers)
{
    StartHost();
    ExplosionManager& manager = SpawnExplosionManager();
    // At the centre this one would take the full 50 if it were not passed as the ignored object.
    DamageTarget& self = Target({0, 0, 0});
    DamageTarget& dead = Target({1, 0, 0});
    dead.health = 0;
    DamageTarget& wall = Target({0, 0, 1}, "Default");
    DamageTarget& other = Target({-1, 0, 0});
    RunFrames(1);
    manager.SpawnExplosion({0, 0, 0}, {0, 1, 0}, &self.gameObject(), 1, Settings(4, 50), false);
    EXPECT_TRUE(self.hits.empty());
    EXPECT_TRUE(dead.hits.empty());
    EXPECT_TRUE(wall.hits.empty());
    // The control: it stands as far from the centre as the dead target and the wall, so their
    // empty lists come from the filters and not from a blast that never happened.
    EXPECT_EQ(other.hits.size(), 1u);
}

TEST_F(ExplosionTest, WithoutAServerNothingIsDamagedButThingsArePushed)
{
    ExplosionManager& manager = LocalManager();
    DamageTarget& target = Target({1, 0, 0});
    // Straight along +z from the blast, so a push directly away from the centre leaves x at zero.
    Engine::Rigidbody& crate = Crate({0, 0, 2});
    RunFrames(1);
    manager.SpawnExplosion({0, 0, 0}, {0, 1, 0}, nullptr, 1, Settings(4, 50, 5, 400), false);
    RunFrames(2);
    EXPECT_TRUE(target.hits.empty());
    glm::vec3 v = crate.velocity();
    EXPECT_GT(v.z, 0.1f) << "pushed away from the blast";
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
}

TEST_F(ExplosionTest, PushesOnlyWhatThisDeviceSimulates)
{
    ExplosionManager& manager = LocalManager();
    Engine::Rigidbody& mine = Crate({0, 0, 2});
    // As far from the blast as the first crate, on the opposite side, so only the network identity
    // can explain why it stays at rest.
    Engine::Rigidbody& mirrored = Crate({0, 0, -2});
    // A networked copy this device has no authority over follows its owner instead.
    mirrored.gameObject().AddComponent<Engine::Net::NetworkIdentity>();
    Engine::Rigidbody& switchedOff = Crate({2, 0, 0});
    switchedOff.GetComponent<Vostrel::Shells::PhysicsAffected>()->SetEnabled(false);
    // Its 0.3 collider comes no nearer than 4.2, so even its surface lies outside the physics
    // radius of 4.
    Engine::Rigidbody& far = Crate({0, 0, 4.5f});
    RunFrames(1);
    // Zero explosion radius and damage leave only the push, with a radius of 4 and a force of 400.
    manager.SpawnExplosion({0, 0, 0}, {0, 1, 0}, nullptr, 1, Settings(0, 0, 4, 400), false);
    RunFrames(2);
    EXPECT_GT(glm::length(mine.velocity()), 0.1f);
    EXPECT_EQ(mirrored.velocity(), glm::vec3(0));
    EXPECT_EQ(switchedOff.velocity(), glm::vec3(0));
    EXPECT_EQ(far.velocity(), glm::vec3(0));
}

TEST_F(ExplosionTest, TheHostShowsEachBlastOnceAndAMuzzleBlastStaysLocal)
{
    StartHost();
    ExplosionManager& manager = SpawnExplosionManager();
    DamageTarget& target = Target({1, 0, 0});
    std::vector<ExplosionClass> shown;
    // The event fires when a blast is shown, not when it is spawned, so the list tells the
    // networked path, which takes a frame, from the immediate local one.
    manager.visualExplosionShown.Add([&](const glm::vec3&, ExplosionClass c) { shown.push_back(c); });
    RunFrames(1);

    // Networked: shown when the host's own RPC reaches its local client.
    manager.SpawnExplosion({0, 0, 0}, {0, 1, 0}, nullptr, 1, Settings(4, 50), false);
    EXPECT_TRUE(shown.empty());
    RunFrames(1);
    EXPECT_EQ(shown, std::vector<ExplosionClass>{ExplosionClass::Small});

    // Client only: shown at once, here only, and it still hurts on the host.
    ExplosionSettings& muzzle = Settings(4, 10);
    muzzle.explosionClass = ExplosionClass::FiringExplosion;
    manager.SpawnExplosion({0, 0, 0}, {0, 1, 0}, nullptr, 1, muzzle, true);
    // Checked before a frame runs, which proves the blast was shown at once. The same count after
    // two more frames proves that no RPC brought it back a second time.
    EXPECT_EQ(shown.size(), 2u);
    RunFrames(2);
    EXPECT_EQ(shown.size(), 2u);
    // One hit from the networked blast and one from the muzzle blast: being shown only locally
    // does not take away the damage.
    EXPECT_EQ(target.hits.size(), 2u);

    // Cluster pieces show nothing of their own, nor does a class from nowhere.
    ExplosionSettings& cluster = Settings(4, 0);
    cluster.explosionClass = ExplosionClass::ClusterExplosion;
    manager.SpawnExplosion({0, 0, 0}, {0, 1, 0}, nullptr, 1, cluster, false);
    // Handed straight to the RPC with a number that has no enumerator here, so the receiving side
    // itself has to cope with an unknown class.
    manager.RpcVisualExplosion({0, 0, 0}, {0, 1, 0}, static_cast<ExplosionClass>(57));
    RunFrames(2);
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(ExplosionTest, ShakesTheCameraWhenThereIsOne)
{
    using Vostrel::CameraControl::ScreenShakeController;
    ExplosionManager& manager = LocalManager();
    // With no controller in the world the blast has to get by without a shake, and must not create
    // a controller just by looking for one.
    manager.SpawnExplosion({1, 2, 3}, {0, 1, 0}, nullptr, 1, Settings(4, 50), false);
    EXPECT_FALSE(ScreenShakeController::s_InstanceExists());

    // A camera looking straight down at the blast: full strength and the whole duration.
    auto& eye = world().CreateGameObject("Eye");
    eye.transform().SetPosition({1, 20, 3});
    // The up vector is +z because the usual +y would be parallel to the view direction and leave
    // the roll undefined.
    eye.transform().SetRotation(Engine::Mathf::LookRotation({0, -1, 0}, {0, 0, 1}));
    eye.AddComponent<Engine::Camera>();
    ScreenShakeController& shake = *eye.AddComponent<ScreenShakeController>();
    manager.SpawnExplosion({1, 2, 3}, {0, 1, 0}, nullptr, 1, Settings(4, 50), false);
    // Read with no frame in between, so the shake has had no time to decay. The magnitude of 0.5
    // is the one Settings gives each blast.
    ASSERT_EQ(shake.currentShakes().size(), 1u);
    EXPECT_NEAR(shake.currentShakes()[0].magnitude, 0.5f, 1e-4f);
    EXPECT_NEAR(shake.currentShakes()[0].maxDuration, 0.3f, 1e-4f);
}

TEST_F(ExplosionTest, ASecondManagerRemovesItself)
{
    ExplosionManager& first = LocalManager();
    // Held through a Ref, which turns false once the component is destroyed; a plain reference
    // would dangle after the next frame.
    Engine::Ref<ExplosionManager> second = &LocalManager();
    RunFrames(1);
    EXPECT_EQ(ExplosionManager::s_Instance(), &first);
    EXPECT_FALSE(second);
    // Destroying the surviving manager must also clear the instance, and the rejected second one
    // must not have left itself registered.
    world().Destroy(first.gameObject());
    RunFrames(1);
    EXPECT_FALSE(ExplosionManager::s_InstanceExists());
}

// Spawns debris straight through the static SpawnDebris, with no host and no manager in the world,
// and inspects the bodies that appear.
class DebrisTest : public Vostrel::Testing::HostWorld
{
protected:
    // Copied values instead of pointers, so a pattern can still be compared after later spawns.
    struct Piece
    {
        glm::vec3 velocity;
        glm::vec3 forward;
    };
    std::vector<Piece> Spawn(const DebrisSettings& settings, int seed, const glm::vec3& normal = {0, 1, 0})
    {
        // New pieces are found by comparing the bodies before and after the call. No frame runs in
        // between, so the velocities are the launch velocities, not yet changed by gravity or
        // contacts.
        auto before = world().FindObjectsOfType<Engine::Rigidbody>();
        ExplosionManager::SpawnDebris({0, 1, 0}, normal, 2, nullptr, &settings, seed);
        std::vector<Piece> pieces;
        for (auto* body : world().FindObjectsOfType<Engine::Rigidbody>())
            if (std::find(before.begin(), before.end(), body) == before.end())
                pieces.push_back({body->velocity(), body->transform().forward()});
        return pieces;
    }
    // The upper count is exclusive, as with an integer random range: Cluster(4, 5) gives exactly
    // four pieces, Cluster(1, 2) one and Cluster(0, 1) none. Launch speeds lie between 4 and 6.
    DebrisSettings& Cluster(int minSpawns, int maxSpawns)
    {
        auto& s = *m_Settings.emplace_back(std::make_unique<DebrisSettings>());
        s.debrisTemplate = &world().content().Template("shells/ClusterPiece");
        s.minSpawns = minSpawns;
        s.maxSpawns = maxSpawns;
        s.minForce = 4;
        s.maxForce = 6;
        s.maxUpAngle = 40;
        return s;
    }

private:
    std::vector<std::unique_ptr<DebrisSettings>> m_Settings;
};

TEST_F(DebrisTest, TheSameSeedThrowsTheSamePatternAndLeavesTheGeneratorAlone)
{
    DebrisSettings& settings = Cluster(3, 8);
    Engine::Random::Seed(99);
    // SpawnDebris has to put the shared generator back as it was, or each blast would change the
    // random draws of everything that follows it.
    auto state = Engine::Random::GetState();
    auto a = Spawn(settings, -77);
    EXPECT_EQ(Engine::Random::GetState(), state);
    auto b = Spawn(settings, -77);
    auto c = Spawn(settings, 5);
    ASSERT_GE(a.size(), 3u);
    ASSERT_LT(a.size(), 8u);
    ASSERT_EQ(a.size(), b.size());
    // Another seed may already change the number of pieces, so a different count is enough.
    // Otherwise a single differing velocity will do, and c is read only as far as it goes.
    bool differs = a.size() != c.size();
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i].velocity, b[i].velocity);
        float speed = glm::length(a[i].velocity);
        EXPECT_GE(speed, 4.0f - 1e-4f);
        EXPECT_LE(speed, 6.0f + 1e-4f);
        // Tilted at most maxUpAngle from the normal, and facing where it flies.
        EXPECT_LE(Engine::Mathf::Angle(a[i].velocity, {0, 1, 0}), 40.0f + 1e-3f);
        EXPECT_GT(glm::dot(a[i].forward, glm::normalize(a[i].velocity)), 0.999f);
        if (i < c.size() && a[i].velocity != c[i].velocity)
            differs = true;
    }
    EXPECT_TRUE(differs) << "another seed, another pattern";
}

TEST_F(DebrisTest, PiecesAreClusterShellsOfTheSameOwner)
{
    auto before = world().FindObjectsOfType<Vostrel::Shells::Shell>().size();
    // This normal rises only about 11 degrees above the horizontal, so a tilt of up to 40 degrees
    // can send a piece downwards; all four must still appear.
    Spawn(Cluster(4, 5), 1, glm::normalize(glm::vec3(1, 0.2f, 0)));
    auto shells = world().FindObjectsOfType<Vostrel::Shells::Shell>();
    ASSERT_EQ(shells.size() - before, 4u);
    for (auto* s : shells)
        EXPECT_EQ(s->owningPlayerId(), 2);
}

TEST_F(DebrisTest, OnePieceOrNoneIsFine)
{
    auto one = Spawn(Cluster(1, 2), 3);
    ASSERT_EQ(one.size(), 1u);
    // A spread that divided by the count less one would give NaN for a single piece.
    EXPECT_TRUE(std::isfinite(one[0].velocity.x));
    EXPECT_TRUE(Spawn(Cluster(0, 1), 3).empty());
    // Settings with no field filled in must give no pieces and no failure.
    DebrisSettings empty;
    EXPECT_TRUE(Spawn(empty, 3).empty());
}
} // namespace
