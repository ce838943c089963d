#pragma once
// A shell in flight: a local physics object every device flies from the same launch vector,
// position and seed. It spins as it travels, bounces as often as it is allowed to, explodes
// at every impact and releases its debris; its trails outlive it.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"

#include <glm/vec3.hpp>
#include <vector>

namespace Engine
{
class Collider;
class Rigidbody;
class TrailRenderer;
} // namespace Engine

namespace Vostrel::Explosions
{
class ExplosionSettings;
class DebrisSettings;
} // namespace Vostrel::Explosions

namespace Vostrel::Shells
{
class Shell : public Engine::Behaviour
{
public:
    Engine::Ref<Explosions::ExplosionSettings> m_ExplosionSettings;       // final impact
    Engine::Ref<Explosions::ExplosionSettings> m_BounceExplosionSettings; // an impact that bounces
    Engine::Ref<Explosions::DebrisSettings> m_SpawnedDebris;              // released at every impact
    int m_Bounces = 0;
    float m_BounceForceDecay = 1.05f;
    glm::vec3 m_BounceAdditionalForce{0.0f, 1.0f, 0.0f};
    float m_MinY = -1.0f;
    float m_SpeedModifier = 1.0f; // gravity multiplier: 2 falls twice as fast
    float m_Spin = 720.0f;        // roll in degrees per world unit travelled
    int m_IgnoreColliderFixedFrames = 2;

    static void Reflect(Engine::Fields<Shell>& f);

    // Right after spawning, once the velocity is set. ignoreCollider (may be null) is ignored
    // for m_IgnoreColliderFixedFrames physics steps.
    void Setup(int owningPlayerId, Engine::Collider* ignoreCollider, int seed);

    float speedModifier() const { return m_SpeedModifier; }
    int owningPlayerId() const { return m_OwningPlayerId; }
    int bouncesLeft() const { return m_Bounces; }

    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;
    void OnDestroy() override;

private:
    void FaceVelocity();
    void IgnoreTemporarily(Engine::Collider* collider);
    void StopIgnoring();
    Engine::Collider* OwnCollider() const;

    Engine::Ref<Engine::Collider> m_TempIgnoreCollider;
    int m_TempIgnoreColliderTime = 2;
    bool m_Exploded = false; // an impact was handled since the last frame
    int m_OwningPlayerId = -1;
    int m_RandSeed = 0;
    float m_CurrentSpinRot = 0;
    Engine::Ref<Engine::Rigidbody> m_CachedRigidBody;
    std::vector<Engine::Ref<Engine::TrailRenderer>> m_ShellTrails;
};
} // namespace Vostrel::Shells
