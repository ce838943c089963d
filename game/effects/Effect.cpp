/*
 * Starts all particle systems below the effect's object and measures how long the effect lasts, so
 * the object can be removed in time. Audio sources are only measured here, not started.
 */
#include "effects/Effect.h"

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "render/ParticleSystem.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"

#include <algorithm>

namespace Vostrel::Effects
{
ENGINE_REGISTER_COMPONENT(Vostrel::Effects::Effect, "Effect");

void Effect::Awake()
{
    // Templates are inert: only live copies play.
    if (gameObject().isTemplate())
        return;
    m_Lifetime = 0;
    // The longest part wins: particles of 1.5 and 2 seconds with a 3 second clip give 3.
    for (Engine::ParticleSystem* particles : gameObject().GetComponentsInChildren<Engine::ParticleSystem>())
    {
        particles->Play();
        m_Lifetime = std::max(m_Lifetime, particles->duration());
    }
    for (Engine::AudioSource* source : gameObject().GetComponentsInChildren<Engine::AudioSource>())
        if (source->clip())
            m_Lifetime = std::max(m_Lifetime, source->clip()->length());
    // The removal is scheduled once, so changing m_AutoDestroy after Awake has no effect.
    if (m_AutoDestroy)
        world().Destroy(gameObject(), m_Lifetime);
}
} // namespace Vostrel::Effects
