#pragma once
// What GlRenderer's passes share within a frame: the light setup, one camera's view and the
// items it draws (private to the GL backend).
#include "core/Color.h"
#include "render/Material.h"
#include "render/RenderBounds.h"
#include "render/backend/GlRenderer.h"

#include <array>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

namespace Engine
{
class TrailRenderer;
}

namespace Engine::Render
{
struct GlRenderer::LightSetup
{
    glm::vec3 direction{0.3f, -1.0f, 0.4f};
    glm::vec3 color{0.0f};
    glm::vec3 ambient{0.0f};
    bool shadow = false;
    float shadowStrength = 1.0f;
    glm::mat4 lightViewProjection{1.0f};
    int localCount = 0;
    glm::vec3 localPosition[Shaders::kMaxLocalLights]{};
    glm::vec3 localColor[Shaders::kMaxLocalLights]{};
    float localRange[Shaders::kMaxLocalLights]{};
    glm::vec3 localDirection[Shaders::kMaxLocalLights]{};
    float localCosOuter[Shaders::kMaxLocalLights]{};
};

struct GlRenderer::DrawItem
{
    MeshRenderer* renderer;
    const Mesh* mesh;
    const Material* material;
    float distance;
    Color outlineColor;
    float outlineWidth;
};

struct GlRenderer::CameraView
{
    Camera* camera = nullptr;
    RenderTexture* target = nullptr;
    glm::vec4 rect{0.0f};       // drawn pixels
    glm::vec2 screenRect{0.0f}; // the same in window pixels (widths in pixels are given there)
    glm::mat4 viewProjection{1.0f};
    glm::vec3 eye{0.0f};
    int mask = 0;
    std::array<glm::vec4, 6> frustum{};
    std::vector<DrawItem> opaque, transparent, outlines;
    std::vector<TrailRenderer*> trails;
    std::vector<std::shared_ptr<const Mesh>> keep; // meshes alive until the camera is drawn
    uint32_t litPrepared = 0;                      // lit variants given this camera's uniforms
};

namespace GlDetail
{
inline glm::vec3 Linear(const Color& c)
{
    return {c.r, c.g, c.b};
}
inline glm::vec4 Vec(const Color& c)
{
    return {c.r, c.g, c.b, c.a};
}
inline bool InMask(int mask, int layer)
{
    return layer < 0 || layer > 31 || (static_cast<uint32_t>(mask) >> layer) & 1u;
}
void SetBlend(BlendMode mode);
} // namespace GlDetail
} // namespace Engine::Render
