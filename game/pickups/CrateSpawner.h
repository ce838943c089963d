#pragma once
// Drops power-ups from the sky during a round, on the host: every m_DropInterval a spot on open
// ground is picked, a marker shows it for its drop time, then a pickup lands there with a blast.
// The match switches the first registered spawner on at each round start and off at round end.
#include "core/Fields.h"
#include "net/NetworkBehaviour.h"
#include "pickups/PowerupDefinition.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <glm/vec3.hpp>
#include <vector>

namespace Vostrel::Explosions
{
class ExplosionSettings;
}
namespace Vostrel::FX
{
class HotdropLight;
}

namespace Vostrel::Pickups
{
class CrateSpawner : public Engine::Net::NetworkBehaviourT<CrateSpawner>
{
public:
    // Spots drawn per frame before the search waits for the next frame.
    static constexpr int MAX_SPOT_DRAWS_PER_FRAME = 16;

    Engine::Ref<Explosions::ExplosionSettings> m_SpawnExplosion;
    float m_DropRadius = 40;
    float m_DropInterval = 30;
    float m_SpherecastRadius = 3;
    Engine::Ref<FX::HotdropLight> m_HotdropEffectTemplate;
    std::vector<PowerupDefinition> m_PowerupsToSpawn;

    static void Reflect(Engine::Fields<CrateSpawner>& f);
    static void DeclareNetwork(Engine::Net::Schema<CrateSpawner>&) {}

    void ActivateSpawner();
    void DeactivateSpawner();

    bool isSpawnerActive() const { return m_IsSpawnerActive; }
    float nextDropTime() const { return m_NextDropTime; }
    Engine::GameObject* activeDropEffect() const { return m_ActiveDropEffect.Get(); }
    const glm::vec3& dropTargetPosition() const { return m_DropTargetPosition; }
    enum class Probe
    {
        OpenGround, // the first thing below is ground or a tank
        Covered,    // a wall, a roof, a prop
        Nothing,    // off the arena
    };
    // What a sphere dropped from high above `spot` meets first.
    Probe ProbeSpot(const glm::vec3& spot) const;

public: // engine callbacks
    void Start() override;
    void Update() override;

private:
    enum class DropBegun
    {
        Yes,
        NotYet, // no spot found in this frame; try again in the next
    };
    DropBegun BeginDrop();
    void SpawnPowerup();
    const PowerupDefinition* GetRandomPowerup() const;

    bool m_IsSpawnerActive = false;
    float m_NextDropTime = 0;
    float m_NextSpawnTime = 0;
    glm::vec3 m_DropTargetPosition{0.0f};
    Engine::Ref<Engine::GameObject> m_ActiveDropEffect;
    int m_TotalWeighting = 0;
    int m_GroundLayer = 0;
    int m_TankLayer = 0;
};
} // namespace Vostrel::Pickups
