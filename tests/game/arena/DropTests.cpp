// Crate drops on a host in "Dunes": the round's timeline, the landing-spot probe, the drop table.
#include "ArenaMatch.h"
#include "core/Log.h"
#include "core/Random.h"
#include "effects/HotdropLight.h"
#include "explosions/ExplosionManager.h"
#include "hazards/Turret.h"
#include "pickups/CrateSpawner.h"
#include "pickups/NitroPickup.h"
#include "pickups/ShieldPickup.h"
#include "scene/Clock.h"

namespace VostrelTest
{
namespace
{
using Vostrel::FX::HotdropLight;
using Vostrel::Pickups::CrateSpawner;
using Vostrel::Pickups::PickupBase;
using Probe = Vostrel::Pickups::CrateSpawner::Probe;

class DropTest : public ArenaMatch
{
protected:
    // Tanks off the arena, so nothing collects what lands there.
    void Park()
    {
        // Offsets from the field's centre; the pickups expected by these tests land where no
        // parked tank reaches them.
        Place(Tank(0), {-20, 0, 0});
        Place(Tank(1), {20, 0, 0});
        // Looked up now, while the arena's spawner is the only one. After a test adds its own, the
        // first lookup would find several and fail its count.
        SceneSpawner();
    }
    CrateSpawner& SceneSpawner()
    {
        if (!m_SceneSpawner)
        {
            std::vector<CrateSpawner*> spawners = All<CrateSpawner>();
            EXPECT_EQ(spawners.size(), 1u) << "the arena brings one spawner";
            m_SceneSpawner = spawners.at(0);
        }
        return *m_SceneSpawner;
    }
    Engine::GameObject& Roof(const glm::vec3& at, float size)
    {
        auto& roof = host().world().CreateGameObject("Roof");
        roof.transform().SetPosition(at);
        roof.AddComponent<Engine::BoxCollider>()->SetSize({size, 0.5f, size});
        // Runs a frame with the collider in place before a test probes beneath it.
        host().RunFrames(1);
        return roof;
    }
    // A spawner of the arena's kind with its own table, switched on, dropping every frame.
    CrateSpawner& TestSpawner(std::vector<Vostrel::Pickups::PowerupDefinition> table)
    {
        CrateSpawner& spawner = SpawnWith<CrateSpawner>("pickups/CrateSpawner", {0, 0, 0});
        spawner.m_PowerupsToSpawn = std::move(table);
        // Without marker and blast templates a drop leaves only its pickup, which is all these
        // tests count.
        spawner.m_HotdropEffectTemplate.Reset();
        spawner.m_SpawnExplosion.Reset();
        spawner.m_DropInterval = 0;
        // The new spawner gets one frame before it is switched on by hand. The arena's own is
        // switched off so that it adds no drops, and no frame runs after activation, so a caller
        // can still change settings before the first drop.
        host().RunFrames(1);
        SceneSpawner().DeactivateSpawner();
        spawner.ActivateSpawner();
        return spawner;
    }
    Vostrel::Pickups::PowerupDefinition Entry(const std::string& templatePath, int weight)
    {
        Vostrel::Pickups::PowerupDefinition d;
        d.name = templatePath;
        // Points at the world's own template, so the entry must not outlive the world.
        d.powerupTemplate = &host().world().content().Template(templatePath);
        d.dropWeighting = weight;
        return d;
    }

private:
    Engine::Ref<CrateSpawner> m_SceneSpawner;
};

TEST_F(DropTest, OnlyTheFirstSpawnerDropsAMarkerAt30sAPickupWithItsBlast5sLaterAndTheNextAt60s)
{
    StartMatch();
    Park();
    CrateSpawner& first = SceneSpawner();
    CrateSpawner& second = SpawnWith<CrateSpawner>("pickups/CrateSpawner", {0, 0, 0});
    host().RunFrames(1);
    EXPECT_TRUE(first.isSpawnerActive());
    EXPECT_FALSE(second.isSpawnerActive());
    // The round started 2 s before play did.
    float roundStart = first.nextDropTime() - 30;
    // The first drop is due 30 s into the round, so taking 30 off its time gives the round's
    // start. The 0.1 s above the 2 s covers the frames run since play began.
    EXPECT_NEAR(Engine::Time::time() - roundStart, 2.1f, 0.1f);

    std::vector<float> landings;
    Vostrel::Explosions::ExplosionManager::s_Instance()->visualExplosionShown.Add(
        [&](const glm::vec3&, Vostrel::Explosions::ExplosionClass c)
        {
            if (c == Vostrel::Explosions::ExplosionClass::Small)
                landings.push_back(Engine::Time::time());
        });

    // About 28 s are left until the marker is due, so the limit of 35 leaves slack without hiding
    // a drop that never comes.
    ASSERT_TRUE(host().RunUntil([&] { return !All<HotdropLight>().empty(); }, 35));
    float markerAt = Engine::Time::time();
    EXPECT_NEAR(markerAt - roundStart, 30, 0.05f);
    std::vector<HotdropLight*> markers = All<HotdropLight>();
    ASSERT_EQ(markers.size(), 1u) << "only the first spawner drops";
    // Held as a Ref because the marker is destroyed during the test; the Ref then tests as empty,
    // which the wait further down relies on.
    Engine::Ref<HotdropLight> marker = markers[0];
    host().RunFrames(2);
    glm::vec3 spot = marker->transform().position();
    // Measured from the world's origin, not from kField.
    EXPECT_LE(glm::length(spot), 19.0f);
    EXPECT_EQ(first.ProbeSpot(spot), Probe::OpenGround);
    EXPECT_GE(marker->m_DropAnglePitch, -30.0f);
    EXPECT_LE(marker->m_DropAnglePitch, 30.0f);
    // The light starts 25 units from the landing spot, whatever pitch was drawn.
    EXPECT_NEAR(glm::distance(marker->dropStartPosition(), spot), 25, 1e-3f);

    ASSERT_TRUE(host().RunUntil([&] { return !All<PickupBase>().empty(); }, 6));
    EXPECT_NEAR(Engine::Time::time() - markerAt, 5, 0.05f);
    PickupBase& pickup = *All<PickupBase>().at(0);
    EXPECT_NEAR(glm::distance(pickup.transform().position(), spot), 0, 1e-3f);
    host().RunFrames(2);
    ASSERT_EQ(landings.size(), 1u) << "the landing blast";
    EXPECT_NEAR(landings[0] - markerAt, 5, 0.05f);
    EXPECT_TRUE(host().RunUntil([&] { return !marker; }, 1)) << "the marker goes when its animation ends";

    // Works only because the first marker is already gone; otherwise the condition would hold at
    // once. The second drop is due at 30 + 30 = 60 s.
    ASSERT_TRUE(host().RunUntil([&] { return !All<HotdropLight>().empty(); }, 30));
    EXPECT_NEAR(Engine::Time::time() - roundStart, 60, 0.05f);
}

TEST_F(DropTest, ARoundEndingDuringADropLeavesNoMarkerNorPickupAndStopsTheTurrets)
{
    // With 1 as the second argument, the single kill below is enough to end play.
    StartMatch({"Ann", "Bea"}, 1);
    Park();
    ASSERT_TRUE(host().RunUntil([&] { return !All<HotdropLight>().empty(); }, 35));
    // Stops between the marker and its pickup, which would follow 5 s after it, so the round ends
    // with a drop pending.
    host().RunFor(2);
    host().Kill(1, Tank(0));
    ASSERT_TRUE(host().RunUntil([&] { return host().Match().state() != Vostrel::GameState::Playing; }, 1));
    host().RunFrames(2);
    EXPECT_TRUE(All<HotdropLight>().empty());
    // Only 3 s of the drop were left, so 5 s more would show a pickup that had not been cancelled.
    host().RunFor(5);
    EXPECT_TRUE(All<PickupBase>().empty()) << "the pending pickup was cancelled";
    std::vector<Vostrel::Hazards::Turret*> turrets = All<Vostrel::Hazards::Turret>();
    ASSERT_FALSE(turrets.empty());
    for (auto* turret : turrets)
        EXPECT_TRUE(turret->m_DisableFire);
}

TEST_F(DropTest, TheProbeTakesOpenGroundAndTanksButNotWhatLiesUnderCover)
{
    StartMatch();
    Park();
    CrateSpawner& spawner = SceneSpawner();
    // The roof reaches 4 units each way from the field's centre: offsets (0, 0) and (2, 2) lie
    // under it and 10 lies outside. Tank(1) is parked at offset 20, so that case shows a tank
    // counting as open ground.
    Roof(kField + glm::vec3(0, 4, 0), 8);
    struct Case
    {
        glm::vec3 offset;
        Probe expected;
    } cases[] = {{{0, 0, 0}, Probe::Covered},
                 {{2, 0, 2}, Probe::Covered},
                 {{10, 0, 0}, Probe::OpenGround},
                 {{20, 0, 0}, Probe::OpenGround},
                 {{0, 0, 1000}, Probe::Nothing}};
    for (const Case& c : cases)
    {
        // The sums 0, 4, 10, 20 and 1000 all differ, so the trace tells which case failed.
        SCOPED_TRACE(c.offset.x + c.offset.z);
        EXPECT_EQ(spawner.ProbeSpot(kField + c.offset), c.expected);
    }
}

TEST_F(DropTest, WeightsOfThreeAndOneGiveTheFirstInAboutThreeDropsOfFour)
{
    StartMatch();
    Park();
    // Seeded after the match has started, so the draws start-up made do not shift the sequence
    // used for the drops.
    Engine::Random::Seed(20261224);
    TestSpawner({Entry("pickups/ShieldPickup", 3), Entry("pickups/NitroPickup", 1)});
    host().RunFrames(400);
    size_t shields = All<Vostrel::Pickups::ShieldPickup>().size();
    size_t nitros = All<Vostrel::Pickups::NitroPickup>().size();
    // One drop a frame gives about 400; ten may be missing before the share is judged.
    ASSERT_GE(shields + nitros, 390u);
    double share = static_cast<double>(shields) / static_cast<double>(shields + nitros);
    // Weights 3 and 1 give 3 / 4 = 0.75. Over 400 draws the standard deviation is about 0.022, so
    // 0.07 allows a little over three of them.
    EXPECT_NEAR(share, 0.75, 0.07);
}

TEST_F(DropTest, WithoutOpenGroundOrWithoutWeightsFramesRunOnAndNothingDrops)
{
    StartMatch();
    Park();
    {
        Engine::LogCapture log;
        // The weights add up to 0, so nothing can be chosen; this must be logged as an error while
        // frames keep running.
        TestSpawner({Entry("pickups/ShieldPickup", 0)});
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "No crates will drop"));
        host().RunFrames(30);
        EXPECT_TRUE(All<PickupBase>().empty());
        // Switches off every spawner so that those from this part add nothing to the counts that
        // follow.
        for (auto* s : All<CrateSpawner>())
            s->DeactivateSpawner();
    }
    // A roof over the whole arena: every spot is under cover.
    Engine::GameObject& roof = Roof({0, 30, 0}, 200);
    CrateSpawner& covered = TestSpawner({Entry("pickups/ShieldPickup", 1)});
    host().RunFrames(120);
    EXPECT_TRUE(All<PickupBase>().empty());
    // The spawner stayed active and kept finding covered spots, so removing the roof alone must
    // let the drops resume.
    host().world().Destroy(roof);
    host().RunFrames(3);
    EXPECT_FALSE(All<PickupBase>().empty()) << "drops resume once there is open ground";
    // Must stop before the next part, or its pickups would be counted against the off-arena
    // spawner.
    covered.DeactivateSpawner();

    // Off the arena: the probe meets nothing, and the drop waits for the next frame.
    CrateSpawner& offArena = TestSpawner({Entry("pickups/ShieldPickup", 1)});
    // Set before any frame runs with the spawner on, so no drop uses the usual radius. Spots drawn
    // from so wide a circle practically all miss the arena.
    offArena.m_DropRadius = 1e6f;
    // Pickups from the previous part still lie on the ground, so the check is for no increase, not
    // for none.
    size_t before = All<PickupBase>().size();
    host().RunFrames(120);
    EXPECT_EQ(All<PickupBase>().size(), before);
}
} // namespace
} // namespace VostrelTest
