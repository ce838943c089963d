/*
 * Gives a shootable object health, a bar that turns to the camera and a single death. Start must
 * run before any damage arrives, because it fills the health. Damage lowers it and, the first time
 * it reaches zero, calls the virtual OnDied, which informs the offline rules, spawns the explosion
 * and destroys the object. An override such as Crate's adds its own steps and then calls this
 * version.
 */
#include "singleplayer/Npc.h"
#include "singleplayer/TargetNpc.h"

#include "explosions/ExplosionManager.h"
#include "explosions/ExplosionSettings.h"
#include "match/GameManager.h"
#include "physics/Collider.h"
#include "render/Camera.h"
#include "render/Renderer.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "singleplayer/rules/OfflineRulesProcessor.h"
#include "tank/DamageOutlineFlash.h"
#include "ui/Slider.h"

ENGINE_REGISTER_COMPONENT(Vostrel::SinglePlayer::Npc, "Npc");

namespace Vostrel::SinglePlayer
{
void Npc::Reflect(Engine::Fields<Npc>& f)
{
    f.Field("m_MaximumHealth", &Npc::m_MaximumHealth)
        .Field("m_HealthSlider", &Npc::m_HealthSlider)
        .Field("m_HealthSliderCanvas", &Npc::m_HealthSliderCanvas)
        .Field("m_Meshes", &Npc::m_Meshes)
        .Field("m_ExplosionDefinition", &Npc::m_ExplosionDefinition);
}

void Npc::Start()
{
    m_CurrentHealth = m_MaximumHealth;
    m_MyCollider = gameObject().GetComponent<Engine::Collider>();
    m_DamageFlash = gameObject().GetComponent<Effects::DamageOutlineFlash>();
    LazyLoadRuleProcessor();
}

void Npc::Update()
{
    if (!m_HealthSliderCanvas)
        return;
    Engine::Camera* camera = Engine::Camera::main();
    if (!camera)
        return; // no camera to face: the bar stays as it is
    // Face the point of the camera plane in front of the bar, so it reads straight on.
    glm::vec3 screen = camera->WorldToScreenPoint(m_HealthSliderCanvas->position());
    glm::vec3 facing = camera->ScreenToWorldPoint({screen.x, screen.y, 0.0f});
    m_HealthSliderCanvas->LookAt(facing);
}

glm::vec3 Npc::GetPosition() const
{
    return transform().position();
}

Rules::SinglePlayer::OfflineRulesProcessor* Npc::LazyLoadRuleProcessor()
{
    // The lookup is repeated on each call until it succeeds, so a match that appears after Start
    // is still found. The cast yields null under any other kind of rules, and callers must check
    // for that.
    if (!m_RuleProcessor)
        if (GameManager* match = GameManager::s_Instance())
            m_RuleProcessor =
                dynamic_cast<Rules::SinglePlayer::OfflineRulesProcessor*>(match->rulesProcessor());
    return m_RuleProcessor.Get();
}

void Npc::Damage(float damage)
{
    m_CurrentHealth -= damage;
    // The slider receives a fraction: 35 of 50 health gives 0.7. Damage beyond the remaining
    // health makes it negative, and m_MaximumHealth must not be zero.
    if (m_HealthSlider)
        m_HealthSlider->SetValue(m_CurrentHealth / m_MaximumHealth);
    if (m_DamageFlash)
        m_DamageFlash->StartDamageFlash();
    if (!m_IsDead && m_CurrentHealth <= 0)
    {
        // Set before OnDied, so damage that arrives while the death is being handled cannot start
        // a second one.
        m_IsDead = true;
        OnDied();
    }
}

void Npc::SetMeshesActive(bool isActive)
{
    for (const auto& mesh : m_Meshes)
        if (mesh)
            mesh->SetActive(isActive);
}

void Npc::OnDied()
{
    // The rules receive a reference to this object, so they are told before it is destroyed.
    if (auto* rules = LazyLoadRuleProcessor())
        rules->DestroyNpc(*this);
    if (m_ExplosionDefinition && Explosions::ExplosionManager::s_InstanceExists())
        Explosions::ExplosionManager::s_Instance()->SpawnExplosion(GetPosition(), {0, 1, 0}, nullptr,
                                                                   TankControllers::DamageOwner::TURRET,
                                                                   *m_ExplosionDefinition, false);
    world().Destroy(gameObject());
}
} // namespace Vostrel::SinglePlayer
ENGINE_REGISTER_COMPONENT(Vostrel::SinglePlayer::TargetNpc, "TargetNpc");
