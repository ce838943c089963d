#pragma once
// The visible model of a tank, at the root of each tank type's display template: tinted in
// the player's colour, wearing the chosen decoration, shown and hidden by the match.
#include "core/Color.h"
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "scene/Transform.h"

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

namespace Vostrel::TankControllers
{
class TankManager;

class TankDisplay : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::GameObject> m_TankRendererParent;
    std::vector<Engine::Ref<Engine::ParticleSystem>> m_TrackTrailParticles;
    Engine::Ref<Engine::ParticleSystem> m_NitroParticles;
    Engine::Ref<Engine::MeshRenderer> m_Shadow;
    // Objects rather than transforms: a copy of the display template remaps references to its
    // own objects and components, but a transform reference would still name the template's.
    Engine::Ref<Engine::GameObject> m_FireTransform;
    Engine::Ref<Engine::GameObject> m_TurretTransform;
    Engine::Ref<Engine::GameObject> m_ShieldBubble;
    std::vector<Engine::Ref<Engine::Renderer>> m_TankRenderers;
    // The attach point of decoration i is at index i - 1.
    std::vector<Engine::Ref<Engine::GameObject>> m_DecorationPoints;

    static void Reflect(Engine::Fields<TankDisplay>& f);

    void Init(TankManager& tankManager);
    void SetTankColor(const Engine::Color& colour);
    Engine::Transform* GetFireTransform() const
    {
        return m_FireTransform ? &m_FireTransform->transform() : nullptr;
    }
    Engine::Transform* GetTurretTransform() const
    {
        return m_TurretTransform ? &m_TurretTransform->transform() : nullptr;
    }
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
    const std::vector<Engine::Ref<Data::Decoration>>& attachedDecorations() const
    {
        return m_AttachedDecorations;
    }

private:
    Engine::Ref<TankManager> m_TankManager;
    std::vector<Engine::Ref<Data::Decoration>> m_AttachedDecorations;
};
} // namespace Vostrel::TankControllers
