// Themed effects: the group of the map's theme, explosion sounds by type, effects that remove
// themselves when their particles and sound are over, and plumes behind fast particles.
#include "core/Log.h"
#include "effects/Effect.h"
#include "effects/PlumeSpawner.h"
#include "effects/ThemedEffectsLibrary.h"
#include "explosions/ExplosionManager.h"
#include "game/support/HostMatch.h"
#include "match/GameManager.h"
#include "render/ParticleSystem.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

using Vostrel::Effects::ThemedEffectsLibrary;

namespace
{
// An 8-bit mono WAV of silence.
void WriteSilence(const std::filesystem::path& file, float seconds)
{
    // One byte per sample, so the sample count is also the size of the data: 3 s gives 24000 bytes
    // and 0.5 s gives 4000.
    const uint32_t rate = 8000, samples = static_cast<uint32_t>(seconds * rate);
    std::ofstream out(file, std::ios::binary);
    // Both helpers write the host's own byte order. WAV fields are little-endian, so the header is
    // right only on a little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data header make 36, then the samples. The 3 s file has 24036 here.
    u32(36 + samples);
    out.write("WAVEfmt ", 8);
    // A 16-byte format chunk follows: PCM, one channel, the sample rate, the byte rate, the frame
    // size and the bits per sample. With one byte per frame, the byte rate equals the sample rate.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate);
    u16(1);
    u16(8);
    out.write("data", 4);
    u32(samples);
    // 8-bit PCM is unsigned with its middle at 128, so zeros would not be silence but the lowest
    // level.
    for (uint32_t i = 0; i < samples; ++i)
        out.put(static_cast<char>(128));
}

// Runs the library on generated sounds and a small scene, so clip lengths and group contents are
// known exactly. The sounds folder is passed through an environment variable, which TearDown has
// to put back for tests that run later in the same process.
class ThemedEffects : public Engine::Testing::WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        WriteSilence(m_Sounds.path() / "Long.wav", 3);
        WriteSilence(m_Sounds.path() / "Short.wav", 0.5f);
        // The value is copied into a string because setenv may invalidate the pointer getenv
        // returned. A null result is kept as an empty string, which TearDown turns into unsetenv.
        const char* previous = std::getenv("VOSTREL_SOUNDS_DIR");
        m_PreviousSounds = previous ? previous : "";
        setenv("VOSTREL_SOUNDS_DIR", m_Sounds.path().c_str(), 1);
        WriteAsset("sounds/Long", R"({"type": "AudioClip", "m_Sound": "Long"})");
        WriteAsset("sounds/Short", R"({"type": "AudioClip", "m_Sound": "Short"})");
        // Two seconds of particles and a three-second sound in the template.
        WriteTemplate("effects/Boom",
                      R"({"name": "Boom", "components": [{"type": "Effect", "m_AutoDestroy": true},
            {"type": "AudioSource", "m_Clip": {"asset": "sounds/Long"}, "m_PlayOnAwake": false}],
          "children": [{"name": "Smoke", "components": [{"type": "ParticleSystem", "m_Duration": 2, "m_Looping": false,
            "m_RateOverTime": 20, "m_StartLifetime": 0.3}]}]})");
        // The same particles as Boom but no sound, and m_AutoDestroy is left at its default; the
        // lifetime test still expects this effect to remove itself.
        WriteTemplate("effects/Puff", R"({"name": "Puff", "components": [{"type": "Effect"}],
          "children": [{"name": "Smoke", "components": [{"type": "ParticleSystem", "m_Duration": 2, "m_Looping": false,
            "m_RateOverTime": 20, "m_StartLifetime": 0.3}]}]})");
        // Group 0 has sounds for small and large explosions only, so other types meet an empty
        // list. Group 1 has nothing but its number.
        WriteScene(
            "Arena",
            R"({"objects": [{"name": "Effects", "components": [{"type": "ThemedEffectsLibrary", "m_EffectsGroups": [
            {"group": 0, "smallExplosion": {"template": "effects/Puff"}, "smallExplosionSounds": [{"asset": "sounds/Short"}],
             "largeExplosionSounds": [{"asset": "sounds/Short"}, {"asset": "sounds/Long"}],
             "tankExplosion": {"template": "effects/Boom"}},
            {"group": 1}]}]}]})");
        // Loading comes last, as the scene refers to the templates and clips written above.
        Load("Arena");
    }
    void TearDown() override
    {
        if (m_PreviousSounds.empty())
            unsetenv("VOSTREL_SOUNDS_DIR");
        else
            setenv("VOSTREL_SOUNDS_DIR", m_PreviousSounds.c_str(), 1);
        WorldFixture::TearDown();
    }
    // Dereferences the instance unchecked, so it needs the Arena scene to be loaded.
    ThemedEffectsLibrary& library() { return *ThemedEffectsLibrary::s_Instance(); }

    Engine::Testing::TempDir m_Sounds;
    std::string m_PreviousSounds;
};
} // namespace

TEST_F(ThemedEffects, ExplosionSoundsComeFromTheListOfTheirTypeAndSomeTypesAreSilent)
{
    // The small list holds one clip, so the random pick is certain.
    EXPECT_EQ(library().GetRandomExplosionSound(1)->name(), "Short");
    // Each pick has to come from the large list. That both clips turn up is not required, as it
    // would depend on chance.
    for (int i = 0; i < 20; ++i)
    {
        const std::string large = library().GetRandomExplosionSound(0)->name();
        EXPECT_TRUE(large == "Short" || large == "Long") << large;
    }
    // These calls come before the log capture, so nothing they might log counts towards the single
    // warning expected below.
    EXPECT_EQ(library().GetRandomExplosionSound(6), nullptr) << "cluster pieces";
    EXPECT_EQ(library().GetRandomExplosionSound(7), nullptr) << "muzzle blasts";
    EXPECT_EQ(library().GetRandomExplosionSound(-1), nullptr);

    Engine::LogCapture log;
    EXPECT_EQ(library().GetRandomExplosionSound(3), nullptr) << "an empty list gives none";
    EXPECT_EQ(library().GetRandomExplosionSound(3), nullptr);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1u) << "and says so once";
}

TEST_F(ThemedEffects, WithoutGroupsThereAreNoEffects)
{
    // Empties the list of the live library. GetEffectsGroupForMap must still return a group that
    // can be read, one whose references are null.
    library().m_EffectsGroups.clear();
    EXPECT_EQ(library().GetTankExplosionForMap(), nullptr);
    EXPECT_EQ(library().GetTrackParticlesForMap(), nullptr);
    EXPECT_EQ(library().GetEffectsGroupForMap().smallExplosion.Get(), nullptr);
    EXPECT_EQ(library().GetRandomExplosionSound(1), nullptr);
}

TEST_F(ThemedEffects, AnEffectLastsAsLongAsItsLongestParticlesOrSound)
{
    ASSERT_NE(library().GetTankExplosionForMap(), nullptr);
    // The references turn false once their object is destroyed; plain pointers would dangle in the
    // checks below.
    Engine::Ref<Engine::GameObject> boom = &world().Instantiate(*library().GetTankExplosionForMap());
    Engine::Ref<Engine::GameObject> puff =
        &world().Instantiate(*library().GetEffectsGroupForMap().smallExplosion);
    // The longer of 2 s of particles and 3 s of sound wins, and the clip counts although
    // m_PlayOnAwake is false.
    EXPECT_FLOAT_EQ(boom->GetComponent<Vostrel::Effects::Effect>()->lifetime(), 3);
    EXPECT_TRUE(boom->GetComponentInChildren<Engine::ParticleSystem>()->isPlaying());
    // The 0.3 s start lifetime is not added to the 2 s duration: Puff is gone by 2.1 s, not at 2.3
    // s.
    RunFor(2.1f);
    EXPECT_FALSE(puff) << "particles alone: two seconds";
    EXPECT_TRUE(boom);
    RunFor(0.8f);
    EXPECT_TRUE(boom) << "the sound keeps it";
    // 2.1 + 0.8 + 0.15 = 3.05 s, just past Boom's lifetime.
    RunFor(0.15f);
    EXPECT_FALSE(boom) << "gone at three seconds";
}

TEST_F(ThemedEffects, APlumeGetsAtMostOnePuffPerParticleAFrame)
{
    Engine::GameObject& plume = world().CreateGameObject("Plume");
    auto* puffs = plume.AddComponent<Engine::ParticleSystem>();
    // With no emission of its own, every puff counted here comes from the spawner. The 5 s
    // lifetime keeps puffs from expiring during the twelve frames of the test.
    puffs->m_RateOverTime = 0;
    puffs->m_StartLifetime = 5;
    puffs->m_StartSpeed = 0;
    Engine::GameObject& debris = world().CreateGameObject("Debris");
    auto* fast = debris.AddComponent<Engine::ParticleSystem>();
    fast->m_RateOverTime = 0;
    fast->m_Looping = false;
    fast->m_StartLifetime = 5;
    fast->m_StartSpeed = 30; // half a unit a frame
    fast->m_Bursts = {{0, 6, 6, 1, 0.01f, 1}};
    auto* spawner = debris.AddComponent<Vostrel::Effects::PlumeSpawner>();
    spawner->m_PlumeParticles = puffs;
    // Half a unit a frame would leave room for five puffs at this spacing, so only the limit of
    // one per particle explains the counts below.
    spawner->m_DistanceBetweenParticles = 0.1f;
    spawner->m_PosDeviation = 0;
    RunFrames(1);
    // Taken as a baseline, which leaves open how many puffs the first frame makes.
    const int afterFirst = puffs->particleCount();
    RunFrames(1);
    EXPECT_EQ(fast->particleCount(), 6);
    EXPECT_EQ(puffs->particleCount() - afterFirst, 6) << "one puff for each particle that moved";
    RunFrames(10);
    // Eleven frames follow the first, so six particles add at most 66 puffs to the baseline.
    EXPECT_LE(puffs->particleCount(), afterFirst + 11 * 6);
    EXPECT_GE(puffs->particleCount(), 11 * 6);
    EXPECT_EQ(fast->particleCount(), 6) << "the particles are written back unchanged";
}

TEST(ThemedEffectsInTheGame, ASnowMapPicksSnowAndItsExplosionsShowSnowEffects)
{
    VostrelTest::HostMatch host;
    host.StartLobby({"Ann", "Bea"}, "ffa");
    // The capture has to exist before the match starts, since the group is chosen and logged
    // during the start.
    Engine::LogCapture log;
    host.StartMatch("Glacier");
    EXPECT_TRUE(log.Contains("Selecting effectsGroup Snow"));
    ThemedEffectsLibrary& library = *ThemedEffectsLibrary::s_Instance();
    EXPECT_EQ(library.GetEffectsGroupForMap().group, Vostrel::Map::MapEffectsGroup::Snow);
    // The manager may appear some time after StartMatch returns, and it is dereferenced below, so
    // a timeout ends the test here.
    ASSERT_TRUE(host.RunUntil([] { return Vostrel::Explosions::ExplosionManager::s_InstanceExists(); }));
    host.RunFrames(2);

    Vostrel::Explosions::ExplosionManager::s_Instance()->RpcVisualExplosion(
        {0, 0, 0}, {0, 1, 0}, Vostrel::Explosions::ExplosionClass::TankExplosion);
    bool snowy = false;
    // rfind with position 0 tests for a prefix, so anything after the template's name in an
    // instance's name does not matter. One matching effect is enough.
    for (Vostrel::Effects::Effect* effect : host.world().FindObjectsOfType<Vostrel::Effects::Effect>())
        snowy = snowy || effect->gameObject().name().rfind("SnowTankExplosion", 0) == 0;
    EXPECT_TRUE(snowy) << "the snow group's tank explosion is shown";
}
