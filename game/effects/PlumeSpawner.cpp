/*
 * Leaves puffs behind the particles of one system by emitting into a second one, m_PlumeParticles.
 * Each frame it reads the live particles, compares each position with the one stored for the same
 * slot and emits a puff where the particle moved far enough.
 */
#include "effects/PlumeSpawner.h"

#include "core/Random.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"

#include <glm/geometric.hpp>

namespace Vostrel::Effects
{
ENGINE_REGISTER_COMPONENT(Vostrel::Effects::PlumeSpawner, "PlumeSpawner");

void PlumeSpawner::Awake()
{
    m_CachedParticleSystem = GetComponent<Engine::ParticleSystem>();
}

void PlumeSpawner::LateUpdate()
{
    if (!m_CachedParticleSystem || !m_PlumeParticles)
        return;
    if (!m_EmitParamsCleared)
    {
        // Cleared once and then reused; each puff overwrites only the position and the size.
        m_EmitParams = Engine::EmitParams{};
        m_EmitParamsCleared = true;
    }
    const size_t capacity = static_cast<size_t>(m_CachedParticleSystem->maxParticles());
    if (m_ParticleSpawners.size() < capacity)
        m_ParticleSpawners.resize(capacity);
    // A changed capacity resets every stored position to the origin, so the next comparison
    // measures from there.
    if (m_PrevPosition.size() != capacity)
        m_PrevPosition.assign(capacity, glm::vec3(0.0f));

    const int count = m_CachedParticleSystem->GetParticles(m_ParticleSpawners);
    for (int i = 0; i < count && static_cast<size_t>(i) < capacity; ++i)
    {
        const Engine::Particle& particle = m_ParticleSpawners[static_cast<size_t>(i)];
        glm::vec3& previous = m_PrevPosition[static_cast<size_t>(i)];
        // The stored position is renewed every frame, so this tests the movement since the last
        // one.
        if (glm::distance(particle.position, previous) > m_DistanceBetweenParticles)
        {
            // The puff goes where the particle is in the world, in the plume's own space.
            glm::vec3 world = m_CachedParticleSystem->ToWorld(particle.position) +
                              Engine::Random::InsideUnitSphere() * m_PosDeviation;
            m_EmitParams.position =
                m_PlumeParticles->m_SimulationSpace == Engine::ParticleSimulationSpace::World
                    ? world
                    : m_PlumeParticles->transform().InverseTransformPoint(world);
            // A puff starts at the current size of the particle it trails.
            m_EmitParams.startSize = particle.size;
            m_PlumeParticles->Emit(m_EmitParams, 1);
        }
        previous = particle.position;
    }
    m_CachedParticleSystem->SetParticles(m_ParticleSpawners, count);
}
} // namespace Vostrel::Effects
