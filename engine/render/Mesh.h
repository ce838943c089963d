#pragma once
// Triangle meshes on the CPU, and the primitive shapes content is composed from.
// Triangles wind so that cross(b - a, c - a) points along the outward normal.
#include "core/Fields.h"
#include "core/Bounds.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

namespace Engine
{
struct Vertex
{
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
};

// Which primitive and its dimensions; unused dimensions are ignored by a shape.
struct MeshShape
{
    std::string primitive = "Box"; // Box, Plane, Quad, Sphere, Cylinder, Cone, Capsule
    glm::vec3 size{1.0f};          // Box; Plane and Quad use x and z / x and y
    float radius = 0.5f;           // Sphere, Cylinder, Cone, Capsule
    float height = 2.0f;           // Cylinder, Cone, Capsule (capsule: tip to tip)
    int segments = 24;             // around the axis

    std::string Key() const;
};

// Authored as a primitive name ("Sphere", with that primitive's default dimensions) or
// {"primitive": "Cylinder", "radius": 0.5, "height": 2, "size": [1, 1, 1], "segments": 24}.
template <> struct FieldTraits<MeshShape>
{
    static void Read(const Json& j, MeshShape& v, FieldContext& ctx);
    static Json Write(const MeshShape& v, FieldContext& ctx);
};

class Mesh
{
public:
    Mesh() = default;
    Mesh(std::vector<Vertex> vertices, std::vector<uint32_t> indices);
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    const std::vector<Vertex>& vertices() const { return m_Vertices; }
    const std::vector<uint32_t>& indices() const { return m_Indices; }
    const Bounds& bounds() const { return m_Bounds; } // local space
    const std::string& name() const { return m_Name; }

    // One shared mesh per distinct shape. ArgumentError names an unknown primitive.
    static std::shared_ptr<const Mesh> Primitive(const MeshShape& shape);
    static std::shared_ptr<const Mesh> Primitive(const std::string& primitive);
    static bool IsPrimitiveName(const std::string& primitive);

    // Built fresh (not cached).
    static std::unique_ptr<Mesh> Box(const glm::vec3& size);
    static std::unique_ptr<Mesh> Plane(float width, float depth, int cells = 10); // faces +y
    static std::unique_ptr<Mesh> Quad(float width, float height);                 // faces -z
    static std::unique_ptr<Mesh> Sphere(float radius, int segments);
    static std::unique_ptr<Mesh> Cylinder(float radius, float height, int segments);
    static std::unique_ptr<Mesh> Cone(float radius, float height, int segments);
    static std::unique_ptr<Mesh> Capsule(float radius, float height, int segments);

    // Filled in by the GL backend; ids of an older context are ignored.
    struct GpuHandles
    {
        uint32_t vao = 0, vbo = 0, ebo = 0;
        uint32_t generation = 0;
    };
    GpuHandles& gpu() const { return m_Gpu; }

private:
    std::vector<Vertex> m_Vertices;
    std::vector<uint32_t> m_Indices;
    Bounds m_Bounds;
    std::string m_Name;
    mutable GpuHandles m_Gpu;
};

// The primitive mesh of the last shape asked for, fetched again only when the shape changes.
class PrimitiveMeshCache
{
public:
    // Null for a shape without a primitive name.
    std::shared_ptr<const Mesh> Get(const MeshShape& shape);

private:
    std::shared_ptr<const Mesh> m_Mesh;
    std::string m_Key;
};
} // namespace Engine
