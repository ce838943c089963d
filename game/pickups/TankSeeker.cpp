/*
 * Moves the pickup each frame by the summed pull of the registered tanks, once SetAttracted has
 * switched it on, which PickupBase does after its delay. Start prepares the squared radius and the
 * rate span that Pull needs, and m_Position accumulates the steps from frame to frame.
 */
#include "pickups/TankSeeker.h"

#include "match/GameManager.h"
#include "physics/Rigidbody.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "tank/TankManager.h"

#include <glm/geometric.hpp>

ENGINE_REGISTER_COMPONENT(Vostrel::Pickups::TankSeeker, "TankSeeker");

namespace Vostrel::Pickups
{
void TankSeeker::Start()
{
    m_RigidBody = GetComponent<Engine::Rigidbody>();
    m_SqrMaxAttractionRadius = m_MaxAttractionRadius * m_MaxAttractionRadius;
    m_MovementRateDifference = m_MaxMovementRate - m_MinMovementRate;
}

void TankSeeker::SetAttracted(bool attracted)
{
    // The position is taken only on the change from off to on; a repeated call must not throw away
    // steps the physics body has yet to carry out.
    if (attracted && !m_CanBeAttracted)
        m_Position = m_RigidBody ? m_RigidBody->position() : transform().position();
    m_CanBeAttracted = attracted;
}

glm::vec3 TankSeeker::Pull(const glm::vec3& from, const std::vector<glm::vec3>& tanks) const
{
    glm::vec3 sum(0.0f);
    for (const glm::vec3& tank : tanks)
    {
        glm::vec3 towards = tank - from;
        float sqrDistance = glm::dot(towards, towards);
        // A tank right on the pickup has no direction to pull in.
        if (sqrDistance > m_SqrMaxAttractionRadius || sqrDistance <= 0)
            continue;
        // With the defaults, a tank 3 units away gives 2 + (1 - 9/36) * 8 = 8; at 6 units the rate
        // is 2, and it nears 10 close up.
        float rate =
            m_MinMovementRate + (1 - sqrDistance / m_SqrMaxAttractionRadius) * m_MovementRateDifference;
        sum += towards / std::sqrt(sqrDistance) * rate;
    }
    return sum;
}

void TankSeeker::Update()
{
    if (!m_CanBeAttracted || !isServer())
        return;
    std::vector<glm::vec3> tanks;
    // Every registered tank pulls, dead or hidden ones too.
    for (TankControllers::TankManager* tank : GameManager::Tanks())
        tanks.push_back(tank->transform().position());
    glm::vec3 step = Pull(m_Position, tanks) * Engine::Time::deltaTime();
    if (step == glm::vec3(0.0f))
        return;
    m_Position += step;
    if (m_RigidBody)
        m_RigidBody->MovePosition(m_Position);
    else
        transform().SetPosition(m_Position);
}
} // namespace Vostrel::Pickups
