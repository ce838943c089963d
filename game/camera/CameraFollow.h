#pragma once
// On the camera rig: glides after the tank this device controls, on unscaled time so it
// keeps moving while the game is paused.
#include "core/Fields.h"
#include "match/utilities/Singleton.h"
#include "scene/Ref.h"
#include "scene/Transform.h"

#include <glm/vec3.hpp>

namespace Vostrel::TankControllers
{
class TankMovement;
}

namespace Vostrel::CameraControl
{
class CameraFollow : public Utilities::Singleton<CameraFollow>
{
public:
    float m_ForwardThreshold = 5;
    float m_DampTime = 0.2f;

    static void Reflect(Engine::Fields<CameraFollow>& f)
    {
        f.Field("m_ForwardThreshold", &CameraFollow::m_ForwardThreshold)
            .Field("m_DampTime", &CameraFollow::m_DampTime);
    }

    Engine::Transform* followed() const { return m_TankToFollowTransform.Get(); }

public: // engine callbacks
    void Update() override;

private:
    void FindTankToFollow();

    Engine::Ref<Engine::Transform> m_TankToFollowTransform;
    Engine::Ref<TankControllers::TankMovement> m_TankToFollowMovement;
    glm::vec3 m_MoveVelocity{0.0f};
};
} // namespace Vostrel::CameraControl
