#pragma once
// The root of a widget tree and how it reaches the screen.
#include "core/Fields.h"
#include "render/Camera.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

namespace Engine::UI
{
enum class RenderMode : int
{
    ScreenSpaceOverlay = 0, // over everything; canvas units scaled to the window
    ScreenSpaceCamera = 1,  // on a plane m_PlaneDistance in front of the UI camera, sorted with the 3-D scene
    WorldSpace = 2,         // placed by its Transform in the world, projected through the UI camera
};

class Canvas final : public Behaviour
{
public:
    RenderMode renderMode() const { return m_RenderMode; }
    void SetRenderMode(RenderMode mode) { m_RenderMode = mode; }
    int sortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }
    float planeDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float d) { m_PlaneDistance = d; }
    // The camera a camera-plane or world-space canvas is seen through; unset: the main camera.
    Camera* worldCamera() const { return m_WorldCamera.Get(); }
    void SetWorldCamera(Camera* camera) { m_WorldCamera = camera; }

    // Canvas units to screen pixels (set by a CanvasScaler; 1 without one).
    float scaleFactor() const { return m_ScaleFactor; }
    void SetScaleFactor(float f) { m_ScaleFactor = f > 0 ? f : 1; }
    // A canvas under another canvas draws as part of it.
    bool isRootCanvas() const;
    Canvas* rootCanvas();

    void Awake() override;
    // Enabled canvases are known to the UI system, which lays them out without searching the world.
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Fields<Canvas>& f)
    {
        f.Field("m_RenderMode", &Canvas::m_RenderMode)
            .Field("m_SortingOrder", &Canvas::m_SortingOrder)
            .Field("m_PlaneDistance", &Canvas::m_PlaneDistance)
            .Field("m_WorldCamera", &Canvas::m_WorldCamera)
            .Field("m_ScaleFactor", &Canvas::m_ScaleFactor);
    }

    RenderMode m_RenderMode = RenderMode::ScreenSpaceOverlay;
    int m_SortingOrder = 0;
    float m_PlaneDistance = 100;
    Ref<Camera> m_WorldCamera;
    float m_ScaleFactor = 1;
};
} // namespace Engine::UI
