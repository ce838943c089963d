#pragma once
// Draws a mesh: the one of the object's MeshFilter, or its own primitive (m_Mesh).
#include "render/Mesh.h"
#include "render/Renderer.h"

#include <memory>

namespace Engine
{
class MeshRenderer final : public Renderer
{
public:
    // The mesh drawn: the MeshFilter's if there is one, else m_Mesh's primitive, else none.
    std::shared_ptr<const Mesh> mesh() const;
    Bounds bounds() const override;

    static void Reflect(Fields<MeshRenderer>& f)
    {
        f.Base<Renderer>().Field("m_Mesh", &MeshRenderer::m_Mesh);
    }

    MeshShape m_Mesh = []
    {
        MeshShape s;
        s.primitive.clear();
        return s;
    }();

private:
    mutable PrimitiveMeshCache m_Primitive;
};
} // namespace Engine
