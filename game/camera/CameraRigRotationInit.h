#pragma once
// Gives the camera rig its fixed viewing angle when it is created.
#include "core/Fields.h"
#include "core/GlmFields.h"
#include "scene/Behaviour.h"

#include <glm/vec3.hpp>

namespace Vostrel::CameraControl
{
class CameraRigRotationInit : public Engine::Behaviour
{
public:
    glm::vec3 startEulerRotation{0.0f};

    static void Reflect(Engine::Fields<CameraRigRotationInit>& f)
    {
        f.Field("startEulerRotation", &CameraRigRotationInit::startEulerRotation);
    }

public: // engine callbacks
    void Awake() override;
};
} // namespace Vostrel::CameraControl
