/*
 * Separates the listed parts from the hierarchy in Start and takes over their cleanup and bounds,
 * since neither reaches them through the former parent any more.
 */
#include "tank/SpringDetach.h"

#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "tank/RendererBounds.h"

namespace Vostrel
{
ENGINE_REGISTER_COMPONENT(Vostrel::SpringDetach, "SpringDetach");

void SpringDetach::Start()
{
    for (const auto& child : m_DetachChildren)
        if (child)
            child->transform().SetParent(nullptr, true);
}

void SpringDetach::OnDestroy()
{
    // Unparented objects do not go away with their former parent, so they have to be destroyed
    // explicitly.
    for (const auto& child : m_DetachChildren)
        if (child)
            world().Destroy(*child);
}

std::optional<Engine::Bounds> SpringDetach::GetDetachedChildBounds() const
{
    std::optional<Engine::Bounds> bounds;
    for (const auto& child : m_DetachChildren)
        if (child)
            TankControllers::EncapsulateVisibleMeshes(*child, false, bounds);
    return bounds;
}
} // namespace Vostrel
