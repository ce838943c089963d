// Microseconds per fixed step of an arena in play: 4 tanks (boxes, x/z rotation frozen, driven by
// forces), N shells in flight (small spheres with a constant force) and 200 static arena colliders.
// The ceiling, measured in the same run: raw Bullet stepping the same bodies and shapes with the
// same forces. Contacts per step show that shells land (a workload without contacts flatters).
#include "physics/BoxCollider.h"
#include "physics/ConstantForce.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"
#include "scene/World.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using namespace Engine;

// Seconds per step, so 50 steps make one simulated second and the 100 steps between launches make
// two.
constexpr float kStep = 0.02f;
constexpr float kShellMass = 0.5f;
constexpr float kTankMass = 20;

// Where everything is, shared by both sides so they simulate the same arena.
struct Layout
{
    // One fixed collider. A radius above zero selects the sphere and the box size is then ignored,
    // so a box entry must leave the radius at zero.
    struct Static
    {
        glm::vec3 position;
        float yaw = 0;
        glm::vec3 box{0}; // size; zero for a sphere
        float radius = 0;
    };
    std::vector<Static> statics;
    std::vector<glm::vec3> tanks;

    // The floor's top is at y = 0, since it is 1 thick and centred at -0.5. Everything else is
    // placed at half its height to stand on it.
    Layout()
    {
        statics.push_back({{0, -0.5f, 0}, 0, {80, 1, 80}});
        // 199 more: a ring of walls and a grid of pillars and crates.
        for (int i = 0; i < 40; ++i)
        {
            // Ring walls sit 38 from the centre, about 5.97 apart, and are 6.5 long, so neighbours
            // overlap and leave no gap. The yaw of -a turns the wall's thin x side outwards.
            float a = i * 6.2831853f / 40;
            statics.push_back({{std::cos(a) * 38, 1, std::sin(a) * 38}, -a, {1, 2, 6.5f}});
        }
        for (int i = 0; i < 159; ++i)
        {
            // Thirteen columns 5 apart span -30 to 30; index 14 lands in column 1, row 1, at x =
            // -25, z = -25. Every third entry is a sphere, which gives 53 spheres and 106 boxes.
            glm::vec3 at{-30 + (i % 13) * 5.0f, 0.75f, -30 + (i / 13) * 5.0f};
            if (i % 3 == 0)
                statics.push_back({at, 0.3f * i, glm::vec3(0), 0.75f});
            else
                statics.push_back({at, 0.3f * i, {1.5f, 1.5f, 1.5f}});
        }
        // Tanks start at x = -7.5, -2.5, 2.5 and 7.5 with z = 2.5, midway between grid rows and
        // columns, so none begins inside a pillar.
        for (int i = 0; i < 4; ++i)
            tanks.push_back({-7.5f + i * 5.0f, 0.6f, 2.5f});
    }

    // A push of constant size whose direction turns 0.02 radians a step, a full circle in about
    // 314 steps, with each tank one radian ahead of the one before. It depends on the step and
    // index alone, so both arenas get identical input.
    static glm::vec3 TankForce(int step, size_t tank)
    {
        float a = step * 0.02f + static_cast<float>(tank);
        return glm::vec3(std::cos(a), 0, std::sin(a)) * 400.0f;
    }
    // Every shell starts a new arc every 100 steps; staggered so some are always landing.
    static void Launch(size_t shell, glm::vec3& position, glm::vec3& velocity)
    {
        float a = static_cast<float>(shell) * 0.7f;
        position = {std::cos(a) * 10, 1.5f + (shell % 5) * 0.5f, std::sin(a) * 10};
        velocity = {std::cos(a + 1.5f) * 8, 6 + (shell % 7), std::sin(a + 1.5f) * 8};
    }
    // Half the shell's weight at 9.81, pulling down on top of the world's gravity. In the raw
    // arena that makes 1.5 g, so shell 0, launched from 1.5 at 6 upwards, would reach open floor
    // after about one second, half way to its next launch.
    static glm::vec3 ShellForce() { return glm::vec3(0, -9.81f, 0) * kShellMass * 0.5f; }
};

struct EngineArena
{
    World world{WorldOptions{}};
    std::vector<Rigidbody*> tanks;
    std::vector<Rigidbody*> shells;
    int step = 0;

    EngineArena(const Layout& layout, int shellCount)
    {
        World::Scope scope(world);
        for (const Layout::Static& s : layout.statics)
        {
            GameObject& go = world.CreateGameObject("Static");
            go.transform().SetPosition(s.position);
            go.transform().SetRotation(glm::angleAxis(s.yaw, glm::vec3(0, 1, 0)));
            if (s.radius > 0)
                go.AddComponent<SphereCollider>()->SetRadius(s.radius);
            else
                go.AddComponent<BoxCollider>()->SetSize(s.box);
        }
        for (const glm::vec3& at : layout.tanks)
        {
            GameObject& tank = world.CreateGameObject("Tank");
            tank.transform().SetPosition(at);
            tank.AddComponent<BoxCollider>()->SetSize({1.5f, 1.2f, 2});
            auto* body = tank.AddComponent<Rigidbody>();
            body->SetMass(kTankMass);
            body->SetConstraints(RigidbodyConstraints::FreezeRotationX |
                                 RigidbodyConstraints::FreezeRotationZ);
            tanks.push_back(body);
        }
        for (int i = 0; i < shellCount; ++i)
        {
            GameObject& shell = world.CreateGameObject("Shell");
            shell.AddComponent<SphereCollider>()->SetRadius(0.15f);
            auto* body = shell.AddComponent<Rigidbody>();
            body->SetMass(kShellMass);
            shell.AddComponent<ConstantForce>()->SetForce(Layout::ShellForce());
            shells.push_back(body);
        }
        Launch();
    }

    // Puts the existing shells back at their starting points instead of creating new ones, so the
    // body count stays constant through the run. The constructor also calls it, because the shells
    // are created without a position.
    void Launch()
    {
        for (size_t i = 0; i < shells.size(); ++i)
        {
            glm::vec3 p, v;
            Layout::Launch(i, p, v);
            shells[i]->SetPosition(p);
            shells[i]->SetVelocity(v);
        }
    }

    // The force uses the step number before it is incremented, and a relaunch comes after the
    // forces but before the simulation. RawArena::Step keeps the same order; changing one alone
    // would make the two arenas drift apart.
    void Step()
    {
        for (size_t i = 0; i < tanks.size(); ++i)
            tanks[i]->AddForce(Layout::TankForce(step, i));
        if (++step % 100 == 0)
            Launch();
        world.Step(kStep); // one fixed step per frame
    }
    size_t Contacts() { return Physics::PhysicsWorld::Of(world).contactCount(); }
};

// The same arena in Bullet alone: shapes placed directly, forces applied directly.
struct RawArena
{
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Holds pointers to the four members above, so it must be declared after them: members are
    // built in this order and destroyed in reverse.
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    // Shapes are declared before objects so that they are destroyed after the objects that point
    // to them. The tank and shell vectors below only borrow from objects.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btRigidBody*> tanks;
    std::vector<btRigidBody*> shells;
    int step = 0;

    static btVector3 Bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
    static btTransform Pose(const glm::vec3& at, float yaw)
    {
        return btTransform(btQuaternion(btVector3(0, 1, 0), yaw), Bt(at));
    }
    btBoxShape* Box(const glm::vec3& size)
    {
        glm::vec3 half = size * 0.5f;
        auto box = std::make_unique<btBoxShape>(Bt(half));
        // The margin is 0.04 unless a fifth of the smallest half extent is less. The tank's
        // smallest half extent is 0.6, which would give 0.12, so it gets 0.04; only boxes thinner
        // than 0.4 fall below the cap.
        box->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.2f));
        auto* raw = box.get();
        shapes.push_back(std::move(box));
        return raw;
    }
    btSphereShape* Sphere(float radius)
    {
        auto* raw = new btSphereShape(radius);
        shapes.emplace_back(raw);
        return raw;
    }
    btRigidBody* Body(btCollisionShape* shape, float mass, const btTransform& pose)
    {
        // The engine gives a body the inertia of its bounding box (as Bullet does a compound).
        btVector3 low, high;
        shape->getAabb(btTransform::getIdentity(), low, high);
        btVector3 l = high - low;
        // Solid box formula, mass / 12 times the sum of the other two sides squared. A shell fills
        // a cube of side 0.3, so each axis gets 0.5 / 12 * 0.18 = 0.0075, where a true solid
        // sphere would have 0.0045.
        btVector3 inertia = btVector3(l.y() * l.y() + l.z() * l.z(), l.x() * l.x() + l.z() * l.z(),
                                      l.x() * l.x() + l.y() * l.y()) *
                            (mass / 12.0f);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_friction = 0.6f;
        info.m_startWorldTransform = pose;
        auto body = std::make_unique<btRigidBody>(info);
        // Keeps Bullet from putting resting bodies to sleep, which would take them out of the work
        // being timed.
        body->forceActivationState(DISABLE_DEACTIVATION);
        // Bullet scales the spin by (1 - damping) to the power of the step time. Raising to 1 /
        // kStep here cancels that: the damping is about 0.0488, and each step multiplies the spin
        // by 0.999, which is 1 - 0.05 * 0.02.
        body->setDamping(0, 1 - std::pow(1 - 0.05f * kStep, 1 / kStep)); // the default angular drag
        auto* raw = body.get();
        dynamics.addRigidBody(raw);
        objects.push_back(std::move(body));
        return raw;
    }

    RawArena(const Layout& layout, int shellCount)
    {
        dynamics.setGravity(btVector3(0, -9.81f, 0));
        for (const Layout::Static& s : layout.statics)
        {
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(s.radius > 0 ? static_cast<btCollisionShape*>(Sphere(s.radius))
                                                   : Box(s.box));
            // The pose has to be set before the object is added, because Bullet computes its
            // bounds for the broadphase at that moment.
            object->setWorldTransform(Pose(s.position, s.yaw));
            object->setFriction(0.6f);
            object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            dynamics.addCollisionObject(object.get());
            objects.push_back(std::move(object));
        }
        dynamics.setForceUpdateAllAabbs(false);
        btBoxShape* hull = Box({1.5f, 1.2f, 2});
        for (const glm::vec3& at : layout.tanks)
        {
            btRigidBody* tank = Body(hull, kTankMass, Pose(at, 0));
            // Lets the tank turn about y only, the counterpart of the frozen x and z rotation in
            // EngineArena.
            tank->setAngularFactor(btVector3(0, 1, 0));
            tanks.push_back(tank);
        }
        btSphereShape* round = Sphere(0.15f);
        for (int i = 0; i < shellCount; ++i)
            shells.push_back(Body(round, kShellMass, Pose(glm::vec3(0, -50 - i, 0), 0)));
        Launch();
    }

    void Launch()
    {
        for (size_t i = 0; i < shells.size(); ++i)
        {
            glm::vec3 p, v;
            Layout::Launch(i, p, v);
            btTransform pose = Pose(p, 0);
            shells[i]->setWorldTransform(pose);
            // Bullet keeps a second pose for interpolation; setting both leaves nothing of the old
            // arc behind.
            shells[i]->setInterpolationWorldTransform(pose);
            shells[i]->setLinearVelocity(Bt(v));
        }
    }

    void Step()
    {
        for (size_t i = 0; i < tanks.size(); ++i)
            tanks[i]->applyCentralForce(Bt(Layout::TankForce(step, i)));
        // Bullet clears applied forces after a step, so the shells' constant force has to be given
        // again each time.
        for (btRigidBody* shell : shells)
            shell->applyCentralForce(Bt(Layout::ShellForce()));
        if (++step % 100 == 0)
            Launch();
        // With zero substeps allowed, Bullet advances by exactly the time given, in one step, and
        // carries no remainder over to the next call.
        dynamics.stepSimulation(kStep, 0, kStep);
    }
    // A manifold also keeps points that are close but not touching. Only those that overlap or
    // carried an impulse in the last step count, so near misses do not pass for landings.
    size_t Contacts()
    {
        size_t contacts = 0;
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m)
        {
            btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            for (int i = 0; i < manifold->getNumContacts(); ++i)
            {
                const btManifoldPoint& p = manifold->getContactPoint(i);
                if (p.getDistance() <= 0 || p.getAppliedImpulse() > 0)
                    ++contacts;
            }
        }
        return contacts;
    }
    // Runs before the members are destroyed, so the world lets go of each object while both still
    // exist. Otherwise the world, which outlives the objects vector, would be left with dangling
    // pointers when it cleans up.
    ~RawArena()
    {
        for (auto& object : objects)
            dynamics.removeCollisionObject(object.get());
    }
};

using Clock = std::chrono::steady_clock;

// Runs both sides in turn, step for step, so a busy machine slows both alike.
void ArenaFixedStep(benchmark::State& state)
{
    const int shellCount = static_cast<int>(state.range(0));
    Layout layout;
    EngineArena ours(layout, shellCount);
    RawArena raw(layout, shellCount);
    // Untimed steps let the tanks settle and the first shells fly. Both sides take the same
    // number, so their step counters and launches stay aligned.
    for (int i = 0; i < 50; ++i)
    {
        ours.Step();
        raw.Step();
    }
    double oursSeconds = 0, rawSeconds = 0;
    double oursContacts = 0, rawContacts = 0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        ours.Step();
        auto middle = Clock::now();
        raw.Step();
        auto end = Clock::now();
        oursSeconds += std::chrono::duration<double>(middle - start).count();
        rawSeconds += std::chrono::duration<double>(end - middle).count();
        // Only the engine's share is reported as the iteration time, so the minimum time of the
        // run is counted on it alone. The contact counts below are read after the last clock
        // reading and cost neither side anything.
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
        oursContacts += static_cast<double>(ours.Contacts());
        rawContacts += static_cast<double>(raw.Contacts());
    }
    double steps = static_cast<double>(state.iterations());
    state.counters["shells"] = shellCount;
    state.counters["us_per_step"] = oursSeconds / steps * 1e6;
    state.counters["raw_us_per_step"] = rawSeconds / steps * 1e6;
    // A ratio of total times, not a mean of per-step ratios, so a few very short steps cannot
    // dominate it.
    state.counters["ratio_to_raw"] = oursSeconds / rawSeconds;
    state.counters["contacts_per_step"] = oursContacts / steps;
    state.counters["raw_contacts_per_step"] = rawContacts / steps;
    state.counters["colliders"] = static_cast<double>(Physics::PhysicsWorld::Of(ours.world).colliderCount());
}
BENCHMARK(ArenaFixedStep)
    ->Arg(10)
    ->Arg(40)
    ->Arg(160)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);
} // namespace

BENCHMARK_MAIN();
