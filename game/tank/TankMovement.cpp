/*
 * Input arrives as a desired direction, which the controlling device turns into hull rotation and
 * position in FixedUpdate, while the replicated speeds and nitro budget steer how fast that goes.
 * Each physics step first charges the nitro budget, then measures the displacement, then moves,
 * and that order decides which step is paid for. Init must come after the manager has its display
 * and tank type, since the original speeds taken there are what every later reset returns to.
 * Update drops stale input, and it picks the engine clip from real movement, so tanks steered
 * elsewhere sound right too.
 */
#include "tank/TankMovement.h"

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "camera/ScreenShakeController.h"
#include "core/Maths.h"
#include "physics/Physics.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/Layers.h"
#include "scene/RefFields.h"
#include "tank/TankDisplay.h"
#include "tank/TankManager.h"

#include <cmath>

namespace Vostrel::TankControllers
{
ENGINE_REGISTER_COMPONENT(Vostrel::TankControllers::TankMovement, "TankMovement");

using Engine::Mathf::Up;

void TankMovement::Reflect(Engine::Fields<TankMovement>& f)
{
    f.Field("m_MovementAudio", &TankMovement::m_MovementAudio)
        .Field("m_EngineIdling", &TankMovement::m_EngineIdling)
        .Field("m_EngineDriving", &TankMovement::m_EngineDriving)
        .Field("m_EngineStartDriving", &TankMovement::m_EngineStartDriving)
        .Field("m_NitroDriving", &TankMovement::m_NitroDriving)
        .Field("m_NitroShakeMagnitude", &TankMovement::m_NitroShakeMagnitude)
        .Field("m_MaxPowerupDistance", &TankMovement::m_MaxPowerupDistance)
        .Field("m_HullProbeRadius", &TankMovement::m_HullProbeRadius)
        .Field("m_HullProbeHeight", &TankMovement::m_HullProbeHeight);
}

void TankMovement::DeclareNetwork(Engine::Net::Schema<TankMovement>& s)
{
    s.Field("m_OriginalSpeed", &TankMovement::m_OriginalSpeed)
        .Field("m_OriginalTurnRate", &TankMovement::m_OriginalTurnRate)
        .Field("m_Speed", &TankMovement::m_Speed)
        .Field("m_TurnSpeed", &TankMovement::m_TurnSpeed)
        .Field("m_PowerupDistance", &TankMovement::m_PowerupDistance, &TankMovement::OnBoostChange);
}

// atan2 measures from +x counter-clockwise, and subtracting from 90 turns that into a clockwise
// heading from +z. The result runs from -90 to 270: (-1, 0) gives 90 - 180 = -90 and (0, -1) gives
// 90 + 90 = 180. A zero vector gives 90, so callers should check for movement first, as
// FixedUpdate does.
float TankMovement::Heading(const glm::vec2& direction)
{
    return 90.0f - std::atan2(direction.y, direction.x) * 57.29578f;
}

void TankMovement::Awake()
{
    m_Rigidbody = GetComponent<Engine::Rigidbody>();
    // Remembers the body's own constraints, because OnEnable writes this field back and its
    // initial value is None, which would free every axis.
    if (m_Rigidbody)
        m_OriginalConstrains = m_Rigidbody->constraints();
    m_BoostShakeId = -1;
    m_CurrentMovementMode = MovementMode::Forward;
    m_SceneryMask = Engine::Layers::GetMask({"Default"});
}

void TankMovement::OnEnable()
{
    if (m_Rigidbody)
        m_Rigidbody->SetConstraints(m_OriginalConstrains);
}

void TankMovement::OnDisable()
{
    // A switched-off tank stays exactly where it is.
    if (m_Rigidbody)
    {
        // Saved again at each switch-off, so constraints changed while the tank was active survive
        // the freeze and come back in OnEnable.
        m_OriginalConstrains = m_Rigidbody->constraints();
        m_Rigidbody->SetConstraints(Engine::RigidbodyConstraints::FreezeAll);
    }
}

void TankMovement::Start()
{
    // Without this the first physics step would measure the distance from the world origin as
    // movement.
    m_LastPosition = transform().position();
}

// Switches the component off and lets SetDefaults switch it on again once the display and original
// speeds are in place. SetDefaults applies those originals, so they have to be stored before it is
// called.
void TankMovement::Init(TankManager& manager)
{
    SetEnabled(false);
    m_TankDisplay = manager.display();
    SetSyncVar(&TankMovement::m_OriginalSpeed, manager.playerTankType().speed);
    SetSyncVar(&TankMovement::m_OriginalTurnRate, manager.playerTankType().turnRate);
    SetDefaults();
}

void TankMovement::SetDefaults()
{
    SetEnabled(true);
    SetPowerupDistance(0);
    SetSpeeds(m_OriginalSpeed, m_OriginalTurnRate);
    // Any leftover motion is cleared, so a tank put back into play does not drift on from its last
    // collision.
    if (Engine::Rigidbody* body = LazyLoadRigidbody())
    {
        body->SetVelocity(glm::vec3(0));
        body->SetAngularVelocity(glm::vec3(0));
    }
    m_DesiredDirection = glm::vec2(0);
    m_CurrentMovementMode = MovementMode::Forward;
}

void TankMovement::SetDesiredMovementDirection(glm::vec2 moveDir)
{
    m_DesiredDirection = moveDir;
    m_HadMovementInput = true;
    // Only longer vectors are shortened: (3, 4) becomes (0.6, 0.8), while (0.3, 0.4) stays at
    // length 0.5 and drives at half speed, because TurnAndMove multiplies by the length.
    if (glm::dot(moveDir, moveDir) > 1.0f)
        m_DesiredDirection = glm::normalize(moveDir);
}

// Stops the tank by zeroing its speed, not by disabling the component. The turn rate is untouched,
// so the hull can still rotate in place, and EngineSoundStep does nothing while the speed is 0.
void TankMovement::DisableMovement()
{
    SetSyncVar(&TankMovement::m_Speed, 0.0f);
    SetAudioSourceActive(false);
}

void TankMovement::EnableMovement()
{
    SetSyncVar(&TankMovement::m_Speed, m_OriginalSpeed);
    SetAudioSourceActive(true);
}

void TankMovement::SetMovementPowerupVariables(float effectiveDistance, float speedBoostRatio,
                                               float turnBoostRatio)
{
    // The speeds are raised only when no boost is running, and from the originals, so a second
    // pickup lengthens the boost without making it faster. The test has to read the budget before
    // it grows. With a cap of 50, a budget of 30 plus 40 ends at 50.
    if (m_PowerupDistance == 0.0f)
        SetSpeeds(m_OriginalSpeed * speedBoostRatio, m_OriginalTurnRate * turnBoostRatio);
    SetPowerupDistance(
        Engine::Mathf::Clamp(m_PowerupDistance + effectiveDistance, 0.0f, m_MaxPowerupDistance));
}

void TankMovement::SetAudioSourceActive(bool isActive)
{
    if (m_MovementAudio)
        m_MovementAudio->SetEnabled(isActive);
}

void TankMovement::OnBoostChange(float newPowerupDistance)
{
    // Stored first, because the event below computes its share from the field: 25 left of a cap of
    // 50 reports 0.5. The particles also need a speed above 0, so a tank whose movement is
    // disabled shows none.
    SetSyncVar(&TankMovement::m_PowerupDistance, newPowerupDistance);
    if (m_TankDisplay)
        m_TankDisplay->SetNitroParticlesActive(newPowerupDistance > 0 && m_Speed > 0);
    if (nitroChanged.HasHandlers())
        nitroChanged(m_PowerupDistance / m_MaxPowerupDistance);
}

void TankMovement::FixedUpdate()
{
    // Runs before m_Velocity is refreshed, so the budget pays for the displacement measured one
    // step earlier.
    CountDownNitro();
    glm::vec3 position = transform().position();
    m_Velocity = position - m_LastPosition;
    m_LastPosition = position;
    if (hasAuthority() && isMoving())
        TurnAndMove(Engine::Time::deltaTime());
}

void TankMovement::CountDownNitro()
{
    if (!isServer() || m_PowerupDistance <= 0)
        return;
    // The square of the step, as the boost was tuned.
    float left = m_PowerupDistance - glm::dot(m_Velocity, m_Velocity);
    // A step of 0.24 units costs 0.0576. When the budget runs out, the original speeds return and
    // the budget is set to exactly 0, which SetMovementPowerupVariables needs to see before it
    // will raise the speeds again.
    if (left <= 0)
    {
        SetSpeeds(m_OriginalSpeed, m_OriginalTurnRate);
        SetPowerupDistance(0);
    }
    else
        SetPowerupDistance(left);
}

void TankMovement::TurnAndMove(float dt)
{
    Engine::Rigidbody* body = LazyLoadRigidbody();
    if (!body)
        return;
    // The hull drives along its negative forward axis, hence the half turn.
    glm::quat target = Engine::Mathf::AngleAxis(Heading(m_DesiredDirection) + 180.0f, Up);
    // Turns by at most m_TurnSpeed * dt degrees, for example 3.6 at 180 degrees a second and a
    // 0.02 second step. The move below follows the hull as turned so far, not the requested
    // direction, so the tank drives a curve into its new heading.
    glm::quat turned = Engine::Mathf::RotateTowards(body->rotation(), target, m_TurnSpeed * dt);
    body->SetRotation(turned);
    glm::vec3 forward = turned * Engine::Mathf::Forward;
    body->SetPosition(body->position() +
                      Unblocked(-forward * glm::length(m_DesiredDirection) * m_Speed * dt));
}

// The body is placed, not pushed, so a thin wall would let it through: a move into scenery stops at
// the scenery and slides along it.
glm::vec3 TankMovement::Unblocked(const glm::vec3& move) const
{
    float length = glm::length(move);
    if (length <= 0.0f)
        return move;
    glm::vec3 direction = move / length;
    glm::vec3 centre = transform().position() + glm::vec3(0, m_HullProbeHeight, 0);
    Engine::RaycastHit hit;
    // The cast reaches SKIN farther than the move, so a wall just beyond the end of the step still
    // counts. A surface facing along the move is ignored, which lets a tank that already touches a
    // wall drive away from it.
    if (!Engine::Physics::SphereCast(centre, m_HullProbeRadius, direction, hit, length + SKIN, m_SceneryMask,
                                     Engine::QueryTriggerInteraction::Ignore) ||
        glm::dot(hit.normal, direction) >= 0.0f)
        return move;
    // Stops SKIN short of the contact. For a move of 0.24 and a hit at 0.15, 0.10 is travelled and
    // 0.14 is left over. Head-on, the whole remainder is removed below; against a wall at 45
    // degrees about 0.10 of it survives as a slide.
    glm::vec3 toContact = direction * std::max(0.0f, hit.distance - SKIN);
    glm::vec3 rest = move - toContact;
    // The normal is flattened so that sliding never lifts or sinks the hull. A purely vertical
    // normal leaves nothing to slide along, and the full move is returned.
    glm::vec3 normal(hit.normal.x, 0.0f, hit.normal.z);
    if (glm::dot(normal, normal) > 1e-6f)
    {
        normal = glm::normalize(normal);
        rest -= normal * glm::dot(rest, normal);
    }
    return toContact + rest;
}

void TankMovement::Update()
{
    if (hasAuthority())
    {
        // Input counts for one frame only: unless SetDesiredMovementDirection was called since the
        // last Update, the direction drops to zero and the tank stops.
        if (!m_HadMovementInput || !isMoving())
            m_DesiredDirection = glm::vec2(0);
        BoostShakeStep();
        m_HadMovementInput = false;
    }
    EngineSoundStep();
}

// An id of -1 means no shake is running. The shake has no end of its own, so the id is kept until
// StopShake; without it a new shake would start on every boosted frame.
void TankMovement::BoostShakeStep()
{
    CameraControl::ScreenShakeController* shake = CameraControl::ScreenShakeController::s_Instance();
    if (isMoving() && m_PowerupDistance > 0)
    {
        if (m_BoostShakeId < 0 && shake)
            m_BoostShakeId = shake->DoPerpetualShake({1, 0}, m_NitroShakeMagnitude);
    }
    else if (m_BoostShakeId >= 0 && shake)
    {
        shake->StopShake(m_BoostShakeId);
        m_BoostShakeId = -1;
    }
}

void TankMovement::EngineSoundStep()
{
    if (m_Speed == 0 || !m_MovementAudio)
        return;
    // The distance moved since the last physics step recorded its starting position.
    glm::vec3 moved = transform().position() - m_LastPosition;
    bool moving = glm::dot(moved, moved) > Engine::Mathf::Epsilon;
    Engine::Ref<Engine::AudioClip> clip = m_MovementAudio->clip();
    if (!moving)
    {
        if (clip != m_EngineIdling)
            SwitchClip(m_EngineIdling, true);
    }
    else if (clip == m_EngineIdling)
        SwitchClip(m_EngineStartDriving, false);
    else if (m_PowerupDistance <= 0 && clip == m_NitroDriving)
        SwitchClip(m_EngineDriving, true);
    else if (clip == m_EngineStartDriving && !m_MovementAudio->isPlaying())
        SwitchClip(m_EngineDriving, true);
    else if (m_PowerupDistance > 0 && clip != m_NitroDriving)
        SwitchClip(m_NitroDriving, true);
}

// The start-up clip is played without looping, so isPlaying turns false at its end and
// EngineSoundStep can pass on to the driving loop. The others loop until another state replaces
// them.
void TankMovement::SwitchClip(const Engine::Ref<Engine::AudioClip>& clip, bool loop)
{
    m_MovementAudio->SetClip(clip);
    m_MovementAudio->SetLoop(loop);
    m_MovementAudio->Play();
}

void TankMovement::SetSpeeds(float speed, float turnSpeed)
{
    SetSyncVar(&TankMovement::m_Speed, speed);
    SetSyncVar(&TankMovement::m_TurnSpeed, turnSpeed);
}

void TankMovement::SetPowerupDistance(float distance)
{
    SetSyncVar(&TankMovement::m_PowerupDistance, distance);
}

// Lets Init and SetDefaults reach the body even when they are called before Awake has filled the
// reference.
Engine::Rigidbody* TankMovement::LazyLoadRigidbody()
{
    if (!m_Rigidbody)
        m_Rigidbody = GetComponent<Engine::Rigidbody>();
    return m_Rigidbody.Get();
}
} // namespace Vostrel::TankControllers
