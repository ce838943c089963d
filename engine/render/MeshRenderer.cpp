#include "render/MeshRenderer.h"

#include "render/MeshFilter.h"
#include "render/RenderBounds.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"

namespace Engine
{
ENGINE_REGISTER_COMPONENT(Engine::MeshRenderer, "MeshRenderer");

std::shared_ptr<const Mesh> MeshRenderer::mesh() const
{
    if (auto* filter = gameObject().GetComponent<MeshFilter>())
        if (auto m = filter->mesh())
            return m;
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

Bounds MeshRenderer::bounds() const
{
    auto m = mesh();
    if (!m)
        return Bounds{transform().position(), glm::vec3(0.0f)};
    return RenderBounds::Transformed(m->bounds(), transform().localToWorldMatrix());
}
} // namespace Engine
