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
constexpr float kFriction = 0.6f;
constexpr float kFarAway = 1e4f; // stands in for an unbounded query distance (arenas are far smaller)
constexpr float kMinimumMass = 1e-7f;

const btTransform& Identity()
{
    static const btTransform t = btTransform::getIdentity();
    return t;
}

// Bullet's damping is a per-second fraction; drag here removes drag * dt of the velocity per step.
float DampingFor(float drag, float dt)
{
    if (drag <= 0 || dt <= 0)
        return 0;
    float perStep = 1.0f - drag * dt;
    if (perStep <= 0)
        return 1;
    return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

bool ChildShapesMayCollide(const btCollisionShape* a, const btCollisionShape* b)
{
    auto* pa = static_cast<const ColliderProxy*>(a->getUserPointer());
    auto* pb = static_cast<const ColliderProxy*>(b->getUserPointer());
    if (!pa || !pb || pa->sim != pb->sim)
        return true;
    return pa->sim->ShapesMayCollide(*pa, *pb);
}

// Ghost pairs are decided by contactPairTest, so the step computes no manifolds for them.
// (Filtered here, not in needsCollision: some algorithms only make a manifold when that agrees.)
void SkipGhostsNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                            const btDispatcherInfo& info)
{
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (a->getInternalType() == btCollisionObject::CO_GHOST_OBJECT ||
        b->getInternalType() == btCollisionObject::CO_GHOST_OBJECT)
        return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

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

ColliderProxy* ProxyOfShape(const btCollisionShape* shape)
{
    return shape ? static_cast<ColliderProxy*>(shape->getUserPointer()) : nullptr;
}

void SendToObject(GameObject& object, const std::function<void(Component&)>& send, const char* what)
{
    // Handlers may add or destroy components; walk a snapshot and skip the dead.
    std::vector<std::pair<Component*, std::shared_ptr<LifeToken>>> snapshot;
    for (const auto& c : object.components())
        if (!dynamic_cast<Transform*>(c.get()))
            snapshot.emplace_back(c.get(), c->life());
    for (auto& [component, life] : snapshot)
    {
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
    std::shared_ptr<LifeToken> bodyLife = bodyObject ? bodyObject->life() : nullptr;
    SendToObject(own, send, what);
    if (bodyObject && bodyObject != &own && bodyLife->alive)
        SendToObject(*bodyObject, send, what);
}
} // namespace

// ---- setup ----

Simulation::Simulation()
{
    m_LayerCollides.fill(0xFFFFFFFFu);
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
    m_Dynamics->getPairCache()->setOverlapFilterCallback(m_PairFilter.get());
    m_GhostPairs = std::make_unique<btGhostPairCallback>();
    m_Dynamics->getPairCache()->setInternalGhostPairCallback(m_GhostPairs.get());
    // Process-wide hooks; they defer to the simulation that owns each shape.
    gCompoundChildShapePairCallback = &ChildShapesMayCollide;
    gCompoundCompoundChildShapePairCallback = &ChildShapesMayCollide;
}

Simulation::~Simulation()
{
    if (m_World)
        m_World->layerChanged.Remove(m_LayerHandle);
    for (auto& [id, joint] : m_Joints)
    {
        BreakJoint(*joint);
        joint->joint->m_State = nullptr;
        joint->joint->m_Sim = nullptr;
    }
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
    m_Dynamics.reset();
}

void Simulation::Bind(World& world)
{
    if (m_World)
        return;
    m_World = &world;
    m_LayerHandle = world.layerChanged.Add([this](GameObject& object) { OnLayerChanged(object); });
    std::filesystem::path file = world.content().root() / "layers.json";
    if (!std::filesystem::exists(file))
        return;
    try
    {
        LoadCollisionMatrix(Content::LoadJson(file), file.string());
    }
    catch (const ContentError& e)
    {
        Log::Error(e.what());
    }
}

void Simulation::SetGravity(const glm::vec3& g)
{
    m_Gravity = g;
    m_Dynamics->setGravity(ToBt(g));
    for (auto& [id, body] : m_Bodies)
        body->settingsDirty = true;
    m_Pending = true;
}

// ---- layers and ignored pairs ----

void Simulation::IgnoreLayerCollision(int a, int b, bool ignore)
{
    if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount)
        throw ArgumentError(a < 0 || a >= Layers::kCount ? "layerA" : "layerB",
                            "[physics] layers are 0..31, got " + std::to_string(a) + " and " +
                                std::to_string(b));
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
    for (auto& [id, proxy] : m_Proxies)
        if (proxy->own)
            Refilter(*proxy->own);
    for (auto& [id, body] : m_Bodies)
        Refilter(body->sim);
}

bool Simulation::GetIgnoreLayerCollision(int a, int b) const
{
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
            throw ContentError(
                file, field,
                "expected a pair of layer names like [\"Projectiles\", \"Projectiles\"], got " + pair.dump());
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
    bool changed = ignore ? m_IgnoredPairs.insert(key).second : m_IgnoredPairs.erase(key) > 0;
    if (!changed)
        return;
    // Drop cached contacts between the two so the change holds from the next step.
    for (Collider* c : {&a, &b})
    {
        ColliderProxy* proxy = c->m_Proxy;
        if (!proxy || proxy->sim != this)
            continue;
        SimObject* object = proxy->own ? proxy->own.get() : proxy->body ? &proxy->body->sim : nullptr;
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
    if (a.body && a.body == b.body)
        return false;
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
        bool aDynamic = a.kind == ObjectKind::Body && !a.body->kinematicBuilt;
        bool bDynamic = b.kind == ObjectKind::Body && !b.body->kinematicBuilt;
        if (!aDynamic && !bDynamic)
            return false;
    }
    return (a.collidesWith & b.layers) != 0;
}

void Simulation::RefreshLayers(SimObject& object, const std::vector<ColliderProxy*>& children)
{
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
        RemoveFromWorld(object);
        AddToWorld(object);
    }
}

void Simulation::OnLayerChanged(GameObject& go)
{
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
    if (object.inWorld)
        return;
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
    ColliderProxy& ref = *proxy;
    collider.m_Proxy = &ref;
    collider.m_Sim = this;
    m_Proxies[ref.id] = std::move(proxy);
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
    bool wasChild =
        body && std::find(body->children.begin(), body->children.end(), proxy) != body->children.end();
    Detach(*proxy);
    if (wasChild)
        RebuildBody(*body); // the compound must not keep the shape about to be freed
    collider.m_Proxy = nullptr;
    m_Proxies.erase(proxy->id);
}

void Simulation::ForgetCollider(Collider& collider)
{
    uint64_t id = collider.instanceId();
    std::erase_if(m_IgnoredPairs, [id](const PairKey& k) { return k.low == id || k.high == id; });
}

void Simulation::ColliderChanged(Collider& collider)
{
    if (ColliderProxy* proxy = collider.m_Proxy)
    {
        proxy->shapeDirty = true;
        m_Pending = true;
    }
}

void Simulation::Attach(ColliderProxy& proxy)
{
    BodyObject* body = NearestBody(*proxy.collider);
    proxy.builtTrigger = proxy.collider->isTrigger();
    proxy.body = body;
    if (!proxy.builtTrigger && body)
    {
        if (proxy.own)
        {
            RemoveFromWorld(*proxy.own);
            proxy.own.reset();
        }
        body->children.push_back(&proxy);
        body->shapeDirty = true;
    }
    else
        proxy.ownDirty = true;
    m_Pending = true;
}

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
        RemoveFromWorld(*proxy.own);
        proxy.own.reset();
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
    btRigidBody::btRigidBodyConstructionInfo info(rigidbody.m_Mass, nullptr, body->emptyShape.get(),
                                                  btVector3(1, 1, 1));
    info.m_friction = kFriction;
    auto rb = std::make_unique<btRigidBody>(info);
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    Pose pose{rigidbody.transform().position(), rigidbody.transform().rotation()};
    rb->setWorldTransform(pose.ToBt());
    rb->setInterpolationWorldTransform(pose.ToBt());
    rb->setLinearVelocity(ToBt(rigidbody.m_PendingVelocity));
    rb->setAngularVelocity(ToBt(rigidbody.m_PendingAngularVelocity));
    body->lastPose = pose;
    body->sim.kind = ObjectKind::Body;
    body->sim.body = body.get();
    rb->setUserPointer(&body->sim);
    body->rb = rb.get();
    body->sim.object = std::move(rb);
    BodyObject& ref = *body;
    rigidbody.m_Body = &ref;
    rigidbody.m_Sim = this;
    m_Bodies[ref.id] = std::move(body);
    m_Pending = true;

    // Colliders already registered below now belong to this body.
    for (Collider* c : rigidbody.gameObject().GetComponentsInChildren<Collider>())
    {
        ColliderProxy* proxy = c->m_Proxy;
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
    ReleaseJointsOf(*body);
    RemoveFromWorld(body->sim);
    rigidbody.m_PendingVelocity = Velocity(*body);
    rigidbody.m_PendingAngularVelocity = AngularVelocity(*body);
    rigidbody.m_Body = nullptr;
    std::vector<ColliderProxy*> children = std::move(body->children);
    body->children.clear();
    for (ColliderProxy* child : children)
    {
        child->body = nullptr;
        child->childIndex = -1;
        Attach(*child);
    }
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
        BreakJoint(*state);
        m_Pending = true;
    }
}

// ---- building ----

void Simulation::BuildShape(ColliderProxy& proxy)
{
    const Collider& c = *proxy.collider;
    ColliderShape s = c.shape();
    glm::vec3 scale = glm::abs(c.transform().lossyScale());
    std::unique_ptr<btCollisionShape> shape;
    switch (s.kind)
    {
    case ColliderShape::Kind::Box:
    {
        glm::vec3 half = glm::max(s.size * scale * 0.5f, glm::vec3(1e-4f));
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        float smallest = std::min({half.x, half.y, half.z});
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
        float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
        float radius = std::max(1e-4f, s.radius * across);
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
    if (&c.gameObject() == &proxy.body->rigidbody->gameObject())
        return Pose{c.center() * c.transform().lossyScale(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
    return bodyPose.Inverse() * ColliderWorldPose(proxy);
}

void Simulation::RebuildOwn(ColliderProxy& proxy)
{
    ObjectKind kind = proxy.builtTrigger ? ObjectKind::Trigger : ObjectKind::Static;
    if (proxy.own)
        RemoveFromWorld(*proxy.own);
    if (!proxy.own || proxy.own->kind != kind)
    {
        proxy.own = std::make_unique<SimObject>();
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
    auto compound = std::make_unique<btCompoundShape>(true, 1);
    compound->addChildShape(Identity(), proxy.shape.get());
    object.object->setCollisionShape(compound.get());
    object.compound = std::move(compound);
    Pose pose = ColliderWorldPose(proxy);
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
    std::sort(body.children.begin(), body.children.end(),
              [](const ColliderProxy* a, const ColliderProxy* b) { return a->id < b->id; });
    Pose bodyPose = BodyPose(body);
    std::unique_ptr<btCompoundShape> compound;
    if (!body.children.empty())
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
    body.sim.compound = std::move(compound);
    body.shapeDirty = false;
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
        rb.setMassProps(0, btVector3(0, 0, 0));
    }
    else
    {
        rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        float mass = r.m_Mass;
        if (!(mass >= kMinimumMass) || !std::isfinite(mass))
        {
            if (!body.warnedMass)
                Log::Warning("[physics] '" + r.gameObject().name() + "' has mass " +
                             std::to_string(r.m_Mass) + "; a dynamic body needs a positive mass, using " +
                             std::to_string(kMinimumMass));
            body.warnedMass = true;
            mass = kMinimumMass;
        }
        btVector3 inertia(mass, mass, mass);
        if (body.sim.compound)
            body.sim.compound->calculateLocalInertia(mass, inertia);
        rb.setMassProps(mass, inertia);
    }
    rb.updateInertiaTensor();
    RigidbodyConstraints c = r.m_Constraints;
    auto free = [c](RigidbodyConstraints bit) { return HasAny(c, bit) ? 0.0f : 1.0f; };
    btVector3 linear(free(RigidbodyConstraints::FreezePositionX), free(RigidbodyConstraints::FreezePositionY),
                     free(RigidbodyConstraints::FreezePositionZ));
    btVector3 angular(free(RigidbodyConstraints::FreezeRotationX),
                      free(RigidbodyConstraints::FreezeRotationY),
                      free(RigidbodyConstraints::FreezeRotationZ));
    rb.setLinearFactor(linear);
    rb.setAngularFactor(angular);
    rb.setLinearVelocity(rb.getLinearVelocity() * linear);
    rb.setAngularVelocity(rb.getAngularVelocity() * angular);
    rb.setDamping(DampingFor(r.m_Drag, m_LastStep), DampingFor(r.m_AngularDrag, m_LastStep));
    rb.setGravity(r.m_UseGravity && !kinematic ? ToBt(m_Gravity) : btVector3(0, 0, 0));
    rb.forceActivationState(DISABLE_DEACTIVATION);
    body.kinematicBuilt = kinematic;
    body.settingsDirty = false;
    if (wasKinematic != kinematic)
        Refilter(body.sim);
}

void Simulation::FlushChanges()
{
    while (m_Pending)
    {
        m_Pending = false;
        for (auto& [id, proxy] : m_Proxies)
        {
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
            if (glm::abs(child->collider->transform().lossyScale()) != child->builtScale)
            {
                child->shapeDirty = true;
                m_Pending = true;
                continue;
            }
            if (&child->collider->gameObject() == &body->rigidbody->gameObject())
                continue;
            Pose local = ChildPose(*child, pose);
            if (!(local == child->lastPose) && body->sim.compound)
            {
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
    for (auto& [id, proxy] : m_Proxies)
    {
        if (!proxy->own)
            continue;
        if (glm::abs(proxy->collider->transform().lossyScale()) != proxy->builtScale)
        {
            proxy->shapeDirty = true;
            m_Pending = true;
            continue;
        }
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
        if (!other->m_Body || other->m_Sim != this)
            return;
        otherBody = other->m_Body;
    }
    state.a = own->m_Body;
    state.b = otherBody;
    Pose poseA = BodyPose(*state.a);
    Pose poseB = otherBody ? BodyPose(*otherBody) : Pose{};
    glm::vec3 worldAnchor = poseA.Apply(joint.m_Anchor);
    if (joint.m_AutoConfigureConnectedAnchor)
        joint.m_ConnectedAnchor = poseB.Inverse().Apply(worldAnchor);
    if (!state.spring)
    {
        Pose frameA{joint.m_Anchor, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
        Pose frameB = poseB.Inverse() * (poseA * frameA);
        btRigidBody& rbB = otherBody ? *otherBody->rb : btTypedConstraint::getFixedBody();
        auto constraint =
            std::make_unique<btFixedConstraint>(*state.a->rb, rbB, frameA.ToBt(), frameB.ToBt());
        if (joint.m_BreakForce < 1e30f)
            constraint->setBreakingImpulseThreshold(joint.m_BreakForce * m_LastStep);
        m_Dynamics->addConstraint(constraint.get(), true);
        state.constraint = std::move(constraint);
    }
    state.formed = true;
}

void Simulation::BreakJoint(JointState& state)
{
    if (state.constraint)
    {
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
            vb = Velocity(*state->b) + glm::cross(AngularVelocity(*state->b), wb - poseB.position);
        }
        glm::vec3 va = Velocity(*state->a) + glm::cross(AngularVelocity(*state->a), wa - poseA.position);
        glm::vec3 d = wb - wa;
        float distance = glm::length(d);
        float excess = 0;
        if (distance > joint.maxDistance())
            excess = distance - joint.maxDistance();
        else if (distance < joint.minDistance())
            excess = distance - joint.minDistance();
        if (excess == 0 || distance < 1e-6f)
            continue;
        glm::vec3 dir = d / distance;
        float closing = glm::dot(vb - va, dir);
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
    body.rb->setInterpolationWorldTransform(pose.ToBt());
    if (body.sim.inWorld)
        m_Dynamics->updateSingleAabb(body.rb);
    Transform& t = body.rigidbody->transform();
    t.SetPositionAndRotation(pose.position, pose.rotation);
    body.lastPose = Pose{t.position(), t.rotation()};
}

// ---- the step ----

void Simulation::Step(float dt)
{
    if (!(dt > 0))
        return;
    if (dt != m_LastStep)
    {
        m_LastStep = dt;
        for (auto& [id, body] : m_Bodies)
            body->settingsDirty = true;
        m_Pending = true;
    }
    FlushChanges();
    SyncTransforms();
    PrepareBodies(dt);
    m_Dynamics->stepSimulation(dt, 0, dt);
    FinishBodies(dt);

    std::vector<CollisionEvent> collisions;
    FindCollisions(collisions);
    FollowTriggers();
    // Bring pairs up to date with the poses after the step, so triggers see where bodies are now.
    m_Dynamics->updateAabbs();
    m_Broadphase->calculateOverlappingPairs(m_Dispatcher.get());

    std::map<PairKey, TouchState> inside;
    FindTriggers(inside);
    SweepKinematicMoves(inside);
    std::vector<TriggerEvent> triggers;
    for (auto& [key, state] : m_Inside)
        if (!inside.count(key))
            triggers.push_back({false, state.low, state.high});
    for (auto& [key, state] : inside)
        if (!m_Inside.count(key))
            triggers.push_back({true, state.low, state.high});
    m_Inside = std::move(inside);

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

void Simulation::PrepareBodies(float dt)
{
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
                body->stepVelocity = (target.position - start.position) / dt;
                body->moved = true;
            }
        }
        else
        {
            if (moving)
            {
                rb.setWorldTransform(target.ToBt());
                rb.setInterpolationWorldTransform(target.ToBt());
                start = target;
            }
            rb.applyCentralForce(ToBt(r.m_Force));
            rb.applyTorque(ToBt(r.m_Torque));
            rb.applyCentralImpulse(ToBt(r.m_Impulse));
            rb.applyTorqueImpulse(ToBt(r.m_AngularImpulse));
            body->stepVelocity = Velocity(*body);
        }
        body->startPose = start;
        body->startTransform = rb.getWorldTransform();
        r.m_Force = r.m_Torque = r.m_Impulse = r.m_AngularImpulse = glm::vec3(0.0f);
        r.m_HasMovePosition = r.m_HasMoveRotation = false;
    }
}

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
                    v[axis] = 0;
                }
            t.setOrigin(origin);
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
            if (pose == Pose{t.position(), t.rotation()})
                continue;
        }
        t.SetPositionAndRotation(pose.position, pose.rotation);
        body->lastPose = Pose{t.position(), t.rotation()};
    }
}

void Simulation::FollowTriggers()
{
    for (auto& [id, proxy] : m_Proxies)
    {
        if (!proxy->own || !proxy->body)
            continue;
        Pose pose = ColliderWorldPose(*proxy);
        if (pose == proxy->lastPose)
            continue;
        proxy->own->object->setWorldTransform(pose.ToBt());
        proxy->own->object->setInterpolationWorldTransform(pose.ToBt());
        proxy->lastPose = pose;
        if (proxy->own->inWorld)
            m_Dynamics->updateSingleAabb(proxy->own->object.get());
    }
}

ColliderProxy* Simulation::ProxyOf(const btCollisionObject* object, int childIndex) const
{
    auto* sim = object ? static_cast<SimObject*>(object->getUserPointer()) : nullptr;
    if (!sim)
        return nullptr;
    if (sim->kind != ObjectKind::Body)
        return sim->proxy;
    const auto& children = sim->body->children;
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
    for (auto& [id, proxy] : m_Proxies)
    {
        if (!proxy->own || proxy->own->kind != ObjectKind::Trigger || !proxy->own->inWorld)
            continue;
        auto* ghost = static_cast<btGhostObject*>(proxy->own->object.get());
        std::vector<btCollisionObject*> others;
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
                if (o == proxy.get() || !ShapesMayCollide(*proxy, *o))
                    continue;
                PairKey key = PairKey::Of(proxy->id, o->id);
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
            ColliderProxy* proxy = sim->ProxyOf(r.m_hitCollisionObject, 0);
            if (proxy && std::find(found.begin(), found.end(), proxy) == found.end())
                found.push_back(proxy);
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

void Simulation::FindCollisions(std::vector<CollisionEvent>& events)
{
    std::map<PairKey, CollisionEvent> current;
    int count = m_Dispatcher->getNumManifolds();
    for (int m = 0; m < count; ++m)
    {
        btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(m);
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        for (int i = 0; i < manifold->getNumContacts(); ++i)
        {
            const btManifoldPoint& p = manifold->getContactPoint(i);
            if (p.getDistance() > 0 && p.getAppliedImpulse() <= 0)
                continue; // near, not touching
            ColliderProxy* pa = ProxyOf(a, p.m_index0);
            ColliderProxy* pb = ProxyOf(b, p.m_index1);
            if (!pa || !pb || pa == pb)
                continue;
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
        if (!m_Touching.count(key))
            events.push_back(std::move(ev));
    }
    m_Touching = std::move(touching);
}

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
            collision.relativeVelocity = vOther - vReceiver;
            for (const ContactData& d : ev.contacts)
            {
                ContactPoint cp;
                cp.normal = lowReceives ? d.normalTowardLow : -d.normalTowardLow;
                cp.point = (d.pointLow + d.pointHigh) * 0.5f;
                cp.separation = d.separation;
                cp.thisCollider = receiver;
                cp.otherCollider = other;
                collision.impulse += cp.normal * d.impulse;
                collision.contacts.push_back(cp);
            }
            SendToReceivers(
                *receiver, [&](Component& c) { c.OnCollisionEnter(collision); }, "OnCollisionEnter");
        }
    }
}

// ---- queries ----

bool Simulation::Accepts(const ColliderProxy* proxy, const QueryFilter& filter) const
{
    if (!proxy)
        return false;
    if (proxy->builtTrigger && !filter.hitTriggers)
        return false;
    return (filter.mask & (1u << proxy->collider->gameObject().layer())) != 0;
}

RaycastHit Simulation::MakeHit(const ColliderProxy& proxy, const glm::vec3& point, const glm::vec3& normal,
                               float distance) const
{
    RaycastHit hit;
    hit.collider = proxy.collider;
    hit.rigidbody = proxy.body ? proxy.body->rigidbody : nullptr;
    hit.transform = hit.rigidbody ? &hit.rigidbody->transform() : &proxy.collider->transform();
    hit.point = point;
    hit.normal = normal;
    hit.distance = distance;
    hit.layer = proxy.collider->gameObject().layer();
    return hit;
}

std::vector<Collider*> Simulation::OverlapSphere(const glm::vec3& center, float radius, QueryFilter filter)
{
    FlushChanges();
    std::vector<Collider*> result;
    if (!(radius >= 0) || !std::isfinite(radius))
        return result;
    struct Overlaps final : btCollisionWorld::ContactResultCallback
    {
        const btCollisionObject* query = nullptr;
        const Simulation* sim = nullptr;
        std::vector<ColliderProxy*> found;
        bool needsCollision(btBroadphaseProxy*) const override { return true; }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override
        {
            if (cp.getDistance() > 0)
                return 0;
            bool firstIsQuery = w0->getCollisionObject() == query;
            const btCollisionObjectWrapper* other = firstIsQuery ? w1 : w0;
            ColliderProxy* proxy = ProxyOfShape(other->getCollisionShape());
            if (!proxy)
                proxy = sim->ProxyOf(other->getCollisionObject(), firstIsQuery ? index1 : index0);
            if (proxy && std::find(found.begin(), found.end(), proxy) == found.end())
                found.push_back(proxy);
            return 0;
        }
    };
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    Overlaps cb;
    cb.query = &query;
    cb.sim = this;
    m_Dynamics->contactTest(&query, cb);
    for (ColliderProxy* proxy : cb.found)
        if (Accepts(proxy, filter))
            result.push_back(proxy->collider);
    return result;
}

std::vector<RaycastHit> Simulation::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance, QueryFilter filter, bool all)
{
    FlushChanges();
    std::vector<RaycastHit> hits;
    float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance > 0))
        return hits;
    glm::vec3 dir = direction / length;
    float distance = std::isfinite(maxDistance) ? maxDistance : kFarAway;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * distance);

    struct Rays final : btCollisionWorld::RayResultCallback
    {
        const Simulation* sim = nullptr;
        QueryFilter filter;
        std::map<ColliderProxy*, std::pair<float, btVector3>> nearest;
        bool needsCollision(btBroadphaseProxy*) const override { return true; }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
        {
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
            ColliderProxy* proxy = sim->ProxyOf(r.m_collisionObject, child);
            if (!sim->Accepts(proxy, filter) || r.m_hitFraction <= 0)
                return m_closestHitFraction;
            btVector3 normal = normalInWorldSpace
                                   ? r.m_hitNormalLocal
                                   : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            auto it = nearest.find(proxy);
            if (it == nearest.end() || r.m_hitFraction < it->second.first)
                nearest[proxy] = {r.m_hitFraction, normal};
            return m_closestHitFraction;
        }
    } cb;
    cb.sim = this;
    cb.filter = filter;
    m_Dynamics->rayTest(from, to, cb);
    for (auto& [proxy, hit] : cb.nearest)
        hits.push_back(MakeHit(*proxy, origin + dir * (distance * hit.first),
                               glm::normalize(ToGlm(hit.second)), distance * hit.first));
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b)
              {
                  return a.distance != b.distance ? a.distance < b.distance
                                                  : a.collider->instanceId() < b.collider->instanceId();
              });
    if (!all && hits.size() > 1)
        hits.resize(1);
    return hits;
}

std::vector<RaycastHit> Simulation::SphereCast(const glm::vec3& origin, float radius,
                                               const glm::vec3& direction, float maxDistance,
                                               QueryFilter filter, bool all)
{
    FlushChanges();
    std::vector<RaycastHit> hits;
    float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance > 0) || !(radius > 0))
        return hits;
    glm::vec3 dir = direction / length;
    float distance = std::isfinite(maxDistance) ? maxDistance : kFarAway;

    struct Sweeps final : btCollisionWorld::ConvexResultCallback
    {
        const Simulation* sim = nullptr;
        QueryFilter filter;
        struct Found
        {
            float fraction;
            btVector3 point, normal;
        };
        std::map<ColliderProxy*, Found> nearest;
        bool needsCollision(btBroadphaseProxy*) const override { return true; }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
        {
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
            ColliderProxy* proxy = sim->ProxyOf(r.m_hitCollisionObject, child);
            if (!sim->Accepts(proxy, filter))
                return m_closestHitFraction;
            btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                        r.m_hitNormalLocal;
            auto it = nearest.find(proxy);
            if (it == nearest.end() || r.m_hitFraction < it->second.fraction)
                nearest[proxy] = Found{r.m_hitFraction, r.m_hitPointLocal, normal};
            return m_closestHitFraction;
        }
    } cb;
    cb.sim = this;
    cb.filter = filter;
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * distance));
    m_Dynamics->convexSweepTest(&sphere, from, to, cb, 0);
    for (auto& [proxy, found] : cb.nearest)
    {
        glm::vec3 normal = ToGlm(found.normal);
        float n = glm::length(normal);
        hits.push_back(
            MakeHit(*proxy, ToGlm(found.point), n > 0 ? normal / n : -dir, distance * found.fraction));
    }
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b)
              {
                  return a.distance != b.distance ? a.distance < b.distance
                                                  : a.collider->instanceId() < b.collider->instanceId();
              });
    if (!all && hits.size() > 1)
        hits.resize(1);
    return hits;
}

Bounds Simulation::ColliderBounds(const Collider& collider) const
{
    const ColliderProxy* proxy = collider.m_Proxy;
    if (!proxy || !proxy->shape)
        return Bounds{collider.worldCenter(), glm::vec3(0.0f)};
    btVector3 lo, hi;
    proxy->shape->getAabb(ColliderWorldPose(*proxy).ToBt(), lo, hi);
    glm::vec3 a = ToGlm(lo), b = ToGlm(hi);
    return Bounds{(a + b) * 0.5f, (b - a) * 0.5f};
}
} // namespace Engine::Physics::Detail
