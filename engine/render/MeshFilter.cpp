#include "render/MeshFilter.h"

#include "scene/ComponentRegistry.h"

namespace Engine
{
ENGINE_REGISTER_COMPONENT(Engine::MeshFilter, "MeshFilter");

std::shared_ptr<const Mesh> MeshFilter::mesh() const
{
    if (m_Custom)
        return m_Custom;
    if (m_Mesh.primitive.empty())
        return nullptr;
    std::string key = m_Mesh.Key();
    if (!m_Cached || key != m_CachedKey)
    {
        m_Cached = Mesh::Primitive(m_Mesh);
        m_CachedKey = key;
    }
    return m_Cached;
}

void MeshFilter::SetShape(const MeshShape& shape)
{
    m_Mesh = shape;
    m_Custom.reset();
}
} // namespace Engine
