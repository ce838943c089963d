#pragma once
// Lays out and draws every canvas of a world once per frame (after the 3-D scene),
// through an ImGui context of its own that shares one font atlas. Also answers hit
// tests for the event system from the same layout.
#include "scene/Ref.h"
#include "scene/WorldSystem.h"
#include "ui/DrawContext.h"
#include "ui/FillGeometry.h"
#include "ui/RectTransform.h"
#include "ui/UIBackend.h"
#include "ui/UICamera.h"

#include <functional>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <vector>

struct ImGuiContext;
struct ImDrawData;

namespace Engine
{
class GameObject;
class Transform;
class World;
} // namespace Engine

namespace Engine::UI
{
class Canvas;
class Graphic;
class InputField;
class RectTransform;

class UISystem final : public WorldSystem
{
public:
    UISystem();
    ~UISystem() override;

    // The UI system of a world (created on first use).
    static UISystem& Of(World& world);

    // After the renderer's scene drawing.
    int Order() const override { return 1000; }
    void OnDraw(World& world) override;
    void OnShutdown(World& world) override;

    // Screen size in pixels: the backend's drawable size when there is one; headless, the size
    // set here, else the renderer's headless screen (1280 x 720).
    glm::vec2 screenSize() const;
    void SetScreenSize(glm::vec2 size)
    {
        m_ScreenSize = size;
        m_ScreenSizeSet = true;
    }

    // The camera for world-space and camera-plane canvases (the renderer's main camera);
    // without one, world-space canvases are not drawn and camera-plane ones draw as overlays.
    // Without a provider the world's main Camera is used. A provider returning nothing means no camera.
    using CameraProvider = std::function<std::optional<UICamera>()>;
    void SetCameraProvider(CameraProvider provider)
    {
        m_NoDefaultCamera = !provider;
        m_CameraProvider = std::move(provider);
    }
    std::optional<UICamera> camera() const;

    void SetBackend(std::unique_ptr<UIBackend> backend);
    UIBackend* backend() const { return m_Backend.get(); }
    ImGuiContext* context() const { return m_Context; }

    // Lays out every canvas and refreshes the hit list (done before every hit test too).
    void Layout();
    // Enabled canvases report here (Canvas::OnEnable / OnDisable), so a frame need not search the
    // world for them; the first layout finds those enabled before the system existed.
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    // One UI frame: layout, the ImGui frame with our widgets in its draw lists, and the
    // draw data. dt in seconds. Headless frames only lay out; tests and benchmarks call this.
    ImDrawData* BuildFrame(float dt);
    // BuildFrame and hand the data to the backend (from OnDraw, or from the renderer's
    // overlay pass when the backend draws there). Draws what DrawLayer has not drawn yet.
    void DrawFrame();
    // Camera-plane and world-space canvases (Scene) or screen overlays (Overlay) alone, so a
    // renderer can put the scene layer inside its camera pass, before its particles, and the
    // overlay after everything. Each layer draws once per frame.
    enum class Layer
    {
        Scene,
        Overlay,
    };
    // `framebufferScale`: the bound framebuffer's pixels per screen pixel (a scaled scene).
    void DrawLayer(Layer layer, float framebufferScale = 1);
    // The nearest plane distance of this frame's camera-plane canvases (building the frame);
    // nullopt when none is drawn through a camera.
    std::optional<float> cameraPlaneDistance();
    // Makes this world's ImGui context current (creating it), for backends.
    ImGuiContext* MakeContextCurrent();

    // Raycast-target graphics under a screen point (pixels from the lower-left), front first.
    std::vector<Graphic*> RaycastAll(glm::vec2 screen);
    // A screen point in a rectangle's local space; false when it misses the rectangle's plane.
    bool ScreenToLocal(const RectTransform& rect, glm::vec2 screen, glm::vec2& local);
    // A local point of a rectangle on the screen (pixels from the lower-left).
    std::optional<glm::vec2> LocalToScreen(const RectTransform& rect, glm::vec2 local);

    struct FrameStats
    {
        int canvases = 0;
        int graphics = 0;
        int vertices = 0;
        // Draw calls the frame's draw data asks of a renderer (one per run of triangles
        // sharing a texture and a clip rectangle).
        int drawCalls = 0;
    };
    const FrameStats& stats() const { return m_Stats; }

private:
    struct CanvasEntry
    {
        Canvas* canvas = nullptr;
        ScreenMapping mapping;
        bool drawable = true;
    };
    struct DrawEntry
    {
        Graphic* graphic = nullptr; // null: a caret of `field`
        InputField* field = nullptr;
        int canvas = 0;
        glm::mat4 world{1.0f};
        float alpha = 1;
        bool blocksRaycasts = true;
        glm::vec4 clip{-1e9f, -1e9f, 1e9f, 1e9f}; // ImGui pixels (y down): x0, y0, x1, y1
    };
    struct GroupFlags
    {
        float alpha = 1;
        bool blocks = true;
    };

    World& world() const;
    void EnsureContext();
    std::vector<Canvas*> RootCanvasesInHierarchyOrder();
    void LayoutCanvas(Canvas& canvas, const std::optional<UICamera>& cam, int index);
    // What reaches an object through its own enabled groups, from what reaches its parent.
    static GroupFlags WithGroups(const GameObject& go, GroupFlags above, uint16_t kinds);
    void Visit(Transform& parent, const Rect& parentRect, const glm::mat4& parentWorld, GroupFlags groups,
               int canvas, const glm::vec4& clip);
    void LayOutRect(GameObject& go, uint16_t kinds, RectTransform& rt, const Rect& parentRect);
    glm::vec4 MaskClip(const RectTransform& rt, const glm::mat4& world, int canvas,
                       const glm::vec4& clip) const;
    const ScreenMapping* MappingFor(const RectTransform& rect);
    void FeedWindowInput();
    void DrawEntries(ImDrawList* scene, ImDrawList* overlay, double time);
    void DrawSelectionFrame(ImDrawList* overlay);
    void EnsureFrameBuilt();

    int64_t m_BuiltFrame = -1;
    bool m_LayerDrawn[2] = {false, false};

    World* m_World = nullptr;
    ImGuiContext* m_Context = nullptr;
    std::unique_ptr<UIBackend> m_Backend;
    CameraProvider m_CameraProvider;
    bool m_NoDefaultCamera = false;
    glm::vec2 m_ScreenSize{1280.0f, 720.0f};
    bool m_ScreenSizeSet = false;
    std::vector<Ref<Canvas>> m_Enabled; // every enabled canvas, nested ones too
    bool m_EnabledKnown = false;        // m_Enabled has been filled from the world once
    std::vector<CanvasEntry> m_Canvases;
    std::vector<DrawEntry> m_Entries;
    std::vector<Ref<RectTransform>> m_SizeNotices; // raised after each layout pass
    FrameStats m_Stats;
    double m_Time = 0;
};
} // namespace Engine::UI
