/*
 * Manages a worn decoration from its attachment to its removal. Attach and SetMaterial link it to
 * a tank and give it its look, while Detach releases it once and schedules its destruction. Its
 * bounds combine its own meshes with those of parts that SpringDetach has moved out of the
 * hierarchy.
 */
#include "tank/Decoration.h"

#include "core/Log.h"
#include "match/utilities/SceneObjectExtensions.h"
#include "physics/Joint.h"
#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "render/Renderer.h"
#include "scene/ComponentRegistry.h"
#include "scene/Layers.h"
#include "scene/World.h"
#include "tank/RendererBounds.h"
#include "tank/SpringDetach.h"
#include "tank/TankManager.h"

namespace Vostrel::Data
{
ENGINE_REGISTER_COMPONENT(Vostrel::Data::Decoration, "Decoration");

void Decoration::Reflect(Engine::Fields<Decoration>& f)
{
    f.Field("m_JointsToDestroy", &Decoration::m_JointsToDestroy)
        .Field("m_DetachedLifetime", &Decoration::m_DetachedLifetime)
        .Field("m_DecorationBaseRenderers", &Decoration::m_DecorationBaseRenderers)
        .Field("m_DeathLayer", &Decoration::m_DeathLayer);
}

void Decoration::Attach(TankControllers::TankManager* tank)
{
    m_TankRef = tank;
}

void Decoration::SetMaterial(Engine::Material* material)
{
    // Null leaves the renderers with the material they already have.
    if (!material)
        return;
    for (const auto& renderer : m_DecorationBaseRenderers)
        if (renderer)
            renderer->SetSharedMaterial(material);
}

void Decoration::Detach()
{
    if (m_Detached)
        return;
    m_Detached = true;
    // A negative value means no layer change: an empty name asks for none and an unknown one is
    // logged, but the joints are destroyed in either case.
    const int deathLayer = m_DeathLayer.empty() ? -1 : Engine::Layers::NameToLayer(m_DeathLayer);
    if (!m_DeathLayer.empty() && deathLayer < 0)
        Engine::Log::Warning("<color=red>WARNING: decoration '" + gameObject().name() +
                             "' names the unknown death layer '" + m_DeathLayer +
                             "'; its loose parts keep their layer</color>");
    for (const auto& joint : m_JointsToDestroy)
        if (joint)
        {
            // The layer is changed first, while the joint still leads to its object; destroying
            // the joint removes the connection, not the part.
            if (deathLayer >= 0)
                Extensions::SceneObjectExtensions::SetLayerRecursively(joint->gameObject(), deathLayer);
            world().Destroy(*joint);
        }
    transform().SetParent(nullptr, true);
    world().Destroy(gameObject(), m_DetachedLifetime);
}

std::optional<Engine::Bounds> Decoration::GetDecorationBounds() const
{
    std::optional<Engine::Bounds> bounds;
    TankControllers::EncapsulateVisibleMeshes(gameObject(), false, bounds);
    // After SpringDetach::Start the hanging parts no longer sit below this object, so the walk
    // above misses them. Before that they are counted twice, which does not alter a union.
    if (const SpringDetach* springs = GetComponent<SpringDetach>())
        if (auto hanging = springs->GetDetachedChildBounds())
            TankControllers::Encapsulate(bounds, *hanging);
    return bounds;
}
} // namespace Vostrel::Data
