/*
 * Chooses the main camera and converts points between world, viewport and screen space. pixelRect
 * underlies the screen conversions and the default aspect, which shapes both projectionMatrix and
 * its hand-written inverse, ViewportToCamera; a change to one projection must be mirrored in the
 * other. Cameras are found through the render system's list, which OnEnable and OnDisable keep up
 * to date.
 */
#include "render/Camera.h"

#include "core/ColorFields.h"
#include "core/GlmFields.h"
#include "render/RenderSystem.h"
#include "render/TextureFields.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine
{
ENGINE_REGISTER_COMPONENT(Engine::Camera, "Camera");

void Camera::Reflect(Fields<Camera>& f)
{
    f.Field("m_IsMainCamera", &Camera::m_IsMainCamera)
        .Field("m_Orthographic", &Camera::m_Orthographic)
        .Field("m_FieldOfView", &Camera::m_FieldOfView)
        .Field("m_OrthographicSize", &Camera::m_OrthographicSize)
        .Field("m_NearClipPlane", &Camera::m_NearClipPlane)
        .Field("m_FarClipPlane", &Camera::m_FarClipPlane)
        .Field("m_Aspect", &Camera::m_Aspect)
        .Field("m_ClearFlags", &Camera::m_ClearFlags)
        .Field("m_BackgroundColor", &Camera::m_BackgroundColor)
        .Field("m_Depth", &Camera::m_Depth)
        .Field("m_CullingMask", &Camera::m_CullingMask)
        .Field("m_ViewportRect", &Camera::m_ViewportRect)
        .Field("m_TargetTexture", &Camera::m_TargetTexture);
}

// A tagged camera wins at once, even over a flagged one earlier in the list. Otherwise the first
// flagged camera is used, or null if there is none. Disabled cameras don't count.
Camera* Camera::MainOf(World& world)
{
    Camera* flagged = nullptr;
    for (Camera* c : Render::RenderSystem::Of(world).cameras())
    {
        if (!c->isActiveAndEnabled())
            continue;
        if (c->gameObject().CompareTag("MainCamera"))
            return c;
        if (c->m_IsMainCamera && !flagged)
            flagged = c;
    }
    return flagged;
}

Camera* Camera::main()
{
    World* world = World::CurrentOrNull();
    return world ? MainOf(*world) : nullptr;
}

// Returns a snapshot of non-owning pointers, empty when there is no current world.
std::vector<Camera*> Camera::allCameras()
{
    std::vector<Camera*> result;
    if (World* world = World::CurrentOrNull())
        for (Camera* c : Render::RenderSystem::Of(*world).cameras())
            if (c->isActiveAndEnabled())
                result.push_back(c);
    return result;
}

void Camera::OnEnable()
{
    Render::RenderSystem::Of(world()).Add(*this);
}
void Camera::OnDisable()
{
    Render::RenderSystem::Of(world()).Remove(*this);
}

glm::ivec2 Camera::targetSize() const
{
    if (m_TargetTexture)
        return {m_TargetTexture->width(), m_TargetTexture->height()};
    return Render::RenderSystem::Of(world()).screenSize();
}

glm::vec4 Camera::pixelRect() const
{
    glm::vec2 size = targetSize();
    // With an 800x600 target, the rectangle (0.5, 0, 0.5, 1) gives x 400, y 0, width 400 and
    // height 600. Width and height stay at least one pixel because aspect and
    // ScreenToViewportPoint divide by them.
    glm::vec4 r = glm::clamp(m_ViewportRect, glm::vec4(0.0f), glm::vec4(1.0f));
    return {r.x * size.x, r.y * size.y, std::max(1.0f, r.z * size.x), std::max(1.0f, r.w * size.y)};
}

int Camera::pixelWidth() const
{
    // Rounds instead of truncating, so a width of 399.9999 from float arithmetic still counts as
    // 400.
    return static_cast<int>(std::lround(pixelRect().z));
}
int Camera::pixelHeight() const
{
    return static_cast<int>(std::lround(pixelRect().w));
}

float Camera::aspect() const
{
    if (m_Aspect > 0)
        return m_Aspect;
    glm::vec4 r = pixelRect();
    return r.z / r.w;
}

// Built from position and rotation without scale, so scaling the camera's object does not distort
// the view.
glm::mat4 Camera::worldToCameraMatrix() const
{
    glm::mat4 pose =
        glm::translate(glm::mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::inverse(pose);
}

glm::mat4 Camera::projectionMatrix() const
{
    // The limits keep the near plane above zero and the far plane beyond it; equal planes would
    // divide by zero in the projection.
    float nearPlane = std::max(1e-4f, m_NearClipPlane);
    float farPlane = std::max(nearPlane + 1e-3f, m_FarClipPlane);
    if (m_Orthographic)
    {
        // The size is half the height: size 5 with aspect 2 shows an area 20 wide and 10 high.
        float h = m_OrthographicSize, w = h * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, nearPlane, farPlane);
    }
    return glm::perspectiveLH_NO(glm::radians(std::clamp(m_FieldOfView, 1e-3f, 179.0f)), aspect(), nearPlane,
                                 farPlane);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const
{
    glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.0f);
    glm::vec4 clip = projectionMatrix() * view;
    // Avoids dividing by zero for a point level with the camera in a perspective view.
    float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
    glm::vec2 ndc = glm::vec2(clip) / w;
    // z comes from view space, not clip space, so it is a distance that ViewportToWorldPoint can
    // take back. It is negative for a point behind the camera.
    return {(ndc.x + 1.0f) * 0.5f, (ndc.y + 1.0f) * 0.5f, view.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const
{
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

// Includes the rectangle's offset: with x 400 and width 400, viewport x 0.5 becomes pixel 600.
// ScreenToViewportPoint undoes this.
glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& v) const
{
    glm::vec4 r = pixelRect();
    return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& s) const
{
    glm::vec4 r = pixelRect();
    return {(s.x - r.x) / r.z, (s.y - r.y) / r.w, s.z};
}

// Undoes the projection at depth v.z. In perspective the half height grows with depth: a 90 degree
// view at z 2 has half height 2, so viewport y 1 gives y 2. An orthographic view has the same
// extent at every depth.
glm::vec3 Camera::ViewportToCamera(const glm::vec3& v) const
{
    glm::vec2 ndc(v.x * 2.0f - 1.0f, v.y * 2.0f - 1.0f);
    if (m_Orthographic)
        return {ndc.x * m_OrthographicSize * aspect(), ndc.y * m_OrthographicSize, v.z};
    float t = std::tan(glm::radians(m_FieldOfView) * 0.5f);
    return {ndc.x * t * aspect() * v.z, ndc.y * t * v.z, v.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const
{
    glm::vec3 local = ViewportToCamera(viewport);
    // Rotation first, then position, again without scale, which makes this the inverse of
    // worldToCameraMatrix.
    return transform().position() + transform().rotation() * local;
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const
{
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec3& viewport) const
{
    glm::vec3 onNear = ViewportToWorldPoint({viewport.x, viewport.y, m_NearClipPlane});
    // Orthographic rays run parallel along the camera's forward axis. Perspective rays spread from
    // the camera's position, and the direction passed on is not scaled to unit length here.
    if (m_Orthographic)
        return Ray(onNear, transform().rotation() * glm::vec3(0, 0, 1));
    return Ray(onNear, onNear - transform().position());
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const
{
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}
} // namespace Engine
