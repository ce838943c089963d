#pragma once
// What a graphic needs to draw itself: the ImGui draw list, how its own local points
// reach the screen, and the opacity of the groups above it.
#include "ui/UICamera.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

struct ImDrawList;

namespace Engine::UI
{
// From world space (screen pixels for screen canvases) to ImGui's pixels (y down).
struct ScreenMapping
{
    bool projected = false; // through `camera`; otherwise world x, y are screen pixels
    UICamera camera;
    glm::vec2 screenSize{1280.0f, 720.0f};

    // Screen pixels from the lower-left corner, and the depth in front of the camera (1 unprojected).
    glm::vec3 WorldToScreen(const glm::vec3& world) const;
    // The world point under a screen point on the plane through `planePoint` with `planeNormal`.
    bool ScreenToPlane(glm::vec2 screen, const glm::vec3& planePoint, const glm::vec3& planeNormal,
                       glm::vec3& world) const;
};

class UIBackend;

struct DrawContext
{
    ImDrawList* list = nullptr;
    UIBackend* backend = nullptr; // null headless
    const ScreenMapping* mapping = nullptr;
    glm::mat4 localToWorld{1.0f};
    float groupAlpha = 1;
    double time = 0; // unscaled seconds, for blinking carets

    // A point in the graphic's local space, in ImGui pixels (y down).
    glm::vec2 ToImGui(glm::vec2 local) const;
    // Screen pixels per local unit along x (text size on scaled or projected canvases).
    float PixelScale() const;
    // True when the local space reaches the screen without rotation or perspective.
    bool AxisAligned() const;
};
} // namespace Engine::UI
