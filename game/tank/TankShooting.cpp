/*
 * Holding fire lowers the launch angle from its maximum to its minimum, and releasing it, or
 * reaching the minimum, fires. The controlling device computes the launch vector, shows its own
 * shell at once and sends the shot as a command; the server checks it and relays it, and the other
 * devices build their copy from the same vector, muzzle position and seed. Special ammo is counted
 * down as the relay arrives, after the shell has been chosen. Update does nothing until Init has
 * run, and Init leaves m_CanShoot false, so firing also waits for control to be granted.
 */
#include "tank/TankShooting.h"

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "camera/ScreenShakeController.h"
#include "core/Maths.h"
#include "core/Perlin.h"
#include "core/Random.h"
#include "data/SpecialProjectileLibrary.h"
#include "explosions/ExplosionManager.h"
#include "explosions/ExplosionSettings.h"
#include "net/NetworkServer.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/RefFields.h"
#include "scene/World.h"
#include "shells/FiringLogic.h"
#include "shells/Shell.h"
#include "tank/TankDisplay.h"
#include "tank/TankManager.h"

#include <cmath>
#include <limits>

ENGINE_REGISTER_COMPONENT(Vostrel::TankControllers::TankShooting, "TankShooting");

namespace Vostrel::TankControllers
{
using Engine::Mathf::InverseLerp;
using Engine::Mathf::Lerp;
using Engine::Mathf::Up;

namespace
{
// How far from its tank a relayed shot may start: the muzzle plus what the tank covers while
// the command travels. Farther is a forged shot.
constexpr float MAX_MUZZLE_OFFSET = 8.0f;
// Limits the length of the launch vector, which becomes the shell's velocity. A vector of (150,
// 150, 0) is about 212 long and is dropped.
constexpr float MAX_SHOT_SPEED = 200.0f;

// Needed ahead of the limit checks in CmdFire, because every comparison with NaN is false and a
// NaN length would pass them.
bool Finite(const glm::vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

void TankShooting::Reflect(Engine::Fields<TankShooting>& f)
{
    f.Field("m_Shell", &TankShooting::m_Shell)
        .Field("m_AimSlider", &TankShooting::m_AimSlider)
        .Field("m_AimSliderParent", &TankShooting::m_AimSliderParent)
        .Field("m_ShootingAudio", &TankShooting::m_ShootingAudio)
        .Field("m_HooterAudio", &TankShooting::m_HooterAudio)
        .Field("m_ChargingClip", &TankShooting::m_ChargingClip)
        .Field("m_FireClip", &TankShooting::m_FireClip)
        .Field("m_LookDirTickInterval", &TankShooting::m_LookDirTickInterval)
        .Field("m_LookDirInterpolate", &TankShooting::m_LookDirInterpolate)
        .Field("m_ShootShakeMinMagnitude", &TankShooting::m_ShootShakeMinMagnitude)
        .Field("m_ShootShakeMaxMagnitude", &TankShooting::m_ShootShakeMaxMagnitude)
        .Field("m_ShootShakeDuration", &TankShooting::m_ShootShakeDuration)
        .Field("m_FiringExplosion", &TankShooting::m_FiringExplosion)
        .Field("m_ChargeShakeMagnitude", &TankShooting::m_ChargeShakeMagnitude)
        .Field("m_ChargeShakeNoiseScale", &TankShooting::m_ChargeShakeNoiseScale)
        .Field("m_FireRecoilMagnitude", &TankShooting::m_FireRecoilMagnitude)
        .Field("m_FireRecoilSpeed", &TankShooting::m_FireRecoilSpeed)
        .Field("m_FireRecoilCurve", &TankShooting::m_FireRecoilCurve)
        .Field("m_MinimumSafetyRange", &TankShooting::m_MinimumSafetyRange)
        .Field("m_MaxLaunchAngle", &TankShooting::m_MaxLaunchAngle)
        .Field("m_MinLaunchAngle", &TankShooting::m_MinLaunchAngle)
        .Field("m_MaxChargeTime", &TankShooting::m_MaxChargeTime)
        .Field("m_SpecialAmmoMax", &TankShooting::m_SpecialAmmoMax)
        .Field("m_MeepSounds", &TankShooting::m_MeepSounds);
}

void TankShooting::DeclareNetwork(Engine::Net::Schema<TankShooting>& s)
{
    // The heading changes nearly every frame while a player aims: it rides in the tank's poses,
    // from the device that drives the tank, rather than as a reliable update per change.
    s.Field("m_TurretHeading", &TankShooting::m_TurretHeading)
        .Unreliable()
        .Angle()
        .Field("m_ShellIndex", &TankShooting::m_ShellIndex, &TankShooting::OnShellOverrideChanged)
        .Field("m_SpecialAmmoCount", &TankShooting::m_SpecialAmmoCount, &TankShooting::OnAmmoChanged)
        .Field("m_MeepIndex", &TankShooting::m_MeepIndex)
        .Command("CmdSetLook", &TankShooting::CmdSetLook)
        .Command("CmdFire", &TankShooting::CmdFire)
        .Command("CmdFireMeep", &TankShooting::CmdFireMeep)
        .Rpc("RpcFire", &TankShooting::RpcFire)
        .Rpc("RpcMeep", &TankShooting::RpcMeep);
}

void TankShooting::Start()
{
    // The server alone draws the horn sound, once per tank, so that all devices play the same one.
    if (isServer() && !m_MeepSounds.empty())
        SetSyncVar(&TankShooting::m_MeepIndex,
                   Engine::Random::Range(0, static_cast<int>(m_MeepSounds.size())));
    // The angle lost per second of charging: angles of 70 and 20 with a charge time of 2 give 25.
    // The charge time must not be zero.
    m_ChargeSpeed = (m_MaxLaunchAngle - m_MinLaunchAngle) / m_MaxChargeTime;
    m_SqrMinimumSafetyRange = m_MinimumSafetyRange * m_MinimumSafetyRange;
}

void TankShooting::OnDestroy()
{
    // Only the tank that holds the slot clears it, so destroying any other tank leaves the local
    // one registered.
    if (s_localTank.Get() == this)
        s_localTank.Reset();
}

void TankShooting::Init(TankManager& manager)
{
    SetEnabled(false);
    m_Initialized = true;
    m_CanShoot = false;
    // These are copies taken once. A player number, display or tank type set on the manager
    // afterwards is not picked up until Init runs again.
    m_PlayerNumber = manager.playerNumber();
    if (TankDisplay* display = manager.display())
    {
        m_FireTransform = display->GetFireTransform();
        m_TurretTransform = display->GetTurretTransform();
    }
    m_RefireRate = manager.playerTankType().fireRate;
    if (m_AimSliderParent && m_TurretTransform)
        m_AimSliderParent->SetParent(m_TurretTransform.Get(), false);
    // The rest position that AnimateTurret adds its offsets to. It has to be read while the turret
    // is at rest, or a recoil offset would become permanent.
    if (m_TurretTransform)
        m_DefaultTurretPos = m_TurretTransform->localPosition();
    SetDefaults();
}

void TankShooting::SetDefaults()
{
    SetEnabled(true);
    ResetCharge();
}

// Disabling resets the charge too; the reset does not switch the component back on from inside
// its own OnDisable (control switching relies on canShoot, not on the switch).
void TankShooting::OnDisable()
{
    ResetCharge();
}

// Returns to the state between shots: m_Fired true means that no charge is pending. Special ammo
// and the shell override are dropped as well, so a disabled tank comes back with its standard
// shell. With both input flags cleared, a button still held counts as a new press as soon as the
// input is set again.
void TankShooting::ResetCharge()
{
    m_CurrentLaunchAngle = m_MaxLaunchAngle;
    UpdateAimGauge();
    SetSyncVar(&TankShooting::m_SpecialAmmoCount, 0);
    SetSyncVar(&TankShooting::m_ShellIndex, -1);
    m_WasFireInput = false;
    m_FireInput = false;
    m_Fired = true;
    if (m_ShootingAudio)
        m_ShootingAudio->Stop();
    if (m_HooterAudio)
        m_HooterAudio->Stop();
}

// The heading uses only x and z, while the range includes the height difference. A target 3 along
// x and 4 along z gives heading 90 - 53.13 = 36.87 and a squared range of 25, which FireInputStep
// compares with the squared safety range.
void TankShooting::SetDesiredFirePosition(const glm::vec3& target)
{
    m_TargetFirePosition = target;
    glm::vec3 offset = target - transform().position();
    SetSyncVar(&TankShooting::m_TurretHeading, 90.0f - std::atan2(offset.z, offset.x) * 57.29578f);
    TurnTurret(m_TurretHeading);
    m_SqrTargetRange = glm::dot(offset, offset);
}

// Turns the turret only; the aim point and range from the last SetDesiredFirePosition stay in
// force for the next shot.
void TankShooting::SetLookDirection(const glm::vec2& direction)
{
    SetSyncVar(&TankShooting::m_TurretHeading, 90.0f - std::atan2(direction.y, direction.x) * 57.29578f);
    TurnTurret(m_TurretHeading);
}

void TankShooting::TurnTurret(float heading)
{
    if (m_TurretTransform)
        m_TurretTransform->SetRotation(Engine::Mathf::AngleAxis(heading, Up));
}

void TankShooting::SetSpecialAmmo(int shellTypeIndex, int ammo, const std::string&)
{
    // More of the loaded type adds up, while another type replaces the shell and its remaining
    // rounds are lost. With a maximum of 6, picking up 5 with 3 left gives 6 for the same type and
    // 5 for a different one.
    if (shellTypeIndex == m_ShellIndex)
        ammo += m_SpecialAmmoCount;
    else
        SetSyncVar(&TankShooting::m_ShellIndex, shellTypeIndex);
    SetSyncVar(&TankShooting::m_SpecialAmmoCount, std::min(ammo, m_SpecialAmmoMax));
}

float TankShooting::aimGaugeValue() const
{
    // Mirrors the angle, so the gauge rises as the angle falls. Between 70 and 20, an angle of 50
    // shows 90 - 50 = 40, full charge shows 70, and with no charge pending it rests at 20.
    return m_MaxLaunchAngle + m_MinLaunchAngle - (m_Fired ? m_MaxLaunchAngle : m_CurrentLaunchAngle);
}

void TankShooting::UpdateAimGauge()
{
    if (m_AimSlider)
        m_AimSlider->SetValue(aimGaugeValue());
}

void TankShooting::OnShellOverrideChanged(int newShell)
{
    // The -1 written by ResetCharge means no override, so handlers are not told of a new shell.
    if (newShell == -1)
        return;
    SetSyncVar(&TankShooting::m_ShellIndex, newShell);
    if (overrideShellChanged.HasHandlers())
        overrideShellChanged(newShell);
}

void TankShooting::OnAmmoChanged(int newAmmo)
{
    SetSyncVar(&TankShooting::m_SpecialAmmoCount, newAmmo);
    if (ammoQtyChanged.HasHandlers())
        ammoQtyChanged(newAmmo);
}

void TankShooting::Update()
{
    if (!isClient() || !m_Initialized)
        return;
    // On devices that do not control this tank, only the turret is animated; input, reload and
    // charge belong to the controlling one.
    if (!hasAuthority())
    {
        FollowReplicatedHeading();
        return;
    }
    // The first controlled tank to update takes the slot and keeps it until it is destroyed.
    if (!s_localTank)
        s_localTank = this;
    if (m_ReloadTime > 0)
        m_ReloadTime -= Engine::Time::deltaTime();
    FireInputStep();
    // Must follow FireInputStep, which recognises a press or a release by comparing this frame's
    // input with the last one.
    m_WasFireInput = m_FireInput;
    UpdateAimGauge();
    AnimateTurret();
}

// The order of the branches matters. A press inside the safety range honks and starts no charge,
// and holding on while the aim moves outward starts none either, since a charge needs a fresh
// press. A running charge that has reached the minimum fires before the held button is looked at.
// The last branch fires on release.
void TankShooting::FireInputStep()
{
    bool pressed = m_FireInput && !m_WasFireInput;
    if (pressed && m_SqrTargetRange <= m_SqrMinimumSafetyRange)
    {
        // Too close to lob a shell: honk instead.
        if (m_ShootingAudio)
            m_ShootingAudio->Stop();
        SoundHorn();
    }
    else if (m_CurrentLaunchAngle <= m_MinLaunchAngle && !m_Fired)
    {
        // The last charging step can overshoot, for example from 20.3 to 19.9 with a minimum of
        // 20, so the angle is brought back into range before it is used.
        m_CurrentLaunchAngle = m_MinLaunchAngle;
        Fire();
    }
    else if (m_FireInput)
    {
        // A press during the reload is not remembered: the button must be released and pressed
        // again once the reload is over.
        if (m_ReloadTime <= 0 && !m_WasFireInput && m_CanShoot)
        {
            m_Fired = false;
            m_CurrentLaunchAngle = m_MaxLaunchAngle;
            if (m_ShootingAudio && m_ChargingClip)
            {
                m_ShootingAudio->SetClip(m_ChargingClip);
                m_ShootingAudio->Play();
            }
        }
        else if (!m_Fired)
            m_CurrentLaunchAngle -= m_ChargeSpeed * Engine::Time::deltaTime();
    }
    else if (m_WasFireInput && !m_Fired)
        Fire();
}

void TankShooting::Fire()
{
    m_Fired = true;
    Engine::GameObject* shellTemplate = CurrentShellTemplate();
    const Shells::Shell* shell = shellTemplate ? shellTemplate->GetComponent<Shells::Shell>() : nullptr;
    glm::vec3 muzzle = m_FireTransform ? m_FireTransform->position() : transform().position();
    // Kept in a local because the field is reset on the next line, so the gauge and turret shake
    // return to rest even when no shot results.
    float angle = m_CurrentLaunchAngle;
    m_CurrentLaunchAngle = m_MaxLaunchAngle;
    auto shot = Shells::FiringLogic::CalculateFireVector(shell, m_TargetFirePosition, muzzle, angle);
    if (!shot)
        return; // no arc reaches the aim point: no shot, and no reload for nothing
    // The seed goes to Setup on each device's copy of the shell, so that anything random in its
    // flight can match everywhere.
    int randSeed = Engine::Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    FireVisualClientShell(*shot, muzzle, randSeed);
    SendCommand(&TankShooting::CmdFire, *shot, muzzle, randSeed);

    // The shake grows with the charge. InverseLerp runs from the maximum angle to the minimum, so
    // with angles 70 and 20 a shot at 45 gives 0.5, and magnitudes of 0.2 and 1.0 give 0.6.
    if (auto* shake = CameraControl::ScreenShakeController::s_Instance())
        shake->DoShake(m_TargetFirePosition,
                       Lerp(m_ShootShakeMinMagnitude, m_ShootShakeMaxMagnitude,
                            InverseLerp(m_MaxLaunchAngle, m_MinLaunchAngle, angle)),
                       m_ShootShakeDuration);
    m_ReloadTime = m_RefireRate;
    m_RecoilTime = 1;
    // Recoil pushes against the shot, so the vector is brought into the tank's own space and
    // negated; its height is left out because the turret only shifts sideways and lengthways.
    glm::vec3 local = transform().InverseTransformDirection(*shot);
    m_RecoilDirection = glm::vec2(-local.x, -local.z);
}

// Falls back to the standard shell when there is no override, no special ammo or no library. Since
// it reads the ammo count, it must be called before the count drops for the shot in question.
Engine::GameObject* TankShooting::CurrentShellTemplate() const
{
    if (m_ShellIndex != -1 && m_SpecialAmmoCount > 0)
        if (auto* library = Data::SpecialProjectileLibrary::s_Instance())
            return library->GetProjectileDataForIndex(m_ShellIndex).projectileTemplate.Get();
    return m_Shell.Get();
}

// Shared by the shooter, straight from Fire, and by the other devices, from RpcFire. The shell
// flies from the given position with the shot vector as its velocity, so every copy starts the
// same way. Without a template the muzzle explosion still appears, but no shell and no sound
// follow.
void TankShooting::FireVisualClientShell(const glm::vec3& shotVector, const glm::vec3& position, int randSeed)
{
    if (auto* explosions = Explosions::ExplosionManager::s_Instance(); explosions && m_FiringExplosion)
        explosions->SpawnExplosion(position, shotVector, nullptr, m_PlayerNumber, *m_FiringExplosion, true);
    Engine::GameObject* shellTemplate = CurrentShellTemplate();
    if (!shellTemplate)
        return;
    Engine::GameObject& go = world().Instantiate(*shellTemplate);
    go.transform().SetPosition(position);
    if (auto* body = go.GetComponent<Engine::Rigidbody>())
        body->SetVelocity(shotVector);
    if (auto* shell = go.GetComponent<Shells::Shell>())
    {
        shell->Setup(m_PlayerNumber, nullptr, randSeed);
        // Never hit the tank that fired it.
        auto* own = go.GetComponent<Engine::Collider>();
        auto* hull = gameObject().GetComponentInChildren<Engine::Collider>();
        if (own && hull)
            Engine::Physics::IgnoreCollision(*own, *hull, true);
    }
    PlayFireSound();
}

void TankShooting::PlayFireSound()
{
    if (!m_ShootingAudio)
        return;
    Engine::Ref<Engine::AudioClip> clip;
    if (m_SpecialAmmoCount <= 0)
    {
        if (!m_FireClip.empty())
            clip = m_FireClip[static_cast<size_t>(
                Engine::Random::Range(0, static_cast<int>(m_FireClip.size())))];
    }
    else if (auto* library = Data::SpecialProjectileLibrary::s_Instance())
        clip = library->GetFireSoundForIndex(m_ShellIndex);
    // With no clip to play the source is left alone, so whatever it was playing carries on.
    if (!clip)
        return;
    m_ShootingAudio->SetClip(clip);
    m_ShootingAudio->Play();
}

// Builds the turret's offset anew each frame from the rest position, so shake and recoil never
// accumulate. Shake strength is 0 at the maximum angle and full at the minimum, and it vanishes
// after a shot because Fire resets the angle.
void TankShooting::AnimateTurret()
{
    float strength = Lerp(0, m_ChargeShakeMagnitude,
                          InverseLerp(m_MaxLaunchAngle, m_MinLaunchAngle, m_CurrentLaunchAngle));
    glm::vec2 offset(0.0f);
    if (strength > 0)
    {
        float t = Engine::Time::realtimeSinceStartup();
        float s = Engine::Time::smoothDeltaTime();
        // Stretches noise from 0..1 to -1..1, so 0.75 becomes 0.5. The second axis samples 100
        // further along, or both would move together on a diagonal.
        offset.x = strength * (2 * Engine::Mathf::PerlinNoise(t * m_ChargeShakeNoiseScale, s) - 1);
        offset.y = strength * (2 * Engine::Mathf::PerlinNoise((t + 100) * m_ChargeShakeNoiseScale, s) - 1);
    }
    if (m_RecoilTime > 0)
    {
        // Runs from 1 down to 0 while the curve is read from 0 to 1. At a recoil speed of 4 the
        // kick lasts a quarter of a second.
        m_RecoilTime = Engine::Mathf::Clamp01(m_RecoilTime - Engine::Time::deltaTime() * m_FireRecoilSpeed);
        offset += m_RecoilDirection * m_FireRecoilCurve.Evaluate(1 - m_RecoilTime) * m_FireRecoilMagnitude;
    }
    if (m_TurretTransform)
        m_TurretTransform->SetLocalPosition(m_DefaultTurretPos + glm::vec3(offset.x, 0, offset.y));
}

void TankShooting::FollowReplicatedHeading()
{
    // Replicated headings arrive in jumps, so they are eased. The angle version takes the short
    // way round: from 260 to -80 is a turn of 20 degrees, not 340.
    m_ClientTurretHeading = Engine::Mathf::SmoothDampAngle(
        m_ClientTurretHeading, m_TurretHeading, m_ClientTurretHeadingVel, m_LookDirInterpolate,
        Engine::Mathf::Infinity, Engine::Time::deltaTime());
    TurnTurret(m_ClientTurretHeading);
}

void TankShooting::CmdSetLook(float turretHeading)
{
    // A NaN or infinite heading would otherwise be replicated and end up in the turret rotation of
    // every device.
    if (!std::isfinite(turretHeading))
        return;
    SetSyncVar(&TankShooting::m_TurretHeading, turretHeading);
}

void TankShooting::CmdFire(glm::vec3 shotVector, glm::vec3 position, int randSeed)
{
    if (!Finite(shotVector) || !Finite(position) || glm::length(shotVector) > MAX_SHOT_SPEED ||
        glm::distance(position, transform().position()) > MAX_MUZZLE_OFFSET)
    {
        Engine::Log::Warning("[combat] dropped a shot of player " + std::to_string(m_PlayerNumber) +
                             " that cannot come from its tank");
        return;
    }
    // The player number comes from this tank's own copy, not from the command, so a shot is
    // credited to the tank it was sent through.
    SendRpc(&TankShooting::RpcFire, m_PlayerNumber, shotVector, position, randSeed);
}

void TankShooting::SoundHorn()
{
    // While the horn is still sounding no command is sent, so quick presses do not restart it.
    // Nothing is played here directly; the sound starts when RpcMeep arrives.
    if (!m_HooterAudio || !m_HooterAudio->isPlaying())
        SendCommand(&TankShooting::CmdFireMeep);
}

void TankShooting::CmdFireMeep()
{
    SendRpc(&TankShooting::RpcMeep);
}

void TankShooting::RpcFire(int playerId, glm::vec3 shotVector, glm::vec3 position, int randSeed)
{
    // Raised on every device that receives the shot, the shooter's included, even though the
    // shooter builds no second shell.
    if (fired.HasHandlers())
        fired();
    // The shooter flew its own copy the moment it fired. The shooter is the device that controls
    // this tank, which is the own tank's device except where one device drives several tanks.
    TankShooting* local = s_localTank.Get();
    bool shooterHere = hasAuthority() || (local && local->m_PlayerNumber == playerId);
    if (!shooterHere)
        FireVisualClientShell(shotVector, position, randSeed);
    // Counted only after the shell has been built: with one special round left, counting first
    // would show the standard shell and play its sound.
    if (m_SpecialAmmoCount > 0)
        SetSyncVar(&TankShooting::m_SpecialAmmoCount, m_SpecialAmmoCount - 1);
}

void TankShooting::RpcMeep()
{
    if (!m_HooterAudio || m_MeepSounds.empty())
        return;
    // The index is held within this device's list, so with 3 sounds an index of 5 plays the last
    // one. The empty list was ruled out above, as the upper bound would be -1.
    size_t index = static_cast<size_t>(std::clamp(m_MeepIndex, 0, static_cast<int>(m_MeepSounds.size()) - 1));
    m_HooterAudio->SetClip(m_MeepSounds[index]);
    m_HooterAudio->Play();
}
} // namespace Vostrel::TankControllers
