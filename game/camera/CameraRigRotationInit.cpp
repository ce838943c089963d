/*
 * Sets the transform's Euler angles once, in Awake, from startEulerRotation; nothing here holds
 * the angle afterwards.
 */
#include "camera/CameraRigRotationInit.h"

#include "scene/ComponentRegistry.h"
#include "scene/Transform.h"

namespace Vostrel::CameraControl
{
ENGINE_REGISTER_COMPONENT(Vostrel::CameraControl::CameraRigRotationInit, "CameraRigRotationInit");

void CameraRigRotationInit::Awake()
{
    transform().SetEulerAngles(startEulerRotation);
}
} // namespace Vostrel::CameraControl
