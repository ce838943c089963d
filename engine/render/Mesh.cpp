/*
 * Builds the primitive shapes as triangle lists and hands out shared instances of them.
 * Mesh::Primitive turns a MeshShape into a text key, then returns the cached mesh for that key or
 * calls the matching builder function. The round solids describe a profile of (radius, y) points
 * that Revolve sweeps around the y axis, and Cap closes flat ends. Every face passes through
 * Builder::Triangle, which settles the winding, so the shape functions need not care about corner
 * direction.
 */
#include "render/Mesh.h"

#include "core/Errors.h"
#include "core/GlmFields.h"
#include "render/GpuGarbage.h"
#include "render/RenderBounds.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <map>
#include <sstream>

namespace Engine
{
namespace
{
class Builder
{
public:
    uint32_t Add(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv)
    {
        vertices.push_back({p, glm::normalize(n), uv});
        return static_cast<uint32_t>(vertices.size() - 1);
    }
    // Orders the corners so the face winds along the vertices' normals.
    void Triangle(uint32_t a, uint32_t b, uint32_t c)
    {
        const glm::vec3& pa = vertices[a].position;
        // The length of this cross product is twice the triangle's area. The test uses the squared
        // length, so 1e-14 stands for a doubled area of 1e-7.
        glm::vec3 face = glm::cross(vertices[b].position - pa, vertices[c].position - pa);
        if (glm::dot(face, face) < 1e-14f)
            return; // degenerate (poles, cone tip)
        // The sum of the corner normals stands for outward. In Quad, corners a, c, d give a face
        // along +z while the normals point to -z, so the dot product is negative and two corners
        // change places.
        glm::vec3 normal = vertices[a].normal + vertices[b].normal + vertices[c].normal;
        if (glm::dot(face, normal) < 0)
            std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    // Corners must run around the outline, in either direction; the split is along a to c.
    void QuadFace(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    std::unique_ptr<Mesh> Build() { return std::make_unique<Mesh>(std::move(vertices), std::move(indices)); }

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};

// A ring-by-ring surface of revolution about y: profile points (radius, y) with normals.
void Revolve(Builder& b, const std::vector<glm::vec2>& profile, const std::vector<glm::vec2>& normals,
             int segments)
{
    const uint32_t first = static_cast<uint32_t>(b.vertices.size());
    const int rings = static_cast<int>(profile.size());
    // Each ring has segments + 1 vertices. The last lies where the first does but has u = 1
    // instead of 0, so the texture does not run backwards across the seam.
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s <= segments; ++s)
        {
            float u = static_cast<float>(s) / segments;
            float angle = u * glm::two_pi<float>();
            float cx = std::sin(angle), cz = std::cos(angle);
            glm::vec3 p(profile[r].x * cx, profile[r].y, profile[r].x * cz);
            glm::vec3 n(normals[r].x * cx, normals[r].y, normals[r].x * cz);
            b.Add(p, n, {u, static_cast<float>(r) / std::max(1, rings - 1)});
        }
    const uint32_t stride = segments + 1;
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s)
        {
            // With 24 segments the stride is 25, so r = 1, s = 2 gives the corners 27, 28, 53 and
            // 52, counted from first.
            uint32_t a = first + r * stride + s;
            b.QuadFace(a, a + 1, a + 1 + stride, a + stride);
        }
}

// A fan of triangles around a centre vertex. It adds its own rim vertices instead of sharing those
// of Revolve, since side and cap need different normals along the same edge. A facing of 1 is up,
// -1 is down.
void Cap(Builder& b, float radius, float y, float facing, int segments)
{
    uint32_t center = b.Add({0, y, 0}, {0, facing, 0}, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(b.vertices.size());
    for (int s = 0; s <= segments; ++s)
    {
        float angle = static_cast<float>(s) / segments * glm::two_pi<float>();
        float cx = std::sin(angle), cz = std::cos(angle);
        b.Add({radius * cx, y, radius * cz}, {0, facing, 0}, {0.5f + 0.5f * cx, 0.5f + 0.5f * cz});
    }
    for (int s = 0; s < segments; ++s)
        b.Triangle(center, first + s, first + s + 1);
}

// Counts out of range are adjusted, not rejected: 1 becomes 3, the fewest that enclose an area,
// and 1000 becomes 256.
int ClampSegments(int segments)
{
    return std::clamp(segments, 3, 256);
}

void CheckPositive(float value, const char* name)
{
    // Phrased as "not greater than zero" so that NaN fails too; infinity is caught by the second
    // test.
    if (!(value > 0) || !std::isfinite(value))
        throw ArgumentError(name, std::string("[render] mesh ") + name + " must be a positive number");
}

// A primitive with the dimensions it has when content names only the primitive.
MeshShape DefaultShape(const std::string& primitive)
{
    MeshShape shape;
    shape.primitive = primitive;
    if (primitive == "Cone")
        shape.height = 1.0f;
    if (primitive == "Plane")
        shape.size = {10.0f, 0.0f, 10.0f};
    return shape;
}

// Checks a round solid's size; returns its segment count within bounds.
int RoundSolidSegments(float radius, float height, int segments)
{
    CheckPositive(radius, "radius");
    CheckPositive(height, "height");
    return ClampSegments(segments);
}

// Appends `steps` + 1 profile points on an arc of `radius` centred at height `y`, from angle `from`
// (0 points straight down) through `span`.
void AddArc(std::vector<glm::vec2>& profile, std::vector<glm::vec2>& normals, float radius, float y,
            float from, float span, int steps)
{
    for (int r = 0; r <= steps; ++r)
    {
        // Angle 0 gives the normal (0, -1), a quarter turn (1, 0) and a half turn (0, 1), so
        // points climb from bottom to top. The division needs steps above zero.
        float theta = from + static_cast<float>(r) / steps * span;
        glm::vec2 n(std::sin(theta), -std::cos(theta));
        profile.push_back(n * radius + glm::vec2(0, y));
        normals.push_back(n);
    }
}
} // namespace

void FieldTraits<MeshShape>::Read(const Json& j, MeshShape& v, FieldContext& ctx)
{
    // An empty name passes the check and stands for no mesh; PrimitiveMeshCache::Get returns null
    // for it.
    auto checkName = [&](const std::string& name)
    {
        if (!name.empty() && !Mesh::IsPrimitiveName(name))
            ctx.Fail("unknown primitive '" + name +
                     "'; use Box, Plane, Quad, Sphere, Cylinder, Cone or Capsule");
    };
    if (j.is_string())
    {
        checkName(j.get<std::string>());
        v = DefaultShape(j.get<std::string>());
        return;
    }
    if (!j.is_object())
        ctx.Fail("expected a primitive name or an object with \"primitive\", got " + j.dump());
    if (auto it = j.find("primitive"); it != j.end())
    {
        FieldContext::Scope s(ctx, "primitive");
        std::string name;
        FieldTraits<std::string>::Read(*it, name, ctx);
        checkName(name);
        // Naming the primitive the shape already has keeps its present dimensions; a new name
        // resets them. This must come before the dimension keys are read, or the reset would wipe
        // them. Over a Box, a Cone with radius 2 ends up with radius 2 and height 1.
        if (name != v.primitive)
            v = DefaultShape(name);
    }
    auto read = [&](const char* key, auto& field)
    {
        if (auto it = j.find(key); it != j.end())
        {
            FieldContext::Scope s(ctx, key);
            FieldTraits<std::decay_t<decltype(field)>>::Read(*it, field, ctx);
        }
    };
    read("size", v.size);
    read("radius", v.radius);
    read("height", v.height);
    read("segments", v.segments);
}

Json FieldTraits<MeshShape>::Write(const MeshShape& v, FieldContext& ctx)
{
    return Json{{"primitive", v.primitive},
                {"size", FieldTraits<glm::vec3>::Write(v.size, ctx)},
                {"radius", v.radius},
                {"height", v.height},
                {"segments", v.segments}};
}

// Holds every dimension, whether the primitive uses it or not. The default shape gives
// Box:1,1,1:0.5:2:24.
std::string MeshShape::Key() const
{
    std::ostringstream s;
    s << primitive << ':' << size.x << ',' << size.y << ',' << size.z << ':' << radius << ':' << height << ':'
      << segments;
    return s.str();
}

Mesh::Mesh(std::vector<Vertex> vertices, std::vector<uint32_t> indices)
    : m_Vertices(std::move(vertices)), m_Indices(std::move(indices))
{
    if (!m_Vertices.empty())
    {
        // Growing from the first vertex, and not from zero, keeps the origin out of the bounds of
        // a mesh that lies away from it.
        glm::vec3 lo = m_Vertices[0].position, hi = lo;
        for (const Vertex& v : m_Vertices)
        {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        m_Bounds = RenderBounds::FromMinMax(lo, hi);
    }
}

Mesh::~Mesh()
{
    // Generation 0 is the default before any upload. Names of an older context must not be queued,
    // because the current one may have given the same numbers to other objects.
    if (m_Gpu.generation != 0 && m_Gpu.generation == Render::GpuGeneration())
    {
        auto& garbage = Render::PendingGpuGarbage();
        garbage.vertexArrays.push_back(m_Gpu.vao);
        garbage.buffers.push_back(m_Gpu.vbo);
        garbage.buffers.push_back(m_Gpu.ebo);
    }
}

bool Mesh::IsPrimitiveName(const std::string& p)
{
    return p == "Box" || p == "Cube" || p == "Plane" || p == "Quad" || p == "Sphere" || p == "Cylinder" ||
           p == "Cone" || p == "Capsule";
}

std::shared_ptr<const Mesh> Mesh::Primitive(const std::string& primitive)
{
    return Primitive(DefaultShape(primitive));
}

std::shared_ptr<const Mesh> PrimitiveMeshCache::Get(const MeshShape& shape)
{
    if (shape.primitive.empty())
        return nullptr;
    std::string key = shape.Key();
    // If Primitive throws, the previous mesh and key both stay as they were.
    if (!m_Mesh || key != m_Key)
    {
        m_Mesh = Mesh::Primitive(shape);
        m_Key = key;
    }
    return m_Mesh;
}

std::shared_ptr<const Mesh> Mesh::Primitive(const MeshShape& shape)
{
    // The cache holds its own reference, so a mesh stays alive after callers drop theirs. A
    // builder that throws leaves no entry, as the mesh is added last.
    static std::map<std::string, std::shared_ptr<const Mesh>> s_Cache;
    std::string key = shape.Key();
    if (auto it = s_Cache.find(key); it != s_Cache.end())
        return it->second;
    std::unique_ptr<Mesh> mesh;
    const std::string& p = shape.primitive;
    if (p == "Box" || p == "Cube")
        mesh = Box(shape.size);
    else if (p == "Plane")
        mesh = Plane(shape.size.x, shape.size.z);
    else if (p == "Quad")
        mesh = Quad(shape.size.x, shape.size.y);
    else if (p == "Sphere")
        mesh = Sphere(shape.radius, shape.segments);
    else if (p == "Cylinder")
        mesh = Cylinder(shape.radius, shape.height, shape.segments);
    else if (p == "Cone")
        mesh = Cone(shape.radius, shape.height, shape.segments);
    else if (p == "Capsule")
        mesh = Capsule(shape.radius, shape.height, shape.segments);
    else
        throw ArgumentError("primitive", "[render] unknown mesh primitive '" + p +
                                             "'; use Box, Plane, Quad, Sphere, Cylinder, Cone or Capsule");
    mesh->m_Name = p;
    std::shared_ptr<const Mesh> shared(std::move(mesh));
    s_Cache.emplace(key, shared);
    return shared;
}

std::unique_ptr<Mesh> Mesh::Box(const glm::vec3& size)
{
    CheckPositive(size.x, "size");
    CheckPositive(size.y, "size");
    CheckPositive(size.z, "size");
    Builder b;
    glm::vec3 h = size * 0.5f;
    // Each side gets its own four corners, 24 in all, because the flat normals differ along shared
    // edges.
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f})
        {
            glm::vec3 n(0.0f);
            n[axis] = sign;
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            uint32_t corners[4];
            const float du[4] = {-1, 1, 1, -1}, dv[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k)
            {
                glm::vec3 p(0.0f);
                p[axis] = sign * h[axis];
                p[u] = du[k] * h[u];
                p[v] = dv[k] * h[v];
                corners[k] = b.Add(p, n, {(du[k] + 1) * 0.5f, (dv[k] + 1) * 0.5f});
            }
            b.QuadFace(corners[0], corners[1], corners[2], corners[3]);
        }
    return b.Build();
}

std::unique_ptr<Mesh> Mesh::Plane(float width, float depth, int cells)
{
    CheckPositive(width, "width");
    CheckPositive(depth, "depth");
    cells = std::clamp(cells, 1, 100);
    Builder b;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
        {
            float u = static_cast<float>(x) / cells, v = static_cast<float>(z) / cells;
            b.Add({(u - 0.5f) * width, 0.0f, (v - 0.5f) * depth}, {0, 1, 0}, {u, v});
        }
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x)
        {
            // The third corner lies diagonally across, one row of cells + 1 vertices further and
            // one along: with 10 cells the first quad is 0, 1, 12, 11.
            uint32_t a = z * (cells + 1) + x;
            b.QuadFace(a, a + 1, a + cells + 2, a + cells + 1);
        }
    return b.Build();
}

std::unique_ptr<Mesh> Mesh::Quad(float width, float height)
{
    CheckPositive(width, "width");
    CheckPositive(height, "height");
    Builder b;
    float w = width * 0.5f, h = height * 0.5f;
    uint32_t a = b.Add({-w, -h, 0}, {0, 0, -1}, {0, 0});
    uint32_t c = b.Add({w, -h, 0}, {0, 0, -1}, {1, 0});
    uint32_t d = b.Add({w, h, 0}, {0, 0, -1}, {1, 1});
    uint32_t e = b.Add({-w, h, 0}, {0, 0, -1}, {0, 1});
    b.QuadFace(a, c, d, e);
    return b.Build();
}

std::unique_ptr<Mesh> Mesh::Sphere(float radius, int segments)
{
    CheckPositive(radius, "radius");
    segments = ClampSegments(segments);
    // The arc covers half a turn, so half as many steps give equal angles both ways: 24 segments
    // make 12 steps, 15 degrees each.
    int rings = std::max(2, segments / 2);
    std::vector<glm::vec2> profile, normals;
    AddArc(profile, normals, radius, 0, 0, glm::pi<float>(), rings);
    Builder b;
    Revolve(b, profile, normals, segments);
    return b.Build();
}

std::unique_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments)
{
    segments = RoundSolidSegments(radius, height, segments);
    Builder b;
    float h = height * 0.5f;
    Revolve(b, {{radius, -h}, {radius, h}}, {{1, 0}, {1, 0}}, segments);
    Cap(b, radius, h, 1.0f, segments);
    Cap(b, radius, -h, -1.0f, segments);
    return b.Build();
}

std::unique_ptr<Mesh> Mesh::Cone(float radius, float height, int segments)
{
    segments = RoundSolidSegments(radius, height, segments);
    Builder b;
    float h = height * 0.5f;
    // At right angles to the side, whose profile runs roughly along (-radius, height). Radius 3
    // and height 4 give (0.8, 0.6).
    glm::vec2 slope = glm::normalize(glm::vec2(height, radius));
    // The tip ring has a tiny radius so each face keeps its own normal there.
    Revolve(b, {{radius, -h}, {radius * 1e-3f, h}}, {slope, slope}, segments);
    Cap(b, radius, -h, -1.0f, segments);
    return b.Build();
}

std::unique_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments)
{
    segments = RoundSolidSegments(radius, height, segments);
    // Radius 0.5 and height 2 leave 0.5, so the arcs are centred at -0.5 and 0.5 and the tips lie
    // at -1 and 1. A height below twice the radius gives 0, and the result is a sphere of that
    // radius.
    float half = std::max(0.0f, height * 0.5f - radius); // half the straight part
    int capRings = std::max(2, segments / 4);
    std::vector<glm::vec2> profile, normals;
    AddArc(profile, normals, radius, -half, 0, glm::half_pi<float>(), capRings);
    // The lower arc ends and this one begins with the same sideways normal, so Revolve joins them
    // into the straight part. When half is 0 those two rings coincide and Triangle drops the faces
    // between them.
    AddArc(profile, normals, radius, half, glm::half_pi<float>(), glm::half_pi<float>(), capRings);
    Builder b;
    Revolve(b, profile, normals, segments);
    return b.Build();
}
} // namespace Engine
