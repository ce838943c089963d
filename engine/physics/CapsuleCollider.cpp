/*
 * Registers the capsule collider, checks its values as they are set and builds its shape
 * description. The setters normalise or reject input at once, and shape() normalises again, since
 * reflected fields reach the members without passing through the setters.
 */
#include "physics/CapsuleCollider.h"

#include "core/Errors.h"
#include "scene/ComponentRegistry.h"

#include <cmath>
#include <string>

ENGINE_REGISTER_COMPONENT(Engine::CapsuleCollider, "CapsuleCollider");

namespace Engine
{
void CapsuleCollider::Reflect(Fields<CapsuleCollider>& f)
{
    f.Base<Collider>()
        .Field("m_Radius", &CapsuleCollider::m_Radius)
        .Field("m_Height", &CapsuleCollider::m_Height)
        .Field("m_Direction", &CapsuleCollider::m_Direction);
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = std::abs(radius);
    Changed();
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = std::abs(height);
    Changed();
}

void CapsuleCollider::SetDirection(int direction)
{
    // Throws before anything is stored, so a rejected direction leaves the collider as it was and
    // reports no change.
    if (direction < 0 || direction > 2)
        throw ArgumentError("direction", "[physics] a capsule's direction is 0 (x), 1 (y) or 2 (z), got " +
                                             std::to_string(direction));
    m_Direction = direction;
    Changed();
}

ColliderShape CapsuleCollider::shape() const
{
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    // A stored radius of -0.5 gives a shape radius of 0.5.
    s.radius = std::abs(m_Radius);
    s.height = std::abs(m_Height);
    // Authored content may carry any integer; fall back to the y axis.
    s.direction = (m_Direction >= 0 && m_Direction <= 2) ? m_Direction : 1;
    return s;
}
} // namespace Engine
