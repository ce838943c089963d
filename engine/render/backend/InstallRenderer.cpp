#include "render/backend/InstallRenderer.h"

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
    return system ? dynamic_cast<GlRenderer*>(system->backend()) : nullptr;
}

Window* FindWindow(World& world)
{
    GlRenderer* renderer = FindRenderer(world);
    return renderer ? &renderer->window() : nullptr;
}
} // namespace Engine::Render
