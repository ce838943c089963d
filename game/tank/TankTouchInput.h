#pragma once
// Touch controls: one finger in the lower corner of the screen becomes a floating thumbstick
// that steers; any other finger aims at the ground it touches and fires when lifted.
#include "core/Fields.h"
#include "input/Touch.h"
#include "scene/GameObject.h"
#include "tank/TankInputModule.h"

#include <optional>

namespace Vostrel::TankControllers
{
class TankTouchInput : public TankInputModule
{
public:
    float m_VerticalMovementAreaPercentage = 0.4f;
    float m_MinVerticalMovementAreaPercentage = 0.2f;
    float m_HorizontalMovementAreaPercentage = 0.3f;
    float m_MinHorizontalMovementAreaPercentage = 0.15f;
    float m_TouchDistMinSensitivity = 0.05f; // inches
    float m_TouchDistMaxSensitivity = 0.8f;  // inches
    float m_TouchDistCenterPull = 0.1f;      // inches
    Engine::Ref<Engine::GameObject> m_MovementIndicator;

    static void Reflect(Engine::Fields<TankTouchInput>& f);

    void Awake() override;
    void Update() override;
    void OnStartAuthority() override;

    void InitDirectionAndSize();
    void ForceUpdateUi() { UpdateUi(); }

    // The steering strength of a drag of `distance` pixels on a screen of `dpi` (0: unknown).
    float StrengthFor(float distance, float dpi) const;

    bool leftyMode() const { return m_LeftyMode; }
    float horizontalArea() const { return m_HorizontalArea; }
    float verticalArea() const { return m_VerticalArea; }
    glm::vec2 padCenter() const { return m_PadCenter; }
    int movementTouchId() const { return m_MovementTouchId; }
    int firingTouchId() const { return m_FiringTouchId; }

protected:
    void OnBecomesActive() override;
    void OnBecomesInactive() override;
    bool DoMovementInput() override;
    bool DoFiringInput() override;
    virtual void UpdateUi();
    virtual void ProcessTouches();

private:
    bool IsValidMovementTouch(const Engine::Touch& touch) const;
    bool IsValidFireTouch(const Engine::Touch& touch) const;
    void ShowIndicator(const glm::vec2& direction, float strength);
    void HideIndicator();
    bool AimAt(glm::vec2 screenPoint);

    int m_MovementTouchId = -1;
    int m_FiringTouchId = -1;
    bool m_StoppedMoving = false;
    bool m_StoppedFiring = false;
    bool m_LeftyMode = false;
    float m_HorizontalArea = 0.3f;
    float m_VerticalArea = 0.4f;
    std::optional<Engine::Touch> m_MovementTouch;
    std::optional<Engine::Touch> m_FiringTouch;
    glm::vec2 m_PadCenter{0.0f};
};
} // namespace Vostrel::TankControllers
