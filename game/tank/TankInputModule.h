#pragma once
// Base of the input modules: turns raw input into the tank's three requests (a movement
// direction, an aim point, fire held) on the device that controls the tank. Whichever module
// produced input last is the active one; a static event tells the interface whether the
// player now uses touch or keyboard.
#include "core/Event.h"
#include "net/NetworkBehaviour.h"
#include "scene/Ref.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Vostrel::TankControllers
{
class TankMovement;
class TankShooting;

class TankInputModule : public Engine::Net::NetworkBehaviour
{
public:
    static inline Engine::Event<bool> s_InputMethodChanged; // isTouch
    static TankInputModule* s_CurrentInputModule() { return s_currentInputModule.Get(); }

    bool isActiveModule() const { return s_currentInputModule.Get() == this; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    // A screen-space direction (x right, y up) as a direction on the ground (x world x, y world z),
    // along the main camera's flattened axes (world axes without a camera).
    static glm::vec2 CameraRelative(const glm::vec2& screenDirection);

protected:
    virtual void OnBecomesActive() {}
    virtual void OnBecomesInactive() {}
    // Whether movement / firing input was given this frame. Both run every frame, in this order.
    virtual bool DoMovementInput() = 0;
    virtual bool DoFiringInput() = 0;

    void SetDesiredMovementDirection(const glm::vec2& moveDir);
    void SetDesiredFirePosition(const glm::vec3& target);
    void SetFireIsHeld(bool fireHeld);
    void OnInputMethodChanged(bool isTouch);

    TankMovement* movement() const { return m_Movement.Get(); }
    TankShooting* shooting() const { return m_Shooting.Get(); }

    Engine::Ref<TankShooting> m_Shooting;
    Engine::Ref<TankMovement> m_Movement;
    uint32_t m_GroundLayerMask = 0;
    // The horizontal plane through the origin: its normal is world up.
    glm::vec3 m_FloorPlaneNormal{0.0f, 1.0f, 0.0f};

private:
    static inline Engine::Ref<TankInputModule> s_currentInputModule;
};
} // namespace Vostrel::TankControllers
