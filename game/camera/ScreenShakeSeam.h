#pragma once
// Where tanks and explosions reach the camera's screen shake. The camera's shake
// controller registers itself here while it lives; with none registered, nothing shakes.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Vostrel::CameraControl
{
class IScreenShake
{
public:
    virtual ~IScreenShake() = default;
    // Weaker and shorter the farther worldPosition is from the centre of the screen.
    virtual void DoShake(const glm::vec3& worldPosition, float magnitude, float duration, float minScale,
                         float maxScale) = 0;
    virtual void DoShake(const glm::vec3& worldPosition, float magnitude, float duration)
    {
        DoShake(worldPosition, magnitude, duration, 0, 1);
    }
    // Runs until stopped; returns its id.
    virtual int DoPerpetualShake(const glm::vec2& direction, float magnitude) = 0;
    virtual void StopShake(int shakeId) = 0;
};

namespace ScreenShake
{
// The registered controller, or null.
IScreenShake* Instance();
void Register(IScreenShake* controller);
// Clears the registration only if `controller` holds it.
void Unregister(IScreenShake* controller);
} // namespace ScreenShake
} // namespace Vostrel::CameraControl
