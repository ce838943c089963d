/*
 * Registers the sphere collider, binds its radius to a content field and describes it to the
 * simulation as an unscaled sphere.
 */
#include "physics/SphereCollider.h"

#include "scene/ComponentRegistry.h"

#include <cmath>

ENGINE_REGISTER_COMPONENT(Engine::SphereCollider, "SphereCollider");

namespace Engine
{
void SphereCollider::Reflect(Fields<SphereCollider>& f)
{
    f.Base<Collider>().Field("m_Radius", &SphereCollider::m_Radius);
}

void SphereCollider::SetRadius(float radius)
{
    m_Radius = std::abs(radius);
    Changed();
}

ColliderShape SphereCollider::shape() const
{
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    // Loading can write a negative m_Radius without passing through SetRadius, so the sign is
    // dropped here too.
    s.radius = std::abs(m_Radius);
    return s;
}
} // namespace Engine
