/*
 * Resolves which mesh to draw and derives the world bounds from that same mesh and the object's
 * transform.
 */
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
    return m_Primitive.Get(m_Mesh);
}

Bounds MeshRenderer::bounds() const
{
    auto m = mesh();
    // Without a mesh the bounds collapse to zero size at the object's position.
    if (!m)
        return Bounds{transform().position(), glm::vec3(0.0f)};
    return RenderBounds::Transformed(m->bounds(), transform().localToWorldMatrix());
}
} // namespace Engine
