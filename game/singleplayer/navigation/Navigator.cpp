/*
 * Steers a rigidbody towards one target at a time. Update only gets the vehicle out of StartUp, by
 * finding a first waypoint; after that FixedUpdate reads the body's pose and calls Turn and then
 * Move, which share that pose through m_StepPosition and m_StepRotation. Waypoints call SetTarget
 * or SetComplete from their triggers, which sets the state that the next physics step acts on.
 */
#include "singleplayer/navigation/Navigator.h"

#include "core/Format.h"
#include "core/Log.h"
#include "core/Maths.h"
#include "physics/Rigidbody.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "singleplayer/navigation/Waypoint.h"

#include <glm/geometric.hpp>

ENGINE_REGISTER_COMPONENT(Vostrel::Rules::SinglePlayer::Navigator, "Navigator");

namespace Vostrel::Rules::SinglePlayer
{
void Navigator::Awake()
{
    m_MovingRigidBody = gameObject().GetComponent<Engine::Rigidbody>();
    if (!m_MovingRigidBody)
        Engine::Log::Error("[singleplayer] Navigator on " + gameObject().name() +
                           " has no Rigidbody to drive; add one to the object");
}

void Navigator::SetTarget(Engine::Transform* target)
{
    // No target means the end of the route; m_Target itself is left as it was.
    if (!target)
    {
        m_State = NavigationState::Complete;
        return;
    }
    m_Target = target;
    // Also restarts a navigator that was already Complete.
    m_State = NavigationState::Turning;
}

void Navigator::Update()
{
    if (m_State != NavigationState::StartUp)
        return;
    // A target found by the search below is picked up here on the next Update; while no waypoint
    // exists, the search repeats every frame.
    if (m_Target)
    {
        m_State = NavigationState::Turning;
        return;
    }
    FindNearestWaypoint();
}

void Navigator::FindNearestWaypoint()
{
    Waypoint* nearest = nullptr;
    float nearestDistance = 0;
    glm::vec3 position = transform().position();
    for (const auto& waypoint : Waypoint::s_Waypoints())
    {
        if (!waypoint)
            continue;
        glm::vec3 offset = waypoint->transform().position() - position;
        // The squared distance orders waypoints just as the true one does: an offset of (3, 0, 4)
        // gives 25, not 5. Height counts here, unlike in Turn.
        float distance = glm::dot(offset, offset);
        Engine::Log::Debug(
            Engine::Format("name = {0} distance = {1}", waypoint->gameObject().name(), distance));
        // Strictly nearer only: of equal ones the first registered stays.
        if (!nearest || distance < nearestDistance)
        {
            nearest = waypoint.Get();
            nearestDistance = distance;
        }
    }
    if (nearest)
        m_Target = &nearest->transform();
}

void Navigator::FixedUpdate()
{
    if (!m_MovingRigidBody || (m_State != NavigationState::Turning && m_State != NavigationState::Moving))
        return;
    m_StepPosition = m_MovingRigidBody->position();
    m_StepRotation = m_MovingRigidBody->rotation();
    if (m_State == NavigationState::Turning)
    {
        Turn();
        // Facing away from the target, it turns on the spot. Otherwise speed grows with alignment:
        // at a dot value of 0.5 the defaults give 3 * 0.5 * 0.8 = 1.2 units per second.
        if (m_DotValue > 0)
            Move(m_MoveSpeed * (m_UseDotProductInTurnMovement ? m_DotValue * m_TurningMoveSpeedFactor
                                                              : m_TurningMoveSpeedFactor));
    }
    else
    {
        Turn();
        Move(m_MoveSpeed);
    }
}

void Navigator::Turn()
{
    if (!m_Target || !m_MovingRigidBody)
        return;
    // Vehicles keep to the ground: the height of the target plays no part.
    glm::vec3 direction = m_Target->position() - m_StepPosition;
    direction.y = 0;
    if (glm::dot(direction, direction) < 1e-8f)
    {
        // On the target already: nothing to turn towards, so it counts as aligned.
        m_DotValue = 1;
        m_State = NavigationState::Moving;
        return;
    }
    glm::vec3 current = m_StepRotation * glm::vec3(0, 0, 1);
    current.y = 0;
    // A body pointing straight up or down has no flat heading, and normalizing a zero vector would
    // give NaN.
    if (glm::dot(current, current) < 1e-8f)
        current = glm::vec3(0, 0, 1);
    glm::vec3 heading = Engine::Mathf::RotateTowards(glm::normalize(current), glm::normalize(direction),
                                                     Engine::Time::fixedDeltaTime() * m_RotationSpeed, 0);
    m_StepRotation = Engine::Mathf::LookRotation(heading);
    m_MovingRigidBody->MoveRotation(m_StepRotation);
    m_DotValue = glm::dot(glm::normalize(direction), glm::normalize(heading));
    // The default 0.99 is reached about 8 degrees off the target. Only SetTarget goes back to
    // Turning.
    if (m_DotValue > m_AngleTolerance)
        m_State = NavigationState::Moving;
}

void Navigator::Move(float speed)
{
    if (!m_MovingRigidBody)
        return;
    // Uses the rotation Turn has just computed, so the body advances along its new heading in the
    // same step.
    glm::vec3 forward = Engine::Mathf::Normalized(m_StepRotation * glm::vec3(0, 0, 1));
    m_StepPosition += forward * speed * Engine::Time::fixedDeltaTime();
    m_MovingRigidBody->MovePosition(m_StepPosition);
}
} // namespace Vostrel::Rules::SinglePlayer
