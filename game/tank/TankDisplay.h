#pragma once
// The visible model of a tank, at the root of each tank type's display template: tinted in
// the player's colour, wearing the chosen decoration, shown and hidden by the match.
#include "core/Bounds.h"
#include "core/Color.h"
#include "core/Fields.h"
#include "core/GlmFields.h"
#include "scene/Behaviour.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "scene/Transform.h"

#include <glm/vec3.hpp>
#include <optional>
#include <vector>

namespace Engine
{
class Renderer;
class MeshRenderer;
class ParticleSystem;
} // namespace Engine

namespace Vostrel::Data
{
class Decoration;
}

namespace Vostrel::Effects
{
class DamageOutlineFlash;
}

namespace Vostrel::TankControllers
{
class TankManager;

class TankDisplay : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::GameObject> m_TankRendererParent;
    std::vector<Engine::Ref<Engine::ParticleSystem>> m_TrackTrailParticles;
    std::vector<Engine::Ref<Engine::Transform>> m_DustTrails;
    Engine::Ref<Engine::ParticleSystem> m_NitroParticles;
    Engine::Ref<Engine::MeshRenderer> m_Shadow;
    Engine::Ref<Engine::Transform> m_FireTransform;
    Engine::Ref<Engine::Transform> m_TurretTransform;
    Engine::Ref<Engine::GameObject> m_ShieldBubble;
    std::vector<Engine::Ref<Engine::Renderer>> m_TankRenderers;
    // The attach point of decoration i is at index i - 1.
    std::vector<Engine::Ref<Engine::Transform>> m_DecorationPoints;
    glm::vec3 m_ShakeDirections{1.0f, 1.0f, 1.0f};
    float m_IdleShakeMagnitude = 0;
    float m_IdleShakeNoiseScale = 1;
    float m_MovingShakeMagnitude = 0;
    float m_MovingShakeNoiseScale = 1;
    float m_BobFrequency = 0;
    float m_BobNoiseScale = 1;

    static void Reflect(Engine::Fields<TankDisplay>& f);

    void Init(TankManager& tankManager);
    void SetTankColor(const Engine::Color& colour);
    Engine::Transform* GetFireTransform() const { return m_FireTransform.Get(); }
    Engine::Transform* GetTurretTransform() const { return m_TurretTransform.Get(); }
    void SetVisibleObjectsActive(bool active);
    bool visibleObjectsActive() const;
    void StopTrackParticles();
    void ReEnableTrackParticles();
    void HideShadow();
    void SetTankDecoration(int newDecorationId, int newMaterialIndex, bool destroyDecorations);
    void DetachDecorations();
    void SetShieldBubbleActive(bool active);
    void SetNitroParticlesActive(bool active);
    void StartDamageFlash();
    // Around every visible mesh of the model and its decorations (customisation preview).
    std::optional<Engine::Bounds> GetTankBounds() const;
    const std::vector<Engine::Ref<Data::Decoration>>& attachedDecorations() const
    {
        return m_AttachedDecorations;
    }
    Effects::DamageOutlineFlash* damageFlash() const { return m_DamageFlash.Get(); }

public: // engine callbacks
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void SpawnTrackTrails();

    Engine::Ref<TankManager> m_TankManager;
    std::vector<Engine::Ref<Data::Decoration>> m_AttachedDecorations;
    Engine::Ref<Effects::DamageOutlineFlash> m_DamageFlash;
};
} // namespace Vostrel::TankControllers
