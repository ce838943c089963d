#pragma once
// A linked GLSL program with cached uniform locations.
#include <cstdint>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <unordered_map>

namespace Engine::Render
{
class GlProgram
{
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // False, with the compiler's log, when a stage does not compile or link.
    bool Build(const std::string& name, const char* vertexSource, const char* fragmentSource);
    void Release(); // with the context current
    void Use() const;
    int Location(const char* name);
    void Set(const char* name, int v);
    void Set(const char* name, float v);
    void Set(const char* name, const glm::vec2& v);
    void Set(const char* name, const glm::vec3& v);
    void Set(const char* name, const glm::vec4& v);
    void Set(const char* name, const glm::mat3& v);
    void Set(const char* name, const glm::mat4& v);
    uint32_t id() const { return m_Program; }

private:
    uint32_t m_Program = 0;
    std::unordered_map<std::string, int> m_Locations;
};

namespace Shaders
{
extern const char* kLitVertex;
extern const char* kLitFragment;
// What one variant of the lit fragment shader computes.
struct LitFeatures
{
    bool unlit = false;
    bool textured = true;
    bool shadow = false;
    int localLights = 0; // 0..kMaxLocalLights
};
constexpr int kMaxLocalLights = 4;
// The lit fragment shader with its optional parts switched in or out.
std::string LitVariantSource(const char* source, const LitFeatures& features);
extern const char* kShadowVertex;
extern const char* kShadowFragment;
extern const char* kOutlineVertex;
extern const char* kOutlineFragment;
extern const char* kSpriteVertex;
extern const char* kSpriteFragment;
} // namespace Shaders
} // namespace Engine::Render
