/*
 * Draws the active cameras into an offscreen frame with OpenGL, then copies that frame to the
 * window or reads it back as an image. Draw deletes GL objects waiting for a context, fits the
 * buffers to the window, gathers lights, fills the shadow map, draws the cameras in order and
 * finally the overlay; EndFrame then writes requested screenshots and presents. At a render scale
 * other than 1 the window cameras' picture is stretched from a separate scene buffer before the
 * overlay, which so keeps full resolution. Meshes and textures are uploaded on first use and
 * stamped with this renderer's generation, so handles from another context count as missing.
 */
#include "render/backend/GlRenderer.h"

#include "render/backend/GlPassState.h"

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
#include <bit>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <ctime>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine::Render
{
using namespace GlDetail;

namespace
{
// Starts at 1 because 0 is the value Shutdown sets when no renderer owns the GPU handles.
uint32_t s_NextGeneration = 1;

// Counts only the time the calling thread spends on a processor. Waiting for the GPU or for
// vertical sync shows in wall time but not here, and neither does work a driver does on its own
// threads.
double ThreadCpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

} // namespace

// Additive adds the source, weighted by its alpha, to what is there. The other case blends colour
// as usual but treats alpha separately: alpha 0.5 over an opaque pixel gives 0.5 + 1 * 0.5 = 1,
// where using the source alpha factor for it as well would give 0.75 and leave a hole in the
// target's alpha.
void GlDetail::SetBlend(BlendMode mode)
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

// Takes over the window. If Init fails, the half-built renderer is destroyed on return, and its
// destructor closes the window with it.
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
    // The default lit variant is built here as a test that the shaders work at all; LitProgram
    // builds the others when first asked for. A failed variant has been released, so its id() is
    // 0.
    if (!LitProgram(Shaders::LitFeatures{}).id() ||
        !m_Shadow.Build("Shadow", Shaders::kShadowVertex, Shaders::kShadowFragment) ||
        !m_Outline.Build("Outline", Shaders::kOutlineVertex, Shaders::kOutlineFragment) ||
        !m_Sprite.Build("Sprite", Shaders::kSpriteVertex, Shaders::kSpriteFragment))
        return false;
    // Published before anything is uploaded, so handles left by an earlier renderer no longer
    // match and are made anew in this context.
    m_Generation = s_NextGeneration++;
    SetGpuGeneration(m_Generation);

    // Stands in wherever a surface has no texture: multiplying by white leaves its colour as it
    // is. The filters are set because GL's default minifying filter wants mipmaps, and without
    // them the texture would sample as black.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_WhiteTexture);
    glBindTexture(GL_TEXTURE_2D, m_WhiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    EnsureShadowMap(1024);

    glGenVertexArrays(1, &m_SpriteVao);
    glGenBuffers(1, &m_SpriteVbo);
    glBindVertexArray(m_SpriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_SpriteVbo);
    // One sprite vertex is 9 floats: position at byte 0, uv at 12, colour at 20, 36 bytes in all.
    // Attribute 1 stays off because sprites have no normal. DrawSprites must be given this layout.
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

// A second call finds no window and returns. GL objects can only be deleted while their context
// exists, so the window goes last.
void GlRenderer::Shutdown()
{
    if (!m_Window)
        return;
    m_Window->MakeCurrent();
    DrainGarbage();
    glDeleteTextures(1, &m_WhiteTexture);
    glDeleteTextures(1, &m_ShadowMap);
    glDeleteFramebuffers(1, &m_ShadowFbo);
    ReleaseScene();
    glDeleteFramebuffers(1, &m_FrameFbo);
    glDeleteTextures(1, &m_FrameColor);
    glDeleteRenderbuffers(1, &m_FrameDepth);
    glDeleteVertexArrays(1, &m_SpriteVao);
    glDeleteBuffers(1, &m_SpriteVbo);
    // Released by hand, because the members' own destructors run only after the context is gone;
    // they then find id 0 and make no GL call.
    for (GlProgram& p : m_LitVariants)
        p.Release();
    for (GlProgram* p : {&m_Shadow, &m_Outline, &m_Sprite})
        p->Release();
    // Skipped when a newer renderer has already set its generation, since the current handles and
    // waiting garbage then belong to it. Otherwise the rest of the garbage is dropped: its names
    // mean nothing in another context.
    if (GpuGeneration() == m_Generation)
    {
        SetGpuGeneration(0);
        PendingGpuGarbage() = {};
    }
    m_Window.reset();
}

// The fixed size answers callers after Shutdown has given up the window.
glm::ivec2 GlRenderer::screenSize() const
{
    return m_Window ? m_Window->drawableSize() : glm::ivec2(1280, 720);
}

// A colour texture and a depth-stencil buffer of `size` behind a new framebuffer; false when GL
// refuses the combination.
bool GlRenderer::MakeColorDepthTarget(glm::ivec2 size, uint32_t& fbo, uint32_t& color, uint32_t& depth)
{
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    // The new framebuffer stays bound, and the three names are handed back even on failure, so the
    // caller has to delete them in both cases.
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Cheap to call every frame, as it does nothing until the size changes. A window reporting 0
// pixels, as a minimized one may, gets a 1x1 buffer, because GL cannot attach an empty image.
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
    if (!MakeColorDepthTarget(size, m_FrameFbo, m_FrameColor, m_FrameDepth))
        Log::Error("[render] the frame buffer is incomplete at " + std::to_string(size.x) + "x" +
                   std::to_string(size.y));
    // The new buffer's contents are undefined, so ReadFrame and EndFrame must not use it before
    // Draw has filled it.
    m_HasFrame = false;
}

// At full size no scene buffer is kept, and m_SceneFbo being 0 is how Draw knows that no
// stretching is needed. With a 1280x720 frame, scale 0.5 gives a 640x360 buffer, while scale 1
// releases it.
void GlRenderer::EnsureScene(glm::ivec2 size)
{
    size = glm::max(size, glm::ivec2(1));
    if (size == m_FrameSize)
    {
        ReleaseScene();
        return;
    }
    if (size == m_SceneSize && m_SceneFbo)
        return;
    ReleaseScene();
    m_SceneSize = size;
    if (!MakeColorDepthTarget(size, m_SceneFbo, m_SceneColor, m_SceneDepth))
    {
        Log::Error("[render] the scaled scene buffer is incomplete at " + std::to_string(size.x) + "x" +
                   std::to_string(size.y) + "; drawing at full size");
        // Returning m_SceneFbo to 0 makes this frame take the full-size path instead of drawing
        // into an incomplete buffer.
        ReleaseScene();
    }
}

void GlRenderer::ReleaseScene()
{
    if (!m_SceneFbo)
        return;
    glDeleteFramebuffers(1, &m_SceneFbo);
    glDeleteTextures(1, &m_SceneColor);
    glDeleteRenderbuffers(1, &m_SceneDepth);
    m_SceneFbo = m_SceneColor = m_SceneDepth = 0;
    m_SceneSize = glm::ivec2(0);
}

// Makes a square depth texture and a framebuffer around it, and replaces both when the size
// changes. Framebuffer 0 is bound on return, so the caller binds its own target.
void GlRenderer::EnsureShadowMap(int size)
{
    if (size == m_ShadowSize && m_ShadowFbo)
        return;
    if (m_ShadowFbo)
    {
        glDeleteTextures(1, &m_ShadowMap);
        glDeleteFramebuffers(1, &m_ShadowFbo);
    }
    m_ShadowSize = size;
    glGenTextures(1, &m_ShadowMap);
    glBindTexture(GL_TEXTURE_2D, m_ShadowMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, m_ShadowSize, m_ShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Sampling returns the result of comparing a given depth with the stored one, which
    // sampler2DShadow requires. With linear filtering, implementations can blend neighbouring
    // results, and this softens the shadow's edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &m_ShadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_ShadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_ShadowMap, 0);
    // There is no colour attachment, so drawing and reading colour are switched off; otherwise
    // some drivers call the framebuffer incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Gives each useful feature combination its own slot. A textured surface with a shadow and two
// local lights gets (5 + 2) * 2 + 1 = 15; without the shadow it gets 2 * 2 + 1 = 5. Unlit surfaces
// ignore shadow and lights, so they share the last two slots. A localLights above 4 would run into
// another combination's slot.
int GlRenderer::LitVariant(const Shaders::LitFeatures& f)
{
    const int textured = f.textured ? 1 : 0;
    if (f.unlit)
        return kLitVariants - 2 + textured;
    return ((f.shadow ? Shaders::kMaxLocalLights + 1 : 0) + f.localLights) * 2 + textured;
}

// Each variant is tried once. The mark is set before building, so a shader that fails logs its
// error once and not on every draw. After a failure the program is released, and id() stays 0 as
// the sign of it.
GlProgram& GlRenderer::LitProgram(const Shaders::LitFeatures& features)
{
    const int variant = LitVariant(features);
    GlProgram& p = m_LitVariants[variant];
    if (!m_LitTried[variant])
    {
        m_LitTried[variant] = true;
        std::string fragment = Shaders::LitVariantSource(Shaders::kLitFragment, features);
        if (!p.Build("Lit", Shaders::kLitVertex, fragment.c_str()))
            p.Release();
    }
    return p;
}

// GL names can be deleted only with the right context current, so they wait in the shared lists
// until Draw or Shutdown gets here. Emptying the lists at the end keeps a name from being deleted
// again after GL has reused it.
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

// Leaves the mesh's vertex array bound, ready for glDrawElements. The data is uploaded only when
// the handles carry another generation, so later calls cost one bind.
void GlRenderer::BindMesh(const Mesh& mesh)
{
    Mesh::GpuHandles& h = mesh.gpu();
    if (h.generation != m_Generation)
    {
        // The old names are overwritten and not deleted: they belong to another context, where the
        // same numbers may name different objects.
        h = {};
        h.generation = m_Generation;
        glGenVertexArrays(1, &h.vao);
        glGenBuffers(1, &h.vbo);
        glGenBuffers(1, &h.ebo);
        glBindVertexArray(h.vao);
        glBindBuffer(GL_ARRAY_BUFFER, h.vbo);
        glBufferData(GL_ARRAY_BUFFER, mesh.vertices().size() * sizeof(Vertex), mesh.vertices().data(),
                     GL_STATIC_DRAW);
        // The index buffer binding is stored in the vertex array, so this must come after
        // glBindVertexArray; binding h.vao later brings the indices along.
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

// Returns a name to bind and uploads the image first if the GPU copy is missing or out of date. An
// image is left bound to the active texture unit, but the white and render texture paths bind
// nothing, so callers bind the result themselves. A render texture with no GL objects in this
// generation shows as white.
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
        // GL assumes by default that rows start on 4-byte boundaries. These rows are tightly
        // packed, so the setting says so whatever other code left behind.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, hgt, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        h.version = image->version();
        // No clamped level is -1, so the base level is set again after each upload.
        h.baseLevel = -1;
    }
    // Lower texture quality skips the largest mipmaps without a new upload. A 256x64 image has
    // levels 0 to 8; quality 2 starts sampling at level 2, which is 64x16. The clamp keeps at
    // least the 1x1 level for small images.
    int levels = static_cast<int>(std::floor(std::log2(std::max(image->width(), image->height()))));
    int base = std::clamp(textureQuality(), 0, std::max(0, levels));
    if (base != h.baseLevel)
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, base);
        h.baseLevel = base;
    }
    return h.texture;
}

// Creates the GL objects once per generation and returns true at once when they exist. The bound
// framebuffer changes only when objects are made, so a caller that wants to draw must bind
// drawFramebuffer itself.
bool GlRenderer::PrepareTarget(RenderTexture& target)
{
    RenderTexture::GpuHandles& g = target.gpu();
    if (g.generation == m_Generation && g.drawFramebuffer)
        return true;
    g = {};
    g.generation = m_Generation;
    const int w = target.width(), h = target.height(), samples = target.samples();
    // 16 bits gives plain depth; any other positive count gives 24-bit depth with stencil. The
    // attachment point has to match the format. With 0 bits neither value is used, and the target
    // has no depth buffer.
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
        // A multisampled buffer cannot be sampled as an ordinary texture, so drawing goes to
        // renderbuffers and ResolveTarget copies the result into colorTexture. The count is cut to
        // what the driver offers: 8 wanted with a maximum of 4 gives 4.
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
        // Without multisampling both handles name one framebuffer, and drawing goes straight into
        // the texture. ResolveTarget and the failure path below recognise the case by this
        // equality.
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
        // Both handles may name the same framebuffer; clearing one leaves a single owner of the
        // name before Release.
        if (g.drawFramebuffer == g.resolveFramebuffer)
            g.drawFramebuffer = 0;
        target.Release();
        return false;
    }
    return true;
}

// Averages the samples into the texture that other draws read. Call it after drawing into the
// target, or the texture keeps its earlier picture. Source and destination rectangles are equal
// because a multisample copy cannot scale.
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

// Fits one orthographic light view around the meshes that cast, then draws their depth from it.
// With no caster it turns light.shadow off, so the map's old contents are not used. The matrix is
// stored in light for the lit shaders to look up the same depths.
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
    // The half-diagonal of the bounds is the radius of a sphere around them, so the fit holds for
    // every light direction. With extents (3, 4, 0) the radius is 5: the eye stands 10 back, the
    // sphere covers depths 5 to 15, and the range ends at 20. Above 150 the map covers only the
    // middle, and the shader treats points outside it as lit.
    float radius = std::clamp(glm::length(scene.extents), 1.0f, 150.0f);
    glm::vec3 dir = glm::normalize(light.direction);
    // A light shining almost straight down or up would be parallel to the usual up vector, and the
    // view would have no defined sideways axis.
    glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 view = glm::lookAtLH(scene.center - dir * radius * 2.0f, scene.center, up);
    glm::mat4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.01f, radius * 4.0f);
    light.lightViewProjection = proj * view;

    glBindFramebuffer(GL_FRAMEBUFFER, m_ShadowFbo);
    glViewport(0, 0, m_ShadowSize, m_ShadowSize);
    // glClear obeys both the scissor box and the depth mask, so both are reset before it, or parts
    // of the old shadow map could survive.
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both sides of a triangle cast, so thin or open meshes block light whichever way they face.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths slightly away from the light, more on steep slopes, so that a surface
    // does not shadow itself in stripes.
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
        // One opaque material that is not an outline is enough for the whole mesh to cast, and an
        // empty material slot counts as one. A renderer with only transparent materials, or with
        // none, is skipped.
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

// Reduces the scene's lights to what the lit shader takes: one directional light and up to four
// local ones. Local lights beyond the fourth are dropped in list order, not by distance or
// brightness. With no directional light the colour stays black and shadow stays off.
GlRenderer::LightSetup GlRenderer::GatherLights(RenderSystem& system)
{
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
            // The brightest directional light wins. The strict comparison keeps the first of two
            // equals, so the choice does not flicker between them.
            if (!sun || l->intensity() > sun->intensity())
                sun = l;
        }
        else if (light.localCount < Shaders::kMaxLocalLights)
        {
            int i = light.localCount++;
            light.localPosition[i] = l->transform().position();
            light.localColor[i] = Linear(l->color()) * l->intensity();
            // The shader divides by the range, so it is kept above 0.
            light.localRange[i] = std::max(0.01f, l->range());
            light.localDirection[i] = l->transform().forward();
            // The shader compares cosines, so the full cone angle is halved first: 60 degrees
            // gives cos 30 = 0.866. The clamp keeps half the angle under 90 degrees. No cosine
            // reaches -2, which is how the shader tells a light without a cone.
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
    return light;
}

// The order matters: buffers are sized before use, the shadow map is filled before the cameras
// that read it, and the overlay comes last so that it lies on top.
void GlRenderer::Draw(World&, RenderSystem& system)
{
    auto started = std::chrono::steady_clock::now();
    double cpuStarted = ThreadCpuMilliseconds();
    m_Window->MakeCurrent();
    DrainGarbage();
    EnsureFrame(m_Window->drawableSize());
    const float scale = renderScale();
    EnsureScene(glm::ivec2(glm::round(glm::vec2(m_FrameSize) * scale)));
    glFrontFace(GL_CW); // a left-handed world keeps its outward faces clockwise on screen

    LightSetup light = GatherLights(system);
    if (light.shadow)
    {
        // Shadow texels follow the picture's pixels: a smaller picture needs a smaller map.
        EnsureShadowMap(
            std::clamp(static_cast<int>(std::bit_ceil(static_cast<unsigned>(1024 * scale))), 256, 1024));
        ShadowPass(system, light);
    }

    std::vector<Camera*> cameras;
    for (Camera* c : system.cameras())
        if (c->isActiveAndEnabled())
            cameras.push_back(c);
    // Cameras with a target texture come first, so window cameras can show this frame's picture
    // and not the last one. Within each group lower depth draws first: a window camera at 0, a
    // texture camera at 5 and a window camera at -1 are drawn as 5, -1, 0. The sort is stable, so
    // equal depths keep their list order.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b)
                     {
                         bool at = a->targetTexture() != nullptr, bt = b->targetTexture() != nullptr;
                         if (at != bt)
                             return at;
                         return a->depth() < b->depth();
                     });
    // Camera-plane widgets go into the last window camera, the one drawn over the others.
    Camera* planeCamera = nullptr;
    for (Camera* c : cameras)
        if (!c->targetTexture())
            planeCamera = c;
    bool windowDrawn = false;
    for (Camera* c : cameras)
    {
        windowDrawn = windowDrawn || !c->targetTexture();
        DrawCamera(system, *c, light, c == planeCamera);
    }

    // The scissor box also clips glBlitFramebuffer and glClear, and a camera may have left one
    // set.
    glDisable(GL_SCISSOR_TEST);
    if (windowDrawn && m_SceneFbo)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_SceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_FrameFbo);
        glBlitFramebuffer(0, 0, m_SceneSize.x, m_SceneSize.y, 0, 0, m_FrameSize.x, m_FrameSize.y,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_FrameFbo);
    glViewport(0, 0, m_FrameSize.x, m_FrameSize.y);
    // With no camera on the window the frame would still hold the previous picture, and overlays
    // would pile up on it.
    if (!windowDrawn)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Keeps the overlay's own buffer bindings from being recorded in the vertex array of the last
    // mesh drawn.
    glBindVertexArray(0);
    system.overlayDraw();
    m_HasFrame = true;
    m_LastDrawMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    m_LastDrawCpuMs = ThreadCpuMilliseconds() - cpuStarted;
}

// Expects m_Sprite to be in use already, with its view-projection set, because only the uniforms
// that vary by material are written here. Without a material the sprites keep their vertex
// colours, with white as tint and texture.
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
    // Hands the buffer new storage on each call, so the driver need not wait for an earlier batch
    // still being drawn from the old one.
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(float), vertices.data(), GL_STREAM_DRAW);
    // Nine floats make a vertex and three vertices a triangle: a quad of two triangles is 54
    // floats, drawn as 6 vertices.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 9));
}

// For code outside the passes that draws with GL itself. Unlike TextureFor, it answers 0 and not
// the white texture when there is no texture or its target cannot be made.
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

// Gives an empty image until a frame has been drawn, and again after a resize until the next Draw.
// Otherwise it waits for the GPU to finish, so it is costly to call every frame.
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
    // GL returns the bottom row first and images start at the top, so the rows swap places: in a
    // picture 720 high, row 0 comes from raw row 719.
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

// Screenshots come first and are written even when nothing is presented, so a renderer that does
// not show its window can still save pictures. TakeScreenshotRequests is called before the early
// return for the same reason.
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
    // Asked for again because the window may have been resized since Draw. The copy then stretches
    // the old frame for this one time, and the next Draw makes a buffer of the new size.
    glm::ivec2 size = m_Window->drawableSize();
    glBlitFramebuffer(0, 0, m_FrameSize.x, m_FrameSize.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_Window->SwapBuffers();
}
} // namespace Engine::Render
