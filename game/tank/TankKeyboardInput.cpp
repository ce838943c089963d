/*
 * Reads keyboard and mouse for the base module's per-frame poll, turning axes into a
 * camera-relative direction and the pointer into a point on the ground. Movement and a held left
 * button count as input and can make this module active; merely moving the mouse does not.
 */
#include "tank/TankKeyboardInput.h"

#include "input/Input.h"
#include "physics/Physics.h"
#include "render/Camera.h"
#include "scene/ComponentRegistry.h"
#include "ui/EventSystem.h"

#include <cmath>

ENGINE_REGISTER_COMPONENT(Vostrel::TankControllers::TankKeyboardInput, "TankKeyboardInput");

namespace Vostrel::TankControllers
{
bool TankKeyboardInput::MovementFromAxes(float horizontal, float vertical, glm::vec2& direction)
{
    // Compares squared lengths, so the dead zone is 0.1 and needs no square root.
    if (horizontal * horizontal + vertical * vertical <= 0.01f)
        return false;
    direction = CameraRelative({horizontal, vertical});
    // Two keys together give (1, 1), about 1.41 long, which is cut to 1 so diagonals are no
    // faster; shorter input keeps its length.
    if (glm::length(direction) > 1.0f)
        direction = glm::normalize(direction);
    return true;
}

void TankKeyboardInput::OnBecomesActive()
{
    OnInputMethodChanged(false);
}

bool TankKeyboardInput::DoMovementInput()
{
    glm::vec2 direction;
    // The keys alone: a controller's stick and d-pad belong to the gamepad module.
    if (!MovementFromAxes(Engine::Input::GetKeyboardAxisRaw("Horizontal"),
                          Engine::Input::GetKeyboardAxisRaw("Vertical"), direction))
        return false;
    SetDesiredMovementDirection(direction);
    return true;
}

bool TankKeyboardInput::DoFiringInput()
{
    if (!Engine::Input::mousePresent() || Engine::UI::EventSystem::current().IsPointerOverGameObject())
        return false;
    bool held = Engine::Input::GetMouseButton(0);
    // The turret follows the mouse while this module is active; otherwise only while firing.
    if (held || isActiveModule())
        AimAtMouse();
    SetFireIsHeld(held);
    return held;
}

bool TankKeyboardInput::AimAtMouse()
{
    Engine::Camera* camera = Engine::Camera::main();
    if (!camera)
        return false;
    Engine::Ray ray = camera->ScreenPointToRay(Engine::Input::mousePosition());
    Engine::RaycastHit hit;
    // Real ground comes first, so the aim follows its height; the flat plane only stands in where
    // the ray misses it.
    if (Engine::Physics::Raycast(ray, hit, Engine::Physics::kInfinity, m_GroundLayerMask))
    {
        SetDesiredFirePosition(hit.point);
        return true;
    }
    float along = glm::dot(ray.direction, m_FloorPlaneNormal);
    // A ray parallel to the plane never meets it, and the division below would blow up.
    if (std::abs(along) < 1e-6f)
        return false;
    // From a height of 10 with a downward slope of -0.5, the plane is 20 along the ray. A negative
    // result lies behind the camera.
    float distance = -glm::dot(ray.origin, m_FloorPlaneNormal) / along;
    if (distance < 0)
        return false;
    SetDesiredFirePosition(ray.GetPoint(distance));
    return true;
}
} // namespace Vostrel::TankControllers
