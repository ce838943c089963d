#pragma once
// Aims the turret, charges and fires shells, counts special ammunition, sounds the horn at
// point-blank range and animates the turret (charge shake, recoil). Aim and fire are decided
// on the device that controls the tank; the host relays each shot, which every other device
// flies from the same launch vector, position and seed.
#include "core/AnimationCurve.h"
#include "core/CurveFields.h"
#include "core/Event.h"
#include "core/Fields.h"
#include "net/NetworkBehaviour.h"
#include "scene/Ref.h"
#include "ui/Slider.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace Engine
{
class AudioClip;
class AudioSource;
class GameObject;
class Transform;
} // namespace Engine

namespace Vostrel::Explosions
{
class ExplosionSettings;
}

namespace Vostrel::TankControllers
{
class TankManager;

class TankShooting : public Engine::Net::NetworkBehaviourT<TankShooting>
{
public:
    Engine::Event<int> ammoQtyChanged;
    Engine::Event<int> overrideShellChanged;
    Engine::Event<> fired;

    int m_PlayerNumber = 1;
    Engine::Ref<Engine::GameObject> m_Shell; // the standard shell template
    Engine::Ref<Engine::UI::Slider> m_AimSlider;
    Engine::Ref<Engine::Transform> m_AimSliderParent;
    Engine::Ref<Engine::AudioSource> m_ShootingAudio;
    Engine::Ref<Engine::AudioSource> m_HooterAudio;
    Engine::Ref<Engine::AudioClip> m_ChargingClip;
    std::vector<Engine::Ref<Engine::AudioClip>> m_FireClip;
    float m_LookDirTickInterval = 0.1f; // authored; unused since the heading rides in every pose
    float m_LookDirInterpolate = 0.1f;
    float m_ShootShakeMinMagnitude = 0;
    float m_ShootShakeMaxMagnitude = 0;
    float m_ShootShakeDuration = 0;
    Engine::Ref<Explosions::ExplosionSettings> m_FiringExplosion;
    float m_ChargeShakeMagnitude = 0;
    float m_ChargeShakeNoiseScale = 1;
    float m_FireRecoilMagnitude = 0.25f;
    float m_FireRecoilSpeed = 4;
    Engine::AnimationCurve m_FireRecoilCurve;
    float m_MinimumSafetyRange = 4;
    float m_MaxLaunchAngle = 70;
    float m_MinLaunchAngle = 20;
    float m_MaxChargeTime = 0.75f;
    int m_SpecialAmmoMax = 5;
    std::vector<Engine::Ref<Engine::AudioClip>> m_MeepSounds;

    static void Reflect(Engine::Fields<TankShooting>& f);
    static void DeclareNetwork(Engine::Net::Schema<TankShooting>& s);

    void Init(TankManager& manager);
    void SetDefaults();
    // The aim point (from the input modules): turns the turret and sets the range.
    void SetDesiredFirePosition(const glm::vec3& target);
    // A look direction on the ground (touch input while not aiming); the aim point stays.
    void SetLookDirection(const glm::vec2& direction);
    void SetFireIsHeld(bool fireHeld) { m_FireInput = fireHeld; }
    // The horn, unless it is still sounding (a controller's horn button; fire at point-blank range).
    void SoundHorn();
    // Host, from the projectile pickup: the same projectile adds up to the cap, another replaces it.
    void SetSpecialAmmo(int shellTypeIndex, int ammo, const std::string& ammoName);

    bool canShoot() const { return m_CanShoot; }
    void SetCanShoot(bool can) { m_CanShoot = can; }
    static TankShooting* s_LocalTank() { return s_localTank.Get(); }

    int playerNumber() const { return m_PlayerNumber; }
    float refireRate() const { return m_RefireRate; }
    Engine::Transform* fireTransform() const { return m_FireTransform.Get(); }
    Engine::Transform* turretTransform() const { return m_TurretTransform.Get(); }
    int specialAmmoCount() const { return m_SpecialAmmoCount; }
    int shellIndex() const { return m_ShellIndex; }
    float currentLaunchAngle() const { return m_CurrentLaunchAngle; }
    float turretHeading() const { return m_TurretHeading; }
    float reloadTime() const { return m_ReloadTime; }
    bool isCharging() const { return !m_Fired; }
    const glm::vec3& targetFirePosition() const { return m_TargetFirePosition; }
    // What the charge gauge reads: the minimum angle at rest, rising to the maximum at full charge.
    float aimGaugeValue() const;

    void OnShellOverrideChanged(int newShell);
    void OnAmmoChanged(int newAmmo);

    // The heading of a tank a guest drives reaches the host in the tank's poses; a device that
    // has no poses of its own can still set it here.
    void CmdSetLook(float turretHeading);
    void CmdFire(glm::vec3 shotVector, glm::vec3 position, int randSeed);
    void CmdFireMeep();
    void RpcFire(int playerId, glm::vec3 shotVector, glm::vec3 position, int randSeed);
    void RpcMeep();

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ResetCharge();
    void FireInputStep();
    void Fire();
    void FireVisualClientShell(const glm::vec3& shotVector, const glm::vec3& position, int randSeed);
    Engine::GameObject* CurrentShellTemplate() const;
    void PlayFireSound();
    void AnimateTurret();
    void FollowReplicatedHeading();
    void TurnTurret(float heading);
    void UpdateAimGauge();

    Engine::Ref<Engine::Transform> m_FireTransform;
    Engine::Ref<Engine::Transform> m_TurretTransform;
    glm::vec3 m_DefaultTurretPos{0.0f};
    glm::vec2 m_RecoilDirection{0.0f};
    float m_RecoilTime = 0;
    float m_SqrMinimumSafetyRange = 16;
    float m_SqrTargetRange = 0;
    float m_RefireRate = 1;
    float m_CurrentLaunchAngle = 70;
    float m_ChargeSpeed = 66.6667f;
    bool m_Fired = true;
    float m_TurretHeading = 0;
    float m_ClientTurretHeading = 0;
    float m_ClientTurretHeadingVel = 0;
    int m_ShellIndex = -1;
    int m_SpecialAmmoCount = 0;
    glm::vec3 m_TargetFirePosition{0.0f};
    bool m_FireInput = false;
    bool m_WasFireInput = false;
    float m_ReloadTime = 0;
    int m_MeepIndex = 0;
    bool m_Initialized = false;
    bool m_CanShoot = false;
    static inline Engine::Ref<TankShooting> s_localTank;
};
} // namespace Vostrel::TankControllers
