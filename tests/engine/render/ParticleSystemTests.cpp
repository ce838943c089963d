// Particle systems simulate headless: emission, limits, live-particle access, stopping.
#include "core/Random.h"
#include "render/ParticleSystem.h"
#include "support/WorldFixture.h"

#include <glm/geometric.hpp>

namespace Engine
{
namespace
{
class ParticleTest : public Testing::WorldFixture
{
protected:
    // Builds a system that emits nothing by itself: the rate is 0 and, unless the caller passes
    // true, it does not start on activation. Each particle seen in a test therefore comes from an
    // Emit call, a burst or a rate that the test sets itself, and lives 1 s unless it says
    // otherwise.
    ParticleSystem& Make(bool playOnAwake = false)
    {
        GameObject& go = world().CreateGameObject("Particles");
        // The object is inactive while the component is added and set up, so the system wakes only
        // at SetActive(true), with m_PlayOnAwake already in place. On an active object it could
        // begin playing on its default, which is to play on awake.
        go.SetActive(false);
        auto* ps = go.AddComponent<ParticleSystem>();
        ps->m_PlayOnAwake = playOnAwake;
        ps->m_RateOverTime = 0;
        ps->m_StartLifetime = MinMaxFloat(1.0f);
        go.SetActive(true);
        return *ps;
    }
};

TEST_F(ParticleTest, EmitStopsAtTheParticleLimit)
{
    ParticleSystem& ps = Make();
    ps.SetMaxParticles(25);
    ps.Emit(10);
    EXPECT_EQ(ps.particleCount(), 10);
    // Ten are alive, so only 15 of the 100 requested fit under the limit of 25.
    ps.Emit(100);
    EXPECT_EQ(ps.particleCount(), 25);
    // Lowering the limit removes live particles at once; no frame runs before the count is
    // checked.
    ps.SetMaxParticles(5);
    EXPECT_EQ(ps.particleCount(), 5);
    EXPECT_FALSE(ps.isPlaying()); // emitting on request does not start playback
}

TEST_F(ParticleTest, BurstsAndRateOverTimeEmitOverTheDuration)
{
    ParticleSystem& ps = Make();
    ps.m_Duration = 1.0f;
    ps.m_Looping = false;
    // A 10 s lifetime outlasts the whole run, so the live count equals the number emitted so far.
    ps.m_StartLifetime = MinMaxFloat(10.0f);
    ps.m_RateOverTime = 30;
    // The second burst fires twice, 5 particles at 0.5 s and 5 more 0.25 s later at 0.75 s, both
    // inside the one-second duration.
    ps.m_Bursts = {ParticleBurst{0.0f, 12, 12, 1, 0.01f, 1.0f}, ParticleBurst{0.5f, 5, 5, 2, 0.25f, 1.0f}};
    ps.Play();
    RunFrames(1);
    // The burst gives 12 on the first frame, and 30 a second adds at most one more in so short a
    // step.
    EXPECT_GE(ps.particleCount(), 12);
    EXPECT_LE(ps.particleCount(), 13);
    RunFor(1.2f);
    // 12 + 5 + 5 from bursts and 30 a second for the one-second duration.
    EXPECT_NEAR(ps.particleCount(), 12 + 10 + 30, 1);
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying()); // still playing while particles live
}

TEST_F(ParticleTest, ANonLoopingSystemStopsPlayingWhenItsLastParticleDies)
{
    ParticleSystem& ps = Make();
    ps.m_Duration = 0.5f;
    ps.m_Looping = false;
    ps.m_StartLifetime = MinMaxFloat(1.0f);
    // The rate is 0, so this default burst is the only source. At 0.6 s the 0.5 s duration is over
    // but the particles still have life left; by 1.1 s they have outlived their 1 s and playback
    // ends by itself.
    ps.m_Bursts = {ParticleBurst{}};
    ps.Play();
    RunFor(0.6f);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_GT(ps.particleCount(), 0);
    RunFor(0.5f);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_TRUE(ps.isStopped());
}

TEST_F(ParticleTest, StopLetsParticlesLiveOutUnlessAskedToClear)
{
    ParticleSystem& ps = Make();
    ps.m_RateOverTime = 100;
    ps.Play();
    RunFor(0.2f);
    // 100 a second for 0.2 s gives about 20 particles, well clear of the bound of 10.
    int alive = ps.particleCount();
    ASSERT_GT(alive, 10);
    ps.Stop();
    // Stop ends playback at once even with particles alive, unlike a system that runs out its
    // duration and counts as playing until the last one dies.
    EXPECT_FALSE(ps.isPlaying());
    RunFor(0.2f);
    EXPECT_EQ(ps.particleCount(), alive); // none new, none dead yet (lifetime 1 s)
    RunFor(1.0f);
    EXPECT_EQ(ps.particleCount(), 0);

    ps.Play();
    RunFor(0.2f);
    ASSERT_GT(ps.particleCount(), 0);
    ps.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps.particleCount(), 0);
    ps.Play();
    RunFor(0.1f);
    ps.Clear();
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_TRUE(ps.isPlaying()); // Clear keeps playing
}

TEST_F(ParticleTest, LiveParticlesCanBeReadAndWrittenBack)
{
    ParticleSystem& ps = Make();
    ps.m_StartSpeed = MinMaxFloat(0.0f);
    ps.Emit(4);
    std::vector<Particle> buffer;
    // The buffer starts empty and GetParticles grows it to hold all four, which the indexing below
    // relies on.
    int n = ps.GetParticles(buffer);
    ASSERT_EQ(n, 4);
    buffer[0].position = {1, 2, 3};
    buffer[0].velocity = {0, 10, 0};
    buffer[1].remainingLifetime = 0; // removed on write
    buffer[2].startColor = Color::red;
    ps.SetParticles(buffer, n);
    ASSERT_EQ(ps.particleCount(), 3);
    // One step of 0.1 s moves the first particle from y = 2 by 10 * 0.1 to 3, and takes its
    // remaining life from 1 to 0.9.
    RunFrames(1, 0.1f);
    ps.GetParticles(buffer);
    EXPECT_NEAR(buffer[0].position.y, 3.0f, 1e-4f);
    EXPECT_NEAR(buffer[0].remainingLifetime, 0.9f, 1e-4f);
    // Removing the second particle moved the red one from index 2 to 1, so the survivors keep
    // their order.
    EXPECT_EQ(buffer[1].color, Color::red);
    // A buffer larger than the count keeps its tail.
    std::vector<Particle> big(10);
    EXPECT_EQ(ps.GetParticles(big), 3);
    EXPECT_EQ(big.size(), 10u);
}

TEST_F(ParticleTest, EmitParamsAndEmittingIntoAnotherSystem)
{
    ParticleSystem& source = Make();
    ParticleSystem& plume = Make();
    plume.m_SimulationSpace = ParticleSimulationSpace::World;
    source.Emit(3);
    std::vector<Particle> buffer;
    int n = source.GetParticles(buffer);
    for (int i = 0; i < n; ++i)
    {
        EmitParams params;
        // The plume simulates in world space, so the source's position has to be converted before
        // it is handed over.
        params.position = source.ToWorld(buffer[i].position);
        params.startSize = buffer[i].size * 2;
        params.velocity = glm::vec3(0.0f);
        plume.Emit(params, 1);
    }
    ASSERT_EQ(plume.particleCount(), 3);
    // No frame runs between emitting and comparing, so nothing has moved and index i names the
    // same particle in both systems.
    for (int i = 0; i < n; ++i)
    {
        EXPECT_LT(glm::distance(plume.particles()[i].position, source.ToWorld(buffer[i].position)), 1e-5f);
        EXPECT_FLOAT_EQ(plume.particles()[i].startSize, buffer[i].size * 2);
    }
}

TEST_F(ParticleTest, GravityColourAndSizeChangeOverLife)
{
    ParticleSystem& ps = Make();
    ps.m_StartSpeed = MinMaxFloat(0.0f);
    ps.m_Shape = ParticleShape::Point;
    ps.m_GravityModifier = 1.0f;
    ps.m_StartLifetime = MinMaxFloat(2.0f);
    ps.m_ColorOverLifetime = {{0.0f, Color::white}, {1.0f, Color(1, 1, 1, 0)}};
    ps.m_SizeOverLifetime = AnimationCurve::Linear(0, 1, 1, 0);
    ps.Emit(1);
    // After 1 s of a 2 s life both curves are at their midpoint, hence 0.5 for alpha and size. The
    // 0.01 s step keeps the summed fall near the exact 4.905: a plain Euler step is off by about
    // 0.05, inside the 0.1 allowed.
    RunFor(1.0f, 0.01f);
    const Particle& p = ps.particles()[0];
    EXPECT_NEAR(p.velocity.y, -9.81f, 0.01f);
    EXPECT_NEAR(p.position.y, -0.5f * 9.81f, 0.1f);
    EXPECT_NEAR(p.color.a, 0.5f, 0.01f);
    EXPECT_NEAR(p.size, 0.5f, 0.01f);
}

TEST_F(ParticleTest, WorldSpaceParticlesStayBehindAMovingEmitterLocalOnesFollow)
{
    ParticleSystem& local = Make();
    ParticleSystem& worldSpace = Make();
    worldSpace.m_SimulationSpace = ParticleSimulationSpace::World;
    for (ParticleSystem* ps : {&local, &worldSpace})
    {
        ps->m_StartSpeed = MinMaxFloat(0.0f);
        ps->m_Shape = ParticleShape::Point;
        // Emitted at the origin before the emitter moves to x = 5. With a point shape and no
        // speed, any later offset comes from the simulation space alone.
        ps->Emit(1);
        ps->transform().SetPosition({5, 0, 0});
    }
    RunFrames(1);
    EXPECT_LT(glm::distance(local.ToWorld(local.particles()[0].position), glm::vec3(5, 0, 0)), 1e-4f);
    EXPECT_LT(glm::distance(worldSpace.ToWorld(worldSpace.particles()[0].position), glm::vec3(0, 0, 0)),
              1e-4f);
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles)
{
    auto run = [this](uint32_t seed)
    {
        // Seeding comes before Make, so whatever the system draws from the shared generator, at
        // creation or on emission, repeats for the same seed.
        Random::Seed(seed);
        ParticleSystem& ps = Make();
        ps.m_Shape = ParticleShape::Sphere;
        ps.m_StartSpeed = MinMaxFloat(1, 5);
        ps.Emit(20);
        std::vector<Particle> out;
        ps.GetParticles(out);
        return out;
    };
    auto a = run(7), b = run(7), c = run(8);
    ASSERT_EQ(a.size(), b.size());
    bool allSame = true, anyDifferent = false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        allSame = allSame && a[i].position == b[i].position && a[i].velocity == b[i].velocity;
        anyDifferent = anyDifferent || a[i].velocity != c[i].velocity;
    }
    EXPECT_TRUE(allSame);
    EXPECT_TRUE(anyDifferent);
}

TEST_F(ParticleTest, AuthoredFieldsReadFromAScene)
{
    WriteScene("P", R"({"objects": [{"name": "Fx", "components": [{"type": "ParticleSystem",
      "m_StartSpeed": [2, 3], "m_StartColor": [[1, 0, 0, 1], "#00FF00"], "m_StartSize": 0.5,
      "m_Bursts": [{"time": 0, "minCount": 7, "maxCount": 7}], "m_RateOverTime": 0, "m_Looping": false}]}]})");
    Load("P");
    auto* ps = world().Find("Fx")->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->m_StartSpeed.min, 2);
    EXPECT_FLOAT_EQ(ps->m_StartSpeed.max, 3);
    EXPECT_EQ(ps->m_StartColor.max, Color::green);
    // Playback has begun as soon as the scene is loaded, but the burst at time 0 is emitted by the
    // first frame.
    EXPECT_TRUE(ps->isPlaying()); // play on awake by default
    RunFrames(1);
    EXPECT_EQ(ps->particleCount(), 7);

    WriteScene(
        "Bad",
        R"({"objects": [{"name": "Fx", "components": [{"type": "ParticleSystem", "m_StartSpeed": "fast"}]}]})");
    try
    {
        Load("Bad");
        FAIL() << "a bad field must not load";
    }
    catch (const ContentError& e)
    {
        EXPECT_NE(std::string(e.what()).find("m_StartSpeed"), std::string::npos) << e.what();
    }
}
} // namespace
} // namespace Engine
