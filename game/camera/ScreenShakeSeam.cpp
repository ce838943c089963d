/*
 * Holds one pointer, not owned, to the current shake controller; callers must check Instance for
 * null before each use.
 */
#include "camera/ScreenShakeSeam.h"

namespace Vostrel::CameraControl::ScreenShake
{
namespace
{
IScreenShake* s_Controller = nullptr;
}

IScreenShake* Instance()
{
    return s_Controller;
}

void Register(IScreenShake* controller)
{
    s_Controller = controller;
}

void Unregister(IScreenShake* controller)
{
    // When a newer controller has already registered, the old one's late call must leave it in
    // place.
    if (s_Controller == controller)
        s_Controller = nullptr;
}
} // namespace Vostrel::CameraControl::ScreenShake
