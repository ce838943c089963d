// HostCombatFrame: milliseconds per host frame (game update, physics, network) of a free-for-all
// in the "Dunes" arena with 4 bot-driven tanks, 20 shells in flight and an explosion every second.
// Its ceiling is the raw Bullet step of the same bodies in the same frames (a bare Bullet world
// mirroring the arena's bodies and poses); ratio_to_raw is the frame over that ceiling.
// Target: under 1 ms per frame on one core.
#include "HostFrameTiming.h"
#include "RawBulletMirror.h"
#include "core/Random.h"
#include "explosions/ExplosionManager.h"
#include "explosions/ExplosionSettings.h"
#include "game/support/HostMatch.h"
#include "match/GameManager.h"
#include "match/GameState.h"
#include "match/rules/FreeForAll.h"
#include "physics/Rigidbody.h"
#include "scene/Content.h"
#include "shells/Shell.h"
#include "tank/TankBotInput.h"
#include "tank/TankManager.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
constexpr int kShellsInFlight = 20;

struct CombatArena
{
    std::unique_ptr<VostrelTest::HostMatch> host;
    std::unique_ptr<RawBulletMirror> raw;
    int frame = 0;

    CombatArena()
    {
        setenv("VOSTREL_CONTENT_DIR", Engine::Content::DefaultRoot().c_str(), 0);
        Engine::Random::Seed(7);
        host = std::make_unique<VostrelTest::HostMatch>();
        host->StartLobby({"Ann", "Bea", "Cid", "Dee"}, "ffa");
        static_cast<Vostrel::Rules::FreeForAll&>(host->modeTemplate()).m_KillLimit = 1000000;
        host->StartMatch("Dunes");
        host->RunUntil([&] { return host->Match().state() == Vostrel::GameState::Playing; });
        for (int p = 0; p < 4; ++p)
            host->Tank(p).gameObject().AddComponent<Vostrel::TankControllers::TankBotInput>();
        raw = std::make_unique<RawBulletMirror>(host->world());
    }

    // Tops the sky up to 20 shells, lobbed across the arena, and sets off the second's explosion.
    void Feed()
    {
        Engine::World::Scope scope(host->world());
        auto shells = host->world().FindObjectsOfType<Vostrel::Shells::Shell>();
        for (size_t i = shells.size(); i < kShellsInFlight; ++i)
        {
            float a = Engine::Random::Range(0.0f, 6.2831853f);
            auto& go = host->world().InstantiateTemplate("shells/StandardShell");
            go.transform().SetPosition({std::cos(a) * 15, 2, std::sin(a) * 15});
            go.GetComponent<Engine::Rigidbody>()->SetVelocity({-std::cos(a) * 7, 9, -std::sin(a) * 7});
            go.GetComponent<Vostrel::Shells::Shell>()->Setup(-1, nullptr, static_cast<int>(i));
        }
        if (++frame % 60 == 0)
            if (auto* explosions = Vostrel::Explosions::ExplosionManager::s_Instance())
                explosions->SpawnExplosion(
                    {Engine::Random::Range(-15.0f, 15.0f), 0.2f, Engine::Random::Range(-15.0f, 15.0f)},
                    {0, 1, 0}, nullptr, -1,
                    host->world().content().AssetAs<Vostrel::Explosions::ExplosionSettings>(
                        "explosions/ShellExplosion"),
                    false);
    }

    // One host frame; returns its seconds and the seconds of the raw steps for the same physics.
    std::pair<double, double> Frame()
    {
        Feed();
        return raw->TimeFrame(host->world(), VostrelTest::HostMatch::kFrame);
    }
};

void HostCombatFrame(benchmark::State& state)
{
    CombatArena arena;
    for (int i = 0; i < 120; ++i)
        arena.Frame(); // warm up: bots engage, shells fill the sky
    TimeHostFrames(
        state, [&] { return arena.Frame(); }, [] {});
    state.counters["bodies"] = arena.raw->bodyCount();
}
BENCHMARK(HostCombatFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
} // namespace

BENCHMARK_MAIN();
