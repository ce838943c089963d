/*
 * Turns the fingers on the screen into steering and firing for the tank this device controls. Each
 * frame Update first sorts the touches into at most one movement finger and one firing finger,
 * then runs the base module, and last redraws the pad on the HUD. DoMovementInput and
 * DoFiringInput read only what that sort left behind, so it has to come first. The two finger ids
 * last from frame to frame, while the touch copies and the stopped flags are rebuilt each time.
 */
#include "tank/TankTouchInput.h"

#include "core/Maths.h"
#include "core/Platform.h"
#include "data/PlayerDataManager.h"
#include "input/Input.h"
#include "physics/Physics.h"
#include "render/Camera.h"
#include "scene/ComponentRegistry.h"
#include "scene/RefFields.h"
#include "tank/TankShooting.h"
#include "ui/EventSystem.h"
#include "ui/HUDController.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

ENGINE_REGISTER_COMPONENT(Vostrel::TankControllers::TankTouchInput, "TankTouchInput");

namespace Vostrel::TankControllers
{
namespace
{
// Used when the screen reports no density; at 0 the inch thresholds would all come to 0 pixels and
// the slightest drag would steer at full strength.
constexpr float kDefaultDpi = 72;
}

void TankTouchInput::Reflect(Engine::Fields<TankTouchInput>& f)
{
    f.Field("m_VerticalMovementAreaPercentage", &TankTouchInput::m_VerticalMovementAreaPercentage)
        .Field("m_MinVerticalMovementAreaPercentage", &TankTouchInput::m_MinVerticalMovementAreaPercentage)
        .Field("m_HorizontalMovementAreaPercentage", &TankTouchInput::m_HorizontalMovementAreaPercentage)
        .Field("m_MinHorizontalMovementAreaPercentage",
               &TankTouchInput::m_MinHorizontalMovementAreaPercentage)
        .Field("m_TouchDistMinSensitivity", &TankTouchInput::m_TouchDistMinSensitivity)
        .Field("m_TouchDistMaxSensitivity", &TankTouchInput::m_TouchDistMaxSensitivity)
        .Field("m_TouchDistCenterPull", &TankTouchInput::m_TouchDistCenterPull)
        .Field("m_MovementIndicator", &TankTouchInput::m_MovementIndicator);
}

void TankTouchInput::Awake()
{
    TankInputModule::Awake();
    // Keeps a finger from being reported a second time as a mouse.
    Engine::Input::SetSimulateMouseWithTouches(false);
    InitDirectionAndSize();
}

void TankTouchInput::InitDirectionAndSize()
{
    const Data::PlayerDataManager* profile = Data::PlayerDataManager::s_Instance();
    if (!profile)
    {
        m_LeftyMode = false;
        m_HorizontalArea = m_HorizontalMovementAreaPercentage;
        m_VerticalArea = m_VerticalMovementAreaPercentage;
        return;
    }
    m_LeftyMode = profile->isLeftyMode();
    // A saved size outside 0..1 is clamped here; the profile keeps what it holds.
    const float size = std::clamp(profile->thumbstickSize(), 0.0f, 1.0f);
    m_HorizontalArea =
        Engine::Mathf::Lerp(m_MinHorizontalMovementAreaPercentage, m_HorizontalMovementAreaPercentage, size);
    m_VerticalArea =
        Engine::Mathf::Lerp(m_MinVerticalMovementAreaPercentage, m_VerticalMovementAreaPercentage, size);
}

void TankTouchInput::OnStartAuthority()
{
    if (!Engine::Platform::RunningInEditor())
        OnBecomesActive();
}

void TankTouchInput::Update()
{
    // Without this check the fingers on this device would steer the tanks of other players too.
    if (!hasAuthority())
        return;
    ProcessTouches();
    TankInputModule::Update();
    UpdateUi();
}

void TankTouchInput::OnBecomesActive()
{
    if (UI::HUDController* hud = UI::HUDController::s_Instance())
        hud->ShowVPad(m_HorizontalArea, m_VerticalArea);
    if (m_MovementIndicator)
        m_MovementIndicator->SetActive(true);
    OnInputMethodChanged(true);
}

void TankTouchInput::OnBecomesInactive()
{
    // Every tank's module starts inactive, other players' tanks too: only the module that
    // showed the pad takes it away.
    if (isActiveModule())
        if (UI::HUDController* hud = UI::HUDController::s_Instance())
            hud->HideVPad();
    HideIndicator();
    // Drops fingers that are still down: their later Moved touches match no id, so they must be
    // lifted and put down again to count.
    m_MovementTouchId = -1;
    m_FiringTouchId = -1;
}

// ---- fingers ----

void TankTouchInput::ProcessTouches()
{
    // The ids are kept, since they tie a Moved or Stationary touch to the role the finger got when
    // it began.
    m_MovementTouch.reset();
    m_FiringTouch.reset();
    m_StoppedMoving = m_StoppedFiring = false;
    for (int i = 0; i < Engine::Input::touchCount(); ++i)
    {
        const Engine::Touch touch = Engine::Input::GetTouch(i);
        switch (touch.phase)
        {
        case Engine::TouchPhase::Began:
            // Movement is tested first, so a finger landing in the pad area steers unless another
            // already does; a second one there becomes the firing finger.
            if (IsValidMovementTouch(touch))
            {
                m_MovementTouchId = touch.fingerId;
                m_MovementTouch = touch;
                // The pad is centred where the finger lands, so a drag starts at length 0 and a
                // tap does not jerk the tank.
                m_PadCenter = touch.position;
            }
            else if (IsValidFireTouch(touch) && touch.fingerId != m_MovementTouchId)
            {
                m_FiringTouchId = touch.fingerId;
                m_FiringTouch = touch;
            }
            break;
        case Engine::TouchPhase::Moved:
        case Engine::TouchPhase::Stationary:
            if (touch.fingerId == m_FiringTouchId)
                m_FiringTouch = touch;
            if (touch.fingerId == m_MovementTouchId)
                m_MovementTouch = touch;
            break;
        case Engine::TouchPhase::Ended:
        case Engine::TouchPhase::Canceled:
            if (touch.fingerId == m_FiringTouchId)
            {
                m_FiringTouchId = -1;
                m_FiringTouch.reset();
                m_StoppedFiring = true;
            }
            if (touch.fingerId == m_MovementTouchId)
            {
                m_MovementTouchId = -1;
                m_MovementTouch.reset();
                m_StoppedMoving = true;
            }
            break;
        }
    }
}

bool TankTouchInput::IsValidMovementTouch(const Engine::Touch& touch) const
{
    if (m_MovementTouchId != -1 || Engine::UI::EventSystem::current().IsPointerOverGameObject(touch.fingerId))
        return false;
    const float x = touch.position.x / static_cast<float>(Engine::Screen::width());
    const float y = touch.position.y / static_cast<float>(Engine::Screen::height());
    // Compared as fractions of the screen: on a width of 1000 pixels and an area of 0.3, the pad
    // takes x up to 300, or from 700 in lefty mode.
    const bool inWidth = m_LeftyMode ? x >= 1 - m_HorizontalArea : x <= m_HorizontalArea;
    return inWidth && y <= m_VerticalArea;
}

bool TankTouchInput::IsValidFireTouch(const Engine::Touch& touch) const
{
    return m_FiringTouchId == -1 &&
           !Engine::UI::EventSystem::current().IsPointerOverGameObject(touch.fingerId);
}

// ---- steering ----

float TankTouchInput::StrengthFor(float distance, float dpi) const
{
    if (dpi <= 0)
        dpi = kDefaultDpi;
    // At 100 dpi the default fields give 5 and 80 pixels, so a drag of 42.5 has strength 0.5. If
    // the thresholds coincide or are swapped, full strength avoids dividing by zero or less.
    const float low = dpi * m_TouchDistMinSensitivity, high = dpi * m_TouchDistMaxSensitivity;
    return high > low ? std::clamp((distance - low) / (high - low), 0.0f, 1.0f) : 1.0f;
}

bool TankTouchInput::DoMovementInput()
{
    if (!m_MovementTouch || m_StoppedMoving)
    {
        HideIndicator();
        return false;
    }
    const glm::vec2 position = m_MovementTouch->position;
    const glm::vec2 delta = position - m_PadCenter;
    const float dist = glm::length(delta);
    const float dpi = Engine::Screen::dpi() > 0 ? Engine::Screen::dpi() : kDefaultDpi;
    const float strength = StrengthFor(dist, dpi);
    // Shorter drags, up to a tenth of a pixel, have no usable direction, and normalizing a zero
    // vector would give NaN.
    if (glm::dot(delta, delta) > 0.01f)
    {
        const glm::vec2 direction = glm::normalize(CameraRelative(delta)) * strength;
        SetDesiredMovementDirection(direction);
        // While a finger is aiming, it alone turns the turret; otherwise the turret looks where
        // the tank is steered.
        if (!m_FiringTouch && m_Shooting)
            m_Shooting->SetLookDirection(direction);
        ShowIndicator(direction, strength);
    }
    else
        HideIndicator();
    // Past this distance the centre trails the finger, so that turning back responds at once. At
    // 100 dpi the limit is 90 pixels by default: a finger 130 away pulls the centre 40 closer.
    const float limit = dpi * m_TouchDistMaxSensitivity + dpi * m_TouchDistCenterPull;
    if (dist > limit)
        m_PadCenter = position - (delta / dist) * limit;
    return true;
}

void TankTouchInput::ShowIndicator(const glm::vec2& direction, float strength)
{
    if (!m_MovementIndicator)
        return;
    m_MovementIndicator->SetActive(true);
    // Converts an angle counted from +x into a heading counted from +z: (0, 1) gives 0 degrees and
    // (1, 0) gives 90.
    const float heading = 90.0f - std::atan2(direction.y, direction.x) * 57.29578f;
    Engine::Transform& t = m_MovementIndicator->transform();
    t.SetRotation(glm::angleAxis(glm::radians(heading), glm::vec3(0, 1, 0)));
    t.SetLocalScale({1, 1, Engine::Mathf::Lerp(0.5f, 1.0f, strength)});
}

void TankTouchInput::HideIndicator()
{
    if (m_MovementIndicator)
        m_MovementIndicator->SetActive(false);
}

// ---- aiming and firing ----

bool TankTouchInput::DoFiringInput()
{
    // Checked before the touch: if a new finger lands in the frame the old one lifts, the release
    // still goes through and the new finger holds fire from the next frame.
    if (m_StoppedFiring)
    {
        SetFireIsHeld(false);
        return false;
    }
    if (!m_FiringTouch)
        return false;
    AimAt(m_FiringTouch->position);
    SetFireIsHeld(true);
    return true;
}

bool TankTouchInput::AimAt(glm::vec2 screenPoint)
{
    Engine::Camera* camera = Engine::Camera::main();
    if (!camera)
        return false;
    const Engine::Ray ray = camera->ScreenPointToRay(screenPoint);
    Engine::RaycastHit hit;
    if (Engine::Physics::Raycast(ray, hit, Engine::Physics::kInfinity, m_GroundLayerMask))
    {
        SetDesiredFirePosition(hit.point);
        return true;
    }
    const float along = glm::dot(ray.direction, m_FloorPlaneNormal);
    // Meets the plane through the world origin where no ground was hit: from 10 units above,
    // looking straight down, -10 / -1 gives 10. A parallel ray gets -1 and, like a plane behind
    // the camera, leaves the aim point as it was.
    const float distance = std::abs(along) < 1e-6f ? -1 : -glm::dot(ray.origin, m_FloorPlaneNormal) / along;
    if (distance < 0)
        return false;
    SetDesiredFirePosition(ray.GetPoint(distance));
    return true;
}

// ---- the pad on the HUD ----

void TankTouchInput::UpdateUi()
{
    UI::HUDController* hud = UI::HUDController::s_Instance();
    if (!hud)
        return;
    if (m_MovementTouch)
    {
        hud->UpdateVPad(m_PadCenter, m_MovementTouch->position, true);
        hud->SetVPadHeld();
    }
    else
    {
        hud->UpdateVPad({}, {}, false);
        hud->SetVPadReleased();
    }
}
} // namespace Vostrel::TankControllers
