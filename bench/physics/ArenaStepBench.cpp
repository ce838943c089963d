// Microseconds per fixed step of an arena in play: 4 tanks (boxes, x/z rotation
// frozen, driven by forces), 40 shells in flight (small spheres with a constant
// force) and 200 static arena colliders. Target: under 200 µs per step on one core.
#include "physics/BoxCollider.h"
#include "physics/ConstantForce.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"
#include "scene/World.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace
{
using namespace Engine;

struct Arena
{
    World world{WorldOptions{}};
    std::vector<Rigidbody*> tanks;
    std::vector<Rigidbody*> shells;
    int step = 0;

    Arena()
    {
        World::Scope scope(world);
        GameObject& ground = world.CreateGameObject("Ground");
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>()->SetSize({80, 1, 80});
        // 199 more: a ring of walls and a grid of pillars and crates.
        for (int i = 0; i < 40; ++i)
        {
            float a = i * 6.2831853f / 40;
            GameObject& wall = world.CreateGameObject("Wall");
            wall.transform().SetPosition({std::cos(a) * 38, 1, std::sin(a) * 38});
            wall.transform().SetRotation(glm::angleAxis(-a, glm::vec3(0, 1, 0)));
            wall.AddComponent<BoxCollider>()->SetSize({1, 2, 6.5f});
        }
        for (int i = 0; i < 159; ++i)
        {
            GameObject& prop = world.CreateGameObject("Prop");
            float x = -30 + (i % 13) * 5.0f, z = -30 + (i / 13) * 5.0f;
            prop.transform().SetPosition({x, 0.75f, z});
            prop.transform().SetRotation(glm::angleAxis(0.3f * i, glm::vec3(0, 1, 0)));
            if (i % 3 == 0)
                prop.AddComponent<SphereCollider>()->SetRadius(0.75f);
            else
                prop.AddComponent<BoxCollider>()->SetSize({1.5f, 1.5f, 1.5f});
        }
        for (int i = 0; i < 4; ++i)
        {
            GameObject& tank = world.CreateGameObject("Tank");
            tank.transform().SetPosition({-7.5f + i * 5.0f, 0.6f, 2.5f});
            tank.AddComponent<BoxCollider>()->SetSize({1.5f, 1.2f, 2});
            auto* body = tank.AddComponent<Rigidbody>();
            body->SetMass(20);
            body->SetConstraints(RigidbodyConstraints::FreezeRotationX |
                                 RigidbodyConstraints::FreezeRotationZ);
            tanks.push_back(body);
        }
        for (int i = 0; i < 40; ++i)
        {
            GameObject& shell = world.CreateGameObject("Shell");
            shell.AddComponent<SphereCollider>()->SetRadius(0.15f);
            auto* body = shell.AddComponent<Rigidbody>();
            body->SetMass(0.5f);
            shell.AddComponent<ConstantForce>()->SetForce(glm::vec3(0, -9.81f, 0) * 0.5f * 0.5f);
            shells.push_back(body);
        }
        Launch();
    }

    // Every shell starts a new arc; staggered so some are always landing.
    void Launch()
    {
        for (size_t i = 0; i < shells.size(); ++i)
        {
            float a = static_cast<float>(i) * 0.7f;
            shells[i]->SetPosition({std::cos(a) * 10, 1.5f + (i % 5) * 0.5f, std::sin(a) * 10});
            shells[i]->SetVelocity({std::cos(a + 1.5f) * 8, 6 + (i % 7), std::sin(a + 1.5f) * 8});
        }
    }

    void Step()
    {
        for (size_t i = 0; i < tanks.size(); ++i)
        {
            float a = step * 0.02f + static_cast<float>(i);
            tanks[i]->AddForce(glm::vec3(std::cos(a), 0, std::sin(a)) * 400.0f);
        }
        if (++step % 100 == 0)
            Launch();
        world.Step(0.02f); // one fixed step per frame
    }
};

void ArenaFixedStep(benchmark::State& state)
{
    Arena arena;
    for (int i = 0; i < 50; ++i)
        arena.Step();
    for (auto _ : state)
        arena.Step();
    // The time per iteration is the time per fixed step.
    state.counters["bodies"] = static_cast<double>(Physics::PhysicsWorld::Of(arena.world).bodyCount());
    state.counters["colliders"] = static_cast<double>(Physics::PhysicsWorld::Of(arena.world).colliderCount());
}
BENCHMARK(ArenaFixedStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
} // namespace

BENCHMARK_MAIN();
