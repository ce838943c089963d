/*
 * Registers the two lighting components under their content names and ties them to the renderer.
 * Enabling one adds it to the RenderSystem of its world, and disabling takes it out again. Reflect
 * lists the fields by name.
 */
#include "render/Light.h"

#include "core/ColorFields.h"
#include "render/RenderSystem.h"
#include "scene/ComponentRegistry.h"

namespace Engine
{
ENGINE_REGISTER_COMPONENT(Engine::Light, "Light");
ENGINE_REGISTER_COMPONENT(Engine::RenderSettings, "RenderSettings");

void Light::Reflect(Fields<Light>& f)
{
    f.Field("m_Type", &Light::m_Type)
        .Field("m_Color", &Light::m_Color)
        .Field("m_Intensity", &Light::m_Intensity)
        .Field("m_Range", &Light::m_Range)
        .Field("m_SpotAngle", &Light::m_SpotAngle)
        .Field("m_Shadows", &Light::m_Shadows)
        .Field("m_ShadowStrength", &Light::m_ShadowStrength);
}

void Light::OnEnable()
{
    Render::RenderSystem::Of(world()).Add(*this);
}
void Light::OnDisable()
{
    // Undoes OnEnable, so the render system does not go on using a light that is switched off.
    Render::RenderSystem::Of(world()).Remove(*this);
}

void RenderSettings::Reflect(Fields<RenderSettings>& f)
{
    f.Field("m_AmbientLight", &RenderSettings::m_AmbientLight);
}
void RenderSettings::OnEnable()
{
    Render::RenderSystem::Of(world()).Add(*this);
}
void RenderSettings::OnDisable()
{
    Render::RenderSystem::Of(world()).Remove(*this);
}
} // namespace Engine
