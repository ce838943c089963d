#pragma once
// Holds the mesh an object's MeshRenderer draws: a generated primitive or a mesh set in code.
#include "render/Mesh.h"
#include "scene/Component.h"

#include <memory>

namespace Engine
{
class MeshFilter final : public Component
{
public:
    std::shared_ptr<const Mesh> mesh() const;
    void SetMesh(std::shared_ptr<const Mesh> mesh) { m_Custom = std::move(mesh); }
    void SetShape(const MeshShape& shape);

    static void Reflect(Fields<MeshFilter>& f) { f.Field("m_Mesh", &MeshFilter::m_Mesh); }

    MeshShape m_Mesh;

private:
    std::shared_ptr<const Mesh> m_Custom;
    mutable PrimitiveMeshCache m_Primitive;
};
} // namespace Engine
