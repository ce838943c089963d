#pragma once
// A camera: a perspective or orthographic view from its object, drawn to the window
// or into a render texture. Screen points are pixels from the lower-left corner of the
// camera's target (z = distance in front of the camera); viewport points are 0..1.
// Works headless: the screen is then the render system's configured size.
#include "core/Color.h"
#include "core/Fields.h"
#include "core/Ray.h"
#include "render/Texture.h"
#include "scene/Behaviour.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

namespace Engine
{
enum class CameraClearFlags : int
{
    Skybox = 1, // drawn as the background colour
    SolidColor = 2,
    Depth = 3,
    Nothing = 4,
};

class Camera final : public Behaviour
{
public:
    // The enabled camera tagged "MainCamera" or flagged m_IsMainCamera in the current world.
    static Camera* main();
    static Camera* MainOf(World& world);
    static std::vector<Camera*> allCameras();

    bool orthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic) { m_Orthographic = orthographic; }
    float fieldOfView() const { return m_FieldOfView; } // vertical, degrees
    void SetFieldOfView(float degrees) { m_FieldOfView = degrees; }
    float orthographicSize() const { return m_OrthographicSize; } // half the view height
    void SetOrthographicSize(float size) { m_OrthographicSize = size; }
    float nearClipPlane() const { return m_NearClipPlane; }
    void SetNearClipPlane(float d) { m_NearClipPlane = d; }
    float farClipPlane() const { return m_FarClipPlane; }
    void SetFarClipPlane(float d) { m_FarClipPlane = d; }
    // Width over height: the pixel rectangle's unless set.
    float aspect() const;
    void SetAspect(float aspect) { m_Aspect = aspect; }
    void ResetAspect() { m_Aspect = 0; }
    Color backgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundColor(const Color& c) { m_BackgroundColor = c; }
    CameraClearFlags clearFlags() const { return m_ClearFlags; }
    void SetClearFlags(CameraClearFlags flags) { m_ClearFlags = flags; }
    float depth() const { return m_Depth; } // cameras draw in ascending depth
    void SetDepth(float depth) { m_Depth = depth; }
    int cullingMask() const { return m_CullingMask; } // layers drawn (-1: all)
    void SetCullingMask(int mask) { m_CullingMask = mask; }
    bool isMainCamera() const { return m_IsMainCamera; }
    void SetIsMainCamera(bool main) { m_IsMainCamera = main; }

    const std::shared_ptr<RenderTexture>& targetTexture() const { return m_TargetTexture; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> texture) { m_TargetTexture = std::move(texture); }

    // Size of the target (texture, window, or the headless screen) and the camera's part of it.
    glm::ivec2 targetSize() const;
    glm::vec4 pixelRect() const; // x, y, width, height
    int pixelWidth() const;
    int pixelHeight() const;

    glm::mat4 worldToCameraMatrix() const; // left-handed view: +z in front
    glm::mat4 projectionMatrix() const;    // to GL clip space
    glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    // z is the distance in front of the camera.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
    // From the near plane through the point (z of the point is ignored).
    Ray ScreenPointToRay(const glm::vec3& screen) const;
    Ray ScreenPointToRay(const glm::vec2& screen) const { return ScreenPointToRay(glm::vec3(screen, 0.0f)); }
    Ray ViewportPointToRay(const glm::vec3& viewport) const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Fields<Camera>& f);

    bool m_IsMainCamera = false;
    bool m_Orthographic = false;
    float m_FieldOfView = 60.0f;
    float m_OrthographicSize = 5.0f;
    float m_NearClipPlane = 0.3f;
    float m_FarClipPlane = 1000.0f;
    float m_Aspect = 0.0f; // 0: from the pixel rectangle
    CameraClearFlags m_ClearFlags = CameraClearFlags::SolidColor;
    Color m_BackgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    float m_Depth = 0.0f;
    int m_CullingMask = -1;
    glm::vec4 m_ViewportRect{0.0f, 0.0f, 1.0f, 1.0f}; // x, y, width, height in 0..1
    std::shared_ptr<RenderTexture> m_TargetTexture;

private:
    // Camera-space point (x right, y up, z forward) under a viewport point at depth z.
    glm::vec3 ViewportToCamera(const glm::vec3& viewport) const;
};
} // namespace Engine
