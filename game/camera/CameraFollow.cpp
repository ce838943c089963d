#include "camera/CameraFollow.h"

#include "core/Maths.h"
#include "match/GameManager.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "tank/TankBotInput.h"
#include "tank/TankManager.h"
#include "tank/TankMovement.h"

namespace Vostrel::CameraControl
{
ENGINE_REGISTER_COMPONENT(Vostrel::CameraControl::CameraFollow, "CameraFollow");

void CameraFollow::FindTankToFollow()
{
    m_TankToFollowTransform.Reset();
    m_TankToFollowMovement.Reset();
    for (const auto& tank : GameManager::s_Tanks)
        // A device that drives computer tanks of its own still follows the player's.
        if (tank && tank->hasAuthority() && !tank->GetComponent<TankControllers::TankBotInput>())
        {
            m_TankToFollowTransform = &tank->transform();
            m_TankToFollowMovement = tank->movement();
        }
}

void CameraFollow::Update()
{
    if (!m_TankToFollowTransform || m_TankToFollowTransform->GetComponent<TankControllers::TankBotInput>())
        FindTankToFollow();
    if (!m_TankToFollowTransform || !m_TankToFollowMovement)
        return;
    Engine::Transform& rig = transform();
    const Engine::Transform& tank = *m_TankToFollowTransform;
    const glm::vec3 target = glm::vec3(tank.position().x, rig.position().y, tank.position().z) +
                             m_ForwardThreshold * tank.forward() *
                                 static_cast<float>(m_TankToFollowMovement->currentMovementMode());
    rig.SetPosition(Engine::Mathf::SmoothDamp(rig.position(), target, m_MoveVelocity, m_DampTime,
                                              Engine::Mathf::Infinity, Engine::Time::unscaledDeltaTime()));
}
} // namespace Vostrel::CameraControl
