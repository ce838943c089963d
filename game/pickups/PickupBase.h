#pragma once
// A power-up lying in the arena. The host owns it: its trigger is switched on only there, in
// the pickup's second frame; the first tank to touch it gets the effect and the pickup leaves
// every device. A hit of m_MinDamage or more blows it up instead.
#include "core/Fields.h"
#include "net/NetworkBehaviour.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "tank/IDamageObject.h"

#include <string>

namespace Engine
{
class Collider;
}
namespace Vostrel::Explosions
{
class ExplosionSettings;
}

namespace Vostrel::Pickups
{
class TankSeeker;

class PickupBase : public Engine::Net::NetworkBehaviourT<PickupBase>, public TankControllers::IDamageObject
{
public:
    std::string m_PickupName;
    Engine::Ref<Explosions::ExplosionSettings> m_DeathExplosion;
    float m_MinDamage = 45;
    Engine::Ref<Engine::GameObject> m_CollectionEffect;
    float m_AttractorActivationDelay = 1.2f;

    static void Reflect(Engine::Fields<PickupBase>& f);
    static void DeclareNetwork(Engine::Net::Schema<PickupBase>&) {}

    const std::string& pickupName() const { return m_PickupName; }
    // True once collected or shot: nothing more happens to it.
    bool spent() const { return m_Spent; }

    bool isAlive() const override { return m_IsAlive; }
    glm::vec3 GetPosition() const override;
    void Damage(float damage) override;
    void SetDamagedBy(int playerNumber, const std::string& explosionId) override;

public: // engine callbacks
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnNetworkDestroy() override;
    void OnDestroy() override;

protected:
    // Host: each kind applies its effect to the tank, then calls this, which tells the
    // collecting player what was picked up.
    virtual void OnPickupCollected(Engine::GameObject& targetTank);

    int m_PickupLayer = 0;
    int m_DestroyingPlayer = TankControllers::DamageOwner::NO_PLAYER;
    int m_ColliderEnableCount = 2;
    float m_AttractorActivationTime = 0;
    Engine::Ref<TankSeeker> m_Attractor;

private:
    void SpawnCollectionEffect();

    Engine::Ref<Engine::Collider> m_Trigger;
    bool m_IsAlive = true;
    bool m_Spent = false;
};
} // namespace Vostrel::Pickups
