#pragma once
// A computer driver for tests and demos: picks the nearest enemy tank, drives toward it (steering
// around what blocks the way), keeps a fighting distance, aims ahead of it and fires charged shots.
// It acts on the device that controls its tank, like any input module, but never takes the
// player's active-module place.
#include "core/Fields.h"
#include "scene/Ref.h"
#include "tank/TankInputModule.h"

namespace Vostrel::TankControllers
{
class TankHealth;

class TankBotInput : public TankInputModule
{
public:
    float m_PreferredRange = 11; // closes in beyond this, circles the target inside it
    float m_TooCloseRange = 6;   // backs off inside this
    float m_LookAhead = 3.5f;    // how far ahead an obstacle turns it
    float m_BodyRadius = 0.9f;   // width of the probe that looks for obstacles
    float m_MinChargeTime = 0.05f;
    float m_MaxChargeTime = 0.45f;

    static void Reflect(Engine::Fields<TankBotInput>& f);

    void Awake() override;
    void Update() override;

    TankHealth* target() const { return m_Target.Get(); }

protected:
    bool DoMovementInput() override;
    bool DoFiringInput() override;

private:
    TankHealth* PickTarget();
    glm::vec2 SteerAround(const glm::vec2& wanted) const;
    bool Clear(const glm::vec2& direction) const;
    glm::vec3 LeadPoint(const TankHealth& target) const;

    Engine::Ref<TankHealth> m_Own;
    Engine::Ref<TankHealth> m_Target;
    uint32_t m_ObstacleMask = 0;
    float m_OrbitSide = 1;
    float m_Holding = -1; // seconds the trigger has been held, -1 when released
    float m_ChargeFor = 0;
};
} // namespace Vostrel::TankControllers
