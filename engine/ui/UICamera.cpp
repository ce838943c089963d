/*
 * Converts between world points and screen pixels for a camera given by its pose and lens.
 * WorldToScreenPoint goes through the view-projection matrix, while ScreenRay builds the inverse
 * directly from the camera's axes and ScreenToWorldPoint extends that ray. Both directions must
 * keep the same handedness, aspect and lens formulas, or a projected point would not map back to
 * its place.
 */
#include "ui/UICamera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace Engine::UI
{
glm::mat4 UICamera::ViewProjection() const
{
    // Left-handed: the camera looks along its +z, +x on its right, as the renderer projects.
    const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
    const glm::vec3 up = rotation * glm::vec3(0, 1, 0);
    const glm::mat4 view = glm::lookAtLH(position, position + forward, up);
    const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
    glm::mat4 proj;
    if (orthographic)
        proj = glm::orthoLH_NO(-orthographicSize * aspect, orthographicSize * aspect, -orthographicSize,
                               orthographicSize, nearClip, farClip);
    else
        proj = glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
    return proj * view;
}

glm::vec3 UICamera::WorldToScreenPoint(const glm::vec3& world) const
{
    const glm::vec4 clip = ViewProjection() * glm::vec4(world, 1.0f);
    const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
    const float depth = glm::dot(world - position, forward);
    // With a perspective lens w equals the depth: near 0 on the camera's plane, and negative
    // behind it, where x and y come out mirrored. Callers can tell by the negative z.
    const float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    const glm::vec2 ndc(clip.x / w, clip.y / w);
    return {(ndc.x * 0.5f + 0.5f) * screenSize.x, (ndc.y * 0.5f + 0.5f) * screenSize.y, depth};
}

void UICamera::ScreenRay(glm::vec2 screen, glm::vec3& origin, glm::vec3& direction) const
{
    const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
    const glm::vec3 right = rotation * glm::vec3(1, 0, 0);
    const glm::vec3 up = rotation * glm::vec3(0, 1, 0);
    const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
    // Maps pixels to -1..1: on a 1280 x 720 screen, (640, 360) gives (0, 0) and (1280, 720) gives
    // (1, 1).
    const glm::vec2 ndc(screen.x / screenSize.x * 2 - 1, screen.y / screenSize.y * 2 - 1);
    if (orthographic)
    {
        origin = position + right * (ndc.x * orthographicSize * aspect) + up * (ndc.y * orthographicSize);
        direction = forward;
        return;
    }
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    origin = position;
    direction = glm::normalize(forward + right * (ndc.x * tanHalf * aspect) + up * (ndc.y * tanHalf));
}

glm::vec3 UICamera::ScreenToWorldPoint(glm::vec2 screen, float distance) const
{
    glm::vec3 origin, direction;
    ScreenRay(screen, origin, direction);
    const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
    const float along = glm::dot(direction, forward);
    // The distance is measured along forward, not along the ray: where their cosine is 0.5, a
    // distance of 10 lies 20 units down the ray.
    return origin + direction * (distance / (along > 1e-6f ? along : 1e-6f));
}

float UICamera::WorldUnitsPerPixel(float distance) const
{
    // An orthographic view ignores distance: size 5 on 720 pixels gives 10 / 720, about 0.014
    // units.
    const float viewHeight =
        orthographic ? 2 * orthographicSize : 2 * distance * std::tan(glm::radians(fieldOfView) * 0.5f);
    return screenSize.y > 0 ? viewHeight / screenSize.y : 1.0f;
}
} // namespace Engine::UI
