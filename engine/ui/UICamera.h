#pragma once
// The camera world-space and camera-plane canvases are projected through: its pose
// and lens. Screen points are pixels from the lower-left corner, z the distance in
// front of the camera (the renderer's Camera::WorldToScreenPoint convention).
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>

namespace Engine::UI
{
struct UICamera
{
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f}; // looks along rotation * +z
    bool orthographic = false;
    float fieldOfView = 60;     // vertical, degrees
    float orthographicSize = 5; // half the view height in world units
    float nearClip = 0.3f;
    float farClip = 1000;
    glm::vec2 screenSize{1280.0f, 720.0f};

    glm::mat4 ViewProjection() const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // The world point on the ray through a screen point at `distance` in front of the camera.
    glm::vec3 ScreenToWorldPoint(glm::vec2 screen, float distance) const;
    // Ray through a screen point: origin and unit direction.
    void ScreenRay(glm::vec2 screen, glm::vec3& origin, glm::vec3& direction) const;
    // World units per screen pixel on the plane `distance` in front of the camera.
    float WorldUnitsPerPixel(float distance) const;
};
} // namespace Engine::UI
