#pragma once
// Game controller: the left stick (or d-pad) steers, the right stick aims at a point on the
// ground along it, the right trigger charges and fires on release, Y sounds the horn.
#include "core/Fields.h"
#include "tank/TankInputModule.h"

#include <optional>

namespace Vostrel::TankControllers
{
class TankGamepadInput : public TankInputModule
{
public:
    float m_MoveDeadZone = 0.2f;    // stick length that does not steer
    float m_AimDeadZone = 0.3f;     // stick length that leaves the aim where it was
    float m_MinAimDistance = 6.0f;  // metres from the tank at the edge of the dead zone
    float m_MaxAimDistance = 24.0f; // metres at full tilt
    float m_TriggerPress = 0.5f;    // the trigger holds fire past this
    float m_TriggerRelease = 0.25f; // and lets go below this

    static void Reflect(Engine::Fields<TankGamepadInput>& f);

    // The movement request for a stick (x right, y up) with the module's dead zone rescaled away;
    // false inside the dead zone.
    bool MovementFromStick(glm::vec2 stick, glm::vec2& direction) const;
    // The aim offset from the tank on the ground for a stick, or none inside the dead zone.
    std::optional<glm::vec3> AimOffsetFromStick(glm::vec2 stick) const;

    bool fireHeld() const { return m_TriggerHeld; }

protected:
    void OnBecomesActive() override;
    bool DoMovementInput() override;
    bool DoFiringInput() override;

private:
    bool AimStep(const glm::vec2& drivingDirection);
    bool TriggerStep();
    void AimAtOffset();

    std::optional<glm::vec3> m_AimOffset; // kept relative to the tank once the right stick was used
    bool m_AimedByStick = false;
    glm::vec2 m_DrivingDirection{0.0f};
    bool m_TriggerHeld = false;
};
} // namespace Vostrel::TankControllers
