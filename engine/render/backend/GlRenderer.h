#pragma once
// The OpenGL 3.3 drawing backend: shadow map for the main directional light, lit and
// unlit meshes, outlines, particles and trails, for every camera (render textures
// first), into an off-screen frame that is presented at the end of the frame (so
// screenshots can read it back even after the window has swapped). Below a render scale
// of 1 the window's cameras draw into a smaller buffer that is stretched onto the frame
// before the widgets are drawn at full size.
#include "render/RenderSystem.h"
#include "render/backend/GlProgram.h"
#include "render/backend/Window.h"

#include <glm/mat4x4.hpp>
#include <memory>
#include <vector>

namespace Engine
{
class Camera;
class Light;
class Material;
class Mesh;
class MeshRenderer;
class RenderTexture;
class Texture;
} // namespace Engine

namespace Engine::Render
{
struct Image;

class GlRenderer final : public RenderBackend
{
public:
    // Takes the window; false (logged) when the shaders do not build.
    static std::unique_ptr<GlRenderer> Create(std::unique_ptr<Window> window);
    ~GlRenderer() override;

    Window& window() { return *m_Window; }

    void Draw(World& world, RenderSystem& system) override;
    void EndFrame(World& world, RenderSystem& system) override;
    bool WriteScreenshot(const std::filesystem::path& file) override;
    glm::ivec2 screenSize() const override;
    void Shutdown() override;

    // The last frame drawn, rows from the top (empty before the first frame).
    Image ReadFrame();
    // The GL name of a texture, uploading an image or making a render texture first if needed
    // (widgets draw with it).
    uint32_t GlTexture(const Texture* texture);
    // Wall-clock milliseconds the last Draw took (GL waits included), and the main thread's CPU time in it.
    double lastDrawMilliseconds() const { return m_LastDrawMs; }
    double lastDrawCpuMilliseconds() const { return m_LastDrawCpuMs; }
    bool presentEnabled() const { return m_Present; }
    void SetPresentEnabled(bool present) { m_Present = present; }

private:
    GlRenderer() = default;
    bool Init();
    void EnsureFrame(glm::ivec2 size);
    static bool MakeColorDepthTarget(glm::ivec2 size, uint32_t& fbo, uint32_t& color, uint32_t& depth);
    void DrainGarbage();
    void BindMesh(const Mesh& mesh);
    uint32_t TextureFor(const Texture* texture);
    bool PrepareTarget(RenderTexture& target);
    void ResolveTarget(RenderTexture& target);
    struct LightSetup;
    struct DrawItem;
    struct CameraView;
    LightSetup GatherLights(RenderSystem& system);
    void ShadowPass(RenderSystem& system, LightSetup& light);
    // The passes of one camera (GlCameraPasses.cpp).
    // `withPlane`: the camera the camera-plane widgets are drawn into.
    void DrawCamera(RenderSystem& system, Camera& camera, const LightSetup& light, bool withPlane);
    void SpritePasses(RenderSystem& system, const CameraView& view, bool withPlane);
    bool BeginCamera(Camera& camera, CameraView& view);
    void CollectItems(RenderSystem& system, CameraView& view);
    void OpaquePass(CameraView& view, const LightSetup& light);
    void OutlinePass(const CameraView& view);
    void TransparentPass(CameraView& view, const LightSetup& light);
    // Particles at view depths in [nearest, farthest).
    void ParticlePass(RenderSystem& system, const CameraView& view, float nearest = -1e30f,
                      float farthest = 1e30f);
    void TrailPass(const CameraView& view);
    GlProgram& UseLit(CameraView& view, const LightSetup& light, const DrawItem& item);
    void DrawLit(CameraView& view, const LightSetup& light, const DrawItem& item);
    void DrawSprites(const std::vector<float>& vertices, const Material* material, bool softDisc);
    // Lit shader variants, built on first use: unlit, or lit with or without the shadow and with as
    // many local lights as the scene has; each with or without a texture.
    static int LitVariant(const Shaders::LitFeatures& features);
    GlProgram& LitProgram(const Shaders::LitFeatures& features);
    // Where the window's cameras draw: the frame itself, or a smaller buffer at the render scale.
    void EnsureScene(glm::ivec2 size);
    uint32_t SceneFramebuffer() const { return m_SceneFbo ? m_SceneFbo : m_FrameFbo; }
    glm::ivec2 SceneSize() const { return m_SceneFbo ? m_SceneSize : m_FrameSize; }
    void ReleaseScene();
    void EnsureShadowMap(int size);

    std::unique_ptr<Window> m_Window;
    uint32_t m_Generation = 0;
    static constexpr int kLitVariants = 2 * 2 * (Shaders::kMaxLocalLights + 1) + 2;
    static_assert(kLitVariants <= 32, "a camera view marks the variants it prepared in 32 bits");
    GlProgram m_LitVariants[kLitVariants];
    bool m_LitTried[kLitVariants] = {};
    GlProgram m_Shadow, m_Outline, m_Sprite;
    uint32_t m_WhiteTexture = 0;
    uint32_t m_FrameFbo = 0, m_FrameColor = 0, m_FrameDepth = 0;
    glm::ivec2 m_FrameSize{0};
    uint32_t m_SceneFbo = 0, m_SceneColor = 0, m_SceneDepth = 0;
    glm::ivec2 m_SceneSize{0};
    uint32_t m_ShadowFbo = 0, m_ShadowMap = 0;
    int m_ShadowSize = 0;
    uint32_t m_SpriteVao = 0, m_SpriteVbo = 0;
    bool m_HasFrame = false;
    bool m_Present = true;
    double m_LastDrawMs = 0;
    double m_LastDrawCpuMs = 0;
    std::vector<float> m_SpriteScratch;
};
} // namespace Engine::Render
