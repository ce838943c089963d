/*
 * Answers spatial questions about the physics world: which colliders a sphere overlaps, what a ray
 * or a swept sphere hits, and which box encloses a collider. The overlap and cast queries first
 * call PrepareQuery, so that Bullet works on current shapes and boxes, then collect results per
 * collider in a local callback. Accepts filters those results by trigger flag and layer, either
 * inside the callback (casts) or after the test (overlap). Casts turn the survivors into hits with
 * MakeHit and pass them to NearestFirst for a repeatable order.
 */
#include "physics/Rigidbody.h"
#include "physics/detail/Simulation.h"
#include "scene/GameObject.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Engine::Physics::Detail
{
namespace
{
constexpr float kFarAway = 1e4f; // stands in for an unbounded query distance (arenas are far smaller)

// Nearest first; equal distances by collider id so the order never depends on Bullet's.
// Keeps only the nearest unless `all`.
std::vector<RaycastHit> NearestFirst(std::vector<RaycastHit> hits, bool all)
{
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
} // namespace

// ---- queries ----

void Simulation::PrepareQuery()
{
    // Pending builds come first, since they can add or replace collision objects whose boxes the
    // refresh below must cover.
    FlushChanges();
    if (m_BoxesStale)
    {
        // Step raises this flag when it leaves the boxes unrefreshed, so one refresh serves the
        // queries up to the next step.
        m_BoxesStale = false;
        m_Dynamics->updateAabbs();
    }
}

bool Simulation::Accepts(const ColliderProxy* proxy, const QueryFilter& filter) const
{
    if (!proxy)
        return false;
    if (proxy->builtTrigger && !filter.hitTriggers)
        return false;
    // The layer is a bit index into the mask and has to be 0 to 31: layer 3 tests bit value 8.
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
    PrepareQuery();
    std::vector<Collider*> result;
    // Written as a negation so that NaN is rejected too; zero is allowed and becomes a tiny sphere
    // below.
    if (!(radius >= 0) || !std::isfinite(radius))
        return result;
    struct Overlaps final : btCollisionWorld::ContactResultCallback
    {
        const btCollisionObject* query = nullptr;
        const Simulation* sim = nullptr;
        std::vector<ColliderProxy*> found;
        // Lets every object through the broadphase check; the layer and trigger filter runs on the
        // colliders found, because one object can hold colliders of several layers.
        bool needsCollision(btBroadphaseProxy*) const override { return true; }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override
        {
            // A positive distance is a gap between the shapes, so such a point is not an overlap.
            if (cp.getDistance() > 0)
                return 0;
            // Bullet may hand over the pair in either order, so the query sphere's side has to be
            // looked up.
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
    PrepareQuery();
    std::vector<RaycastHit> hits;
    float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance > 0))
        return hits;
    glm::vec3 dir = direction / length;
    // An infinite distance would make the end point infinite or NaN, so it is cut to kFarAway.
    float distance = std::isfinite(maxDistance) ? maxDistance : kFarAway;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * distance);

    struct Rays final : btCollisionWorld::RayResultCallback
    {
        const Simulation* sim = nullptr;
        QueryFilter filter;
        // Ordered by pointer, which varies between runs; NearestFirst restores a stable order.
        std::map<ColliderProxy*, std::pair<float, btVector3>> nearest;
        bool needsCollision(btBroadphaseProxy*) const override { return true; }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
        {
            // For a compound, Bullet puts the child index in m_triangleIndex; without shape info,
            // index 0 is used.
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
            ColliderProxy* proxy = sim->ProxyOf(r.m_collisionObject, child);
            // A hit at fraction 0, right at the origin, is dropped. The returned fraction is never
            // lowered, so Bullet goes on reporting hits behind the first one, including those
            // behind a collider the filter refuses.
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
    // Fractions are relative to the ray's full length: 0.25 of a 20 unit ray is a hit at distance
    // 5.
    for (auto& [proxy, hit] : cb.nearest)
        hits.push_back(MakeHit(*proxy, origin + dir * (distance * hit.first),
                               glm::normalize(ToGlm(hit.second)), distance * hit.first));
    return NearestFirst(std::move(hits), all);
}

std::vector<RaycastHit> Simulation::SphereCast(const glm::vec3& origin, float radius,
                                               const glm::vec3& direction, float maxDistance,
                                               QueryFilter filter, bool all)
{
    PrepareQuery();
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
            // Unlike in Raycast, a hit at fraction 0 is kept, with distance 0.
            if (!sim->Accepts(proxy, filter))
                return m_closestHitFraction;
            btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                        r.m_hitNormalLocal;
            auto it = nearest.find(proxy);
            // For sweeps Bullet gives m_hitPointLocal in world space despite its name, so only the
            // normal may need rotating.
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
        // A zero-length normal cannot be normalised; the reversed sweep direction stands in for
        // it.
        hits.push_back(
            MakeHit(*proxy, ToGlm(found.point), n > 0 ? normal / n : -dir, distance * found.fraction));
    }
    return NearestFirst(std::move(hits), all);
}

Bounds Simulation::ColliderBounds(const Collider& collider) const
{
    const ColliderProxy* proxy = collider.m_Proxy;
    // Without a built shape, the result is a box of zero size at the collider's centre.
    if (!proxy || !proxy->shape)
        return Bounds{collider.worldCenter(), glm::vec3(0.0f)};
    btVector3 lo, hi;
    // Uses the shape as last built and does not run pending changes.
    proxy->shape->getAabb(ColliderWorldPose(*proxy).ToBt(), lo, hi);
    glm::vec3 a = ToGlm(lo), b = ToGlm(hi);
    // Centre and half size: corners at 1 and 5 give 3 and 2.
    return Bounds{(a + b) * 0.5f, (b - a) * 0.5f};
}
} // namespace Engine::Physics::Detail
