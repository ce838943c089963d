#pragma once
// A computer-controlled thing the player shoots at: takes damage from explosions like a tank,
// dies once, tells the offline rules and leaves with an explosion of its own if it has one.
#include "core/Fields.h"
#include "physics/Collider.h"
#include "scene/Behaviour.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "tank/IDamageObject.h"
#include "ui/Slider.h"

#include <vector>

namespace Vostrel::Explosions
{
class ExplosionSettings;
}

namespace Vostrel::Effects
{
class DamageOutlineFlash;
}

namespace Vostrel::Rules::SinglePlayer
{
class OfflineRulesProcessor;
}

namespace Vostrel::SinglePlayer
{
class Npc : public Engine::Behaviour, public TankControllers::IDamageObject
{
public:
    float m_MaximumHealth = 50;
    Engine::Ref<Engine::UI::Slider> m_HealthSlider;
    Engine::Ref<Engine::Transform> m_HealthSliderCanvas;
    std::vector<Engine::Ref<Engine::GameObject>> m_Meshes;
    Engine::Ref<Explosions::ExplosionSettings> m_ExplosionDefinition;

    static void Reflect(Engine::Fields<Npc>& f);

    bool isAlive() const override { return !m_IsDead; }
    glm::vec3 GetPosition() const override;
    void Damage(float damage) override;
    // NPCs keep no record of who hit them.
    void SetDamagedBy(int, const std::string&) override {}

    float currentHealth() const { return m_CurrentHealth; }
    void SetMeshesActive(bool isActive);

    void Update() override;

protected:
    void Start() override;
    virtual void OnDied();
    Rules::SinglePlayer::OfflineRulesProcessor* LazyLoadRuleProcessor();

    float m_CurrentHealth = 0;
    bool m_IsDead = false;
    Engine::Ref<Engine::Collider> m_MyCollider;
    Engine::Ref<Rules::SinglePlayer::OfflineRulesProcessor> m_RuleProcessor;
    Engine::Ref<Effects::DamageOutlineFlash> m_DamageFlash; // if the body has one
};
} // namespace Vostrel::SinglePlayer
