#pragma once
// The drawing service of a world: knows every enabled camera, light, renderer and
// particle system, and hands them to a drawing backend (the GL window) when one is
// installed. Headless it draws nothing; the components keep simulating all the same.
#include "core/Event.h"
#include "scene/WorldSystem.h"

#include <filesystem>
#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine
{
class Camera;
class Light;
class ParticleSystem;
class Renderer;
class RenderSettings;
class World;
} // namespace Engine

namespace Engine::Render
{
class RenderSystem;

// What a drawing device does each frame (engine_render_gl provides the GL one).
class RenderBackend
{
public:
    virtual ~RenderBackend() = default;
    virtual void Draw(World& world, RenderSystem& system) = 0;
    // After end-of-frame routines: pending screenshots, then present.
    virtual void EndFrame(World& world, RenderSystem& system) = 0;
    // Writes the last frame drawn as PNG; false (logged) when nothing was drawn or writing failed.
    virtual bool WriteScreenshot(const std::filesystem::path& file) = 0;
    virtual glm::ivec2 screenSize() const = 0;
    virtual void Shutdown() {}
};

class RenderSystem : public WorldSystem
{
public:
    RenderSystem();
    ~RenderSystem() override;
    static RenderSystem& Of(World& world);
    // Draws after the game's own systems; widgets that draw over the frame order themselves after this.
    int Order() const override { return 100; }

    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend* backend() const { return m_Backend.get(); }
    bool hasDisplay() const { return m_Backend != nullptr; }

    // The window's drawable size in pixels, or the configured size when headless (1280x720).
    glm::ivec2 screenSize() const;
    void SetHeadlessScreenSize(glm::ivec2 size);

    // A PNG of this frame, written once it has been drawn (end of frame). Headless: a warning.
    void CaptureScreenshot(const std::filesystem::path& file);
    // Written from the last frame drawn when the world shuts down (--screenshot PATH).
    void SetExitScreenshot(const std::filesystem::path& file) { m_ExitScreenshot = file; }
    std::vector<std::filesystem::path> TakeScreenshotRequests();

    // Raised after the cameras have drawn, with the frame's framebuffer bound, so widgets draw on top.
    Event<> overlayDraw;
    // Widgets on a plane facing the window's camera: drawn inside that camera's pass, after
    // the particles behind the plane and before those in front of it. `distance` is the
    // plane's along the view axis (nullopt: no plane this frame); `draw` gets the scene
    // framebuffer's scale against the window.
    struct CameraPlaneLayer
    {
        std::function<std::optional<float>()> distance;
        std::function<void(float framebufferScale)> draw;
    };
    CameraPlaneLayer cameraPlaneLayer;

    void Add(Renderer& r) { AddUnique(m_Renderers, &r); }
    void Remove(Renderer& r) { RemoveItem(m_Renderers, &r); }
    void Add(Camera& c) { AddUnique(m_Cameras, &c); }
    void Remove(Camera& c) { RemoveItem(m_Cameras, &c); }
    void Add(Light& l) { AddUnique(m_Lights, &l); }
    void Remove(Light& l) { RemoveItem(m_Lights, &l); }
    void Add(ParticleSystem& p) { AddUnique(m_Particles, &p); }
    void Remove(ParticleSystem& p) { RemoveItem(m_Particles, &p); }
    void Add(RenderSettings& s) { AddUnique(m_Settings, &s); }
    void Remove(RenderSettings& s) { RemoveItem(m_Settings, &s); }
    const std::vector<Renderer*>& renderers() const { return m_Renderers; }
    const std::vector<Camera*>& cameras() const { return m_Cameras; }
    const std::vector<Light*>& lights() const { return m_Lights; }
    const std::vector<ParticleSystem*>& particleSystems() const { return m_Particles; }
    RenderSettings* settings() const { return m_Settings.empty() ? nullptr : m_Settings.back(); }

    uint64_t framesDrawn() const { return m_FramesDrawn; }

    void OnDraw(World& world) override;
    void OnEndOfFrame(World& world) override;
    void OnShutdown(World& world) override;

private:
    template <typename T> static void AddUnique(std::vector<T*>& list, T* item)
    {
        for (T* existing : list)
            if (existing == item)
                return;
        list.push_back(item);
    }
    template <typename T> static void RemoveItem(std::vector<T*>& list, T* item)
    {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (*it == item)
            {
                list.erase(it);
                return;
            }
    }

    std::unique_ptr<RenderBackend> m_Backend;
    glm::ivec2 m_HeadlessSize{1280, 720};
    std::vector<std::filesystem::path> m_Screenshots;
    std::filesystem::path m_ExitScreenshot;
    std::vector<Renderer*> m_Renderers;
    std::vector<Camera*> m_Cameras;
    std::vector<Light*> m_Lights;
    std::vector<ParticleSystem*> m_Particles;
    std::vector<RenderSettings*> m_Settings;
    uint64_t m_FramesDrawn = 0;
};

// A screenshot of the current world's frame, written at the end of this frame.
void CaptureScreenshot(const std::string& path);
// Mip levels skipped when textures are uploaded (0 = full size, 1 = half, ...); applies from the next upload.
void SetTextureQuality(int masterTextureLimit);
int textureQuality();
// Multisampling the game asks for in its quality settings (0 or 1: none; 2, 4, 8); render
// textures made for previews take it as their sample count.
void SetAntiAliasing(int samples);
int antiAliasing();
// The share of the window's size (each way) the cameras draw at, stretched to the window;
// widgets stay at full size. 0.25 to 1 (the default); a slow renderer draws faster below 1.
void SetRenderScale(float scale);
float renderScale();
} // namespace Engine::Render
