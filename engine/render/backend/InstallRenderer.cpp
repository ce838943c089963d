/*
 * Hands a world's render system a GL renderer that owns its window, then looks both up again
 * through that system. The pointers returned here are borrowed and last only as long as the
 * backend does.
 */
#include "render/backend/InstallRenderer.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "render/RenderAssets.h"
#include "render/RenderSystem.h"
#include "render/backend/GlRenderer.h"
#include "scene/World.h"

namespace Engine::Render
{
bool InstallRenderer(World& world, const WindowOptions& options)
{
    auto window = Window::Create(options);
    if (!window)
        return false;
    auto renderer = GlRenderer::Create(std::move(window));
    if (!renderer)
        return false;
    RenderSystem::Of(world).SetBackend(std::move(renderer));
    return true;
}

GlRenderer* FindRenderer(World& world)
{
    auto* system = world.FindSystem<RenderSystem>();
    // The cast also yields null for a missing backend or one of another type, so callers have one
    // null check for every case.
    return system ? dynamic_cast<GlRenderer*>(system->backend()) : nullptr;
}

uint32_t GlTextureForImage(World& world, const std::string& path)
{
    GlRenderer* renderer = FindRenderer(world);
    if (!renderer)
        return 0;
    try
    {
        // The shared error path below covers only ContentError; other exceptions reach the caller.
        return renderer->GlTexture(RenderAssets::Of(world).LoadTexture(path).get());
    }
    catch (const ContentError& e)
    {
        Log::Error(std::string("[render] ") + e.what());
        return 0;
    }
}

Window* FindWindow(World& world)
{
    GlRenderer* renderer = FindRenderer(world);
    return renderer ? &renderer->window() : nullptr;
}
} // namespace Engine::Render
