/*
 * Builds one world-space box from many: the walk filters the mesh renderers and hands their boxes
 * to Encapsulate, with an empty optional meaning that nothing has been found yet.
 */
#include "tank/RendererBounds.h"

#include "render/MeshRenderer.h"

#include <glm/common.hpp>

namespace Vostrel::TankControllers
{
void Encapsulate(std::optional<Engine::Bounds>& bounds, const Engine::Bounds& other)
{
    if (!bounds)
    {
        bounds = other;
        return;
    }
    // Joins the corners, then converts back to centre and half size: on one axis, 0 to 2 joined
    // with 5 to 6 spans 0 to 6, so center is 3 and extents 3.
    const glm::vec3 lo = glm::min(bounds->min(), other.min());
    const glm::vec3 hi = glm::max(bounds->max(), other.max());
    bounds->center = (lo + hi) * 0.5f;
    bounds->extents = (hi - lo) * 0.5f;
}

void EncapsulateVisibleMeshes(const Engine::GameObject& root, bool requireVolume,
                              std::optional<Engine::Bounds>& bounds)
{
    for (Engine::MeshRenderer* renderer : root.GetComponentsInChildren<Engine::MeshRenderer>(true))
    {
        if (!renderer->isVisible())
            continue;
        const Engine::Bounds b = renderer->bounds();
        if (requireVolume && !(b.size().x > 0 && b.size().y > 0 && b.size().z > 0))
            continue;
        Encapsulate(bounds, b);
    }
}
} // namespace Vostrel::TankControllers
