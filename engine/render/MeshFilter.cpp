/*
 * Chooses which mesh to hand out: one set in code wins over the shape's primitive until SetShape
 * drops it.
 */
#include "render/MeshFilter.h"

#include "scene/ComponentRegistry.h"

namespace Engine
{
ENGINE_REGISTER_COMPONENT(Engine::MeshFilter, "MeshFilter");

std::shared_ptr<const Mesh> MeshFilter::mesh() const
{
    if (m_Custom)
        return m_Custom;
    return m_Primitive.Get(m_Mesh);
}

void MeshFilter::SetShape(const MeshShape& shape)
{
    m_Mesh = shape;
    m_Custom.reset();
}
} // namespace Engine
