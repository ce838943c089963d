#pragma once
// A mine: a tank driving over it arms it and it explodes m_TriggerCountdownDuration later,
// credited to nobody; a hit of m_DamageThreshold or more sets it off at once, credited to the
// shooter. It explodes at most once a round and is back, idle, at the next round start.
#include "core/Fields.h"
#include "hazards/LevelHazard.h"
#include "render/Material.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "tank/IDamageObject.h"

namespace Engine
{
class Collider;
class MeshRenderer;
class AudioSource;
} // namespace Engine
namespace Vostrel::Explosions
{
class ExplosionSettings;
}

namespace Vostrel::Hazards
{
class MineController : public Engine::Net::NetworkBehaviourT<MineController, LevelHazard>,
                       public TankControllers::IDamageObject
{
public:
    Engine::Ref<Explosions::ExplosionSettings> m_MineExplosionSettings;
    float m_DamageThreshold = 20;
    Engine::Ref<Engine::GameObject> m_MineMesh;
    float m_TriggerCountdownDuration = 3;
    Engine::Ref<Engine::MeshRenderer> m_MineLight;
    Engine::Ref<Engine::Material> m_IdleLightMaterial;
    Engine::Ref<Engine::Material> m_TriggeredLightMaterial;

    static void Reflect(Engine::Fields<MineController>& f);
    static void DeclareNetwork(Engine::Net::Schema<MineController>& s);

    void ResetHazard() override;
    void ActivateHazard() override;

    bool isAlive() const override { return m_IsAlive; }
    glm::vec3 GetPosition() const override;
    void Damage(float damage) override;
    void SetDamagedBy(int playerNumber, const std::string& explosionId) override;

    bool triggered() const { return m_Triggered; }
    float triggerTime() const { return m_TriggerTime; }
    int detonatedByPlayer() const { return m_DetonatedByPlayer; }

    void RpcSetTriggeredEffects();
    void RpcExplodeMine();
    void RpcResetMine();

public: // engine callbacks
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    void Explode();
    void SetLamp(Engine::Material* material);
    bool MeshShown() const { return m_MineMesh && m_MineMesh->activeSelf(); }

    float m_TriggerTime = 0;
    bool m_Triggered = false;
    Engine::Ref<Engine::Collider> m_TriggerCollider;
    int m_LastHitBy = TankControllers::DamageOwner::NO_PLAYER;
    int m_DetonatedByPlayer = TankControllers::DamageOwner::NO_PLAYER;
    bool m_IsAlive = true;
    int m_TankLayer = 0;
};
} // namespace Vostrel::Hazards
