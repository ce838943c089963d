#include "tank/TankMovement.h"

#include "audio/AudioSource.h"
#include "core/Maths.h"
#include "physics/Rigidbody.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "tank/TankDisplay.h"
#include "tank/TankManager.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace Vostrel::TankControllers
{
ENGINE_REGISTER_COMPONENT(Vostrel::TankControllers::TankMovement, "TankMovement");

void TankMovement::Reflect(Engine::Fields<TankMovement>& f)
{
    f.Field("m_MovementAudio", &TankMovement::m_MovementAudio)
        .Field("m_MaxPowerupDistance", &TankMovement::m_MaxPowerupDistance);
}

void TankMovement::DeclareNetwork(Engine::Net::Schema<TankMovement>& s)
{
    s.Field("m_OriginalSpeed", &TankMovement::m_OriginalSpeed)
        .Field("m_OriginalTurnRate", &TankMovement::m_OriginalTurnRate)
        .Field("m_Speed", &TankMovement::m_Speed)
        .Field("m_TurnSpeed", &TankMovement::m_TurnSpeed)
        .Field("m_PowerupDistance", &TankMovement::m_PowerupDistance, &TankMovement::OnBoostChange);
}

Engine::Rigidbody* TankMovement::rigidbody()
{
    if (!m_Rigidbody)
        m_Rigidbody = GetComponent<Engine::Rigidbody>();
    return m_Rigidbody.Get();
}

bool TankMovement::isMoving() const
{
    return glm::dot(m_DesiredDirection, m_DesiredDirection) > 0.01f;
}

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
    SetSyncVar(&TankMovement::m_PowerupDistance, 0.0f);
    SetSyncVar(&TankMovement::m_Speed, m_OriginalSpeed);
    SetSyncVar(&TankMovement::m_TurnSpeed, m_OriginalTurnRate);
    if (Engine::Rigidbody* body = rigidbody())
    {
        body->SetVelocity(glm::vec3(0.0f));
        body->SetAngularVelocity(glm::vec3(0.0f));
    }
    m_DesiredDirection = glm::vec2(0.0f);
    m_CurrentMovementMode = MovementMode::Forward;
}

void TankMovement::SetDesiredMovementDirection(glm::vec2 moveDir)
{
    m_DesiredDirection = moveDir;
    m_HadMovementInput = true;
    if (glm::dot(moveDir, moveDir) > 1.0f)
        m_DesiredDirection = glm::normalize(moveDir);
}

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

void TankMovement::SetAudioSourceActive(bool isActive)
{
    if (m_MovementAudio)
        m_MovementAudio->SetEnabled(isActive);
}

void TankMovement::OnBoostChange(float newPowerupDistance)
{
    SetSyncVar(&TankMovement::m_PowerupDistance, newPowerupDistance);
}

void TankMovement::Start()
{
    m_LastPosition = transform().position();
}

void TankMovement::FixedUpdate()
{
    const glm::vec3 position = transform().position();
    m_Velocity = position - m_LastPosition;
    m_LastPosition = position;
    Engine::Rigidbody* body = rigidbody();
    if (!body || !hasAuthority() || !isMoving())
        return;
    const float step = Engine::Time::fixedDeltaTime();
    Turn(*body, step);
    Move(*body, step);
}

void TankMovement::Turn(Engine::Rigidbody& body, float step)
{
    // Heading 0 faces +z, 90 faces +x; the hull drives along its negative forward axis.
    const float heading = 90.0f - std::atan2(m_DesiredDirection.y, m_DesiredDirection.x) * 57.29578f + 180.0f;
    const glm::quat target = glm::angleAxis(glm::radians(heading), glm::vec3(0, 1, 0));
    const glm::quat current = body.rotation();
    const float angle = glm::degrees(glm::angle(glm::inverse(current) * target));
    const float maxStep = m_TurnSpeed * step;
    const glm::quat turned =
        angle <= maxStep || angle <= 0.0f ? target : glm::slerp(current, target, maxStep / angle);
    body.MoveRotation(turned);
    transform().SetRotation(turned);
}

void TankMovement::Move(Engine::Rigidbody& body, float step)
{
    const glm::vec3 forward = body.rotation() * glm::vec3(0, 0, 1);
    const glm::vec3 next = body.position() - forward * glm::length(m_DesiredDirection) * m_Speed * step;
    body.MovePosition(next);
    transform().SetPosition(next);
}

void TankMovement::Update()
{
    if (!hasAuthority())
        return;
    if (!m_HadMovementInput || !isMoving())
        m_DesiredDirection = glm::vec2(0.0f);
    m_HadMovementInput = false;
}
} // namespace Vostrel::TankControllers
