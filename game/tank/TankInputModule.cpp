/*
 * Polls a concrete module for movement and firing each frame on the device with authority, and
 * passes its requests on to the tank's movement and shooting components. A module that reports
 * input while inactive takes the shared active slot from the one holding it. Requests for a
 * component the tank lacks are dropped.
 */
#include "tank/TankInputModule.h"

#include "core/Maths.h"
#include "render/Camera.h"
#include "scene/GameObject.h"
#include "scene/Layers.h"
#include "tank/TankMovement.h"
#include "tank/TankShooting.h"

namespace Vostrel::TankControllers
{
void TankInputModule::Awake()
{
    // Runs before the components are looked up, so an override cannot rely on movement() or
    // shooting() in this first call.
    OnBecomesInactive();
    m_Shooting = GetComponent<TankShooting>();
    m_Movement = GetComponent<TankMovement>();
    m_GroundLayerMask = Engine::Layers::GetMask({"Ground"});
}

void TankInputModule::Update()
{
    if (!hasAuthority())
        return;
    // Both results are stored before they are tested; calling them inside the condition would skip
    // firing whenever the tank moved.
    bool moved = DoMovementInput();
    bool fired = DoFiringInput();
    if ((moved || fired) && !isActiveModule())
    {
        if (TankInputModule* current = s_currentInputModule.Get())
            current->OnBecomesInactive();
        // Assigned before the call below, so isActiveModule() is already true inside
        // OnBecomesActive.
        s_currentInputModule = this;
        OnBecomesActive();
    }
}

void TankInputModule::OnDisable()
{
    // Withdraws the last requests, which would otherwise stand with nobody updating them.
    SetDesiredMovementDirection(glm::vec2(0));
    SetFireIsHeld(false);
}

glm::vec2 TankInputModule::CameraRelative(const glm::vec2& screenDirection)
{
    glm::vec3 up(0, 0, 1), right(1, 0, 0);
    if (Engine::Camera* camera = Engine::Camera::main())
    {
        const Engine::Transform& t = camera->transform();
        glm::vec3 flatUp = t.up() * glm::vec3(1, 0, 1);
        // A camera looking level has no ground component in its up axis: its forward takes over.
        if (glm::dot(flatUp, flatUp) < 1e-6f)
            flatUp = t.forward() * glm::vec3(1, 0, 1);
        // Dropping y shortens a tilted axis; normalising restores full length, so camera pitch
        // does not slow the tank.
        up = Engine::Mathf::Normalized(flatUp);
        right = Engine::Mathf::Normalized(t.right() * glm::vec3(1, 0, 1));
    }
    glm::vec3 ground = up * screenDirection.y + right * screenDirection.x;
    return {ground.x, ground.z};
}

void TankInputModule::SetDesiredMovementDirection(const glm::vec2& moveDir)
{
    if (m_Movement)
        m_Movement->SetDesiredMovementDirection(moveDir);
}

void TankInputModule::SetDesiredFirePosition(const glm::vec3& target)
{
    if (m_Shooting)
        m_Shooting->SetDesiredFirePosition(target);
}

void TankInputModule::SetFireIsHeld(bool fireHeld)
{
    if (m_Shooting)
        m_Shooting->SetFireIsHeld(fireHeld);
}

void TankInputModule::OnInputMethodChanged(bool isTouch)
{
    if (s_InputMethodChanged.HasHandlers())
        s_InputMethodChanged(isTouch);
}
} // namespace Vostrel::TankControllers
