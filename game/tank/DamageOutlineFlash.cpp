/*
 * Animates the outline of the border renderers through temporary material copies. StartDamageFlash
 * arms a timer, Update fades colour and width while it runs, and on expiry the base material
 * captured in Awake is put back.
 */
#include "tank/DamageOutlineFlash.h"

#include "core/Maths.h"
#include "render/RenderAssets.h"
#include "render/Renderer.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"

namespace Vostrel::Effects
{
ENGINE_REGISTER_COMPONENT(Vostrel::Effects::DamageOutlineFlash, "DamageOutlineFlash");

void DamageOutlineFlash::Awake()
{
    if (m_BorderRenderers.empty() || !m_BorderRenderers[0])
        return;
    // The first border's material stands for the whole list: after a flash, every border gets this
    // one.
    m_BorderBaseMaterial = m_BorderRenderers[0]->sharedMaterial();
    if (m_BorderBaseMaterial)
        m_BorderBaseThickness = m_BorderBaseMaterial->outlineWidth();
}

void DamageOutlineFlash::Update()
{
    if (m_DamageFadeTime <= 0)
        return;
    m_DamageFadeTime -= Engine::Time::deltaTime();
    // k falls from 1 towards 0: with 0.10 s left of 0.15 it is about 0.67, so a base width of 1
    // and a pulse of 4 give a width of 3.
    const float k = m_DamageFadeDuration > 0 ? m_DamageFadeTime / m_DamageFadeDuration : 0;
    for (const auto& border : m_BorderRenderers)
        if (border)
        {
            Engine::Material& copy = border->material();
            copy.SetColor(Engine::Color::Lerp(Engine::Color::black, m_DamageColor, k));
            copy.SetFloat("_OutlineWidth",
                          Engine::Mathf::Lerp(m_BorderBaseThickness, m_DamageBorderPulseAmount, k));
        }
    if (m_DamageFadeTime <= 0)
        RestoreBaseMaterial();
}

void DamageOutlineFlash::RestoreBaseMaterial()
{
    for (const auto& border : m_BorderRenderers)
        if (border)
        {
            // Fetched before the base material replaces it, since the copy could not be reached
            // for destruction afterwards; the comparison below keeps the shared base itself from
            // being destroyed.
            Engine::Material* copy = border->sharedMaterial();
            border->SetSharedMaterial(m_BorderBaseMaterial.Get());
            if (copy && copy != m_BorderBaseMaterial.Get())
                Engine::RenderAssets::Of(world()).DestroyMaterial(*copy);
        }
}
} // namespace Vostrel::Effects
