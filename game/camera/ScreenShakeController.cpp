/*
 * Shakes the camera by summing the active shakes each frame. The DoShake overloads and
 * DoPerpetualShake end in AddShake, which appends to m_CurrentShakes; LateUpdate then advances
 * each entry through ProcessShake, drops those that are done and applies the sum to the local
 * transform. An orthographic camera is shifted, a perspective one is tilted. Awake has to find a
 * camera on the same object first, otherwise the component disables itself and stores no shakes.
 */
#include "camera/ScreenShakeController.h"

#include "core/Log.h"
#include "core/Perlin.h"
#include "match/utilities/Vector2Extensions.h"
#include "render/Camera.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"

#include <climits>
#include <glm/geometric.hpp>

namespace Vostrel::CameraControl
{
ENGINE_REGISTER_COMPONENT(Vostrel::CameraControl::ScreenShakeController, "ScreenShakeController");

namespace
{
// Shorter than this, a direction counts as none.
constexpr float kMinDirection = 0.00001f;

// A zero vector would divide to NaN, so very short ones return zero instead; (3, 4) returns (0.6,
// 0.8).
Engine::Vector2 NormalizedOrZero(const Engine::Vector2& v)
{
    const float length = glm::length(v);
    return length < kMinDirection ? Engine::Vector2(0.0f) : v / length;
}
} // namespace

void ScreenShakeController::Awake()
{
    Utilities::Singleton<ScreenShakeController>::Awake();
    m_CurrentShakes.clear();
    m_ShakingCamera = GetComponent<Engine::Camera>();
    if (!m_ShakingCamera)
    {
        SetEnabled(false);
        Engine::Log::Warning("No camera for ScreenShakeController.");
    }
}

void ScreenShakeController::AddShake(float maxDuration, float magnitude, const Engine::Vector2& direction)
{
    // Without a camera nothing would ever advance or remove them.
    if (m_ShakingCamera)
        m_CurrentShakes.push_back({maxDuration, 0, magnitude, direction, m_ShakeCounter});
    // Ids run from 0 to INT_MAX - 1 and then start again at 0, which avoids signed overflow.
    m_ShakeCounter = m_ShakeCounter == INT_MAX - 1 ? 0 : m_ShakeCounter + 1;
}

void ScreenShakeController::DoShake(const Engine::Vector2& direction, float magnitude, float duration)
{
    AddShake(duration, magnitude, direction);
}

int ScreenShakeController::DoPerpetualShake(const Engine::Vector2& direction, float magnitude)
{
    // Read before AddShake, which stores this number in the shake and then moves the counter on.
    const int id = m_ShakeCounter;
    // A duration that isn't positive keeps ProcessShake from advancing or fading the shake, so the
    // caller needs the returned id to end it with StopShake.
    AddShake(-1, magnitude, direction);
    return id;
}

Engine::Vector2 ScreenShakeController::ScreenDirectionTo(const Engine::Vector3& worldPosition) const
{
    if (!m_ShakingCamera)
        return Engine::Vector2(0.0f);
    const glm::vec3 p = m_ShakingCamera->WorldToViewportPoint(worldPosition);
    // Maps the viewport's 0..1 range to -1..1 with the centre at zero: (0.75, 0.5) becomes (0.5,
    // 0).
    return {2 * p.x - 1, 2 * p.y - 1};
}

void ScreenShakeController::DoShake(const Engine::Vector3& worldPosition, float magnitude, float duration)
{
    DoShake(NormalizedOrZero(ScreenDirectionTo(worldPosition)), magnitude, duration);
}

void ScreenShakeController::DoShake(const Engine::Vector3& worldPosition, float magnitude, float duration,
                                    float minScale, float maxScale)
{
    const Engine::Vector2 v = ScreenDirectionTo(worldPosition);
    // The divisor is the distance from centre to corner, about the square root of 2. At the centre
    // f is 1, giving maxScale and the full duration; halfway out t = 0.5 and f = 0.25, so the
    // duration is scaled by 0.625; from the corner outwards f is 0, giving minScale and half the
    // duration.
    const float t = Engine::Mathf::Clamp01(glm::length(v) / 1.4142135f);
    const float f = (1 - t) * (1 - t);
    DoShake(NormalizedOrZero(v), magnitude * Engine::Mathf::Lerp(minScale, maxScale, f),
            duration * (0.5f + 0.5f * f));
}

bool ScreenShakeController::StopShake(int shakeId)
{
    // Searched from the newest, so if ids have wrapped round, the later shake with this id is the
    // one stopped. The entry stays in the list here; LateUpdate does the erasing.
    for (auto it = m_CurrentShakes.rbegin(); it != m_CurrentShakes.rend(); ++it)
        if (it->shakeId == shakeId)
        {
            it->StopShake();
            return true;
        }
    return false;
}

void ScreenShakeController::ProcessShake(ShakeInstance& shake, Engine::Vector2& shakeVector)
{
    if (shake.maxDuration > 0)
        shake.duration =
            Engine::Mathf::Clamp(shake.duration + Engine::Time::deltaTime(), 0.0f, shake.maxDuration);
    const ShakeSettings& settings =
        m_ShakingCamera->orthographic() ? m_OrthographicSettings : m_PerspectiveSettings;
    const float t = Engine::Time::realtimeSinceStartup();
    // Timed shakes lose strength in a straight line as they progress, while perpetual ones keep a
    // fade of 0 and so their full magnitude.
    const float fade = shake.maxDuration > 0 ? shake.normalizedProgress() : 0;
    const float strength = settings.maxShake *
                           Engine::Mathf::PerlinNoise(t * m_MagnitudeNoiseScale, shake.duration) *
                           Engine::Mathf::Lerp(shake.magnitude, 0, fade);
    // The swing away from the given direction also grows with magnitude, but it uses the unfaded
    // value, so it doesn't narrow as the shake dies down.
    const Engine::Vector2 vector = Vector2Extensions::Rotate(
        shake.direction, settings.maxAngle *
                             Engine::Mathf::PerlinNoise(t * m_DirectionNoiseScale, shake.duration) *
                             shake.magnitude);
    shakeVector += vector * strength;
}

void ScreenShakeController::LateUpdate()
{
    if (!m_ShakingCamera)
        return;
    Engine::Vector2 sum(0.0f);
    // Walks backwards so that erasing an entry moves only those already processed and none is
    // skipped.
    for (size_t i = m_CurrentShakes.size(); i-- > 0;)
    {
        ShakeInstance shake = m_CurrentShakes[i];
        ProcessShake(shake, sum);
        if (shake.done())
            m_CurrentShakes.erase(m_CurrentShakes.begin() + static_cast<std::ptrdiff_t>(i));
        else
            m_CurrentShakes[i] = shake;
    }
    Engine::Transform& camera = transform();
    if (m_ShakingCamera->orthographic())
    {
        // Overwrites the local pose instead of adding to it, so offsets don't pile up and an empty
        // list returns the camera to zero. Lasting movement therefore belongs on a parent
        // transform.
        camera.SetLocalPosition({sum.x, sum.y, 0});
        camera.SetLocalRotation(glm::quat(1, 0, 0, 0));
        return;
    }
    camera.SetLocalPosition(glm::vec3(0.0f));
    // The cross product gives (-y, x, 0), an axis at right angles to the shake: a sum of (3, 4)
    // turns by 5 about (-4, 3, 0) normalized. A zero sum has no axis to normalize, hence the
    // length tests below.
    const glm::vec3 axis = glm::cross(glm::vec3(0, 0, 1), glm::vec3(sum.x, sum.y, 0));
    const float length = glm::length(sum);
    camera.SetLocalRotation(length > 0 && glm::length(axis) > 0
                                ? Engine::Mathf::AngleAxis(length, glm::normalize(axis))
                                : glm::quat(1, 0, 0, 0));
}
} // namespace Vostrel::CameraControl
