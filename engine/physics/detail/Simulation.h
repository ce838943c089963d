#pragma once
// The Bullet side of a PhysicsWorld (private to the physics module).
//
// Every enabled collider has a ColliderProxy owning its Bullet shape. Solid
// colliders under a Rigidbody are children of that body's compound; a static
// solid collider and every trigger own a collision object of their own (triggers
// are ghost objects tested with contactPairTest each step). An object of one
// collider without an offset uses that collider's shape directly; others use a
// compound. Every collider shape points back at its proxy, so contacts, casts and
// the per-shape filter all resolve to colliders.
#include "core/Event.h"
#include "physics/Collider.h"
#include "physics/RaycastHit.h"
#include "physics/detail/BulletMath.h"
#include "scene/Ref.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace Engine
{
class ConstantForce;
class GameObject;
class Joint;
class Rigidbody;
class World;
} // namespace Engine

namespace Engine::Physics::Detail
{
class Simulation;
struct BodyObject;
struct ColliderProxy;

enum class ObjectKind : uint8_t
{
    Body,
    Static,
    Trigger,
};

// One Bullet collision object and what it stands for.
struct SimObject
{
    ObjectKind kind = ObjectKind::Static;
    std::unique_ptr<btCompoundShape> compound; // null when the object uses its one shape directly
    std::unique_ptr<btCollisionObject> object;
    BodyObject* body = nullptr;     // the body itself, or the body a trigger rides on
    ColliderProxy* proxy = nullptr; // the collider of a static or trigger object
    bool inWorld = false;
    uint32_t layers = 0;       // union of the children's layer bits
    uint32_t collidesWith = 0; // union of what those layers collide with
};

struct ColliderProxy
{
    Simulation* sim = nullptr;
    Collider* collider = nullptr;
    uint64_t id = 0;
    std::unique_ptr<btCollisionShape> shape;
    ColliderShape builtShape;
    glm::vec3 builtScale{1.0f};
    glm::vec3 builtCenter{0.0f};
    bool builtTrigger = false;
    bool shapeDirty = true;

    BodyObject* body = nullptr;     // attached body (solid child or trigger rider), null when static
    std::unique_ptr<SimObject> own; // static solids and triggers
    bool ownDirty = true;
    int childIndex = -1;             // in the body's compound
    Pose lastPose;                   // world pose (own object) or pose relative to the body
    uint64_t syncedRevision = ~0ull; // the Transform revision lastPose was taken at (own object)
};

struct BodyObject
{
    Rigidbody* rigidbody = nullptr;
    uint64_t id = 0;
    SimObject sim;
    std::unique_ptr<btEmptyShape> emptyShape;
    btRigidBody* rb = nullptr;            // == sim.object
    std::vector<ColliderProxy*> children; // solid colliders, in compound order
    bool shapeDirty = true;
    bool settingsDirty = true;
    bool kinematicBuilt = false;
    bool warnedMass = false;
    Pose lastPose;
    // Per step.
    Pose startPose;
    btTransform startTransform;   // exact, for holding frozen axes
    glm::vec3 stepVelocity{0.0f}; // velocity at the start of the step, for impacts
    bool moved = false;           // kinematic move this step
};

struct JointState
{
    Joint* joint = nullptr;
    bool spring = false;
    BodyObject* a = nullptr;
    BodyObject* b = nullptr; // null: the world
    bool formed = false;
    std::unique_ptr<btTypedConstraint> constraint;
};

inline ColliderProxy* ProxyOfShape(const btCollisionShape* shape)
{
    return shape ? static_cast<ColliderProxy*>(shape->getUserPointer()) : nullptr;
}

// Pair of collider ids, lower first.
struct PairKey
{
    uint64_t low = 0, high = 0;
    static PairKey Of(uint64_t a, uint64_t b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }
    auto operator<=>(const PairKey&) const = default;
};

struct QueryFilter
{
    uint32_t mask = 0xFFFFFFFFu;
    bool hitTriggers = true;
};

class Simulation
{
public:
    Simulation();
    ~Simulation();

    void Bind(World& world);
    World* world() const { return m_World; }

    // Registration, from the components' OnEnable/OnDisable.
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ForgetCollider(Collider& collider); // destroyed: drop its ignore pairs
    void ColliderChanged(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void BodyChanged(Rigidbody& body, bool rebuildShape);
    void AddConstantForce(ConstantForce& force);
    void RemoveConstantForce(ConstantForce& force);
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);
    void JointChanged(Joint& joint);

    // Body state.
    glm::vec3 Velocity(const BodyObject& body) const;
    void SetVelocity(BodyObject& body, const glm::vec3& v);
    glm::vec3 AngularVelocity(const BodyObject& body) const;
    void SetAngularVelocity(BodyObject& body, const glm::vec3& v);
    void Teleport(BodyObject& body, const Pose& pose); // also writes the Transform
    Pose BodyPose(const BodyObject& body) const;

    // One fixed step: sync, forces, Bullet step, write back, contacts and triggers.
    void Step(float dt);

    glm::vec3 gravity() const { return m_Gravity; }
    void SetGravity(const glm::vec3& g);
    bool queriesHitTriggers = true;

    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;
    void LoadCollisionMatrix(const Json& document, const std::string& file);
    void IgnoreCollision(Collider& a, Collider& b, bool ignore);
    bool GetIgnoreCollision(const Collider& a, const Collider& b) const;

    std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, QueryFilter filter);
    std::vector<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                    QueryFilter filter, bool all);
    std::vector<RaycastHit> SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                       float maxDistance, QueryFilter filter, bool all);

    // Filter of two collider shapes (layers, ignored pairs); used by Bullet's compound callbacks.
    bool ShapesMayCollide(const ColliderProxy& a, const ColliderProxy& b) const;
    bool ObjectsMayPair(const SimObject& a, const SimObject& b) const;

    Bounds ColliderBounds(const Collider& collider) const;
    size_t bodyCount() const { return m_Bodies.size(); }
    size_t colliderCount() const { return m_Proxies.size(); }
    size_t contactCount() const { return m_ContactCount; }

private:
    struct ContactData
    {
        glm::vec3 pointLow, pointHigh; // on the low-id and high-id collider
        glm::vec3 normalTowardLow;     // from the high-id collider toward the low-id one
        float separation;
        float impulse;
    };
    struct TouchState
    {
        Ref<Collider> low, high;
    };
    struct TriggerEvent
    {
        bool enter;
        Ref<Collider> low, high;
    };
    struct CollisionEvent
    {
        Ref<Collider> low, high;
        glm::vec3 velocityLow, velocityHigh;
        std::vector<ContactData> contacts;
    };

    void FlushChanges();                         // builds what registration and setters marked
    const std::vector<ColliderProxy*>& Owners(); // proxies with an object of their own, by id
    bool HasTriggers();
    void PrepareQuery();   // pending changes built, bodies' boxes where the last step left them
    void SyncTransforms(); // picks up Transforms moved by code
    void BuildShape(ColliderProxy& proxy);
    void Attach(ColliderProxy& proxy);
    void Detach(ColliderProxy& proxy);
    void RebuildOwn(ColliderProxy& proxy);
    void RebuildBody(BodyObject& body);
    void ApplyBodySettings(BodyObject& body);
    void AddToWorld(SimObject& object);
    void RemoveFromWorld(SimObject& object);
    void Refilter(SimObject& object);
    void RefreshLayers(SimObject& object, const std::vector<ColliderProxy*>& children);
    void FormJoint(JointState& state);
    void BreakJoint(JointState& state);
    void ReleaseJointsOf(BodyObject& body);
    BodyObject* NearestBody(const Collider& collider) const;
    Pose ColliderWorldPose(const ColliderProxy& proxy) const; // shape centre pose, unscaled
    Pose ChildPose(const ColliderProxy& proxy, const Pose& bodyPose) const;
    ColliderProxy* ProxyOf(const btCollisionObject* object, int childIndex) const;
    bool Accepts(const ColliderProxy* proxy, const QueryFilter& filter) const;
    RaycastHit MakeHit(const ColliderProxy& proxy, const glm::vec3& point, const glm::vec3& normal,
                       float distance) const;

    void PrepareBodies(float dt);
    void ApplySprings();
    void FinishBodies(float dt);
    void FollowTriggers();
    void FindTriggers(std::map<PairKey, TouchState>& inside);
    void SweepKinematicMoves(std::map<PairKey, TouchState>& inside);
    void FindCollisions(std::vector<CollisionEvent>& events);
    void Deliver(std::vector<TriggerEvent>& triggers, std::vector<CollisionEvent>& collisions);
    void DropPairsOf(uint64_t colliderId);
    void OnLayerChanged(GameObject& object);

    World* m_World = nullptr;
    EventHandle m_LayerHandle{};
    glm::vec3 m_Gravity{0.0f, -9.81f, 0.0f};
    std::array<uint32_t, 32> m_LayerCollides;
    std::set<PairKey> m_IgnoredPairs;
    float m_LastStep = 0.02f;

    std::unique_ptr<btDefaultCollisionConfiguration> m_Config;
    std::unique_ptr<btCollisionDispatcher> m_Dispatcher;
    std::unique_ptr<btBroadphaseInterface> m_Broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_Solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_Dynamics;
    std::unique_ptr<btOverlapFilterCallback> m_PairFilter;
    std::unique_ptr<btGhostPairCallback> m_GhostPairs;

    std::map<uint64_t, std::unique_ptr<ColliderProxy>> m_Proxies; // by collider id: a stable order
    std::map<uint64_t, std::unique_ptr<BodyObject>> m_Bodies;
    std::map<uint64_t, std::unique_ptr<JointState>> m_Joints;
    std::vector<ConstantForce*> m_ConstantForces;
    bool m_Pending = false; // something is marked for FlushChanges
    std::vector<ColliderProxy*> m_Owners;
    bool m_OwnersDirty = true;
    bool m_HasTriggers = false; // among m_Owners
    bool m_BoxesStale = false;  // bodies moved by the last step; refreshed before a query

    std::map<PairKey, TouchState> m_Inside; // trigger pairs
    std::set<PairKey> m_Touching;           // solid pairs in contact
    size_t m_ContactCount = 0;              // touching points after the last step
};
} // namespace Engine::Physics::Detail
