/*
 * Passes a world's draw, end-of-frame and shutdown steps on to the installed backend, and skips
 * drawing without one. Screenshot requests wait in a list that is handed over whole, while the
 * exit screenshot is written during shutdown and so needs the backend still in place. Texture
 * quality, antialiasing and render scale are file-level values, shared by all worlds in the
 * process.
 */
#include "render/RenderSystem.h"

#include "core/Log.h"
#include "scene/World.h"

#include <algorithm>
#include <cmath>

namespace Engine::Render
{
namespace
{
int s_TextureQuality = 0;
float s_RenderScale = 1.0f;
int s_AntiAliasing = 0;
} // namespace

RenderSystem::RenderSystem() = default;
RenderSystem::~RenderSystem()
{
    if (m_Backend)
        m_Backend->Shutdown();
}

RenderSystem& RenderSystem::Of(World& world)
{
    return world.System<RenderSystem>();
}

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend)
{
    // The old backend shuts down before its replacement is stored; passing null goes back to
    // headless.
    if (m_Backend)
        m_Backend->Shutdown();
    m_Backend = std::move(backend);
}

glm::ivec2 RenderSystem::screenSize() const
{
    return m_Backend ? m_Backend->screenSize() : m_HeadlessSize;
}

void RenderSystem::SetHeadlessScreenSize(glm::ivec2 size)
{
    // Zero or negative sides become 1, so the headless size stays positive.
    m_HeadlessSize = glm::max(size, glm::ivec2(1));
}

void RenderSystem::CaptureScreenshot(const std::filesystem::path& file)
{
    if (!m_Backend)
    {
        Log::Warning("[render] no window (headless): screenshot '" + file.string() + "' not written");
        return;
    }
    m_Screenshots.push_back(file);
}

std::vector<std::filesystem::path> RenderSystem::TakeScreenshotRequests()
{
    std::vector<std::filesystem::path> taken;
    // Swapping empties the queue, so a request is handed out once.
    taken.swap(m_Screenshots);
    return taken;
}

void RenderSystem::OnDraw(World& world)
{
    if (!m_Backend)
        return;
    m_Backend->Draw(world, *this);
    ++m_FramesDrawn;
}

void RenderSystem::OnEndOfFrame(World& world)
{
    if (m_Backend)
        m_Backend->EndFrame(world, *this);
}

void RenderSystem::OnShutdown(World&)
{
    if (m_ExitScreenshot.empty())
        return;
    if (!m_Backend)
        Log::Warning("[render] no window (headless): exit screenshot '" + m_ExitScreenshot.string() +
                     "' not written");
    else if (m_Backend->WriteScreenshot(m_ExitScreenshot))
        Log::Debug("[render] wrote exit screenshot " + m_ExitScreenshot.string());
    m_ExitScreenshot.clear();
}

void CaptureScreenshot(const std::string& path)
{
    RenderSystem::Of(World::Current()).CaptureScreenshot(path);
}

void SetTextureQuality(int masterTextureLimit)
{
    s_TextureQuality = std::clamp(masterTextureLimit, 0, 8);
}
int textureQuality()
{
    return s_TextureQuality;
}

void SetAntiAliasing(int samples)
{
    s_AntiAliasing = std::clamp(samples, 0, 16);
}
int antiAliasing()
{
    return s_AntiAliasing;
}

void SetRenderScale(float scale)
{
    // NaN would pass through clamp unchanged, so non-finite values become 1; 0.1 becomes 0.25.
    s_RenderScale = std::isfinite(scale) ? std::clamp(scale, 0.25f, 1.0f) : 1.0f;
}
float renderScale()
{
    return s_RenderScale;
}
} // namespace Engine::Render
