#pragma once
// Keyboard axes steer, the mouse aims at the ground and its left button fires.
#include "tank/TankInputModule.h"

namespace Vostrel::TankControllers
{
class TankKeyboardInput : public TankInputModule
{
public:
    // The movement request for raw axis values; false (no request) inside the dead zone.
    static bool MovementFromAxes(float horizontal, float vertical, glm::vec2& direction);

protected:
    void OnBecomesActive() override;
    bool DoMovementInput() override;
    bool DoFiringInput() override;

private:
    bool AimAtMouse();
};
} // namespace Vostrel::TankControllers
