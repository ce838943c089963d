#include "render/backend/GlRenderer.h"

#include "core/Log.h"
#include "render/Camera.h"
#include "render/GpuGarbage.h"
#include "render/ImageFile.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSystem.h"
#include "render/RenderBounds.h"
#include "render/Texture.h"
#include "render/TrailRenderer.h"
#include "scene/GameObject.h"
#include "scene/World.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <ctime>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine::Render
{
namespace
{
uint32_t s_NextGeneration = 1;

double ThreadCpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

glm::vec3 Linear(const Color& c)
{
    return {c.r, c.g, c.b};
}
glm::vec4 Vec(const Color& c)
{
    return {c.r, c.g, c.b, c.a};
}

bool InMask(int mask, int layer)
{
    return layer < 0 || layer > 31 || (static_cast<uint32_t>(mask) >> layer) & 1u;
}

void SetBlend(BlendMode mode)
{
    if (mode == BlendMode::Opaque)
    {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    if (mode == BlendMode::Additive)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// The six clip planes of a view-projection (GL clip space), as (normal, distance).
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m)
{
    glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]), row1(m[0][1], m[1][1], m[2][1], m[3][1]),
        row2(m[0][2], m[1][2], m[2][2], m[3][2]), row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    return {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
}

bool Outside(const std::array<glm::vec4, 6>& planes, const Bounds& b)
{
    for (const glm::vec4& p : planes)
    {
        glm::vec3 n(p);
        float reach = glm::dot(glm::abs(n), b.extents);
        if (glm::dot(n, b.center) + p.w + reach < 0)
            return true;
    }
    return false;
}

void PushVertex(std::vector<float>& out, const glm::vec3& p, float u, float v, const Color& c)
{
    out.insert(out.end(), {p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a});
}
} // namespace

struct GlRenderer::LightSetup
{
    glm::vec3 direction{0.3f, -1.0f, 0.4f};
    glm::vec3 color{0.0f};
    glm::vec3 ambient{0.0f};
    bool shadow = false;
    float shadowStrength = 1.0f;
    glm::mat4 lightViewProjection{1.0f};
    int localCount = 0;
    glm::vec3 localPosition[4]{};
    glm::vec3 localColor[4]{};
    float localRange[4]{};
    glm::vec3 localDirection[4]{};
    float localCosOuter[4]{};
};

std::unique_ptr<GlRenderer> GlRenderer::Create(std::unique_ptr<Window> window)
{
    if (!window)
        return nullptr;
    std::unique_ptr<GlRenderer> renderer(new GlRenderer());
    renderer->m_Window = std::move(window);
    if (!renderer->Init())
        return nullptr;
    return renderer;
}

GlRenderer::~GlRenderer()
{
    Shutdown();
}

bool GlRenderer::Init()
{
    m_Window->MakeCurrent();
    if (!m_Lit.Build("Lit", Shaders::kLitVertex, Shaders::kLitFragment) ||
        !m_Shadow.Build("Shadow", Shaders::kShadowVertex, Shaders::kShadowFragment) ||
        !m_Outline.Build("Outline", Shaders::kOutlineVertex, Shaders::kOutlineFragment) ||
        !m_Sprite.Build("Sprite", Shaders::kSpriteVertex, Shaders::kSpriteFragment))
        return false;
    m_Generation = s_NextGeneration++;
    SetGpuGeneration(m_Generation);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_WhiteTexture);
    glBindTexture(GL_TEXTURE_2D, m_WhiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &m_ShadowMap);
    glBindTexture(GL_TEXTURE_2D, m_ShadowMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, m_ShadowSize, m_ShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &m_ShadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_ShadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_ShadowMap, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);

    glGenVertexArrays(1, &m_SpriteVao);
    glGenBuffers(1, &m_SpriteVbo);
    glBindVertexArray(m_SpriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_SpriteVbo);
    const GLsizei stride = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EnsureFrame(m_Window->drawableSize());
    return true;
}

void GlRenderer::Shutdown()
{
    if (!m_Window)
        return;
    m_Window->MakeCurrent();
    DrainGarbage();
    glDeleteTextures(1, &m_WhiteTexture);
    glDeleteTextures(1, &m_ShadowMap);
    glDeleteFramebuffers(1, &m_ShadowFbo);
    glDeleteFramebuffers(1, &m_FrameFbo);
    glDeleteTextures(1, &m_FrameColor);
    glDeleteRenderbuffers(1, &m_FrameDepth);
    glDeleteVertexArrays(1, &m_SpriteVao);
    glDeleteBuffers(1, &m_SpriteVbo);
    for (GlProgram* p : {&m_Lit, &m_Shadow, &m_Outline, &m_Sprite})
        p->Release();
    if (GpuGeneration() == m_Generation)
    {
        SetGpuGeneration(0);
        PendingGpuGarbage() = {};
    }
    m_Window.reset();
}

glm::ivec2 GlRenderer::screenSize() const
{
    return m_Window ? m_Window->drawableSize() : glm::ivec2(1280, 720);
}

void GlRenderer::EnsureFrame(glm::ivec2 size)
{
    size = glm::max(size, glm::ivec2(1));
    if (size == m_FrameSize && m_FrameFbo)
        return;
    if (m_FrameFbo)
    {
        glDeleteFramebuffers(1, &m_FrameFbo);
        glDeleteTextures(1, &m_FrameColor);
        glDeleteRenderbuffers(1, &m_FrameDepth);
    }
    m_FrameSize = size;
    glGenTextures(1, &m_FrameColor);
    glBindTexture(GL_TEXTURE_2D, m_FrameColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenRenderbuffers(1, &m_FrameDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_FrameDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    glGenFramebuffers(1, &m_FrameFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_FrameFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_FrameColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_FrameDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("[render] the frame buffer is incomplete at " + std::to_string(size.x) + "x" +
                   std::to_string(size.y));
    m_HasFrame = false;
}

void GlRenderer::DrainGarbage()
{
    GpuGarbage& g = PendingGpuGarbage();
    if (!g.vertexArrays.empty())
        glDeleteVertexArrays(static_cast<GLsizei>(g.vertexArrays.size()), g.vertexArrays.data());
    if (!g.buffers.empty())
        glDeleteBuffers(static_cast<GLsizei>(g.buffers.size()), g.buffers.data());
    if (!g.textures.empty())
        glDeleteTextures(static_cast<GLsizei>(g.textures.size()), g.textures.data());
    if (!g.framebuffers.empty())
        glDeleteFramebuffers(static_cast<GLsizei>(g.framebuffers.size()), g.framebuffers.data());
    if (!g.renderbuffers.empty())
        glDeleteRenderbuffers(static_cast<GLsizei>(g.renderbuffers.size()), g.renderbuffers.data());
    g = {};
}

void GlRenderer::BindMesh(const Mesh& mesh)
{
    Mesh::GpuHandles& h = mesh.gpu();
    if (h.generation != m_Generation)
    {
        h = {};
        h.generation = m_Generation;
        glGenVertexArrays(1, &h.vao);
        glGenBuffers(1, &h.vbo);
        glGenBuffers(1, &h.ebo);
        glBindVertexArray(h.vao);
        glBindBuffer(GL_ARRAY_BUFFER, h.vbo);
        glBufferData(GL_ARRAY_BUFFER, mesh.vertices().size() * sizeof(Vertex), mesh.vertices().data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, h.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, mesh.indices().size() * sizeof(uint32_t), mesh.indices().data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glVertexAttrib4f(3, 1, 1, 1, 1);
        return;
    }
    glBindVertexArray(h.vao);
}

uint32_t GlRenderer::TextureFor(const Texture* texture)
{
    if (!texture)
        return m_WhiteTexture;
    if (auto* rt = dynamic_cast<const RenderTexture*>(texture))
        return rt->gpu().generation == m_Generation && rt->gpu().colorTexture ? rt->gpu().colorTexture
                                                                              : m_WhiteTexture;
    auto* image = static_cast<const Texture2D*>(texture);
    Texture2D::GpuHandles& h = image->gpu();
    if (h.generation != m_Generation || !h.texture)
    {
        h = {};
        h.generation = m_Generation;
        glGenTextures(1, &h.texture);
    }
    glBindTexture(GL_TEXTURE_2D, h.texture);
    if (h.version != image->version())
    {
        // Images are stored from the top row; GL counts rows from the bottom (v = 0).
        const int w = image->width(), hgt = image->height();
        std::vector<uint8_t> flipped(image->pixels().size());
        for (int y = 0; y < hgt; ++y)
            std::copy_n(image->pixels().data() + static_cast<size_t>(hgt - 1 - y) * w * 4, w * 4,
                        flipped.data() + static_cast<size_t>(y) * w * 4);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, hgt, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        h.version = image->version();
        h.baseLevel = -1;
    }
    int levels = static_cast<int>(std::floor(std::log2(std::max(image->width(), image->height()))));
    int base = std::clamp(textureQuality(), 0, std::max(0, levels));
    if (base != h.baseLevel)
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, base);
        h.baseLevel = base;
    }
    return h.texture;
}

bool GlRenderer::PrepareTarget(RenderTexture& target)
{
    RenderTexture::GpuHandles& g = target.gpu();
    if (g.generation == m_Generation && g.drawFramebuffer)
        return true;
    g = {};
    g.generation = m_Generation;
    const int w = target.width(), h = target.height(), samples = target.samples();
    const GLenum depthFormat = target.depthBits() == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8;
    const GLenum depthAttachment =
        target.depthBits() == 16 ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT;

    glGenTextures(1, &g.colorTexture);
    glBindTexture(GL_TEXTURE_2D, g.colorTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &g.resolveFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, g.resolveFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.colorTexture, 0);
    if (samples > 1)
    {
        GLint maxSamples = 1;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        const int n = std::min(samples, static_cast<int>(maxSamples));
        glGenFramebuffers(1, &g.drawFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, g.drawFramebuffer);
        glGenRenderbuffers(1, &g.colorRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, g.colorRenderbuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g.colorRenderbuffer);
        if (target.depthBits() > 0)
        {
            glGenRenderbuffers(1, &g.depthRenderbuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, g.depthRenderbuffer);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, depthFormat, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttachment, GL_RENDERBUFFER, g.depthRenderbuffer);
        }
    }
    else
    {
        g.drawFramebuffer = g.resolveFramebuffer;
        if (target.depthBits() > 0)
        {
            glGenRenderbuffers(1, &g.depthRenderbuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, g.depthRenderbuffer);
            glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttachment, GL_RENDERBUFFER, g.depthRenderbuffer);
        }
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        Log::Error("[render] render texture '" + target.name() + "' (" + std::to_string(w) + "x" +
                   std::to_string(h) + ", " + std::to_string(samples) + " samples) cannot be drawn into");
        if (g.drawFramebuffer == g.resolveFramebuffer)
            g.drawFramebuffer = 0;
        target.Release();
        return false;
    }
    return true;
}

void GlRenderer::ResolveTarget(RenderTexture& target)
{
    RenderTexture::GpuHandles& g = target.gpu();
    if (g.drawFramebuffer == g.resolveFramebuffer)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.drawFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.resolveFramebuffer);
    glBlitFramebuffer(0, 0, target.width(), target.height(), 0, 0, target.width(), target.height(),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void GlRenderer::ShadowPass(RenderSystem& system, LightSetup& light)
{
    bool any = false;
    Bounds scene;
    for (Renderer* r : system.renderers())
    {
        auto* mr = dynamic_cast<MeshRenderer*>(r);
        if (!mr || !mr->isActiveAndEnabled() || !mr->castShadows() || !mr->mesh())
            continue;
        Bounds b = mr->bounds();
        scene = any ? RenderBounds::Union(scene, b) : b;
        any = true;
    }
    if (!any)
    {
        light.shadow = false;
        return;
    }
    float radius = std::clamp(glm::length(scene.extents), 1.0f, 150.0f);
    glm::vec3 dir = glm::normalize(light.direction);
    glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 view = glm::lookAtLH(scene.center - dir * radius * 2.0f, scene.center, up);
    glm::mat4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.01f, radius * 4.0f);
    light.lightViewProjection = proj * view;

    glBindFramebuffer(GL_FRAMEBUFFER, m_ShadowFbo);
    glViewport(0, 0, m_ShadowSize, m_ShadowSize);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    m_Shadow.Use();
    m_Shadow.Set("uLightViewProjection", light.lightViewProjection);
    for (Renderer* r : system.renderers())
    {
        auto* mr = dynamic_cast<MeshRenderer*>(r);
        if (!mr || !mr->isActiveAndEnabled() || !mr->castShadows())
            continue;
        auto mesh = mr->mesh();
        if (!mesh)
            continue;
        bool drawn = false; // outline-only renderers cast nothing
        for (Material* m : mr->sharedMaterials())
            drawn = drawn || !m || (m->shader() != "Outline" && m->blend() == BlendMode::Opaque);
        if (!drawn)
            continue;
        BindMesh(*mesh);
        m_Shadow.Set("uModel", mr->transform().localToWorldMatrix());
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh->indices().size()), GL_UNSIGNED_INT, nullptr);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderer::Draw(World& world, RenderSystem& system)
{
    auto started = std::chrono::steady_clock::now();
    double cpuStarted = ThreadCpuMilliseconds();
    m_Window->MakeCurrent();
    DrainGarbage();
    EnsureFrame(m_Window->drawableSize());
    glFrontFace(GL_CW); // a left-handed world keeps its outward faces clockwise on screen

    LightSetup light;
    Color ambient = system.settings() ? system.settings()->m_AmbientLight : RenderSettings::DefaultAmbient();
    light.ambient = Linear(ambient);
    const Light* sun = nullptr;
    for (Light* l : system.lights())
    {
        if (!l->isActiveAndEnabled())
            continue;
        if (l->type() == LightType::Directional)
        {
            if (!sun || l->intensity() > sun->intensity())
                sun = l;
        }
        else if (light.localCount < 4)
        {
            int i = light.localCount++;
            light.localPosition[i] = l->transform().position();
            light.localColor[i] = Linear(l->color()) * l->intensity();
            light.localRange[i] = std::max(0.01f, l->range());
            light.localDirection[i] = l->transform().forward();
            light.localCosOuter[i] =
                l->type() == LightType::Spot
                    ? std::cos(glm::radians(std::clamp(l->spotAngle(), 1.0f, 179.0f)) * 0.5f)
                    : -2.0f;
        }
    }
    if (sun)
    {
        light.direction = sun->transform().forward();
        light.color = Linear(sun->color()) * sun->intensity();
        light.shadow = sun->shadows() != LightShadows::None;
        light.shadowStrength = std::clamp(sun->shadowStrength(), 0.0f, 1.0f);
    }
    if (light.shadow)
        ShadowPass(system, light);

    std::vector<Camera*> cameras;
    for (Camera* c : system.cameras())
        if (c->isActiveAndEnabled())
            cameras.push_back(c);
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b)
                     {
                         bool at = a->targetTexture() != nullptr, bt = b->targetTexture() != nullptr;
                         if (at != bt)
                             return at;
                         return a->depth() < b->depth();
                     });
    bool windowDrawn = false;
    for (Camera* c : cameras)
    {
        windowDrawn = windowDrawn || !c->targetTexture();
        DrawCamera(world, system, *c, light);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, m_FrameFbo);
    glViewport(0, 0, m_FrameSize.x, m_FrameSize.y);
    glDisable(GL_SCISSOR_TEST);
    if (!windowDrawn)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glBindVertexArray(0);
    system.overlayDraw();
    m_HasFrame = true;
    m_LastDrawMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    m_LastDrawCpuMs = ThreadCpuMilliseconds() - cpuStarted;
}

void GlRenderer::DrawCamera(World& world, RenderSystem& system, Camera& camera, const LightSetup& light)
{
    RenderTexture* target = camera.targetTexture().get();
    if (target)
    {
        if (!PrepareTarget(*target))
            return;
        glBindFramebuffer(GL_FRAMEBUFFER, target->gpu().drawFramebuffer);
    }
    else
        glBindFramebuffer(GL_FRAMEBUFFER, m_FrameFbo);
    glm::vec4 rect = camera.pixelRect();
    glViewport(static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.z),
               static_cast<int>(rect.w));
    glScissor(static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.z),
              static_cast<int>(rect.w));
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    Color bg = camera.backgroundColor();
    switch (camera.clearFlags())
    {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor:
        glClearColor(bg.r, bg.g, bg.b, bg.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::Nothing:
        break;
    }

    const glm::mat4 viewProjection = camera.viewProjectionMatrix();
    const glm::vec3 eye = camera.transform().position();
    const int mask = camera.cullingMask();
    const std::array<glm::vec4, 6> frustum = FrustumPlanes(viewProjection);

    struct Item
    {
        MeshRenderer* renderer;
        const Mesh* mesh;
        const Material* material;
        float distance;
        Color outlineColor;
        float outlineWidth;
    };
    std::vector<Item> opaque, transparent, outlines;
    std::vector<TrailRenderer*> trails;
    std::vector<std::shared_ptr<const Mesh>> keep;
    for (Renderer* r : system.renderers())
    {
        if (!r->isActiveAndEnabled() || !InMask(mask, r->gameObject().layer()))
            continue;
        if (auto* trail = dynamic_cast<TrailRenderer*>(r))
        {
            trails.push_back(trail);
            continue;
        }
        auto* mr = dynamic_cast<MeshRenderer*>(r);
        if (!mr)
            continue;
        auto mesh = mr->mesh();
        if (!mesh ||
            Outside(frustum, RenderBounds::Transformed(mesh->bounds(), mr->transform().localToWorldMatrix())))
            continue;
        keep.push_back(mesh);
        float distance = glm::distance(eye, mr->transform().position());
        std::vector<Material*> materials = mr->sharedMaterials();
        if (materials.empty())
            materials.push_back(nullptr);
        for (const Material* m : materials)
        {
            Item item{mr, mesh.get(), m, distance, Color::black, 0.0f};
            if (m && m->shader() == "Outline")
            {
                item.outlineColor = m->color();
                item.outlineWidth = m->outlineWidth();
                if (item.outlineWidth > 0)
                    outlines.push_back(item);
                continue;
            }
            if (m && m->outlineWidth() > 0)
            {
                Item o = item;
                o.outlineColor =
                    m->HasProperty("_OutlineColor") ? m->GetColor("_OutlineColor") : Color::black;
                o.outlineWidth = m->outlineWidth();
                outlines.push_back(o);
            }
            (m && m->blend() != BlendMode::Opaque ? transparent : opaque).push_back(item);
        }
    }
    std::sort(transparent.begin(), transparent.end(),
              [](const Item& a, const Item& b) { return a.distance > b.distance; });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    m_Lit.Use();
    m_Lit.Set("uViewProjection", viewProjection);
    m_Lit.Set("uLightViewProjection", light.lightViewProjection);
    m_Lit.Set("uAmbient", light.ambient);
    m_Lit.Set("uLightDirection", light.direction);
    m_Lit.Set("uLightColor", light.color);
    m_Lit.Set("uHasShadow", light.shadow ? 1 : 0);
    m_Lit.Set("uShadowStrength", light.shadowStrength);
    m_Lit.Set("uShadowTexel", glm::vec2(1.0f / m_ShadowSize));
    m_Lit.Set("uLocalCount", light.localCount);
    if (light.localCount > 0)
    {
        glUniform3fv(m_Lit.Location("uLocalPosition"), light.localCount, &light.localPosition[0].x);
        glUniform3fv(m_Lit.Location("uLocalColor"), light.localCount, &light.localColor[0].x);
        glUniform1fv(m_Lit.Location("uLocalRange"), light.localCount, light.localRange);
        glUniform3fv(m_Lit.Location("uLocalDirection"), light.localCount, &light.localDirection[0].x);
        glUniform1fv(m_Lit.Location("uLocalCosOuter"), light.localCount, light.localCosOuter);
    }
    m_Lit.Set("uMainTex", 0);
    m_Lit.Set("uShadowMap", 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_ShadowMap);
    glActiveTexture(GL_TEXTURE0);

    auto drawLit = [&](const Item& item)
    {
        glm::mat4 model = item.renderer->transform().localToWorldMatrix();
        m_Lit.Set("uModel", model);
        m_Lit.Set("uNormalMatrix", glm::transpose(glm::inverse(glm::mat3(model))));
        const Material* m = item.material;
        m_Lit.Set("uColor", m ? Vec(m->color()) : glm::vec4(1.0f));
        m_Lit.Set("uUnlit", m && (m->shader() == "Unlit" || m->shader() == "Particle") ? 1 : 0);
        m_Lit.Set("uHasShadow", light.shadow && item.renderer->receiveShadows() ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(m ? m->mainTexture().get() : nullptr));
        BindMesh(*item.mesh);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.mesh->indices().size()), GL_UNSIGNED_INT,
                       nullptr);
    };

    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    for (const Item& item : opaque)
    {
        // Flat primitives are seen from both sides.
        bool flat = item.mesh->bounds().extents.x < 1e-5f || item.mesh->bounds().extents.y < 1e-5f ||
                    item.mesh->bounds().extents.z < 1e-5f;
        if (flat)
            glDisable(GL_CULL_FACE);
        drawLit(item);
        if (flat)
            glEnable(GL_CULL_FACE);
    }

    if (!outlines.empty())
    {
        m_Outline.Use();
        m_Outline.Set("uViewProjection", viewProjection);
        m_Outline.Set("uViewportSize", glm::vec2(rect.z, rect.w));
        glCullFace(GL_FRONT);
        for (const Item& item : outlines)
        {
            glm::mat4 model = item.renderer->transform().localToWorldMatrix();
            m_Outline.Set("uModel", model);
            m_Outline.Set("uNormalMatrix", glm::transpose(glm::inverse(glm::mat3(model))));
            m_Outline.Set("uWidth", item.outlineWidth);
            m_Outline.Set("uColor", Vec(item.outlineColor));
            SetBlend(item.outlineColor.a < 1.0f ? BlendMode::Alpha : BlendMode::Opaque);
            BindMesh(*item.mesh);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.mesh->indices().size()), GL_UNSIGNED_INT,
                           nullptr);
        }
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
    }

    if (!transparent.empty())
    {
        m_Lit.Use();
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        for (const Item& item : transparent)
        {
            SetBlend(item.material->blend());
            drawLit(item);
        }
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_CULL_FACE);

    // Particles and trails: camera-facing quads, drawn without writing depth.
    const glm::quat camRotation = camera.transform().rotation();
    const glm::vec3 right = camRotation * glm::vec3(1, 0, 0), up = camRotation * glm::vec3(0, 1, 0);
    const glm::vec3 forward = camRotation * glm::vec3(0, 0, 1);
    m_Sprite.Use();
    m_Sprite.Set("uViewProjection", viewProjection);
    m_Sprite.Set("uMainTex", 0);
    glDepthMask(GL_FALSE);
    for (ParticleSystem* ps : system.particleSystems())
    {
        if (!ps->isActiveAndEnabled() || ps->particleCount() == 0 || !InMask(mask, ps->gameObject().layer()))
            continue;
        const Material* m = ps->material();
        std::vector<const Particle*> order;
        order.reserve(ps->particles().size());
        for (const Particle& p : ps->particles())
            order.push_back(&p);
        const bool additive = m && m->blend() == BlendMode::Additive;
        std::vector<float> depth;
        if (!additive)
            std::sort(order.begin(), order.end(),
                      [&](const Particle* a, const Particle* b)
                      {
                          return glm::dot(ps->ToWorld(a->position) - eye, forward) >
                                 glm::dot(ps->ToWorld(b->position) - eye, forward);
                      });
        m_SpriteScratch.clear();
        for (const Particle* p : order)
        {
            glm::vec3 c = ps->ToWorld(p->position);
            float h = p->size * 0.5f;
            glm::vec3 a = c - right * h - up * h, b = c + right * h - up * h, d = c + right * h + up * h,
                      e = c - right * h + up * h;
            PushVertex(m_SpriteScratch, a, 0, 0, p->color);
            PushVertex(m_SpriteScratch, b, 1, 0, p->color);
            PushVertex(m_SpriteScratch, d, 1, 1, p->color);
            PushVertex(m_SpriteScratch, a, 0, 0, p->color);
            PushVertex(m_SpriteScratch, d, 1, 1, p->color);
            PushVertex(m_SpriteScratch, e, 0, 1, p->color);
        }
        DrawSprites(m_SpriteScratch, m, !(m && m->mainTexture()));
    }
    for (TrailRenderer* trail : trails)
    {
        std::vector<glm::vec3> points;
        std::vector<float> ages;
        float now = trail->Now();
        for (const auto& p : trail->points())
        {
            points.push_back(p.position);
            ages.push_back(trail->time() > 0 ? (now - p.time) / trail->time() : 1.0f);
        }
        glm::vec3 head = trail->transform().position();
        if (points.empty() || glm::distance(points.back(), head) > 1e-4f)
        {
            points.push_back(head);
            ages.push_back(0.0f);
        }
        if (points.size() < 2)
            continue;
        m_SpriteScratch.clear();
        std::vector<glm::vec3> sides(points.size());
        for (size_t i = 0; i < points.size(); ++i)
        {
            glm::vec3 tangent = points[std::min(i + 1, points.size() - 1)] - points[i > 0 ? i - 1 : 0];
            glm::vec3 side = glm::cross(tangent, eye - points[i]);
            float len = glm::length(side);
            sides[i] = len > 1e-6f ? side / len * (trail->WidthAt(ages[i]) * 0.5f) : glm::vec3(0.0f);
        }
        for (size_t i = 0; i + 1 < points.size(); ++i)
        {
            float u0 = static_cast<float>(i) / (points.size() - 1),
                  u1 = static_cast<float>(i + 1) / (points.size() - 1);
            Color c0 = trail->ColorAt(ages[i]), c1 = trail->ColorAt(ages[i + 1]);
            PushVertex(m_SpriteScratch, points[i] - sides[i], u0, 0, c0);
            PushVertex(m_SpriteScratch, points[i] + sides[i], u0, 1, c0);
            PushVertex(m_SpriteScratch, points[i + 1] + sides[i + 1], u1, 1, c1);
            PushVertex(m_SpriteScratch, points[i] - sides[i], u0, 0, c0);
            PushVertex(m_SpriteScratch, points[i + 1] + sides[i + 1], u1, 1, c1);
            PushVertex(m_SpriteScratch, points[i + 1] - sides[i + 1], u1, 0, c1);
        }
        DrawSprites(m_SpriteScratch, trail->sharedMaterial(), false);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    if (target)
        ResolveTarget(*target);
    (void)world;
}

void GlRenderer::DrawSprites(const std::vector<float>& vertices, const Material* material, bool softDisc)
{
    if (vertices.empty())
        return;
    SetBlend(material && material->blend() == BlendMode::Additive ? BlendMode::Additive : BlendMode::Alpha);
    m_Sprite.Set("uTint", material ? Vec(material->color()) : glm::vec4(1.0f));
    m_Sprite.Set("uSoftDisc", softDisc ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(material ? material->mainTexture().get() : nullptr));
    glBindVertexArray(m_SpriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_SpriteVbo);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(float), vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 9));
}

uint32_t GlRenderer::GlTexture(const Texture* texture)
{
    if (!texture)
        return 0;
    m_Window->MakeCurrent();
    // A render texture gets its GL objects now, so a widget can show it before its camera first draws.
    if (auto* rt = dynamic_cast<const RenderTexture*>(texture))
        return PrepareTarget(const_cast<RenderTexture&>(*rt)) ? rt->gpu().colorTexture : 0;
    return TextureFor(texture);
}

Image GlRenderer::ReadFrame()
{
    Image image;
    if (!m_HasFrame)
        return image;
    m_Window->MakeCurrent();
    image.width = m_FrameSize.x;
    image.height = m_FrameSize.y;
    std::vector<uint8_t> raw(static_cast<size_t>(image.width) * image.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_FrameFbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    image.rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y)
        std::copy_n(raw.data() + (image.height - 1 - y) * row, row, image.rgba.data() + y * row);
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255; // a screenshot is opaque whatever the clear alpha was
    return image;
}

bool GlRenderer::WriteScreenshot(const std::filesystem::path& file)
{
    if (!m_HasFrame)
    {
        Log::Warning("[render] no frame has been drawn yet; screenshot '" + file.string() + "' not written");
        return false;
    }
    return WritePng(file, ReadFrame());
}

void GlRenderer::EndFrame(World&, RenderSystem& system)
{
    for (const auto& file : system.TakeScreenshotRequests())
        if (WriteScreenshot(file))
            Log::Debug("[render] wrote screenshot " + file.string());
    if (!m_Present || !m_HasFrame)
        return;
    m_Window->MakeCurrent();
    glDisable(GL_SCISSOR_TEST); // widgets may leave it on; it would clip the copy
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_FrameFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glm::ivec2 size = m_Window->drawableSize();
    glBlitFramebuffer(0, 0, m_FrameSize.x, m_FrameSize.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_Window->SwapBuffers();
}
} // namespace Engine::Render
