/*
 * Drives how one tank looks: it tints the model, shakes it, hangs decorations on it and switches
 * its trails, shadow, shield bubble and nitro. Init stores the manager that Update reads for
 * movement and that SetTankDecoration hands to each new decoration, so it belongs before both.
 * Start adds the track trails that the stop and re-enable calls later walk. References to model
 * parts are tested before use, so a template may leave some of them out.
 */
#include "tank/TankDisplay.h"

#include "core/Log.h"
#include "data/TankDecorationLibrary.h"
#include "effects/ThemedEffectsLibrary.h"
#include "effects/Wobble.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSystem.h"
#include "render/Renderer.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "tank/DamageOutlineFlash.h"
#include "tank/Decoration.h"
#include "tank/RendererBounds.h"
#include "tank/TankManager.h"
#include "tank/TankMovement.h"

namespace Vostrel::TankControllers
{
ENGINE_REGISTER_COMPONENT(Vostrel::TankControllers::TankDisplay, "TankDisplay");

void TankDisplay::Reflect(Engine::Fields<TankDisplay>& f)
{
    f.Field("m_TankRendererParent", &TankDisplay::m_TankRendererParent)
        .Field("m_DustTrails", &TankDisplay::m_DustTrails)
        .Field("m_NitroParticles", &TankDisplay::m_NitroParticles)
        .Field("m_Shadow", &TankDisplay::m_Shadow)
        .Field("m_FireTransform", &TankDisplay::m_FireTransform)
        .Field("m_TurretTransform", &TankDisplay::m_TurretTransform)
        .Field("m_ShieldBubble", &TankDisplay::m_ShieldBubble)
        .Field("m_TankRenderers", &TankDisplay::m_TankRenderers)
        .Field("m_DecorationPoints", &TankDisplay::m_DecorationPoints)
        .Field("m_ShakeDirections", &TankDisplay::m_ShakeDirections)
        .Field("m_IdleShakeMagnitude", &TankDisplay::m_IdleShakeMagnitude)
        .Field("m_IdleShakeNoiseScale", &TankDisplay::m_IdleShakeNoiseScale)
        .Field("m_MovingShakeMagnitude", &TankDisplay::m_MovingShakeMagnitude)
        .Field("m_MovingShakeNoiseScale", &TankDisplay::m_MovingShakeNoiseScale)
        .Field("m_BobFrequency", &TankDisplay::m_BobFrequency)
        .Field("m_BobNoiseScale", &TankDisplay::m_BobNoiseScale);
}

void TankDisplay::Awake()
{
    m_AttachedDecorations.clear();
    // Optional: without this component StartDamageFlash does nothing.
    m_DamageFlash = GetComponent<Effects::DamageOutlineFlash>();
}

void TankDisplay::Start()
{
    SpawnTrackTrails();
}

// Hangs one copy of the map's trail effect on each dust point. Without a library, or a trail for
// this map, the tank simply has none.
void TankDisplay::SpawnTrackTrails()
{
    Effects::ThemedEffectsLibrary* library = Effects::ThemedEffectsLibrary::s_Instance();
    Engine::GameObject* trailTemplate = library ? library->GetTrackParticlesForMap() : nullptr;
    if (!trailTemplate)
        return;
    for (const auto& point : m_DustTrails)
    {
        if (!point)
            continue;
        Engine::Transform& at = *point;
        Engine::GameObject& trail = world().Instantiate(*trailTemplate, at.position(), at.rotation(), &at);
        // Drops whatever scale the template carried, so the point's own scale alone sizes the
        // trail.
        trail.transform().SetLocalScale(glm::vec3(1.0f));
        // Only trails recorded here are reached by StopTrackParticles and ReEnableTrackParticles.
        if (auto* particles = trail.GetComponent<Engine::ParticleSystem>())
            m_TrackTrailParticles.emplace_back(particles);
    }
}

void TankDisplay::Update()
{
    // There is no manager until Init has run, and the model stays still until then.
    TankMovement* movement = m_TankManager ? m_TankManager->movement() : nullptr;
    if (!movement || !m_TankRendererParent)
        return;
    const bool steering = movement->isMoving();
    // Strength and noise scale jump between the idle and the moving pair with no blend; the bob
    // settings serve both.
    const Effects::Wobble wobble{steering ? m_MovingShakeMagnitude : m_IdleShakeMagnitude,
                                 steering ? m_MovingShakeNoiseScale : m_IdleShakeNoiseScale, m_BobFrequency,
                                 m_BobNoiseScale};
    // The offset replaces the local position instead of adding to it, so the shake cannot build up
    // into drift. It also means that a position set on this parent by anything else is lost at the
    // next update.
    m_TankRendererParent->transform().SetLocalPosition(
        wobble.At(Engine::Time::realtimeSinceStartup(), Engine::Time::smoothDeltaTime(), m_ShakeDirections));
}

void TankDisplay::Init(TankManager& tankManager)
{
    m_TankManager = &tankManager;
    // The colour is read once here; a later change of the player's colour needs its own
    // SetTankColor call.
    SetTankColor(tankManager.playerColor());
}

void TankDisplay::SetTankColor(const Engine::Color& colour)
{
    for (const auto& renderer : m_TankRenderers)
        if (renderer)
            renderer->material().SetColor(colour);
}

// Hiding also stops the trails, but showing does not start them again: that takes a call to
// ReEnableTrackParticles. Showing also brings back a shadow that HideShadow had switched off.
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
    // The model's parent alone decides: a hidden shadow does not count, and a display without that
    // parent reports false.
    return m_TankRendererParent && m_TankRendererParent->activeSelf();
}

void TankDisplay::StopTrackParticles()
{
    for (const auto& trail : m_TrackTrailParticles)
        if (trail)
        {
            // Clear takes away the dust already out, and Stop keeps new dust from following.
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

// Puts on the decoration with this id, in the chosen material. With destroyDecorations false the
// new one joins those already worn. A negative id or a missing library returns before anything is
// removed, so to strip a tank pass the id of the "none" entry with destroyDecorations true.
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
    // Checked after the removal above, so that choosing "none" still takes the old decorations
    // off.
    if (definition.id == Data::TankDecorationDefinition::NONE_ID || !definition.decorationTemplate)
        return;
    // Attach points are stored from index 0 while their decorations count from 1: decoration 3
    // goes on point 2.
    const int pointIndex = newDecorationId - 1;
    if (pointIndex >= static_cast<int>(m_DecorationPoints.size()) ||
        !m_DecorationPoints[static_cast<size_t>(pointIndex)])
    {
        Engine::Log::Warning("[tank] the display has no attach point for decoration '" + definition.id + "'");
        return;
    }
    Engine::Transform& point = *m_DecorationPoints[static_cast<size_t>(pointIndex)];
    Engine::GameObject& spawned =
        world().Instantiate(*definition.decorationTemplate, point.position(), point.rotation(), &point);
    Data::Decoration* decoration = spawned.GetComponent<Data::Decoration>();
    if (!decoration)
    {
        Engine::Log::Warning("[tank] decoration '" + definition.id + "' has no Decoration at its root");
        return;
    }
    // A material index outside the decoration's range is ignored and the template keeps its own
    // material. With 3 materials, 0 to 2 are accepted.
    if (library->GetMaterialQuantityForIndex(newDecorationId) > 0 && newMaterialIndex >= 0 &&
        newMaterialIndex < library->GetMaterialQuantityForIndex(newDecorationId))
        decoration->SetMaterial(library->GetMaterialForDecoration(newDecorationId, newMaterialIndex));
    decoration->Attach(m_TankManager.Get());
    // Recorded so that later calls can detach it, destroy it or count it in the bounds.
    m_AttachedDecorations.emplace_back(decoration);
}

// The list is kept, so a later SetTankDecoration can still destroy the detached decorations that
// remain.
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
    // Play is skipped while the effect is already running, so repeated calls with true do not
    // start it over.
    if (!active)
        m_NitroParticles->Stop();
    else if (!m_NitroParticles->isPlaying())
        m_NitroParticles->Play();
}

void TankDisplay::StartDamageFlash()
{
    if (m_DamageFlash)
        m_DamageFlash->StartDamageFlash();
}

// Grows one box around the model's meshes, then around each decoration that reports bounds of its
// own. The result stays empty when nothing adds to it, so callers must test it before use.
std::optional<Engine::Bounds> TankDisplay::GetTankBounds() const
{
    std::optional<Engine::Bounds> bounds;
    EncapsulateVisibleMeshes(gameObject(), true, bounds);
    for (const auto& decoration : m_AttachedDecorations)
        if (decoration)
            if (auto decorationBounds = decoration->GetDecorationBounds())
                Encapsulate(bounds, *decorationBounds);
    return bounds;
}
} // namespace Vostrel::TankControllers
