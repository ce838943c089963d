/*
 * Advances the simulation by one step and tells components what started or stopped touching. Step
 * applies pending changes and requested forces and moves, runs Bullet, and writes the resulting
 * poses back to the Transforms. It then collects solid contacts and trigger overlaps as pairs of
 * collider ids and compares them with the pairs remembered in m_Touching and m_Inside; only
 * differences become events. Solid pairs report their start alone, trigger pairs also their end.
 * Handlers for these events run last, from local event lists, because they may change the scene
 * while the step's own loops must not be disturbed.
 */
#include "core/Log.h"
#include "physics/Collision.h"
#include "physics/ConstantForce.h"
#include "physics/Joint.h"
#include "physics/Rigidbody.h"
#include "physics/detail/Simulation.h"
#include "scene/GameObject.h"
#include "scene/World.h"

#include <algorithm>
#include <functional>

namespace Engine::Physics::Detail
{
namespace
{
void SendToObject(GameObject& object, const std::function<void(Component&)>& send, const char* what)
{
    // Handlers may add or destroy components; walk a snapshot and skip the dead.
    std::vector<std::pair<Component*, std::shared_ptr<LifeToken>>> snapshot;
    for (const auto& c : object.components())
        if (!dynamic_cast<Transform*>(c.get()))
            snapshot.emplace_back(c.get(), c->life());
    for (auto& [component, life] : snapshot)
    {
        // The life token is shared, so it can still be asked after its component is gone.
        if (!life->alive)
            continue;
        try
        {
            send(*component);
        }
        catch (const std::exception& e)
        {
            Log::Error(std::string("[physics] ") + what + " on '" + object.name() + "' failed: " + e.what());
        }
    }
}

template <typename F> void SendToReceivers(Collider& receiver, F&& send, const char* what)
{
    GameObject& own = receiver.gameObject();
    Rigidbody* body = receiver.attachedRigidbody();
    GameObject* bodyObject = body ? &body->gameObject() : nullptr;
    // Taken before the first round of handlers, which may destroy the body's object.
    std::shared_ptr<LifeToken> bodyLife = bodyObject ? bodyObject->life() : nullptr;
    SendToObject(own, send, what);
    // When the collider sits on the body's own object, that object has already been served.
    if (bodyObject && bodyObject != &own && bodyLife->alive)
        SendToObject(*bodyObject, send, what);
}
} // namespace

// ---- the step ----

void Simulation::Step(float dt)
{
    if (!(dt > 0))
        return;
    // Every body's settings are marked again when the step length changes, say from 0.02 to 0.01;
    // this has to happen before FlushChanges, which works through the marks.
    if (dt != m_LastStep)
    {
        m_LastStep = dt;
        for (auto& [id, body] : m_Bodies)
            body->settingsDirty = true;
        m_Pending = true;
    }
    FlushChanges();
    // Poses set by code have to reach Bullet before PrepareBodies records the start poses.
    SyncTransforms();
    PrepareBodies(dt);
    // With a maximum of 0 substeps Bullet advances by exactly dt in a single step, without
    // accumulating time or interpolating.
    m_Dynamics->stepSimulation(dt, 0, dt);
    FinishBodies(dt);

    std::vector<CollisionEvent> collisions;
    FindCollisions(collisions);
    // Trigger objects riding on bodies are not moved by the solver, so they catch up here, before
    // the overlap tests.
    FollowTriggers();
    // Triggers test the pairs of bodies' boxes where the step left them. Moving a box adds its new
    // pairs at once (the tree is not deferred), so the pairs need no second full pass; the stale
    // ones go in the next step and find no contact meanwhile. Without triggers the boxes wait for
    // the first query.
    if (HasTriggers())
        m_Dynamics->updateAabbs();
    else
        m_BoxesStale = true;

    std::map<PairKey, TouchState> inside;
    FindTriggers(inside);
    SweepKinematicMoves(inside);
    std::vector<TriggerEvent> triggers;
    // Pairs only in the old set have ended and pairs only in the new set have begun. If the old
    // set holds (3,7) and (3,9) and the new one (3,9) and (4,9), the events are an exit for (3,7),
    // then an enter for (4,9).
    for (auto& [key, state] : m_Inside)
        if (!inside.count(key))
            triggers.push_back({false, state.low, state.high});
    for (auto& [key, state] : inside)
        if (!m_Inside.count(key))
            triggers.push_back({true, state.low, state.high});
    m_Inside = std::move(inside);

    // Bullet disables a constraint once its load passes the breaking threshold; that is the sign
    // looked for here.
    for (auto& [id, state] : m_Joints)
        if (state->constraint && !state->constraint->isEnabled())
        {
            Joint& joint = *state->joint;
            joint.m_Broken = true;
            BreakJoint(*state);
            Log::Debug("[physics] joint on '" + joint.gameObject().name() + "' broke");
            joint.world().Destroy(joint);
        }

    Deliver(triggers, collisions);
}

// Turns what was requested on each Rigidbody since the last step into Bullet state, records where
// the body starts and how fast, then clears the requests so that they count for one step only.
void Simulation::PrepareBodies(float dt)
{
    // Constant forces go into the same accumulators as other forces, so they must be added before
    // the loop below applies and clears them.
    for (ConstantForce* cf : m_ConstantForces)
        if (Rigidbody* r = cf->GetComponent<Rigidbody>())
        {
            glm::quat q = r->rotation();
            r->m_Force += cf->force() + q * cf->relativeForce();
            r->m_Torque += cf->torque() + q * cf->relativeTorque();
        }
    ApplySprings();
    for (auto& [id, body] : m_Bodies)
    {
        Rigidbody& r = *body->rigidbody;
        btRigidBody& rb = *body->rb;
        body->moved = false;
        Pose start = BodyPose(*body);
        Pose target = start;
        if (r.m_HasMovePosition)
            target.position = r.m_MovePosition;
        if (r.m_HasMoveRotation)
            target.rotation = r.m_MoveRotation;
        bool moving = r.m_HasMovePosition || r.m_HasMoveRotation;
        if (body->kinematicBuilt)
        {
            body->stepVelocity = glm::vec3(0.0f);
            if (moving)
            {
                // Bullet derives the kinematic velocity from the interpolation pose to the new pose.
                rb.setInterpolationWorldTransform(start.ToBt());
                rb.setWorldTransform(target.ToBt());
                // A move of 0.1 units in a 0.02 s step counts as 5 units per second for impacts.
                // An unmoved kinematic body keeps the zero set above.
                body->stepVelocity = (target.position - start.position) / dt;
                body->moved = true;
            }
        }
        else
        {
            if (moving)
            {
                // A dynamic body jumps to the target at once. Setting the interpolation pose as
                // well keeps the two poses equal, and since startTransform is read afterwards,
                // frozen axes are held at the new place.
                rb.setWorldTransform(target.ToBt());
                rb.setInterpolationWorldTransform(target.ToBt());
                start = target;
            }
            rb.applyCentralForce(ToBt(r.m_Force));
            rb.applyTorque(ToBt(r.m_Torque));
            // Impulses change the velocity at once, while forces wait for the step. The velocity
            // recorded below therefore includes impulses: 10 on a mass of 2 adds 5 along a free
            // axis.
            rb.applyCentralImpulse(ToBt(r.m_Impulse));
            rb.applyTorqueImpulse(ToBt(r.m_AngularImpulse));
            body->stepVelocity = Velocity(*body);
        }
        body->startPose = start;
        body->startTransform = rb.getWorldTransform();
        // Kinematic bodies are cleared too, so forces do not pile up until the body turns dynamic.
        r.m_Force = r.m_Torque = r.m_Impulse = r.m_AngularImpulse = glm::vec3(0.0f);
        r.m_HasMovePosition = r.m_HasMoveRotation = false;
    }
}

// Corrects frozen axes in Bullet first, then copies poses to the Transforms, so the scene sees
// only the corrected poses.
void Simulation::FinishBodies(float)
{
    const RigidbodyConstraints positionBits[3] = {RigidbodyConstraints::FreezePositionX,
                                                  RigidbodyConstraints::FreezePositionY,
                                                  RigidbodyConstraints::FreezePositionZ};
    for (auto& [id, body] : m_Bodies)
    {
        btRigidBody& rb = *body->rb;
        if (!body->kinematicBuilt && body->rigidbody->m_Constraints != RigidbodyConstraints::None)
        {
            // Hold frozen axes exactly where they were, whatever the solver's corrections did.
            RigidbodyConstraints c = body->rigidbody->m_Constraints;
            btTransform t = rb.getWorldTransform();
            btVector3 v = rb.getLinearVelocity();
            btVector3 origin = t.getOrigin();
            for (int axis = 0; axis < 3; ++axis)
                if (HasAny(c, positionBits[axis]))
                {
                    origin[axis] = body->startTransform.getOrigin()[axis];
                    // The leftover velocity would otherwise carry the body along the frozen axis
                    // again.
                    v[axis] = 0;
                }
            t.setOrigin(origin);
            // Holds the orientation only if all bits of FreezeRotation are set; a partial set does
            // not enter here.
            if ((c & RigidbodyConstraints::FreezeRotation) == RigidbodyConstraints::FreezeRotation)
            {
                t.setBasis(body->startTransform.getBasis());
                rb.setAngularVelocity(btVector3(0, 0, 0));
            }
            rb.setWorldTransform(t);
            rb.setInterpolationWorldTransform(t);
            rb.setLinearVelocity(v);
        }
    }

    // Write poses back, outer bodies first: a body below another keeps its own world pose
    // when the outer one moves (a kinematic one follows its parent instead).
    std::vector<std::pair<int, BodyObject*>> order;
    order.reserve(m_Bodies.size());
    for (auto& [id, body] : m_Bodies)
    {
        int depth = 0;
        // Depth is the number of bodies of this simulation above this one, not the number of
        // parents: two plain parents give 0.
        for (Transform* t = body->rigidbody->transform().parent(); t; t = t->parent())
            for (Rigidbody* outer : t->gameObject().GetComponents<Rigidbody>())
                if (outer->m_Body && outer->m_Sim == this)
                    ++depth;
        order.emplace_back(depth, body.get());
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto [depth, body] : order)
    {
        Pose pose = BodyPose(*body);
        Transform& t = body->rigidbody->transform();
        if (depth == 0)
        {
            if (pose == body->lastPose)
                continue;
        }
        else
        {
            if (body->kinematicBuilt && !body->moved)
                continue; // picked up from its Transform next step
            // Compared with the Transform itself, not with lastPose: writing an outer body may
            // just have dragged this Transform along, so it can be wrong even though the body
            // stayed still.
            if (pose == Pose{t.position(), t.rotation()})
                continue;
        }
        t.SetPositionAndRotation(pose.position, pose.rotation);
        body->lastPose = Pose{t.position(), t.rotation()};
    }
}

void Simulation::FollowTriggers()
{
    for (ColliderProxy* proxy : Owners())
    {
        if (!proxy->body)
            continue;
        Pose pose = ColliderWorldPose(*proxy);
        if (pose == proxy->lastPose)
            continue;
        proxy->own->object->setWorldTransform(pose.ToBt());
        proxy->own->object->setInterpolationWorldTransform(pose.ToBt());
        proxy->lastPose = pose;
        // An object outside the world has no broadphase entry to update.
        if (proxy->own->inWorld)
            m_Dynamics->updateSingleAabb(proxy->own->object.get());
    }
}

ColliderProxy* Simulation::ProxyOf(const btCollisionObject* object, int childIndex) const
{
    auto* sim = object ? static_cast<SimObject*>(object->getUserPointer()) : nullptr;
    if (!sim)
        return nullptr;
    // Static and trigger objects stand for one collider, so the child index does not matter.
    if (sim->kind != ObjectKind::Body)
        return sim->proxy;
    const auto& children = sim->body->children;
    // An index outside the list, such as -1 for an object without a compound, is only clear when
    // the body has a single child; with three children the answer is null.
    if (childIndex < 0 || childIndex >= static_cast<int>(children.size()))
        return children.size() == 1 ? children[0] : nullptr;
    return children[static_cast<size_t>(childIndex)];
}

void Simulation::FindTriggers(std::map<PairKey, TouchState>& inside)
{
    struct Inside final : btCollisionWorld::ContactResultCallback
    {
        const btCollisionObject* ghost = nullptr;
        const Simulation* sim = nullptr;
        std::vector<ColliderProxy*> found;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override
        {
            if (cp.getDistance() > 0)
                return 0;
            bool firstIsGhost = w0->getCollisionObject() == ghost;
            const btCollisionObjectWrapper* other = firstIsGhost ? w1 : w0;
            ColliderProxy* proxy = ProxyOfShape(other->getCollisionShape());
            if (!proxy)
                proxy = sim->ProxyOf(other->getCollisionObject(), firstIsGhost ? index1 : index0);
            if (proxy && std::find(found.begin(), found.end(), proxy) == found.end())
                found.push_back(proxy);
            return 0;
        }
    };
    for (ColliderProxy* proxy : Owners())
    {
        if (proxy->own->kind != ObjectKind::Trigger || !proxy->own->inWorld)
            continue;
        auto* ghost = static_cast<btGhostObject*>(proxy->own->object.get());
        std::vector<btCollisionObject*> others;
        // The ghost's list holds objects whose boxes overlap its own; the pair test below decides
        // whether the shapes do.
        for (int i = 0; i < ghost->getNumOverlappingObjects(); ++i)
            others.push_back(ghost->getOverlappingObject(i));
        for (btCollisionObject* other : others)
        {
            Inside cb;
            cb.ghost = ghost;
            cb.sim = this;
            m_Dynamics->contactPairTest(ghost, other, cb);
            for (ColliderProxy* o : cb.found)
            {
                // Checked per collider, because the object-level layers of a body are the union of
                // its children's and may admit a child that should be ignored.
                if (o == proxy || !ShapesMayCollide(*proxy, *o))
                    continue;
                PairKey key = PairKey::Of(proxy->id, o->id);
                // Two overlapping triggers find each other from both sides; the ordered key keeps
                // one entry.
                if (!inside.count(key))
                {
                    Collider* low = key.low == proxy->id ? proxy->collider : o->collider;
                    Collider* high = low == proxy->collider ? o->collider : proxy->collider;
                    inside[key] = TouchState{Ref<Collider>(low), Ref<Collider>(high)};
                }
            }
        }
    }
}

// Catches triggers that a kinematic body jumped across within one step. A small body moved from x
// = 0 to x = 10 overlaps a thin trigger at x = 5 at neither end, yet the sweep finds it. The pair
// counts as inside for this step, so an enter is sent now if it is new, and an exit follows in the
// next step if they do not touch then.
void Simulation::SweepKinematicMoves(std::map<PairKey, TouchState>& inside)
{
    struct Swept final : btCollisionWorld::ConvexResultCallback
    {
        const Simulation* sim = nullptr;
        const SimObject* mover = nullptr;
        std::vector<ColliderProxy*> found;
        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            auto* s = object ? static_cast<SimObject*>(object->getUserPointer()) : nullptr;
            return s && s->kind == ObjectKind::Trigger && sim->ObjectsMayPair(*mover, *s);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override
        {
            // Index 0 will do, since only triggers pass needsCollision and ProxyOf ignores the
            // index for them.
            ColliderProxy* proxy = sim->ProxyOf(r.m_hitCollisionObject, 0);
            if (proxy && std::find(found.begin(), found.end(), proxy) == found.end())
                found.push_back(proxy);
            // Left unchanged so the sweep also reports triggers behind the first one.
            return m_closestHitFraction;
        }
    };
    for (auto& [id, body] : m_Bodies)
    {
        if (!body->moved || !body->sim.inWorld)
            continue;
        Pose end = BodyPose(*body);
        if (end.position == body->startPose.position)
            continue;
        for (ColliderProxy* child : body->children)
        {
            auto* convex = dynamic_cast<btConvexShape*>(child->shape.get());
            if (!convex)
                continue;
            Swept cb;
            cb.sim = this;
            cb.mover = &body->sim;
            // The lastPose of a solid child is relative to its body, so multiplying by the body's
            // pose gives the world pose at each end.
            m_Dynamics->convexSweepTest(convex, (body->startPose * child->lastPose).ToBt(),
                                        (end * child->lastPose).ToBt(), cb);
            for (ColliderProxy* trigger : cb.found)
            {
                if (!ShapesMayCollide(*child, *trigger))
                    continue;
                PairKey key = PairKey::Of(child->id, trigger->id);
                if (inside.count(key))
                    continue;
                Collider* low = key.low == child->id ? child->collider : trigger->collider;
                Collider* high = low == child->collider ? trigger->collider : child->collider;
                inside[key] = TouchState{Ref<Collider>(low), Ref<Collider>(high)};
            }
        }
    }
}

// Merges all contact points into one event per collider pair and reports those pairs that did not
// touch after the previous step.
void Simulation::FindCollisions(std::vector<CollisionEvent>& events)
{
    std::map<PairKey, CollisionEvent> current;
    m_ContactCount = 0;
    int count = m_Dispatcher->getNumManifolds();
    for (int m = 0; m < count; ++m)
    {
        btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(m);
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        for (int i = 0; i < manifold->getNumContacts(); ++i)
        {
            const btManifoldPoint& p = manifold->getContactPoint(i);
            // A point with a gap still counts if the solver applied an impulse there: a gap of
            // 0.01 with impulse 0 is skipped, with impulse 2 it is a contact.
            if (p.getDistance() > 0 && p.getAppliedImpulse() <= 0)
                continue; // near, not touching
            ColliderProxy* pa = ProxyOf(a, p.m_index0);
            ColliderProxy* pb = ProxyOf(b, p.m_index1);
            if (!pa || !pb || pa == pb)
                continue;
            ++m_ContactCount;
            PairKey key = PairKey::Of(pa->id, pb->id);
            bool aIsLow = pa->id == key.low;
            ColliderProxy* low = aIsLow ? pa : pb;
            ColliderProxy* high = aIsLow ? pb : pa;
            auto [it, added] = current.try_emplace(key);
            CollisionEvent& ev = it->second;
            if (added)
            {
                ev.low = Ref<Collider>(low->collider);
                ev.high = Ref<Collider>(high->collider);
                // Velocities from before the solver ran; by now the impact may already have
                // changed the bodies' current ones.
                ev.velocityLow = low->body ? low->body->stepVelocity : glm::vec3(0.0f);
                ev.velocityHigh = high->body ? high->body->stepVelocity : glm::vec3(0.0f);
            }
            // Bullet's normal on B points from B toward A.
            glm::vec3 normalOnB = ToGlm(p.m_normalWorldOnB);
            ContactData d;
            d.pointLow = ToGlm(aIsLow ? p.getPositionWorldOnA() : p.getPositionWorldOnB());
            d.pointHigh = ToGlm(aIsLow ? p.getPositionWorldOnB() : p.getPositionWorldOnA());
            d.normalTowardLow = aIsLow ? normalOnB : -normalOnB;
            d.separation = p.getDistance();
            d.impulse = p.getAppliedImpulse();
            ev.contacts.push_back(d);
        }
    }
    std::set<PairKey> touching;
    for (auto& [key, ev] : current)
    {
        touching.insert(key);
        // A pair that keeps touching stays in the set but sends nothing.
        if (!m_Touching.count(key))
            events.push_back(std::move(ev));
    }
    m_Touching = std::move(touching);
}

// Forgets a collider's pairs silently: no exit event comes from them, and if the collider touches
// again the pair counts as new.
void Simulation::DropPairsOf(uint64_t id)
{
    std::erase_if(m_Inside,
                  [id](const auto& entry) { return entry.first.low == id || entry.first.high == id; });
    std::erase_if(m_Touching, [id](const PairKey& k) { return k.low == id || k.high == id; });
}

void Simulation::Deliver(std::vector<TriggerEvent>& triggers, std::vector<CollisionEvent>& collisions)
{
    for (TriggerEvent& ev : triggers)
    {
        Collider* low = ev.low.Get();
        Collider* high = ev.high.Get();
        if (!low || !high)
            continue;
        for (auto [receiver, other] : {std::pair{low, high}, std::pair{high, low}})
        {
            Ref<Collider> otherRef(other);
            if (ev.enter)
                SendToReceivers(
                    *receiver,
                    [&](Component& c)
                    {
                        // Checked for each component, since an earlier handler may have destroyed
                        // the other collider.
                        if (Collider* o = otherRef.Get())
                            c.OnTriggerEnter(*o);
                    },
                    "OnTriggerEnter");
            else
                SendToReceivers(
                    *receiver,
                    [&](Component& c)
                    {
                        if (Collider* o = otherRef.Get())
                            c.OnTriggerExit(*o);
                    },
                    "OnTriggerExit");
        }
    }
    for (CollisionEvent& ev : collisions)
    {
        for (bool lowReceives : {true, false})
        {
            // Looked up afresh for each side, so a collider destroyed by the first side's handlers
            // ends the delivery of this event.
            Collider* receiver = (lowReceives ? ev.low : ev.high).Get();
            Collider* other = (lowReceives ? ev.high : ev.low).Get();
            if (!receiver || !other)
                continue;
            Collision collision;
            collision.collider = other;
            collision.rigidbody = other->attachedRigidbody();
            collision.gameObject = &other->gameObject();
            collision.transform =
                collision.rigidbody ? &collision.rigidbody->transform() : &other->transform();
            glm::vec3 vReceiver = lowReceives ? ev.velocityLow : ev.velocityHigh;
            glm::vec3 vOther = lowReceives ? ev.velocityHigh : ev.velocityLow;
            // Velocity of the other as seen by the receiver: 3 for the receiver and -2 for the
            // other along an axis give -5, and 5 when the roles swap.
            collision.relativeVelocity = vOther - vReceiver;
            for (const ContactData& d : ev.contacts)
            {
                ContactPoint cp;
                cp.normal = lowReceives ? d.normalTowardLow : -d.normalTowardLow;
                cp.point = (d.pointLow + d.pointHigh) * 0.5f;
                cp.separation = d.separation;
                cp.thisCollider = receiver;
                cp.otherCollider = other;
                // Sums to the push on the receiver: four contacts of impulse 2 with an upward
                // normal give 8 upward.
                collision.impulse += cp.normal * d.impulse;
                collision.contacts.push_back(cp);
            }
            SendToReceivers(
                *receiver, [&](Component& c) { c.OnCollisionEnter(collision); }, "OnCollisionEnter");
        }
    }
}
} // namespace Engine::Physics::Detail
