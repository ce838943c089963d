/*
 * Registers the box collider and turns its stored size into a non-negative shape.
 */
#include "physics/BoxCollider.h"

#include "scene/ComponentRegistry.h"

#include <glm/common.hpp>

ENGINE_REGISTER_COMPONENT(Engine::BoxCollider, "BoxCollider");

namespace Engine
{
void BoxCollider::Reflect(Fields<BoxCollider>& f)
{
    f.Base<Collider>().Field("m_Size", &BoxCollider::m_Size);
}

void BoxCollider::SetSize(const glm::vec3& size)
{
    m_Size = glm::abs(size);
    Changed();
}

ColliderShape BoxCollider::shape() const
{
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    // Taken again here because Reflect binds m_Size directly, bypassing the abs in SetSize.
    s.size = glm::abs(m_Size);
    return s;
}
} // namespace Engine
