/*
 * Measures what Bullet alone needs for the bodies of an engine world. Each rigid body with its
 * solid colliders, and each static collider, gets a counterpart in a private Bullet world.
 * TimeFrame steps the engine, lets Sync bring the copy up to date, then steps the copy as often as
 * the engine advanced its physics. Sync rebuilds when the set of rigid bodies changed and copies
 * poses and velocities every time, outside both timed spans.
 */
#include "RawBulletMirror.h"

#include "physics/Collider.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "scene/World.h"

#include <btBulletDynamicsCommon.h>
#include <chrono>
#include <cmath>
#include <map>
#include <vector>

namespace
{
btVector3 Bt(const glm::vec3& v)
{
    return {v.x, v.y, v.z};
}
btQuaternion Bt(const glm::quat& q)
{
    return {q.x, q.y, q.z, q.w};
}

// Converts engine sizes to Bullet's: a box takes half extents, so size (2, 1, 4) at scale 1
// becomes (1, 0.5, 2). The absolute scale keeps mirrored objects from getting negative sizes.
std::unique_ptr<btCollisionShape> ShapeOf(const Engine::Collider& collider)
{
    Engine::ColliderShape s = collider.shape();
    glm::vec3 scale = glm::abs(collider.transform().lossyScale());
    switch (s.kind)
    {
    case Engine::ColliderShape::Kind::Box:
        return std::make_unique<btBoxShape>(Bt(s.size * scale * 0.5f));
    case Engine::ColliderShape::Kind::Sphere:
        // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 3, 2)
        // gives 1.5.
        return std::make_unique<btSphereShape>(s.radius * std::max(scale.x, std::max(scale.y, scale.z)));
    case Engine::ColliderShape::Kind::Capsule:
        // Bullet's capsule height leaves out the round caps: height 2 with radius 0.5 passes 1. A
        // height below two radii is clamped to 0, which leaves a ball.
        return std::make_unique<btCapsuleShape>(s.radius * scale.x,
                                                std::max(0.0f, s.height - 2 * s.radius) * scale.y);
    }
    return nullptr;
}
} // namespace

struct RawBulletMirror::Impl
{
    Engine::World& world;
    // Declaration order matters: the dynamics world keeps raw pointers to the four objects above
    // it, so it must be built after them and destroyed before them.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};

    // Bullet owns none of these. Members are destroyed in reverse order, so the rigid body goes
    // before the motion state and the shapes it points to.
    struct Body
    {
        std::vector<std::unique_ptr<btCollisionShape>> shapes;
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btDefaultMotionState> motion;
        std::unique_ptr<btRigidBody> body;
        Engine::Rigidbody* source = nullptr; // null for static colliders
        uint64_t sourceId = 0;
    };
    std::vector<std::unique_ptr<Body>> bodies;
    std::map<uint64_t, Body*> bySource; // engine rigid body instance id -> raw body

    explicit Impl(Engine::World& w) : world(w) { dynamics.setGravity(Bt(Engine::Physics::gravity())); }
    ~Impl() { Clear(); }

    void Clear()
    {
        // Bodies leave the Bullet world before they are freed, otherwise it would keep dangling
        // pointers.
        for (auto& b : bodies)
            dynamics.removeRigidBody(b->body.get());
        bodies.clear();
        bySource.clear();
    }

    // Colliders sharing a rigid body become one compound, as they move together; each static
    // collider gets a body of its own. Disabled colliders and triggers are left out.
    void Build()
    {
        Clear();
        std::map<Engine::Rigidbody*, std::vector<Engine::Collider*>> grouped;
        std::vector<Engine::Collider*> statics;
        for (Engine::Collider* c : world.FindObjectsOfType<Engine::Collider>())
        {
            if (!c->enabled() || c->isTrigger())
                continue;
            if (Engine::Rigidbody* rb = c->attachedRigidbody())
                grouped[rb].push_back(c);
            else
                statics.push_back(c);
        }
        for (Engine::Collider* c : statics)
            Add(nullptr, {c});
        for (auto& [rb, colliders] : grouped)
            Add(rb, colliders);
    }

    // With no rigid body the first collider's transform is the root, so the list must not be
    // empty.
    void Add(Engine::Rigidbody* rb, const std::vector<Engine::Collider*>& colliders)
    {
        auto b = std::make_unique<Body>();
        b->source = rb;
        const Engine::Transform& root = rb ? rb->transform() : colliders[0]->transform();
        b->compound = std::make_unique<btCompoundShape>();
        for (Engine::Collider* c : colliders)
        {
            auto shape = ShapeOf(*c);
            glm::vec3 local = root.InverseTransformPoint(c->worldCenter());
            glm::quat rot = glm::inverse(root.rotation()) * c->transform().rotation();
            b->compound->addChildShape(btTransform(Bt(rot), Bt(local)), shape.get());
            b->shapes.push_back(std::move(shape));
        }
        // Mass 0 is Bullet's mark for a body that forces do not move; kinematic bodies get it as
        // well, plus the flag below that says their pose is set from outside.
        float mass = rb && !rb->isKinematic() ? rb->mass() : 0.0f;
        btVector3 inertia(0, 0, 0);
        if (mass > 0)
            b->compound->calculateLocalInertia(mass, inertia);
        b->motion =
            std::make_unique<btDefaultMotionState>(btTransform(Bt(root.rotation()), Bt(root.position())));
        b->body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, b->motion.get(), b->compound.get(), inertia));
        if (rb && rb->isKinematic())
            b->body->setCollisionFlags(b->body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        dynamics.addRigidBody(b->body.get());
        if (rb)
        {
            b->sourceId = rb->instanceId();
            bySource[b->sourceId] = b.get();
        }
        bodies.push_back(std::move(b));
    }

    // Every live id must be known, and the counts must match: with five mirrored and four live,
    // the lookups all succeed and only the count shows the loss. Ids are compared because a new
    // object may reuse a freed address.
    bool SameBodies() const
    {
        size_t live = 0;
        for (Engine::Rigidbody* rb : world.FindObjectsOfType<Engine::Rigidbody>())
        {
            if (!bySource.count(rb->instanceId()))
                return false;
            ++live;
        }
        return live == bySource.size();
    }

    void CopyState()
    {
        for (auto& b : bodies)
        {
            if (!b->source)
                continue;
            btTransform pose(Bt(b->source->rotation()), Bt(b->source->position()));
            b->body->setWorldTransform(pose);
            // Bullet reads a kinematic body's pose from its motion state at each step, so setting
            // the body alone would be undone.
            b->motion->setWorldTransform(pose);
            b->body->setLinearVelocity(Bt(b->source->velocity()));
            b->body->setAngularVelocity(Bt(b->source->angularVelocity()));
            // Forced awake, so that sleeping bodies do not make the raw step look cheaper.
            b->body->activate(true);
        }
    }
};

RawBulletMirror::RawBulletMirror(Engine::World& world) : m_Impl(std::make_unique<Impl>(world))
{
    m_Impl->Build();
}

// Defined here because destroying the unique_ptr needs the complete Impl type.
RawBulletMirror::~RawBulletMirror() = default;

void RawBulletMirror::Sync()
{
    // The rebuild must come first: CopyState reads through the source pointers, which dangle once
    // a rigid body is gone.
    if (!m_Impl->SameBodies())
        m_Impl->Build();
    m_Impl->CopyState();
}

void RawBulletMirror::Step(float dt)
{
    // Zero substeps makes Bullet take one step of exactly dt, without accumulating or
    // interpolating time.
    m_Impl->dynamics.stepSimulation(dt, 0);
}

int RawBulletMirror::bodyCount() const
{
    return static_cast<int>(m_Impl->bodies.size());
}

std::pair<double, double> RawBulletMirror::TimeFrame(Engine::World& world, float frameSeconds)
{
    using Clock = std::chrono::steady_clock;
    const double fixedBefore = world.clock().fixedTime;
    const auto t0 = Clock::now();
    world.Step(frameSeconds);
    const auto t1 = Clock::now();
    const float fixedStep = 0.02f;
    // Rounded, since floating-point error could make one step 0.99999 and truncation would lose
    // it; an advance of 0.04 gives 2. A frame without a physics step gives 0 and a raw time near
    // zero.
    const int steps = static_cast<int>(std::lround((world.clock().fixedTime - fixedBefore) / fixedStep));
    Sync();
    const auto r0 = Clock::now();
    for (int i = 0; i < steps; ++i)
        Step(fixedStep);
    const auto r1 = Clock::now();
    return {std::chrono::duration<double>(t1 - t0).count(), std::chrono::duration<double>(r1 - r0).count()};
}
