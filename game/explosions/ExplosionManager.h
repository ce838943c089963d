#pragma once
// Every blast goes through here: damage with a linear falloff (on the host only), pushes for
// the objects this device controls, camera shake, the visible explosion on every device
// (sent once by the host) and debris. One per game scene, spawned over the network by the match.
#include "core/Event.h"
#include "core/Fields.h"
#include "effects/EffectsGroup.h"
#include "explosions/ExplosionClass.h"
#include "net/NetworkBehaviour.h"
#include "scene/Ref.h"

#include <cstdint>
#include <glm/vec3.hpp>

namespace Engine
{
class Collider;
class GameObject;
} // namespace Engine

namespace Vostrel::Explosions
{
class ExplosionSettings;
class DebrisSettings;

class ExplosionManager : public Engine::Net::NetworkBehaviourT<ExplosionManager>
{
public:
    float m_ExplosionScreenShakeDuration = 0.3f;

    static void Reflect(Engine::Fields<ExplosionManager>& f);
    static void DeclareNetwork(Engine::Net::Schema<ExplosionManager>& s);

    static ExplosionManager* s_Instance() { return s_instance.Get(); }
    static bool s_InstanceExists() { return static_cast<bool>(s_instance); }

    // The entry point for every explosion. clientOnly shows the effect on this device alone
    // (muzzle blasts); otherwise the host shows it everywhere and other devices show none of
    // their own. Damage, pushes and shake happen in both cases.
    void SpawnExplosion(const glm::vec3& explosionPosition, const glm::vec3& explosionNormal,
                        const Engine::GameObject* ignoreObject, int damageOwnerId,
                        const ExplosionSettings& explosionConfig, bool clientOnly);

    // Releases debris (or cluster pieces) in a pattern drawn from randSeed, the same on every
    // device; the shared random generator is left as it was.
    static void SpawnDebris(const glm::vec3& spawnPos, const glm::vec3& normalVector, int damageOwnerId,
                            Engine::Collider* ignoreCollider, const DebrisSettings* settings, int randSeed);

    // Raised for every visible explosion this device shows; the themed effects hang off it.
    Engine::Event<const glm::vec3&, ExplosionClass> visualExplosionShown;

    uint32_t physicsMask() const { return m_PhysicsMask; }

    void RpcVisualExplosion(glm::vec3 explosionPosition, glm::vec3 explosionNormal,
                            ExplosionClass explosionClass);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // The themed effect template of a class; null for classes that show nothing.
    Engine::GameObject* EffectFor(ExplosionClass explosionClass) const;
    void LogicalExplosion(const glm::vec3& position, const Engine::GameObject* ignoreObject,
                          int damageOwnerId, const ExplosionSettings& config);
    void VisualExplosion(const glm::vec3& position, const glm::vec3& normal, ExplosionClass explosionClass);

    static inline Engine::Ref<ExplosionManager> s_instance;
    uint32_t m_PhysicsMask = 0;
    Effects::EffectsGroup m_EffectsGroup;
};
} // namespace Vostrel::Explosions
