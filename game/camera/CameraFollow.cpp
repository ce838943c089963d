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

namespace
{
bool ComputerDriven(const Engine::Component& tank)
{
    auto* bot = tank.GetComponent<TankControllers::TankBotInput>();
    return bot && bot->enabled();
}
} // namespace

void CameraFollow::FindTankToFollow()
{
    m_TankToFollowTransform.Reset();
    m_TankToFollowMovement.Reset();
    // A device that drives computer tanks of its own follows the player's; with nothing but
    // computer tanks (a demo), the last of them.
    TankControllers::TankManager* found = nullptr;
    TankControllers::TankManager* foundBot = nullptr;
    for (const auto& tank : GameManager::s_Tanks)
        if (tank && tank->hasAuthority())
            (ComputerDriven(*tank) ? foundBot : found) = tank.Get();
    if (!found)
        found = foundBot;
    if (!found)
        return;
    m_TankToFollowTransform = &found->transform();
    m_TankToFollowMovement = found->movement();
}

void CameraFollow::Update()
{
    // Searched again when the followed tank is gone or was handed to a computer driver.
    if (!m_TankToFollowTransform || ComputerDriven(*m_TankToFollowTransform))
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
