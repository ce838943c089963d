#pragma once
// On the camera inside the rig: sums any number of overlapping shakes, each fading out over
// its duration, into the camera's local offset (orthographic) or tilt (perspective).
#include "core/Fields.h"
#include "core/Maths.h"
#include "match/utilities/Singleton.h"
#include "scene/Ref.h"

#include <vector>

namespace Engine
{
class Camera;
}

namespace Vostrel::CameraControl
{
class ScreenShakeController : public Utilities::Singleton<ScreenShakeController>
{
public:
    struct ShakeSettings
    {
        float maxShake = 0; // displacement (orthographic) or degrees of tilt (perspective) at magnitude 1
        float maxAngle = 0; // degrees the noise may turn the direction at magnitude 1

        static void Reflect(Engine::Fields<ShakeSettings>& f)
        {
            f.Field("maxShake", &ShakeSettings::maxShake).Field("maxAngle", &ShakeSettings::maxAngle);
        }
    };

    struct ShakeInstance
    {
        float maxDuration = 0; // -1: until stopped
        float duration = 0;
        float magnitude = 0;
        Engine::Vector2 direction{0.0f};
        int shakeId = 0;

        float normalizedProgress() const { return Engine::Mathf::Clamp01(duration / maxDuration); }
        bool done() const { return maxDuration > 0 && duration >= maxDuration - Engine::Mathf::Epsilon; }
        void StopShake()
        {
            maxDuration = 1;
            duration = 1;
        }
    };

    ShakeSettings m_PerspectiveSettings;
    ShakeSettings m_OrthographicSettings;
    float m_DirectionNoiseScale = 0;
    float m_MagnitudeNoiseScale = 0;

    static void Reflect(Engine::Fields<ScreenShakeController>& f)
    {
        f.Field("m_PerspectiveSettings", &ScreenShakeController::m_PerspectiveSettings)
            .Field("m_OrthographicSettings", &ScreenShakeController::m_OrthographicSettings)
            .Field("m_DirectionNoiseScale", &ScreenShakeController::m_DirectionNoiseScale)
            .Field("m_MagnitudeNoiseScale", &ScreenShakeController::m_MagnitudeNoiseScale);
    }

    // Points from the screen centre toward the world position's place on screen.
    void DoShake(const Engine::Vector3& worldPosition, float magnitude, float duration);
    // The same, weaker and shorter the farther that place is from the centre.
    void DoShake(const Engine::Vector3& worldPosition, float magnitude, float duration, float minScale,
                 float maxScale);
    // In a given screen direction.
    void DoShake(const Engine::Vector2& direction, float magnitude, float duration);
    // Lasts until StopShake with the returned id.
    int DoPerpetualShake(const Engine::Vector2& direction, float magnitude);
    // True if a running shake had this id.
    bool StopShake(int shakeId);

    const std::vector<ShakeInstance>& currentShakes() const { return m_CurrentShakes; }

public: // engine callbacks
    void Awake() override;
    void LateUpdate() override;
    // Advances one shake and adds what it moves the camera by this frame to shakeVector.
    virtual void ProcessShake(ShakeInstance& shake, Engine::Vector2& shakeVector);

private:
    Engine::Vector2 ScreenDirectionTo(const Engine::Vector3& worldPosition) const;
    void AddShake(float maxDuration, float magnitude, const Engine::Vector2& direction);

    std::vector<ShakeInstance> m_CurrentShakes;
    Engine::Ref<Engine::Camera> m_ShakingCamera;
    int m_ShakeCounter = 0;
};
} // namespace Vostrel::CameraControl
