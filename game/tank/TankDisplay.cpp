#include "tank/TankDisplay.h"

#include "core/Log.h"
#include "data/TankDecorationLibrary.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSystem.h"
#include "render/Renderer.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "tank/Decoration.h"
#include "tank/TankManager.h"

// Dust trails, the model shake and the outline flash come with the tank's effects.

namespace Vostrel::TankControllers
{
ENGINE_REGISTER_COMPONENT(Vostrel::TankControllers::TankDisplay, "TankDisplay");

void TankDisplay::Reflect(Engine::Fields<TankDisplay>& f)
{
    f.Field("m_TankRendererParent", &TankDisplay::m_TankRendererParent)
        .Field("m_NitroParticles", &TankDisplay::m_NitroParticles)
        .Field("m_Shadow", &TankDisplay::m_Shadow)
        .Field("m_FireTransform", &TankDisplay::m_FireTransform)
        .Field("m_TurretTransform", &TankDisplay::m_TurretTransform)
        .Field("m_ShieldBubble", &TankDisplay::m_ShieldBubble)
        .Field("m_TankRenderers", &TankDisplay::m_TankRenderers)
        .Field("m_DecorationPoints", &TankDisplay::m_DecorationPoints);
}

void TankDisplay::Init(TankManager& tankManager)
{
    m_TankManager = &tankManager;
    SetTankColor(tankManager.playerColor());
}

void TankDisplay::SetTankColor(const Engine::Color& colour)
{
    for (const auto& renderer : m_TankRenderers)
        if (renderer)
            renderer->material().SetColor(colour);
}

void TankDisplay::SetVisibleObjectsActive(bool active)
{
    if (!active)
        StopTrackParticles();
    if (m_TankRendererParent)
        m_TankRendererParent->SetActive(active);
    if (m_Shadow)
        m_Shadow->gameObject().SetActive(active);
}

bool TankDisplay::visibleObjectsActive() const
{
    return m_TankRendererParent && m_TankRendererParent->activeSelf();
}

void TankDisplay::StopTrackParticles()
{
    for (const auto& trail : m_TrackTrailParticles)
        if (trail)
        {
            trail->Clear();
            trail->Stop();
        }
}

void TankDisplay::ReEnableTrackParticles()
{
    for (const auto& trail : m_TrackTrailParticles)
        if (trail)
            trail->Play();
}

void TankDisplay::HideShadow()
{
    if (m_Shadow)
        m_Shadow->gameObject().SetActive(false);
}

void TankDisplay::SetTankDecoration(int newDecorationId, int newMaterialIndex, bool destroyDecorations)
{
    Data::TankDecorationLibrary* library = Data::TankDecorationLibrary::s_Instance();
    if (!library || newDecorationId < 0)
        return;
    const Data::TankDecorationDefinition definition = library->GetDecorationForIndex(newDecorationId);
    if (destroyDecorations)
    {
        for (const auto& decoration : m_AttachedDecorations)
            if (decoration)
                world().Destroy(decoration->gameObject());
        m_AttachedDecorations.clear();
    }
    if (definition.id == Data::TankDecorationDefinition::NONE_ID || !definition.decorationTemplate)
        return;
    const int pointIndex = newDecorationId - 1;
    if (pointIndex >= static_cast<int>(m_DecorationPoints.size()) ||
        !m_DecorationPoints[static_cast<size_t>(pointIndex)])
    {
        Engine::Log::Warning("[tank] the display has no attach point for decoration '" + definition.id + "'");
        return;
    }
    Engine::Transform& point = m_DecorationPoints[static_cast<size_t>(pointIndex)]->transform();
    Engine::GameObject& spawned =
        world().Instantiate(*definition.decorationTemplate, point.position(), point.rotation(), &point);
    Data::Decoration* decoration = spawned.GetComponent<Data::Decoration>();
    if (!decoration)
    {
        Engine::Log::Warning("[tank] decoration '" + definition.id + "' has no Decoration at its root");
        return;
    }
    if (library->GetMaterialQuantityForIndex(newDecorationId) > 0 && newMaterialIndex >= 0 &&
        newMaterialIndex < library->GetMaterialQuantityForIndex(newDecorationId))
        decoration->SetMaterial(library->GetMaterialForDecoration(newDecorationId, newMaterialIndex));
    decoration->Attach(m_TankManager.Get());
    m_AttachedDecorations.emplace_back(decoration);
}

void TankDisplay::DetachDecorations()
{
    for (const auto& decoration : m_AttachedDecorations)
        if (decoration)
            decoration->Detach();
}

void TankDisplay::SetShieldBubbleActive(bool active)
{
    if (m_ShieldBubble)
        m_ShieldBubble->SetActive(active);
}

void TankDisplay::SetNitroParticlesActive(bool active)
{
    if (!m_NitroParticles)
        return;
    if (!active)
        m_NitroParticles->Stop();
    else if (!m_NitroParticles->isPlaying())
        m_NitroParticles->Play();
}

void TankDisplay::StartDamageFlash()
{
    // The outline flash plays here once it exists.
}
} // namespace Vostrel::TankControllers
