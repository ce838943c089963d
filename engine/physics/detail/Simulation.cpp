/*
 * Mirrors the engine's colliders, rigid bodies and joints into a Bullet world. Registration
 * creates a record for each and marks it; FlushChanges later rebuilds what is marked, and
 * SyncTransforms copies moved Transforms across before it flushes. A solid collider under a body
 * becomes part of that body's shape, while other colliders own a static or trigger object.
 * Components point back at their records, so removal clears those pointers before freeing the
 * records. The layer matrix filters both whole objects and single shapes, and ignored pairs are
 * checked per shape.
 */
#include "physics/detail/Simulation.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "physics/Collision.h"
#include "physics/ConstantForce.h"
#include "physics/Joint.h"
#include "physics/Rigidbody.h"
#include "physics/SpringJoint.h"
#include "scene/Content.h"
#include "scene/GameObject.h"
#include "scene/Layers.h"
#include "scene/World.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace Engine::Physics::Detail
{
namespace
{
// Given to bodies, statics and triggers alike. Bullet by default multiplies the friction of both
// sides, so two of these meet at 0.36.
constexpr float kFriction = 0.6f;
// Bullet treats a mass of 0 as immovable, so an unusable mass on a dynamic body is raised to this
// floor.
constexpr float kMinimumMass = 1e-7f;

// Bullet's damping is a per-second fraction; drag here removes drag * dt of the velocity per step.
float DampingFor(float drag, float dt)
{
    if (drag <= 0 || dt <= 0)
        return 0;
    // Bullet scales velocity by (1 - damping)^dt, so the wanted factor is raised to 1/dt to cancel
    // that. With drag 1 and dt 0.02, perStep is 0.98, 0.98^50 is about 0.364 and the damping about
    // 0.636; Bullet's 0.364^0.02 then gives 0.98 back.
    float perStep = 1.0f - drag * dt;
    // Drag 60 at dt 0.02 would remove 1.2 times the velocity. Full damping stops the body instead,
    // and pow is kept from a negative base.
    if (perStep <= 0)
        return 1;
    return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

bool ChildShapesMayCollide(const btCollisionShape* a, const btCollisionShape* b)
{
    auto* pa = static_cast<const ColliderProxy*>(a->getUserPointer());
    auto* pb = static_cast<const ColliderProxy*>(b->getUserPointer());
    // Compounds and the empty placeholder shape carry no proxy. They pass here, and a compound's
    // children are then tested one by one.
    if (!pa || !pb || pa->sim != pb->sim)
        return true;
    return pa->sim->ShapesMayCollide(*pa, *pb);
}

// Ghost pairs are decided by contactPairTest, so the step computes no manifolds for them.
// (Filtered here, not in needsCollision: some algorithms only make a manifold when that agrees.)
// Two objects that use their one shape directly get the per-shape filter here; compounds get it
// from Bullet's child callbacks.
void SkipGhostsNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                            const btDispatcherInfo& info)
{
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (a->getInternalType() == btCollisionObject::CO_GHOST_OBJECT ||
        b->getInternalType() == btCollisionObject::CO_GHOST_OBJECT)
        return;
    if (!ChildShapesMayCollide(a->getCollisionShape(), b->getCollisionShape()))
        return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// The inertia Bullet gives a compound (that of its bounding box), so a body keeps its handling
// whether or not its one shape is wrapped.
btVector3 BoxInertia(const btCollisionShape& shape, float mass)
{
    // The box formula is mass / 12 times the sum of the squares of the other two sides. A 1 x 1 x
    // 1 box of mass 12 gets an inertia of 2 on each axis.
    btVector3 low, high;
    shape.getAabb(btTransform::getIdentity(), low, high);
    btVector3 l = high - low;
    return btVector3(l.y() * l.y() + l.z() * l.z(), l.x() * l.x() + l.z() * l.z(),
                     l.x() * l.x() + l.y() * l.y()) *
           (mass / 12.0f);
}

// Bullet asks this when two bounding boxes start to overlap and keeps an accepted pair while they
// go on overlapping. A later change of layers or kind therefore has no effect on that pair until
// Refilter puts the object through the broadphase again. Objects without a SimObject are let
// through.
class PairFilter final : public btOverlapFilterCallback
{
public:
    explicit PairFilter(const Simulation& sim) : m_Sim(sim) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
    {
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        auto* s0 = o0 ? static_cast<SimObject*>(o0->getUserPointer()) : nullptr;
        auto* s1 = o1 ? static_cast<SimObject*>(o1->getUserPointer()) : nullptr;
        if (!s0 || !s1)
            return true;
        return m_Sim.ObjectsMayPair(*s0, *s1);
    }

private:
    const Simulation& m_Sim;
};
} // namespace

// ---- setup ----

Simulation::Simulation()
{
    // One 32-bit row per layer with every bit set, so all layers collide until a file or a call
    // says otherwise.
    m_LayerCollides.fill(0xFFFFFFFFu);
    // The dispatcher and the world keep raw pointers to the parts passed to them, so the order of
    // creation matters and the world has to be destroyed before those parts.
    m_Config = std::make_unique<btDefaultCollisionConfiguration>();
    m_Dispatcher = std::make_unique<btCollisionDispatcher>(m_Config.get());
    m_Dispatcher->setNearCallback(&SkipGhostsNearCallback);
    m_Broadphase = std::make_unique<btDbvtBroadphase>();
    m_Solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_Dynamics = std::make_unique<btDiscreteDynamicsWorld>(m_Dispatcher.get(), m_Broadphase.get(),
                                                           m_Solver.get(), m_Config.get());
    m_Dynamics->setGravity(ToBt(m_Gravity));
    m_Dynamics->setForceUpdateAllAabbs(false); // static objects update their boxes when moved
    m_PairFilter = std::make_unique<PairFilter>(*this);
    // This replaces Bullet's own group and mask test, which is why AddToWorld can pass the same
    // group and mask for every object.
    m_Dynamics->getPairCache()->setOverlapFilterCallback(m_PairFilter.get());
    m_GhostPairs = std::make_unique<btGhostPairCallback>();
    // Without this callback Bullet does not fill a ghost object's list of overlaps, and triggers
    // are ghost objects.
    m_Dynamics->getPairCache()->setInternalGhostPairCallback(m_GhostPairs.get());
    // Process-wide hooks; they defer to the simulation that owns each shape.
    gCompoundChildShapePairCallback = &ChildShapesMayCollide;
    gCompoundCompoundChildShapePairCallback = &ChildShapesMayCollide;
}

Simulation::~Simulation()
{
    // The handler captured this, so it must be unsubscribed before the simulation goes.
    if (m_World)
        m_World->layerChanged.Remove(m_LayerHandle);
    // Joints come first, because a Bullet constraint refers to its bodies and must leave the world
    // before they do.
    for (auto& [id, joint] : m_Joints)
    {
        BreakJoint(*joint);
        joint->joint->m_State = nullptr;
        joint->joint->m_Sim = nullptr;
    }
    // Components can outlive the simulation. Clearing their pointers lets a later disable see that
    // there is nothing to remove.
    for (auto& [id, proxy] : m_Proxies)
    {
        if (proxy->own)
            RemoveFromWorld(*proxy->own);
        proxy->collider->m_Proxy = nullptr;
        proxy->collider->m_Sim = nullptr;
    }
    for (auto& [id, body] : m_Bodies)
    {
        RemoveFromWorld(body->sim);
        body->rigidbody->m_Body = nullptr;
        body->rigidbody->m_Sim = nullptr;
    }
    m_Joints.clear();
    m_Bodies.clear();
    m_Proxies.clear();
    // Reset by hand so the world goes while the dispatcher, broadphase and solver it points to
    // still exist.
    m_Dynamics.reset();
}

void Simulation::Bind(World& world)
{
    // A repeated call does nothing, which keeps the layer handler from being added twice.
    if (m_World)
        return;
    m_World = &world;
    m_LayerHandle = world.layerChanged.Add([this](GameObject& object) { OnLayerChanged(object); });
    std::filesystem::path file = world.content().root() / "layers.json";
    // The file is optional; without it the matrix keeps every layer colliding.
    if (!std::filesystem::exists(file))
        return;
    try
    {
        LoadCollisionMatrix(Content::LoadJson(file), file.string());
    }
    catch (const ContentError& e)
    {
        // A bad file is logged and the world carries on. Pairs read before the bad entry stay
        // ignored.
        Log::Error(e.what());
    }
}

void Simulation::SetGravity(const glm::vec3& g)
{
    m_Gravity = g;
    m_Dynamics->setGravity(ToBt(g));
    // Bodies carry BT_DISABLE_WORLD_GRAVITY, so the world's value does not reach them. Each one
    // gets its gravity from ApplyBodySettings at the next flush, where useGravity is also weighed.
    for (auto& [id, body] : m_Bodies)
        body->settingsDirty = true;
    m_Pending = true;
}

// ---- layers and ignored pairs ----

void Simulation::IgnoreLayerCollision(int a, int b, bool ignore)
{
    // The error names layerA if it is out of range, even when both are, and layerB otherwise.
    if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount)
        throw ArgumentError(a < 0 || a >= Layers::kCount ? "layerA" : "layerB",
                            "[physics] layers are 0..31, got " + std::to_string(a) + " and " +
                                std::to_string(b));
    // Both rows change together to keep the matrix symmetric: ignoring 3 and 5 clears bit 5 of row
    // 3 and bit 3 of row 5. ShapesMayCollide and ObjectsMayPair read only one side and rely on
    // this.
    uint32_t bitA = 1u << a, bitB = 1u << b;
    if (ignore)
    {
        m_LayerCollides[a] &= ~bitB;
        m_LayerCollides[b] &= ~bitA;
    }
    else
    {
        m_LayerCollides[a] |= bitB;
        m_LayerCollides[b] |= bitA;
    }
    // The masks stored on each object were computed from the old matrix, and so were the pairs
    // Bullet has already accepted, so every object is filtered again.
    for (auto& [id, proxy] : m_Proxies)
        if (proxy->own)
            Refilter(*proxy->own);
    for (auto& [id, body] : m_Bodies)
        Refilter(body->sim);
}

bool Simulation::GetIgnoreLayerCollision(int a, int b) const
{
    // An out-of-range layer reads as not ignored, whereas setting one throws.
    if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount)
        return false;
    return (m_LayerCollides[a] & (1u << b)) == 0;
}

void Simulation::LoadCollisionMatrix(const Json& document, const std::string& file)
{
    auto section = document.find("collisions");
    if (section == document.end())
        return;
    if (!section->is_object())
        throw ContentError(file, "collisions",
                           "expected an object like {\"ignore\": [[\"LayerA\", \"LayerB\"]]}");
    auto ignore = section->find("ignore");
    if (ignore == section->end())
        return;
    if (!ignore->is_array())
        throw ContentError(file, "collisions.ignore", "expected a list of layer-name pairs");
    for (size_t i = 0; i < ignore->size(); ++i)
    {
        const Json& pair = (*ignore)[i];
        std::string field = "collisions.ignore[" + std::to_string(i) + "]";
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
            throw ContentError(file, field,
                               "expected a pair of layer names like [\"LayerA\", \"LayerB\"], got " +
                                   pair.dump());
        // Both names are resolved before the matrix is touched, so an entry is applied whole or
        // not at all. Entries only add ignored pairs; pairs ignored earlier are not reset.
        int layers[2];
        for (int k = 0; k < 2; ++k)
        {
            std::string name = pair[static_cast<size_t>(k)].get<std::string>();
            layers[k] = Layers::NameToLayer(name);
            if (layers[k] < 0)
                throw ContentError(file, field,
                                   "unknown layer '" + name + "'; name it under \"layers\" first");
        }
        IgnoreLayerCollision(layers[0], layers[1], true);
    }
}

void Simulation::IgnoreCollision(Collider& a, Collider& b, bool ignore)
{
    PairKey key = PairKey::Of(a.instanceId(), b.instanceId());
    // The insert and erase results tell whether the set really changed, so repeating a call leaves
    // the cached contacts alone.
    bool changed = ignore ? m_IgnoredPairs.insert(key).second : m_IgnoredPairs.erase(key) > 0;
    if (!changed)
        return;
    // Drop cached contacts between the two so the change holds from the next step.
    for (Collider* c : {&a, &b})
    {
        ColliderProxy* proxy = c->m_Proxy;
        if (!proxy || proxy->sim != this)
            continue;
        // A static or a trigger has its own object, and a solid child is represented by its
        // body's. The result is null while neither exists.
        SimObject* object = proxy->own ? proxy->own.get() : proxy->body ? &proxy->body->sim : nullptr;
        // This clears the object's cached contacts with everything it touches, not just with the
        // other collider; Bullet works the rest out again in the next step.
        if (object && object->inWorld && object->object->getBroadphaseHandle())
            m_Dynamics->getPairCache()->cleanProxyFromPairs(object->object->getBroadphaseHandle(),
                                                            m_Dispatcher.get());
    }
}

bool Simulation::GetIgnoreCollision(const Collider& a, const Collider& b) const
{
    return m_IgnoredPairs.count(PairKey::Of(a.instanceId(), b.instanceId())) != 0;
}

bool Simulation::ShapesMayCollide(const ColliderProxy& a, const ColliderProxy& b) const
{
    int la = a.collider->gameObject().layer(), lb = b.collider->gameObject().layer();
    if ((m_LayerCollides[static_cast<size_t>(la)] & (1u << lb)) == 0)
        return false;
    // The null test matters: two statics both have a null body and must not count as parts of the
    // same one.
    if (a.body && a.body == b.body)
        return false;
    // The empty check spares a lookup for each pair of shapes in worlds that ignore no pairs.
    return m_IgnoredPairs.empty() || m_IgnoredPairs.count(PairKey::Of(a.id, b.id)) == 0;
}

bool Simulation::ObjectsMayPair(const SimObject& a, const SimObject& b) const
{
    if (a.body && a.body == b.body)
        return false; // a body and the triggers riding on it
    bool aTrigger = a.kind == ObjectKind::Trigger, bTrigger = b.kind == ObjectKind::Trigger;
    if (aTrigger || bTrigger)
    {
        if (!a.body && !b.body)
            return false; // trigger events need a body on one side
    }
    else
    {
        // Uses kinematicBuilt, not the authored flag, so the filter agrees with what the Bullet
        // body is at this moment.
        bool aDynamic = a.kind == ObjectKind::Body && !a.body->kinematicBuilt;
        bool bDynamic = b.kind == ObjectKind::Body && !b.body->kinematicBuilt;
        // At least one side has to be dynamic, which drops static with kinematic and kinematic
        // with kinematic.
        if (!aDynamic && !bDynamic)
            return false;
    }
    // A coarse test on the union of all child layers. If a body has shapes on layers 3 and 5 and
    // only 5 collides with 8, the body still pairs with an object on 8, and ShapesMayCollide then
    // rejects the shape on 3.
    return (a.collidesWith & b.layers) != 0;
}

void Simulation::RefreshLayers(SimObject& object, const std::vector<ColliderProxy*>& children)
{
    // An object without children ends up with both masks 0 and so pairs with nothing.
    object.layers = 0;
    object.collidesWith = 0;
    for (ColliderProxy* child : children)
    {
        int layer = child->collider->gameObject().layer();
        object.layers |= 1u << layer;
        object.collidesWith |= m_LayerCollides[static_cast<size_t>(layer)];
    }
}

void Simulation::Refilter(SimObject& object)
{
    if (object.kind == ObjectKind::Body)
        RefreshLayers(object, object.body->children);
    else
        RefreshLayers(object, {object.proxy});
    if (object.inWorld)
    {
        // Removing and adding again discards the broadphase pairs, so PairFilter is asked anew
        // with the fresh masks. An object outside the world only has its masks updated.
        RemoveFromWorld(object);
        AddToWorld(object);
    }
}

void Simulation::OnLayerChanged(GameObject& go)
{
    // Several colliders on one GameObject can share a body, so the objects are collected without
    // repeats and each is filtered once.
    std::vector<SimObject*> objects;
    for (auto& [id, proxy] : m_Proxies)
    {
        if (&proxy->collider->gameObject() != &go)
            continue;
        SimObject* object = proxy->own ? proxy->own.get() : proxy->body ? &proxy->body->sim : nullptr;
        if (object && std::find(objects.begin(), objects.end(), object) == objects.end())
            objects.push_back(object);
    }
    for (SimObject* object : objects)
        Refilter(*object);
}

// ---- registration ----

void Simulation::AddToWorld(SimObject& object)
{
    // The inWorld flag lets callers add or remove without asking first; a second call does
    // nothing.
    if (object.inWorld)
        return;
    // Bodies must go in through addRigidBody, or Bullet would collide with them but not move them.
    if (object.kind == ObjectKind::Body)
        m_Dynamics->addRigidBody(static_cast<btRigidBody*>(object.object.get()), 1, -1);
    else
        m_Dynamics->addCollisionObject(object.object.get(), 1, -1);
    object.inWorld = true;
}

void Simulation::RemoveFromWorld(SimObject& object)
{
    if (!object.inWorld)
        return;
    if (object.kind == ObjectKind::Body)
        m_Dynamics->removeRigidBody(static_cast<btRigidBody*>(object.object.get()));
    else
        m_Dynamics->removeCollisionObject(object.object.get());
    object.inWorld = false;
}

BodyObject* Simulation::NearestBody(const Collider& collider) const
{
    // Starts at the collider's own object, so a body there wins over one on a parent. Bodies not
    // registered here are passed over and the search goes on upwards.
    for (Transform* t = &collider.transform(); t; t = t->parent())
        for (Rigidbody* body : t->gameObject().GetComponents<Rigidbody>())
            if (body->m_Body && body->m_Sim == this)
                return body->m_Body;
    return nullptr;
}

void Simulation::AddCollider(Collider& collider)
{
    if (collider.m_Proxy)
        return;
    auto proxy = std::make_unique<ColliderProxy>();
    proxy->sim = this;
    proxy->collider = &collider;
    proxy->id = collider.instanceId();
    // The record lives on the heap, so this reference and the collider's pointer stay valid when
    // the unique_ptr moves into the map.
    ColliderProxy& ref = *proxy;
    collider.m_Proxy = &ref;
    collider.m_Sim = this;
    m_Proxies[ref.id] = std::move(proxy);
    m_OwnersDirty = true;
    // There is no old shape on this first build, so nothing is rebuilt yet. Attach then only marks
    // the owner, and the Bullet object is made or updated in FlushChanges.
    BuildShape(ref);
    Attach(ref);
}

void Simulation::RemoveCollider(Collider& collider)
{
    ColliderProxy* proxy = collider.m_Proxy;
    if (!proxy || proxy->sim != this)
        return;
    DropPairsOf(proxy->id);
    BodyObject* body = proxy->body;
    // Asked before Detach, which takes the proxy out of the list. A trigger riding on a body has
    // proxy->body set but is not a child, so its body needs no rebuild.
    bool wasChild =
        body && std::find(body->children.begin(), body->children.end(), proxy) != body->children.end();
    Detach(*proxy);
    if (wasChild)
        RebuildBody(*body); // the compound must not keep the shape about to be freed
    collider.m_Proxy = nullptr;
    m_Proxies.erase(proxy->id);
    m_OwnersDirty = true;
}

void Simulation::ForgetCollider(Collider& collider)
{
    uint64_t id = collider.instanceId();
    // Ignored pairs are keyed by instance id and outlast RemoveCollider, so they survive a
    // collider leaving and returning. Only this call drops them wholesale for one collider.
    std::erase_if(m_IgnoredPairs, [id](const PairKey& k) { return k.low == id || k.high == id; });
}

void Simulation::ColliderChanged(Collider& collider)
{
    if (ColliderProxy* proxy = collider.m_Proxy)
    {
        // Only marks the shape, so several changes before the next flush cost one rebuild.
        proxy->shapeDirty = true;
        m_Pending = true;
    }
}

void Simulation::Attach(ColliderProxy& proxy)
{
    BodyObject* body = NearestBody(*proxy.collider);
    proxy.builtTrigger = proxy.collider->isTrigger();
    // A trigger records its body too, though it keeps its own object. ObjectsMayPair uses this to
    // keep the two apart and to count the trigger as having a body.
    proxy.body = body;
    if (!proxy.builtTrigger && body)
    {
        if (proxy.own)
        {
            // The collider may have been a static until now. Its own object has to go, or it would
            // collide twice: once alone and once as part of the body.
            RemoveFromWorld(*proxy.own);
            proxy.own.reset();
            m_OwnersDirty = true;
        }
        body->children.push_back(&proxy);
        body->shapeDirty = true;
    }
    else
        proxy.ownDirty = true;
    m_Pending = true;
}

// Changes the records only: the body's Bullet shape keeps the child until RebuildBody runs.
// Callers whose body lives on rebuild it straight away.
void Simulation::Detach(ColliderProxy& proxy)
{
    if (BodyObject* body = proxy.body)
    {
        auto it = std::find(body->children.begin(), body->children.end(), &proxy);
        if (it != body->children.end())
        {
            body->children.erase(it);
            body->shapeDirty = true;
            m_Pending = true;
        }
    }
    if (proxy.own)
    {
        // Bullet holds a raw pointer to the object, so it must leave the world before it is freed.
        RemoveFromWorld(*proxy.own);
        proxy.own.reset();
        m_OwnersDirty = true;
    }
    proxy.body = nullptr;
    proxy.childIndex = -1;
}

void Simulation::AddBody(Rigidbody& rigidbody)
{
    if (rigidbody.m_Body)
        return;
    auto body = std::make_unique<BodyObject>();
    body->rigidbody = &rigidbody;
    body->id = rigidbody.instanceId();
    body->emptyShape = std::make_unique<btEmptyShape>();
    // A Bullet body needs a shape from the start. The empty shape and the unit inertia stand in
    // until RebuildBody and ApplyBodySettings replace them.
    btRigidBody::btRigidBodyConstructionInfo info(rigidbody.m_Mass, nullptr, body->emptyShape.get(),
                                                  btVector3(1, 1, 1));
    info.m_friction = kFriction;
    auto rb = std::make_unique<btRigidBody>(info);
    // Without this flag addRigidBody would overwrite the body's gravity with the world's, and a
    // body with useGravity off would fall.
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    Pose pose{rigidbody.transform().position(), rigidbody.transform().rotation()};
    rb->setWorldTransform(pose.ToBt());
    rb->setInterpolationWorldTransform(pose.ToBt());
    // Velocities set before registration, or saved by RemoveBody, take effect here.
    rb->setLinearVelocity(ToBt(rigidbody.m_PendingVelocity));
    rb->setAngularVelocity(ToBt(rigidbody.m_PendingAngularVelocity));
    body->lastPose = pose;
    body->sim.kind = ObjectKind::Body;
    body->sim.body = body.get();
    rb->setUserPointer(&body->sim);
    body->rb = rb.get();
    body->sim.object = std::move(rb);
    BodyObject& ref = *body;
    // Must be set before the collider loop below, because NearestBody accepts only bodies whose
    // m_Body is set.
    rigidbody.m_Body = &ref;
    rigidbody.m_Sim = this;
    m_Bodies[ref.id] = std::move(body);
    m_Pending = true;

    // Colliders already registered below now belong to this body.
    for (Collider* c : rigidbody.gameObject().GetComponentsInChildren<Collider>())
    {
        ColliderProxy* proxy = c->m_Proxy;
        // Colliders not registered here, already attached, or closer to a deeper body are left
        // alone.
        if (!proxy || proxy->sim != this || proxy->body == &ref || NearestBody(*c) != &ref)
            continue;
        BodyObject* previous = proxy->body;
        bool wasChild = previous && std::find(previous->children.begin(), previous->children.end(), proxy) !=
                                        previous->children.end();
        Detach(*proxy);
        if (wasChild)
            RebuildBody(*previous);
        Attach(*proxy);
    }
}

void Simulation::RemoveBody(Rigidbody& rigidbody)
{
    BodyObject* body = rigidbody.m_Body;
    if (!body || rigidbody.m_Sim != this)
        return;
    // Done while the Bullet body still exists, since constraints refer to it and joint records
    // point at this BodyObject.
    ReleaseJointsOf(*body);
    RemoveFromWorld(body->sim);
    // Saved before the body is freed, so one that is disabled and enabled again keeps its motion.
    rigidbody.m_PendingVelocity = Velocity(*body);
    rigidbody.m_PendingAngularVelocity = AngularVelocity(*body);
    // From here NearestBody passes over this body, so the Attach calls below find a body higher up
    // or leave the collider as a static.
    rigidbody.m_Body = nullptr;
    std::vector<ColliderProxy*> children = std::move(body->children);
    body->children.clear();
    for (ColliderProxy* child : children)
    {
        child->body = nullptr;
        child->childIndex = -1;
        Attach(*child);
    }
    // What still points at this body now are its triggers, which are not in the children list.
    // Detach drops their old objects, and Attach marks new ones with the new body.
    for (auto& [id, proxy] : m_Proxies)
        if (proxy->body == body)
        {
            Detach(*proxy);
            Attach(*proxy);
        }
    m_Bodies.erase(body->id);
}

void Simulation::BodyChanged(Rigidbody& rigidbody, bool rebuildShape)
{
    if (BodyObject* body = rigidbody.m_Body)
    {
        body->settingsDirty = true;
        // A change of kinematic state asks for this full rebuild; the other settings can be
        // applied to the body in place.
        if (rebuildShape)
            body->shapeDirty = true;
        m_Pending = true;
    }
}

void Simulation::AddConstantForce(ConstantForce& force)
{
    if (std::find(m_ConstantForces.begin(), m_ConstantForces.end(), &force) == m_ConstantForces.end())
        m_ConstantForces.push_back(&force);
}

void Simulation::RemoveConstantForce(ConstantForce& force)
{
    std::erase(m_ConstantForces, &force);
}

void Simulation::AddJoint(Joint& joint)
{
    if (joint.m_State)
        return;
    auto state = std::make_unique<JointState>();
    state->joint = &joint;
    state->spring = dynamic_cast<SpringJoint*>(&joint) != nullptr;
    joint.m_State = state.get();
    // The joint is not formed here, since its bodies may not be registered yet. FlushChanges tries
    // once they can be looked up.
    m_Joints[joint.instanceId()] = std::move(state);
    m_Pending = true;
}

void Simulation::RemoveJoint(Joint& joint)
{
    auto it = m_Joints.find(joint.instanceId());
    if (it == m_Joints.end())
        return;
    BreakJoint(*it->second);
    joint.m_State = nullptr;
    m_Joints.erase(it);
}

void Simulation::JointChanged(Joint& joint)
{
    if (JointState* state = joint.m_State)
    {
        // Breaking clears formed, so the next flush forms the joint again with the new settings.
        BreakJoint(*state);
        m_Pending = true;
    }
}

// ---- building ----

void Simulation::BuildShape(ColliderProxy& proxy)
{
    const Collider& c = *proxy.collider;
    ColliderShape s = c.shape();
    // Mirrored objects have negative scale, and Bullet sizes have to be positive.
    glm::vec3 scale = glm::abs(c.transform().lossyScale());
    std::unique_ptr<btCollisionShape> shape;
    switch (s.kind)
    {
    case ColliderShape::Kind::Box:
    {
        // Bullet takes half sizes. The floor of 1e-4 keeps a flat or zero-sized box from
        // collapsing to nothing.
        glm::vec3 half = glm::max(s.size * scale * 0.5f, glm::vec3(1e-4f));
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        float smallest = std::min({half.x, half.y, half.z});
        // Bullet's usual margin of 0.04 is too thick for thin boxes, so it is limited to a fifth
        // of the smallest half size: 0.05 gives a margin of 0.01, while 1.0 keeps 0.04.
        box->setMargin(std::min(0.04f, smallest * 0.2f));
        shape = std::move(box);
        break;
    }
    case ColliderShape::Kind::Sphere:
        shape = std::make_unique<btSphereShape>(
            std::max(1e-4f, s.radius * std::max({scale.x, scale.y, scale.z})));
        break;
    case ColliderShape::Kind::Capsule:
    {
        int axis = s.direction;
        // The radius follows the larger scale of the two axes across the capsule; for axis 1 these
        // are 2 and 0.
        float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
        float radius = std::max(1e-4f, s.radius * across);
        // Bullet's capsule height leaves out the round caps. Height 2 with radius 0.5 gives a
        // cylinder of 1, and a height below twice the radius gives 0, which is a plain sphere.
        float cylinder = std::max(0.0f, s.height * scale[axis] - 2.0f * radius);
        if (axis == 0)
            shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
        else if (axis == 2)
            shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        else
            shape = std::make_unique<btCapsuleShape>(radius, cylinder);
        break;
    }
    }
    // The pair callbacks find the collider and its simulation from a bare shape through this
    // pointer.
    shape->setUserPointer(&proxy);
    proxy.builtShape = s;
    proxy.builtScale = scale;
    proxy.builtCenter = c.center();
    proxy.shapeDirty = false;
    // The owner still points at the old shape; rebuild it before the old one goes.
    std::unique_ptr<btCollisionShape> old = std::move(proxy.shape);
    proxy.shape = std::move(shape);
    if (old)
    {
        if (proxy.own)
            RebuildOwn(proxy);
        else if (proxy.body)
            RebuildBody(*proxy.body);
    }
}

Pose Simulation::ColliderWorldPose(const ColliderProxy& proxy) const
{
    const Transform& t = proxy.collider->transform();
    const glm::vec3& center = proxy.collider->center();
    return Pose{center == glm::vec3(0.0f) ? t.position() : t.TransformPoint(center), t.rotation()};
}

Pose Simulation::ChildPose(const ColliderProxy& proxy, const Pose& bodyPose) const
{
    const Collider& c = *proxy.collider;
    // A collider on the body's own object gets an exact identity rotation and scaled centre. Going
    // through the inverse pose would add rounding errors and defeat the exact test in RebuildBody.
    if (&c.gameObject() == &proxy.body->rigidbody->gameObject())
        return Pose{c.center() * c.transform().lossyScale(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
    return bodyPose.Inverse() * ColliderWorldPose(proxy);
}

void Simulation::RebuildOwn(ColliderProxy& proxy)
{
    ObjectKind kind = proxy.builtTrigger ? ObjectKind::Trigger : ObjectKind::Static;
    // Taken out before anything changes and added back at the end, so Bullet pairs it again under
    // its new body and layers.
    if (proxy.own)
        RemoveFromWorld(*proxy.own);
    // Triggers and statics use different Bullet classes, so a change of kind needs a new object;
    // otherwise the existing one is reused.
    if (!proxy.own || proxy.own->kind != kind)
    {
        proxy.own = std::make_unique<SimObject>();
        m_OwnersDirty = true;
        proxy.own->kind = kind;
        if (kind == ObjectKind::Trigger)
        {
            proxy.own->object = std::make_unique<btGhostObject>();
            proxy.own->object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
        else
        {
            proxy.own->object = std::make_unique<btCollisionObject>();
            proxy.own->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        }
        proxy.own->object->setFriction(kFriction);
        proxy.own->object->setUserPointer(proxy.own.get());
        proxy.own->proxy = &proxy;
    }
    SimObject& object = *proxy.own;
    object.body = proxy.body;
    object.object->setCollisionShape(proxy.shape.get());
    object.compound.reset();
    Pose pose = ColliderWorldPose(proxy);
    // Noted together with the pose, so SyncTransforms skips this object until its Transform
    // changes again.
    proxy.syncedRevision = proxy.collider->transform().revision();
    object.object->setWorldTransform(pose.ToBt());
    object.object->setInterpolationWorldTransform(pose.ToBt());
    // Statics are not simulated: their boxes are refreshed by hand when they move. Triggers stay
    // active, since Bullet's box-box test makes no contacts between two inactive objects.
    object.object->forceActivationState(kind == ObjectKind::Trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    proxy.lastPose = pose;
    proxy.childIndex = 0;
    RefreshLayers(object, {&proxy});
    AddToWorld(object);
    proxy.ownDirty = false;
}

void Simulation::RebuildBody(BodyObject& body)
{
    RemoveFromWorld(body.sim);
    // Sorting by id gives the same child order, and so the same shape indices, whatever order the
    // colliders were registered in.
    std::sort(body.children.begin(), body.children.end(),
              [](const ColliderProxy* a, const ColliderProxy* b) { return a->id < b->id; });
    Pose bodyPose = BodyPose(body);
    std::unique_ptr<btCompoundShape> compound;
    // A single collider on the body's own object with a zero centre needs no offset, so its shape
    // is used directly without the cost of a compound.
    if (body.children.size() == 1 && ChildPose(*body.children[0], bodyPose) == Pose{} &&
        &body.children[0]->collider->gameObject() == &body.rigidbody->gameObject())
    {
        ColliderProxy& child = *body.children[0];
        child.childIndex = 0;
        child.lastPose = Pose{};
        body.rb->setCollisionShape(child.shape.get());
    }
    else if (!body.children.empty())
    {
        compound = std::make_unique<btCompoundShape>(true, static_cast<int>(body.children.size()));
        for (size_t i = 0; i < body.children.size(); ++i)
        {
            ColliderProxy& child = *body.children[i];
            child.childIndex = static_cast<int>(i);
            Pose local = ChildPose(child, bodyPose);
            child.lastPose = local;
            compound->addChildShape(local.ToBt(), child.shape.get());
        }
        body.rb->setCollisionShape(compound.get());
    }
    else
        body.rb->setCollisionShape(body.emptyShape.get());
    // The previous compound is freed here, after the body has already been pointed at its new
    // shape.
    body.sim.compound = std::move(compound);
    body.shapeDirty = false;
    // Needs the new compound in place for the inertia. It and RefreshLayers must both run before
    // AddToWorld, because PairFilter reads the kinematic state and the layer masks as soon as
    // pairs form.
    ApplyBodySettings(body);
    RefreshLayers(body.sim, body.children);
    AddToWorld(body.sim);
}

void Simulation::ApplyBodySettings(BodyObject& body)
{
    const Rigidbody& r = *body.rigidbody;
    btRigidBody& rb = *body.rb;
    bool kinematic = r.m_IsKinematic;
    bool wasKinematic = body.kinematicBuilt;
    if (kinematic)
    {
        rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet expects kinematic bodies to have mass 0, so that contacts cannot push them.
        rb.setMassProps(0, btVector3(0, 0, 0));
    }
    else
    {
        rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        float mass = r.m_Mass;
        // The negated comparison also catches NaN. The warning below appears once per body, not at
        // each rebuild.
        if (!(mass >= kMinimumMass) || !std::isfinite(mass))
        {
            if (!body.warnedMass)
                Log::Warning("[physics] '" + r.gameObject().name() + "' has mass " +
                             std::to_string(r.m_Mass) + "; a dynamic body needs a positive mass, using " +
                             std::to_string(kMinimumMass));
            body.warnedMass = true;
            mass = kMinimumMass;
        }
        // Used as it stands for a body with no colliders, which has no shape to measure.
        btVector3 inertia(mass, mass, mass);
        if (body.sim.compound)
            body.sim.compound->calculateLocalInertia(mass, inertia);
        else if (!body.children.empty())
            inertia = BoxInertia(*body.children[0]->shape, mass);
        rb.setMassProps(mass, inertia);
    }
    rb.updateInertiaTensor();
    RigidbodyConstraints c = r.m_Constraints;
    // Gives 0 for a frozen axis and 1 for a free one, so FreezePositionY alone makes a linear
    // factor of (1, 0, 1).
    auto free = [c](RigidbodyConstraints bit) { return HasAny(c, bit) ? 0.0f : 1.0f; };
    btVector3 linear(free(RigidbodyConstraints::FreezePositionX), free(RigidbodyConstraints::FreezePositionY),
                     free(RigidbodyConstraints::FreezePositionZ));
    btVector3 angular(free(RigidbodyConstraints::FreezeRotationX),
                      free(RigidbodyConstraints::FreezeRotationY),
                      free(RigidbodyConstraints::FreezeRotationZ));
    rb.setLinearFactor(linear);
    rb.setAngularFactor(angular);
    // The factors limit later changes only, so speed already present on a newly frozen axis is
    // removed here.
    rb.setLinearVelocity(rb.getLinearVelocity() * linear);
    rb.setAngularVelocity(rb.getAngularVelocity() * angular);
    rb.setDamping(DampingFor(r.m_Drag, m_LastStep), DampingFor(r.m_AngularDrag, m_LastStep));
    rb.setGravity(r.m_UseGravity && !kinematic ? ToBt(m_Gravity) : btVector3(0, 0, 0));
    // Keeps Bullet from putting the body to sleep when it comes to rest.
    rb.forceActivationState(DISABLE_DEACTIVATION);
    body.kinematicBuilt = kinematic;
    body.settingsDirty = false;
    // ObjectsMayPair depends on the kinematic state, so existing pairs must be judged again.
    // During RebuildBody the body is out of the world, and only its masks are refreshed.
    if (wasKinematic != kinematic)
        Refilter(body.sim);
}

const std::vector<ColliderProxy*>& Simulation::Owners()
{
    // The list is cached, so code that creates or drops an own object has to set m_OwnersDirty, or
    // this would hand out a stale list.
    if (m_OwnersDirty)
    {
        m_OwnersDirty = false;
        m_Owners.clear();
        m_HasTriggers = false;
        for (auto& [id, proxy] : m_Proxies)
            if (proxy->own)
            {
                m_Owners.push_back(proxy.get());
                m_HasTriggers |= proxy->own->kind == ObjectKind::Trigger;
            }
    }
    return m_Owners;
}

bool Simulation::HasTriggers()
{
    // Called for its side effect of bringing m_HasTriggers up to date.
    Owners();
    return m_HasTriggers;
}

void Simulation::FlushChanges()
{
    // Repeats because the work can ask for more: Attach and Detach set m_Pending again. The flag
    // is cleared first so such requests are not lost.
    while (m_Pending)
    {
        m_Pending = false;
        for (auto& [id, proxy] : m_Proxies)
        {
            // Switching between trigger and solid moves the collider between its own object and
            // the body's shape, so it is detached and attached afresh before any shapes are
            // rebuilt.
            if (proxy->builtTrigger != proxy->collider->isTrigger())
            {
                BodyObject* body = proxy->body;
                bool wasChild = body && std::find(body->children.begin(), body->children.end(),
                                                  proxy.get()) != body->children.end();
                DropPairsOf(proxy->id);
                Detach(*proxy);
                if (wasChild)
                    RebuildBody(*body);
                Attach(*proxy);
            }
            if (proxy->shapeDirty)
                BuildShape(*proxy);
        }
        // Skips a solid collider that is now part of a body: it has no object of its own and must
        // not get one.
        for (auto& [id, proxy] : m_Proxies)
            if (proxy->ownDirty && (proxy->own || !proxy->body || proxy->builtTrigger))
                RebuildOwn(*proxy);
        for (auto& [id, body] : m_Bodies)
        {
            if (body->shapeDirty)
                RebuildBody(*body);
            else if (body->settingsDirty)
                ApplyBodySettings(*body);
        }
        // Joints come last because they read the poses of finished bodies. One that cannot form
        // yet does not set m_Pending, so the loop still ends.
        for (auto& [id, joint] : m_Joints)
            if (!joint->formed)
                FormJoint(*joint);
    }
}

void Simulation::SyncTransforms()
{
    for (auto& [id, body] : m_Bodies)
    {
        const Transform& t = body->rigidbody->transform();
        Pose pose{t.position(), t.rotation()};
        // lastPose is the pose both sides last agreed on, so any difference means that code moved
        // the Transform, and the body is teleported there.
        if (!(pose == body->lastPose))
        {
            body->rb->setWorldTransform(pose.ToBt());
            body->rb->setInterpolationWorldTransform(pose.ToBt());
            body->lastPose = pose;
            if (body->sim.inWorld)
                m_Dynamics->updateSingleAabb(body->rb);
        }
        bool childMoved = false;
        for (ColliderProxy* child : body->children)
        {
            // Bullet shapes are built at a fixed scale, so a new scale needs a new shape. The
            // flush at the end builds it, and the local pose is worked out again there.
            if (glm::abs(child->collider->transform().lossyScale()) != child->builtScale)
            {
                child->shapeDirty = true;
                m_Pending = true;
                continue;
            }
            // Colliders on the body's own object move with it and have no relative pose to update.
            if (&child->collider->gameObject() == &body->rigidbody->gameObject())
                continue;
            Pose local = ChildPose(*child, pose);
            if (!(local == child->lastPose) && body->sim.compound)
            {
                // The false puts off the bounds update, which is done once below however many
                // children moved.
                body->sim.compound->updateChildTransform(child->childIndex, local.ToBt(), false);
                child->lastPose = local;
                childMoved = true;
            }
        }
        if (childMoved)
        {
            body->sim.compound->recalculateLocalAabb();
            if (body->sim.inWorld)
                m_Dynamics->updateSingleAabb(body->rb);
        }
    }
    for (ColliderProxy* proxy : Owners())
    {
        // Most of these are an arena's statics: only what was moved since costs anything.
        const Transform& moved = proxy->collider->transform();
        if (moved.revision() == proxy->syncedRevision)
            continue;
        proxy->syncedRevision = moved.revision();
        if (glm::abs(moved.lossyScale()) != proxy->builtScale)
        {
            proxy->shapeDirty = true;
            m_Pending = true;
            continue;
        }
        // A collider whose revision changed may still be in the same place, so the poses are
        // compared before Bullet is touched.
        Pose pose = ColliderWorldPose(*proxy);
        if (!(pose == proxy->lastPose))
        {
            proxy->own->object->setWorldTransform(pose.ToBt());
            proxy->own->object->setInterpolationWorldTransform(pose.ToBt());
            proxy->lastPose = pose;
            if (proxy->own->inWorld)
                m_Dynamics->updateSingleAabb(proxy->own->object.get());
        }
    }
    // Flushed last, so that shapes and joints are built from the poses just copied in.
    FlushChanges();
}

// ---- joints ----

void Simulation::FormJoint(JointState& state)
{
    Joint& joint = *state.joint;
    if (joint.m_Broken)
        return;
    Rigidbody* own = joint.GetComponent<Rigidbody>();
    if (!own || !own->m_Body || own->m_Sim != this)
        return; // forms once the body is simulated
    Rigidbody* other = joint.m_ConnectedBody.Get();
    BodyObject* otherBody = nullptr;
    if (other)
    {
        // A connected body that is not simulated yet delays the joint; forming it now would pin it
        // to the world instead.
        if (!other->m_Body || other->m_Sim != this)
            return;
        otherBody = other->m_Body;
    }
    state.a = own->m_Body;
    state.b = otherBody;
    Pose poseA = BodyPose(*state.a);
    // With no connected body the identity pose stands for the world, which makes the connected
    // anchor a plain world position.
    Pose poseB = otherBody ? BodyPose(*otherBody) : Pose{};
    glm::vec3 worldAnchor = poseA.Apply(joint.m_Anchor);
    // Places the connected anchor where the own anchor is now: a world anchor of (3, 0, 0) with an
    // unrotated body at (1, 0, 0) gives (2, 0, 0).
    if (joint.m_AutoConfigureConnectedAnchor)
        joint.m_ConnectedAnchor = poseB.Inverse().Apply(worldAnchor);
    if (!state.spring)
    {
        Pose frameA{joint.m_Anchor, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
        // Expresses the own frame in the other body's space as they stand now, so the fixed joint
        // holds the present relative pose.
        Pose frameB = poseB.Inverse() * (poseA * frameA);
        btRigidBody& rbB = otherBody ? *otherBody->rb : btTypedConstraint::getFixedBody();
        auto constraint =
            std::make_unique<btFixedConstraint>(*state.a->rb, rbB, frameA.ToBt(), frameB.ToBt());
        // Bullet compares impulses, so the force is multiplied by the step: 1000 N at 0.02 s gives
        // 20 newton-seconds. Values of 1e30 and above leave Bullet's default threshold in place.
        if (joint.m_BreakForce < 1e30f)
            constraint->setBreakingImpulseThreshold(joint.m_BreakForce * m_LastStep);
        // The true turns off collisions between the two joined bodies.
        m_Dynamics->addConstraint(constraint.get(), true);
        state.constraint = std::move(constraint);
    }
    state.formed = true;
}

void Simulation::BreakJoint(JointState& state)
{
    if (state.constraint)
    {
        // Removed from the world before it is freed, because the world keeps only a raw pointer.
        // The joint's own m_Broken flag is left alone, so it can form again.
        m_Dynamics->removeConstraint(state.constraint.get());
        state.constraint.reset();
    }
    state.formed = false;
    state.a = state.b = nullptr;
}

void Simulation::ReleaseJointsOf(BodyObject& body)
{
    for (auto& [id, joint] : m_Joints)
        if (joint->a == &body || joint->b == &body)
        {
            BreakJoint(*joint);
            // Lets the joints form again in a later flush if their bodies come back.
            m_Pending = true;
        }
}

void Simulation::ApplySprings()
{
    for (auto& [id, state] : m_Joints)
    {
        if (!state->spring || !state->formed)
            continue;
        auto& joint = static_cast<SpringJoint&>(*state->joint);
        Pose poseA = BodyPose(*state->a);
        glm::vec3 wa = poseA.Apply(joint.m_Anchor);
        glm::vec3 wb = joint.m_ConnectedAnchor;
        glm::vec3 vb(0.0f);
        Pose poseB;
        if (state->b)
        {
            poseB = BodyPose(*state->b);
            wb = poseB.Apply(joint.m_ConnectedAnchor);
            // The speed of the anchor point, not of the body's centre: the spin adds the angular
            // velocity crossed with the arm.
            vb = Velocity(*state->b) + glm::cross(AngularVelocity(*state->b), wb - poseB.position);
        }
        glm::vec3 va = Velocity(*state->a) + glm::cross(AngularVelocity(*state->a), wa - poseA.position);
        glm::vec3 d = wb - wa;
        float distance = glm::length(d);
        // Zero inside the allowed range. With a maximum of 2, a distance of 5 gives 3, a pull;
        // with a minimum of 1, a distance of 0.4 gives -0.6, a push.
        float excess = 0;
        if (distance > joint.maxDistance())
            excess = distance - joint.maxDistance();
        else if (distance < joint.minDistance())
            excess = distance - joint.minDistance();
        // Anchors at almost the same point have no direction to pull along, and the division below
        // would blow up.
        if (excess == 0 || distance < 1e-6f)
            continue;
        glm::vec3 dir = d / distance;
        // Positive while the anchors move apart, so the damper then adds to the pull; it is
        // negative as they approach.
        float closing = glm::dot(vb - va, dir);
        // With spring 10, damper 0.2, an excess of 3 and anchors parting at 5 m/s, the force is 30
        // + 1 = 31 N along dir. The other body gets the opposite force.
        glm::vec3 force = dir * (joint.spring() * excess + joint.damper() * closing);
        state->a->rb->applyForce(ToBt(force), ToBt(wa - poseA.position));
        if (state->b)
            state->b->rb->applyForce(ToBt(-force), ToBt(wb - poseB.position));
    }
}

// ---- body state ----

Pose Simulation::BodyPose(const BodyObject& body) const
{
    return Pose::From(body.rb->getWorldTransform());
}

glm::vec3 Simulation::Velocity(const BodyObject& body) const
{
    return ToGlm(body.rb->getLinearVelocity());
}

void Simulation::SetVelocity(BodyObject& body, const glm::vec3& v)
{
    // Multiplying by the factor keeps frozen axes at zero even when the caller asks for speed
    // along them.
    body.rb->setLinearVelocity(ToBt(v) * body.rb->getLinearFactor());
}

glm::vec3 Simulation::AngularVelocity(const BodyObject& body) const
{
    return ToGlm(body.rb->getAngularVelocity());
}

void Simulation::SetAngularVelocity(BodyObject& body, const glm::vec3& v)
{
    body.rb->setAngularVelocity(ToBt(v) * body.rb->getAngularFactor());
}

void Simulation::Teleport(BodyObject& body, const Pose& pose)
{
    body.rb->setWorldTransform(pose.ToBt());
    // Both transforms are set because Bullet derives a kinematic body's velocity from the gap
    // between them, and a teleport would otherwise look like a burst of speed.
    body.rb->setInterpolationWorldTransform(pose.ToBt());
    if (body.sim.inWorld)
        m_Dynamics->updateSingleAabb(body.rb);
    Transform& t = body.rigidbody->transform();
    t.SetPositionAndRotation(pose.position, pose.rotation);
    // Read back from the Transform, not copied from pose, since going through a parent can round
    // the values. SyncTransforms compares exactly and would otherwise take the difference for a
    // move.
    body.lastPose = Pose{t.position(), t.rotation()};
}
} // namespace Engine::Physics::Detail
