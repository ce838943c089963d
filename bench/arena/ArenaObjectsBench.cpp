// HostArenaFrame/0 and /1: milliseconds per host frame of a free-for-all in "Dunes" with 4
// bot-driven tanks, without and with the arena objects at work: 20 pickups (half of them
// seeking, collected ones replaced), a crate drop always under way, 10 mines, 4 turrets firing
// at the tanks and, at all times, 5 blasts whose desert effects trail plumes (plumes: the live
// plume spawners, the tanks' own blasts included). Each run measures its ceiling too, the raw
// Bullet step of the same bodies (ratio_to_raw). Target: the objects add under 0.5 ms per frame
// (/1 minus /0).
#include "../combat/HostFrameTiming.h"
#include "../combat/RawBulletMirror.h"
#include "core/Maths.h"
#include "core/Random.h"
#include "effects/PlumeSpawner.h"
#include "explosions/ExplosionManager.h"
#include "explosions/ExplosionSettings.h"
#include "game/support/HostMatch.h"
#include "hazards/MineController.h"
#include "hazards/Turret.h"
#include "match/GameManager.h"
#include "match/GameState.h"
#include "match/rules/FreeForAll.h"
#include "net/NetworkServer.h"
#include "pickups/CrateSpawner.h"
#include "pickups/PickupBase.h"
#include "scene/Content.h"
#include "tank/TankBotInput.h"
#include "tank/TankManager.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
constexpr int kPickups = 20;
constexpr int kPlumingBlasts = 5;
const char* const kPickupTemplates[] = {"pickups/CurrencyPickup", "pickups/NitroPickup"}; // seeking, not

struct Arena
{
    std::unique_ptr<VostrelTest::HostMatch> host;
    std::unique_ptr<RawBulletMirror> raw;
    bool objects;
    int placed = 0;
    Vostrel::Explosions::ExplosionSettings blast; // harmless: only its themed effect is wanted

    explicit Arena(bool withObjects) : objects(withObjects)
    {
        setenv("VOSTREL_CONTENT_DIR", Engine::Content::DefaultRoot().c_str(), 0);
        Engine::Random::Seed(11);
        host = std::make_unique<VostrelTest::HostMatch>();
        host->StartLobby({"Ann", "Bea", "Cid", "Dee"}, "ffa");
        static_cast<Vostrel::Rules::FreeForAll&>(host->modeTemplate()).m_KillLimit = 1000000;
        host->StartMatch("Dunes");
        host->RunUntil([&] { return host->Match().state() == Vostrel::GameState::Playing; });
        for (auto* tank : Vostrel::GameManager::Tanks())
            tank->gameObject().AddComponent<Vostrel::TankControllers::TankBotInput>();
        blast.id = "bench";
        blast.explosionClass = Vostrel::Explosions::ExplosionClass::Large;
        Engine::World::Scope scope(host->world());
        if (objects)
            AddObjects();
        else
            RemoveObjects();
        host->RunFrames(2);
        raw = std::make_unique<RawBulletMirror>(host->world());
    }

    template <typename T> std::vector<T*> All() { return host->world().FindObjectsOfType<T>(); }

    void RemoveObjects()
    {
        for (auto* s : All<Vostrel::Pickups::CrateSpawner>())
            s->DeactivateSpawner();
        for (auto* m : All<Vostrel::Hazards::MineController>())
            Engine::Net::NetworkServer::Destroy(m->gameObject());
        for (auto* t : All<Vostrel::Hazards::Turret>())
            host->world().Destroy(t->gameObject());
    }

    glm::vec3 RandomSpot(float radius)
    {
        return Engine::Mathf::AngleAxis(Engine::Random::Range(0.0f, 360.0f), Engine::Mathf::Up) *
               glm::vec3(Engine::Random::Range(0.0f, radius), 0, 0);
    }

    void AddObjects()
    {
        Engine::World& world = host->world();
        for (auto* s : All<Vostrel::Pickups::CrateSpawner>())
        {
            s->m_DropInterval = 5.5f; // the next marker follows as soon as the last pickup lands
            s->ActivateSpawner();
        }
        for (size_t i = All<Vostrel::Hazards::MineController>().size(); i < 10; ++i)
            Engine::Net::NetworkServer::Spawn(world.Instantiate(world.content().Template("hazards/Mine"),
                                                                RandomSpot(18), Engine::Mathf::Identity));
        for (size_t i = All<Vostrel::Hazards::Turret>().size(); i < 4; ++i)
            world.Instantiate(world.content().Template("hazards/Turret"), RandomSpot(18),
                              Engine::Mathf::Identity);
        host->RunFrames(1);
        for (auto* m : All<Vostrel::Hazards::MineController>())
        {
            m->ResetHazard();
            m->ActivateHazard();
        }
        for (auto* t : All<Vostrel::Hazards::Turret>())
        {
            t->m_MaxFiringDistance = 40;
            t->m_MinFiringDistance = 0;
            for (auto* tank : Vostrel::GameManager::Tanks())
                t->m_FollowTransforms.emplace_back(&tank->transform());
        }
    }

    void TopUpPickups()
    {
        Engine::World& world = host->world();
        for (size_t i = All<Vostrel::Pickups::PickupBase>().size(); i < kPickups; ++i)
            world.Instantiate(world.content().Template(kPickupTemplates[placed++ % 2]), RandomSpot(18),
                              Engine::Mathf::Identity);
    }

    // Each blast's effect carries a plume spawner; a new blast replaces each one that ended.
    void TopUpBlasts()
    {
        auto* explosions = Vostrel::Explosions::ExplosionManager::s_Instance();
        for (size_t i = All<Vostrel::Effects::PlumeSpawner>().size();
             explosions && i < static_cast<size_t>(kPlumingBlasts); ++i)
            explosions->SpawnExplosion(RandomSpot(18), Engine::Mathf::Up, nullptr, -1, blast, false);
    }

    std::pair<double, double> Frame()
    {
        if (objects)
        {
            Engine::World::Scope scope(host->world());
            TopUpPickups();
            TopUpBlasts();
        }
        return raw->TimeFrame(host->world(), VostrelTest::HostMatch::kFrame);
    }
};

void HostArenaFrame(benchmark::State& state)
{
    Arena arena(state.range(0) != 0);
    for (int i = 0; i < 120; ++i)
        arena.Frame();
    double plumes = 0;
    const int64_t frames = TimeHostFrames(
        state, [&] { return arena.Frame(); },
        [&] { plumes += static_cast<double>(arena.All<Vostrel::Effects::PlumeSpawner>().size()); });
    state.counters["bodies"] = arena.raw->bodyCount();
    state.counters["plumes"] = plumes / static_cast<double>(frames);
}
BENCHMARK(HostArenaFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
} // namespace

BENCHMARK_MAIN();
