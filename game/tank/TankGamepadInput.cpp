/*
 * Turns a gamepad into tank orders: the left stick or D-pad drives, the right stick aims, the
 * right trigger charges and fires, and a button sounds the horn. DoMovementInput leaves its
 * direction in m_DrivingDirection for DoFiringInput, so it has to run first for the turret to
 * follow this frame's driving. The aim is kept as an offset from the tank, not as a point in the
 * world, so it travels with the tank.
 */
#include "tank/TankGamepadInput.h"

#include "core/Maths.h"
#include "input/Input.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "tank/TankKeyboardInput.h"
#include "tank/TankShooting.h"

#include <algorithm>
#include <glm/geometric.hpp>

ENGINE_REGISTER_COMPONENT(Vostrel::TankControllers::TankGamepadInput, "TankGamepadInput");

namespace Vostrel::TankControllers
{
namespace
{
constexpr Engine::KeyCode kHornButton = Engine::KeyCode::JoystickButton3; // Y
constexpr Engine::KeyCode kDpadUp = Engine::KeyCode::JoystickButton11;
constexpr Engine::KeyCode kDpadDown = Engine::KeyCode::JoystickButton12;
constexpr Engine::KeyCode kDpadLeft = Engine::KeyCode::JoystickButton13;
constexpr Engine::KeyCode kDpadRight = Engine::KeyCode::JoystickButton14;

// 0 at the dead zone's edge, rising to 1 at full tilt.
float BeyondDeadZone(float length, float deadZone)
{
    // With a dead zone of 0.2, a length of 0.6 gives 0.4 / 0.8 = 0.5. The floor under the divisor
    // covers a dead zone of 1, and the clamp caps lengths above 1.
    return std::clamp((length - deadZone) / std::max(1e-3f, 1.0f - deadZone), 0.0f, 1.0f);
}

glm::vec2 Dpad()
{
    auto held = [](Engine::KeyCode k) { return Engine::Input::GetKey(k) ? 1.0f : 0.0f; };
    // Opposite buttons cancel out. A diagonal has length 1.41, which BeyondDeadZone caps, so it
    // drives no faster than a straight push.
    return {held(kDpadRight) - held(kDpadLeft), held(kDpadUp) - held(kDpadDown)};
}
} // namespace

void TankGamepadInput::Reflect(Engine::Fields<TankGamepadInput>& f)
{
    f.Field("m_MoveDeadZone", &TankGamepadInput::m_MoveDeadZone)
        .Field("m_AimDeadZone", &TankGamepadInput::m_AimDeadZone)
        .Field("m_MinAimDistance", &TankGamepadInput::m_MinAimDistance)
        .Field("m_MaxAimDistance", &TankGamepadInput::m_MaxAimDistance)
        .Field("m_TriggerPress", &TankGamepadInput::m_TriggerPress)
        .Field("m_TriggerRelease", &TankGamepadInput::m_TriggerRelease);
}

bool TankGamepadInput::MovementFromStick(glm::vec2 stick, glm::vec2& direction) const
{
    const float length = glm::length(stick);
    if (length <= m_MoveDeadZone)
        return false;
    // Dividing by the length keeps the stick's direction while the tilt is rescaled. The test
    // above has already returned for a centred stick, so the length is not zero here.
    const glm::vec2 scaled = stick * (BeyondDeadZone(length, m_MoveDeadZone) / length);
    return TankKeyboardInput::MovementFromAxes(scaled.x, scaled.y, direction);
}

std::optional<glm::vec3> TankGamepadInput::AimOffsetFromStick(glm::vec2 stick) const
{
    const float length = glm::length(stick);
    if (length <= m_AimDeadZone)
        return std::nullopt;
    // Only the stick's direction goes through the camera; its tilt sets the distance below. Half
    // of the usable tilt aims midway between the nearest and farthest distance.
    const glm::vec2 ground = CameraRelative(stick / length);
    if (glm::dot(ground, ground) < 1e-8f)
        return std::nullopt;
    const float distance =
        Engine::Mathf::Lerp(m_MinAimDistance, m_MaxAimDistance, BeyondDeadZone(length, m_AimDeadZone));
    const glm::vec2 along = glm::normalize(ground) * distance;
    return glm::vec3(along.x, 0.0f, along.y);
}

void TankGamepadInput::OnBecomesActive()
{
    OnInputMethodChanged(false);
}

bool TankGamepadInput::DoMovementInput()
{
    // Cleared before any return, so that a frame without driving does not leave an old direction
    // for AimStep.
    m_DrivingDirection = glm::vec2(0.0f);
    if (Engine::Input::controllerCount() == 0)
        return false;
    const glm::vec2 dpad = Dpad();
    // The D-pad wins over the stick whenever it is pressed.
    const glm::vec2 stick =
        dpad != glm::vec2(0.0f) ? dpad : Engine::Input::GetStick(Engine::Input::Stick::Left);
    glm::vec2 direction;
    if (!MovementFromStick(stick, direction))
        return false;
    SetDesiredMovementDirection(direction);
    m_DrivingDirection = direction;
    return true;
}

bool TankGamepadInput::DoFiringInput()
{
    if (Engine::Input::controllerCount() == 0)
    {
        // Pulled out mid-charge: let go, as releasing the trigger would.
        if (m_TriggerHeld)
            SetFireIsHeld(false);
        m_TriggerHeld = false;
        return false;
    }
    // Both steps run before their results are joined, so aiming cannot skip the trigger. Aim comes
    // first, so a shot uses this frame's offset.
    const bool aimed = AimStep(m_DrivingDirection);
    const bool triggered = TriggerStep();
    bool horn = false;
    if (Engine::Input::GetKeyDown(kHornButton))
    {
        if (TankShooting* gun = shooting())
            gun->SoundHorn();
        horn = true;
    }
    return aimed || triggered || horn;
}

// Returns whether the right stick was pushed this frame.
bool TankGamepadInput::AimStep(const glm::vec2& drivingDirection)
{
    std::optional<glm::vec3> fromStick =
        AimOffsetFromStick(Engine::Input::GetStick(Engine::Input::Stick::Right));
    if (fromStick)
    {
        m_AimOffset = fromStick;
        // Nothing in these steps clears this flag: after the first push, driving no longer turns
        // the turret, and a released stick keeps its last aim.
        m_AimedByStick = true;
    }
    else if (!m_AimedByStick && drivingDirection != glm::vec2(0.0f))
    {
        // Until the player aims, the turret looks where the tank drives.
        const glm::vec2 ahead = glm::normalize(drivingDirection) * m_MinAimDistance;
        m_AimOffset = glm::vec3(ahead.x, 0.0f, ahead.y);
    }
    else if (!m_AimOffset)
    {
        // Neither aimed nor driven yet: a trigger pulled now shoots ahead of the tank, not at
        // its own feet (which only honks).
        glm::vec3 forward = transform().forward();
        // Takes out the part along the floor's normal, leaving a level direction even on a slope.
        forward -= m_FloorPlaneNormal * glm::dot(forward, m_FloorPlaneNormal);
        if (glm::dot(forward, forward) > 1e-8f)
            m_AimOffset = glm::normalize(forward) * m_MinAimDistance;
    }
    // The aim is sent again each frame because the tank moves under it. With the stick at rest
    // only the active module does so, leaving another module's aim alone.
    if (fromStick || isActiveModule())
        AimAtOffset();
    return fromStick.has_value();
}

// Returns whether the trigger was held or let go this frame.
bool TankGamepadInput::TriggerStep()
{
    const float trigger = Engine::Input::GetTrigger(Engine::Input::Trigger::Right);
    const bool wasHeld = m_TriggerHeld;
    // Two thresholds keep a half-pulled trigger from flickering. With press at 0.5 and release at
    // 0.3, a reading of 0.4 stays held if it was held, but does not start a press.
    m_TriggerHeld = wasHeld ? trigger > m_TriggerRelease : trigger > m_TriggerPress;
    if (m_TriggerHeld)
    {
        // AimStep may have sent nothing if this module was not active, so the first frame of a
        // pull sends the aim itself.
        if (!wasHeld)
            AimAtOffset(); // the shot goes where the stick points now
        SetFireIsHeld(true);
        return true;
    }
    if (wasHeld)
    {
        SetFireIsHeld(false); // a charging shot fires
        return true;
    }
    return false;
}

void TankGamepadInput::AimAtOffset()
{
    if (!m_AimOffset)
        return;
    glm::vec3 base = transform().position();
    base -= m_FloorPlaneNormal * glm::dot(base, m_FloorPlaneNormal); // onto the floor plane
    // With an upright normal, a tank at (5, 1, 3) and an offset of (0, 0, 4) aim at (5, 0, 7).
    SetDesiredFirePosition(base + *m_AimOffset);
}
} // namespace Vostrel::TankControllers
