#pragma once
// Leaves a trail of puffs behind the particles of the system on the same object: each
// particle that moved far enough since the last frame drops one puff into m_PlumeParticles.
#include "core/Fields.h"
#include "render/ParticleSystem.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <glm/vec3.hpp>
#include <vector>

namespace Vostrel::Effects
{
class PlumeSpawner : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::ParticleSystem> m_PlumeParticles;
    float m_DistanceBetweenParticles = 0.5f;
    float m_PosDeviation = 0.1f;

    static void Reflect(Engine::Fields<PlumeSpawner>& f)
    {
        f.Field("m_PlumeParticles", &PlumeSpawner::m_PlumeParticles)
            .Field("m_DistanceBetweenParticles", &PlumeSpawner::m_DistanceBetweenParticles)
            .Field("m_PosDeviation", &PlumeSpawner::m_PosDeviation);
    }

public: // engine callbacks
    void Awake() override;
    void LateUpdate() override;

private:
    Engine::Ref<Engine::ParticleSystem> m_CachedParticleSystem;
    std::vector<Engine::Particle> m_ParticleSpawners;
    std::vector<glm::vec3> m_PrevPosition;
    Engine::EmitParams m_EmitParams;
    bool m_EmitParamsCleared = false;
};
} // namespace Vostrel::Effects
