#pragma once
// An automatic turret: it follows the nearest candidate in its firing band, turns its head
// towards it and lobs shells that credit nobody. Every device runs its own copy; on the host
// it stops for good when the round ends.
#include "audio/AudioClip.h"
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "scene/Transform.h"

#include <glm/vec3.hpp>
#include <vector>

namespace Engine
{
class AudioSource;
}
namespace Vostrel::Shells
{
class Shell;
}
namespace Vostrel::TankControllers
{
class TankMovement;
}

namespace Vostrel::Hazards
{
class Turret : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::AudioClip> m_FiringAudio;
    Engine::Ref<Engine::AudioSource> m_FiringAudioSource;
    Engine::Ref<Engine::Transform> m_ShellSource;
    Engine::Ref<Shells::Shell> m_Shell;
    float m_CurrentLaunchAngle = 45;
    float m_MaxLaunchAngle = 45;
    float m_TurretFireTimer = 3;
    bool m_FollowPlayer = true;
    std::vector<Engine::Ref<Engine::Transform>> m_FollowTransforms;
    Engine::Ref<Engine::Transform> m_TurretTransform;
    float m_TurretRotationMultiplier = 3;
    float m_FireDotLimit = 0.9f;
    float m_FireSafetyRange = 5;
    float m_MinFiringDistance = 0;
    float m_MaxFiringDistance = 25;
    bool m_DisableFire = false;
    Engine::Ref<Engine::GameObject> m_MuzzleFlashTemplate;

    static void Reflect(Engine::Fields<Turret>& f);

    Engine::Transform* currentFollowTransform() const { return m_CurrentFollowTransform.Get(); }
    float targetDot() const { return m_TargetDot; }
    // Shells this device's copy has fired.
    int shotsFired() const { return m_ShotsFired; }

public: // engine callbacks
    void Start() override;
    void Update() override;

private:
    void FollowFirstTank();
    void Target();
    void Turn();
    void CheckRange();
    void Fire();
    void Shoot();

    float m_CurrentFireTimerCount = 0;
    float m_SqrSafetyRange = 0;
    float m_MinFiringSqrMagnitude = 0;
    float m_MaxFiringSqrMagnitude = 0;
    float m_TargetDot = 0;
    glm::vec3 m_ActiveTargetPosition{0.0f};
    float m_TargetSqrDistance = 0;
    Engine::Ref<Engine::Transform> m_CurrentFollowTransform;
    int m_CurrentFollowTransformIndex = -1;
    bool m_HasGotPlayer = false;
    int m_PlayerTankIndex = -1;
    Engine::Ref<TankControllers::TankMovement> m_TankToFollowMovement;
    int m_ShotsFired = 0;
};
} // namespace Vostrel::Hazards
