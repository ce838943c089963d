/*
 * Lays out a world's canvases and draws them through ImGui draw lists. Layout walks each root
 * canvas depth first and refills two flat lists, m_Canvases and m_Entries; drawing reads the
 * entries forwards and hit testing reads them backwards, so what is drawn last is hit first.
 * BuildFrame runs the whole path: context, input, layout, draw lists, ImGui render. DrawLayer and
 * cameraPlaneDistance reach it through EnsureFrameBuilt, which builds once per world frame. The
 * entries hold plain pointers to widgets, so they must be refilled after widgets change.
 */
#include "ui/UISystem.h"

#include "core/Errors.h"
#include "render/Camera.h"
#include "render/RenderSystem.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/CanvasScaler.h"
#include "ui/ComponentKinds.h"
#include "ui/EventSystem.h"
#include "ui/Graphic.h"
#include "ui/InputField.h"
#include "ui/LayoutGroup.h"
#include "ui/RectMask2D.h"
#include "ui/RectTransform.h"
#include "ui/Selectable.h"
#include "ui/SelectionNavigator.h"
#include "ui/Text.h"
#include "ui/UIFonts.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <imgui.h>

namespace Engine::UI
{
namespace
{
const Color kSelectionFrameColor{1.0f, 0.78f, 0.16f, 1.0f}; // warm yellow, readable on light and dark cards
constexpr float kSelectionFrameWidth = 4.0f;

// Scale applies first, then rotation, then translation. Visit multiplies these down the tree to
// get each world matrix.
glm::mat4 LocalMatrix(const Transform& t)
{
    return glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
           glm::scale(glm::mat4(1.0f), t.localScale());
}

// The euro sign 0x20AC becomes E2 82 AC. Three bytes is the longest form written, which covers
// code points up to 0xFFFF.
std::string EncodeUtf8(unsigned int c)
{
    std::string out;
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

UICamera UICameraFrom(const Camera& camera)
{
    UICamera c;
    c.position = camera.transform().position();
    c.rotation = camera.transform().rotation();
    c.orthographic = camera.orthographic();
    c.fieldOfView = camera.fieldOfView();
    c.orthographicSize = camera.orthographicSize();
    c.nearClip = camera.nearClipPlane();
    c.farClip = camera.farClipPlane();
    return c;
}

// As ImGui's renderers do: one call per command with triangles and a visible clip rectangle.
int CountDrawCalls(const ImDrawData* data)
{
    int calls = 0;
    for (int i = 0; data && i < data->CmdListsCount; ++i)
        for (const ImDrawCmd& cmd : data->CmdLists[i]->CmdBuffer)
            if (!cmd.UserCallback && cmd.ElemCount > 0 && cmd.ClipRect.z > cmd.ClipRect.x &&
                cmd.ClipRect.w > cmd.ClipRect.y)
                ++calls;
    return calls;
}

// A transform's place in a depth-first walk of the world: its root's (roots are kept in creation
// order, which instance ids follow), then the sibling index at each level down.
std::vector<uint64_t> HierarchyPath(const Transform& transform)
{
    // Collected from the leaf up and then reversed. A root with id 7 and sibling indices 0 and 2
    // below it gives {7, 0, 2}; comparing such paths puts a parent before its children, since its
    // path is a prefix of theirs.
    std::vector<uint64_t> path;
    const Transform* t = &transform;
    for (; t->parent(); t = t->parent())
        path.push_back(static_cast<uint64_t>(t->GetSiblingIndex()));
    path.push_back(t->gameObject().instanceId());
    std::reverse(path.begin(), path.end());
    return path;
}

// Each move of a canvas renews the revision of everything under it: leave one already in place.
void Place(Transform& t, const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale)
{
    if (t.position() != position || t.rotation() != rotation)
        t.SetPositionAndRotation(position, rotation);
    if (t.localScale() != scale)
        t.SetLocalScale(scale);
}

// Overlays draw in front of everything; the rest by sorting order, then farther first.
int ModeRank(RenderMode m)
{
    return m == RenderMode::ScreenSpaceOverlay ? 1 : 0;
}
} // namespace

UISystem::UISystem() = default;

UISystem::~UISystem()
{
    if (m_Context)
    {
        ImGuiContext* previous = ImGui::GetCurrentContext();
        m_Backend.reset(); // backends shut down inside their context
        ImGui::DestroyContext(m_Context);
        // Restored only if it was another context. Ours has just been destroyed, and making it
        // current again would leave ImGui with a dangling pointer.
        if (previous != m_Context)
            ImGui::SetCurrentContext(previous);
    }
}

UISystem& UISystem::Of(World& world)
{
    // Binds the world on every call. Until this or OnDraw has run, world() throws.
    UISystem& ui = world.System<UISystem>();
    ui.m_World = &world;
    return ui;
}

World& UISystem::world() const
{
    if (!m_World)
        throw InvalidOperationError(
            "[ui] UI system used before it was bound to a world: get it with UISystem::Of(world)");
    return *m_World;
}

void UISystem::EnsureContext()
{
    if (m_Context)
    {
        ImGui::SetCurrentContext(m_Context);
        return;
    }
    // A context given an atlas does not own it, so destroying this context leaves the shared fonts
    // alive for the others.
    m_Context = ImGui::CreateContext(&UIFonts::Atlas());
    ImGui::SetCurrentContext(m_Context);
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.FontDefault = UIFonts::Regular();
    // Large screens of text exceed 64k vertices per list; ImGui splits them when the renderer allows.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
}

glm::vec2 UISystem::screenSize() const
{
    // The backend's size comes first, then the render system's unless m_ScreenSizeSet is true, and
    // last the stored m_ScreenSize.
    if (m_Backend)
        return m_Backend->screenSize();
    if (!m_ScreenSizeSet && m_World)
        if (auto* render = m_World->FindSystem<Render::RenderSystem>())
            return glm::vec2(render->screenSize());
    return m_ScreenSize;
}

std::optional<UICamera> UISystem::camera() const
{
    // A provider has the final word: if it returns no camera, the main camera is not tried. The
    // screen size is overwritten below whichever source was used.
    std::optional<UICamera> cam;
    if (m_CameraProvider)
        cam = m_CameraProvider();
    else if (!m_NoDefaultCamera && m_World)
        if (Camera* main = Camera::MainOf(*m_World); main && main->isActiveAndEnabled())
            cam = UICameraFrom(*main);
    if (cam)
        cam->screenSize = screenSize();
    return cam;
}

void UISystem::SetBackend(std::unique_ptr<UIBackend> backend)
{
    // Replacing a backend destroys the earlier one, which then shuts down with this system's
    // context current.
    EnsureContext();
    m_Backend = std::move(backend);
}

void UISystem::OnShutdown(World&)
{
    // While the window and its GL context still exist.
    if (m_Backend)
    {
        EnsureContext();
        m_Backend.reset();
    }
    // Both lists point at objects of the world that is shutting down.
    m_Entries.clear();
    m_Canvases.clear();
}

void UISystem::AddCanvas(Canvas& canvas)
{
    if (!m_EnabledKnown)
        return; // the first layout's search finds it
    // A canvas listed twice would be laid out and drawn twice.
    for (const Ref<Canvas>& known : m_Enabled)
        if (known.Get() == &canvas)
            return;
    m_Enabled.emplace_back(canvas);
}

void UISystem::RemoveCanvas(Canvas& canvas)
{
    // Also sweeps out references whose canvas no longer exists.
    std::erase_if(m_Enabled, [&](const Ref<Canvas>& known) { return !known || known.Get() == &canvas; });
}

// The order a search of the world would find them in, so equal sorting orders keep drawing as authored.
std::vector<Canvas*> UISystem::RootCanvasesInHierarchyOrder()
{
    // The world is searched only once. From then on AddCanvas and RemoveCanvas keep the list
    // current.
    if (!m_EnabledKnown)
    {
        for (Canvas* c : world().FindObjectsOfType<Canvas>())
            if (c->enabled())
                m_Enabled.emplace_back(c);
        m_EnabledKnown = true;
    }
    std::vector<std::pair<std::vector<uint64_t>, Canvas*>> placed;
    // Nested canvases are listed too, so the root test is made on each pass; a canvas may gain or
    // lose a parent canvas between passes.
    for (const Ref<Canvas>& known : m_Enabled)
        if (Canvas* c = known.Get(); c && c->enabled() && c->isRootCanvas())
            placed.emplace_back(HierarchyPath(c->transform()), c);
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Canvas*> roots;
    roots.reserve(placed.size());
    for (const auto& [path, canvas] : placed)
        roots.push_back(canvas);
    return roots;
}

void UISystem::Layout()
{
    m_Entries.clear();
    m_Canvases.clear();
    const std::vector<Canvas*> roots = RootCanvasesInHierarchyOrder();
    const std::optional<UICamera> cam = camera();
    // Place camera-plane canvases first so their depth is known for sorting.
    std::vector<std::pair<Canvas*, float>> sorted;
    for (Canvas* c : roots)
    {
        // Distance along the camera's forward axis, not straight-line distance: a camera at z -10
        // looking along +z sees a canvas at z 5 at depth 15. Overlays, and world-space canvases
        // when there is no shared camera, keep 0.
        float depth = 0;
        if (c->renderMode() == RenderMode::ScreenSpaceCamera)
            depth = c->planeDistance();
        else if (c->renderMode() == RenderMode::WorldSpace && cam)
            depth = glm::dot(c->transform().position() - cam->position, cam->rotation * glm::vec3(0, 0, 1));
        sorted.emplace_back(c, depth);
    }
    // Two scene canvases of equal order at depths 15 and 5 draw the 15 first, so the nearer one
    // covers it. Full ties keep the hierarchy order, which needs the stable sort.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b)
                     {
                         const int ra = ModeRank(a.first->renderMode()), rb = ModeRank(b.first->renderMode());
                         if (ra != rb)
                             return ra < rb;
                         if (a.first->sortingOrder() != b.first->sortingOrder())
                             return a.first->sortingOrder() < b.first->sortingOrder();
                         return a.second > b.second;
                     });
    for (auto& [canvas, depth] : sorted)
    {
        // A canvas pointed at a camera of its own uses that one.
        std::optional<UICamera> own = cam;
        if (Camera* wc = canvas->worldCamera(); wc && wc->isActiveAndEnabled())
        {
            own = UICameraFrom(*wc);
            own->screenSize = screenSize();
        }
        // LayoutCanvas appends exactly one canvas entry, so the size before the call is the index
        // its draw entries will carry.
        LayoutCanvas(*canvas, own, static_cast<int>(m_Canvases.size()));
    }
    m_Stats.canvases = static_cast<int>(m_Canvases.size());
    // Size notices go out once the pass is over: handlers may add, move or destroy widgets.
    std::vector<Ref<RectTransform>> notices;
    // Swapped out first, so a handler that triggers another Layout queues into an empty list
    // instead of the one being walked. The Ref is resolved just before each call because an
    // earlier handler may have destroyed the widget.
    notices.swap(m_SizeNotices);
    for (const Ref<RectTransform>& rt : notices)
        if (RectTransform* r = rt.Get())
            r->RaiseSizeNotice();
    // Caret entries carry a field and no graphic, so they are not counted.
    m_Stats.graphics = 0;
    for (const DrawEntry& e : m_Entries)
        m_Stats.graphics += e.graphic ? 1 : 0;
}

void UISystem::LayoutCanvas(Canvas& canvas, const std::optional<UICamera>& cam, int index)
{
    RectTransform* rt = FirstOfKind<RectTransform>(canvas.gameObject(), KindRectTransform);
    // The root rect is stored on the RectTransform, so a canvas without one is given one here.
    if (!rt)
        rt = canvas.gameObject().AddComponent<RectTransform>();
    const glm::vec2 screen = screenSize();
    CanvasEntry entry;
    entry.canvas = &canvas;
    entry.mapping.screenSize = screen;
    Transform& t = canvas.transform();
    const RenderMode mode = canvas.renderMode();
    if (mode == RenderMode::WorldSpace)
    {
        // A world-space canvas keeps its own size and placement; the screen affects neither.
        // Without a camera it is still laid out but not drawn or hit.
        rt->SetRootRect(rt->sizeDelta());
        entry.drawable = cam.has_value();
        if (cam)
        {
            entry.mapping.projected = true;
            entry.mapping.camera = *cam;
        }
    }
    else
    {
        CanvasScaler* scaler = canvas.GetComponent<CanvasScaler>();
        // The scaler must run before the factor is read below, or the canvas would use the scale
        // of the previous pass.
        if (scaler && scaler->enabled())
            canvas.SetScaleFactor(scaler->ScaleFor(screen));
        const float scale = canvas.scaleFactor();
        if (mode == RenderMode::ScreenSpaceCamera && cam)
        {
            // A plane filling the view at the plane distance, one canvas unit = `scale` pixels.
            const glm::vec3 forward = cam->rotation * glm::vec3(0, 0, 1);
            // If a pixel spans 0.01 world units at the plane distance and the scale is 2, the
            // canvas is scaled by 0.02, so one unit covers two pixels.
            Place(t, cam->position + forward * canvas.planeDistance(), cam->rotation,
                  glm::vec3(scale * cam->WorldUnitsPerPixel(canvas.planeDistance())));
            entry.mapping.projected = true;
            entry.mapping.camera = *cam;
        }
        else
        {
            // Overlays, and camera canvases with no camera, use pixels as world units, with the
            // canvas centred on the screen.
            Place(t, {screen.x * 0.5f, screen.y * 0.5f, 0.0f}, glm::quat(1, 0, 0, 0), glm::vec3(scale));
        }
        // A 1920 by 1080 screen at scale 2 gives a root rect of 960 by 540 canvas units.
        rt->SetRootRect(screen / scale);
    }
    if (rt->sizeNoticePending())
        m_SizeNotices.emplace_back(rt);
    // Appended before the children are visited, because MaskClip looks up the mapping by this
    // index.
    m_Canvases.push_back(entry);

    const GroupFlags groups = WithGroups(canvas.gameObject(), GroupFlags{}, KindsOn(canvas.gameObject()));
    // Read after Place, so the children start from this pass's position and scale.
    const glm::mat4 world = t.localToWorldMatrix();
    if (auto* lg = FirstOfKind<LayoutGroup>(canvas.gameObject(), KindLayoutGroup); lg && lg->enabled())
        lg->SetLayout(*rt);
    ForEachOfKind<Graphic>(
        canvas.gameObject(), KindGraphic,
        [&](Graphic& g)
        {
            // The canvas's own graphics go in before its children's and so lie behind them.
            if (g.enabled())
                m_Entries.push_back({&g, nullptr, index, world, groups.alpha, groups.blocks});
        });
    // The huge rectangle stands for no mask; DrawEntries recognises it by its size.
    Visit(t, rt->rect(), world, groups, index, glm::vec4(-1e9f, -1e9f, 1e9f, 1e9f));
}

void UISystem::Visit(Transform& parent, const Rect& parentRect, const glm::mat4& parentWorld,
                     GroupFlags groups, int canvas, const glm::vec4& parentClip)
{
    // Pre-order walk: an object's graphics are queued before its children's, so children draw on
    // top. The child list is walked live and must not change meanwhile, which is why size notices
    // are only queued during the pass.
    for (Transform* child : parent.children())
    {
        GameObject& go = child->gameObject();
        if (!go.activeSelf() || go.isDestroyed())
            continue;
        const uint16_t kinds = KindsOn(go);
        // A disabled nested canvas hides its whole subtree. An enabled one is laid out as part of
        // its root and gets no canvas entry of its own.
        if (Canvas* nested = FirstOfKind<Canvas>(go, KindCanvas, kinds); nested && !nested->enabled())
            continue;
        RectTransform* rt = FirstOfKind<RectTransform>(go, KindRectTransform, kinds);
        // Done before going down, because the children are laid out inside this rect.
        if (rt)
            LayOutRect(go, kinds, *rt, parentRect);
        const GroupFlags mine = WithGroups(go, groups, kinds);
        ForEachOfKind<Selectable>(
            go, KindSelectable, [](Selectable& s) { s.UpdateTint(); }, kinds);
        // Taken after the layout step, so a position changed there already counts in this pass.
        const glm::mat4 world = parentWorld * LocalMatrix(*child);
        glm::vec4 clip = parentClip;
        // Set before the object's own graphics are queued, so a mask clips those as well as its
        // children.
        if (auto* mask = FirstOfKind<RectMask2D>(go, KindRectMask2D, kinds); mask && mask->enabled() && rt)
            clip = MaskClip(*rt, world, canvas, clip);
        auto draw = [&](Graphic& g)
        {
            if (g.enabled())
                m_Entries.push_back({&g, nullptr, canvas, world, mine.alpha, mine.blocks, clip});
        };
        ForEachOfKind<Graphic>(go, KindGraphic, draw, kinds);
        // An object without a RectTransform passes its parent's rect through unchanged.
        Visit(*child, rt ? rt->rect() : parentRect, world, mine, canvas, clip);
        if (auto* field = FirstOfKind<InputField>(go, KindInputField, kinds);
            field && field->isFocused() && field->textComponent())
        {
            // The text may sit on another object than the field, so the caret takes the text's
            // matrix. Queued after the children, it draws over them, and it does not block
            // raycasts.
            const glm::mat4 textWorld = field->textComponent()->transform().localToWorldMatrix();
            m_Entries.push_back({nullptr, field, canvas, textWorld, mine.alpha, false, clip});
        }
    }
}

UISystem::GroupFlags UISystem::WithGroups(const GameObject& go, GroupFlags above, uint16_t kinds)
{
    // Alphas multiply: 0.5 above and 0.5 here give 0.25. A group that does not block turns
    // blocking off for everything below it, until a group that ignores its parents starts again
    // from the defaults.
    GroupFlags flags = above;
    ForEachOfKind<CanvasGroup>(
        go, KindCanvasGroup,
        [&](const CanvasGroup& g)
        {
            if (!g.enabled())
                return;
            if (g.ignoreParentGroups())
                flags = GroupFlags{};
            flags.alpha *= g.alpha();
            flags.blocks = flags.blocks && g.blocksRaycasts();
        },
        kinds);
    return flags;
}

void UISystem::LayOutRect(GameObject& go, uint16_t kinds, RectTransform& rt, const Rect& parentRect)
{
    rt.ApplyLayout(parentRect);
    if (auto* fitter = FirstOfKind<ContentSizeFitter>(go, KindContentSizeFitter, kinds);
        fitter && fitter->enabled())
    {
        // Fitting can change the size the first ApplyLayout worked from, so the rect is resolved
        // again. The layout group comes after that, as it arranges children within the final rect.
        fitter->Fit(rt);
        rt.ApplyLayout(parentRect);
    }
    if (auto* lg = FirstOfKind<LayoutGroup>(go, KindLayoutGroup, kinds); lg && lg->enabled())
        lg->SetLayout(rt);
    if (rt.sizeNoticePending())
        m_SizeNotices.emplace_back(&rt);
}

// The mask's rectangle as seen on screen, within any mask above it.
glm::vec4 UISystem::MaskClip(const RectTransform& rt, const glm::mat4& world, int canvas,
                             const glm::vec4& clip) const
{
    const ScreenMapping& mapping = m_Canvases[canvas].mapping;
    const Rect r = rt.rect();
    // Starts inside out so the first corner sets both ends. A rotated mask clips to the upright
    // box around its four corners, not to its exact outline.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (glm::vec2 corner : {r.min(), r.max(), glm::vec2(r.x, r.y + r.height), glm::vec2(r.x + r.width, r.y)})
    {
        const glm::vec3 s = mapping.WorldToScreen(glm::vec3(world * glm::vec4(corner, 0.0f, 1.0f)));
        // Screen y counts up from the bottom and ImGui's down from the top: on a screen 1080 high,
        // 1000 becomes 80.
        const glm::vec2 p(s.x, mapping.screenSize.y - s.y);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Masks that do not overlap give an inverted range. An x range of 0 to 100 against 150 to 200
    // yields 150 to 100, which DrawEntries skips and no raycast point can satisfy.
    return {std::max(clip.x, lo.x), std::max(clip.y, lo.y), std::min(clip.z, hi.x), std::min(clip.w, hi.y)};
}

const ScreenMapping* UISystem::MappingFor(const RectTransform& rect)
{
    Canvas* c = rect.canvas();
    if (!c)
        return nullptr;
    c = c->rootCanvas();
    // The first pass uses the last layout. If the canvas is not in it, one fresh Layout runs and
    // the search is repeated; a canvas still absent, such as a disabled one, gives null. The
    // pointer returned leads into m_Canvases and is good only until the next Layout.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const CanvasEntry& e : m_Canvases)
            if (e.canvas == c)
                return e.drawable ? &e.mapping : nullptr;
        Layout();
    }
    return nullptr;
}

bool UISystem::ScreenToLocal(const RectTransform& rect, glm::vec2 screen, glm::vec2& local)
{
    const ScreenMapping* mapping = MappingFor(rect);
    if (!mapping)
        return false;
    const glm::mat4 m = rect.transform().localToWorldMatrix();
    const glm::vec3 origin(m[3]);
    const glm::vec3 normal = glm::cross(glm::vec3(m[0]), glm::vec3(m[1]));
    glm::vec3 world;
    // An axis scaled to zero leaves no plane to hit: the normal could not be normalised, nor the
    // matrix inverted below.
    if (glm::length(normal) < 1e-12f ||
        !mapping->ScreenToPlane(screen, origin, glm::normalize(normal), world))
        return false;
    const glm::vec4 l = glm::inverse(m) * glm::vec4(world, 1.0f);
    local = {l.x, l.y};
    return true;
}

std::optional<glm::vec2> UISystem::LocalToScreen(const RectTransform& rect, glm::vec2 local)
{
    const ScreenMapping* mapping = MappingFor(rect);
    if (!mapping)
        return std::nullopt;
    const glm::vec3 world = rect.transform().TransformPoint({local.x, local.y, 0});
    const glm::vec3 s = mapping->WorldToScreen(world);
    // A point at or behind the camera has no meaningful screen position.
    if (mapping->projected && s.z <= 0)
        return std::nullopt;
    return glm::vec2(s.x, s.y);
}

std::vector<Graphic*> UISystem::RaycastAll(glm::vec2 screen)
{
    // Hits are tested against a fresh layout, not the last frame drawn. This refills m_Entries and
    // m_Canvases and may run size handlers, so pointers into either list do not survive the call.
    Layout();
    std::vector<Graphic*> hits;
    for (auto it = m_Entries.rbegin(); it != m_Entries.rend(); ++it)
    {
        const DrawEntry& e = *it;
        if (!e.graphic || !e.blocksRaycasts || !e.graphic->raycastTarget() || !m_Canvases[e.canvas].drawable)
            continue;
        const ScreenMapping& mapping = m_Canvases[e.canvas].mapping;
        // The stored clip is in ImGui's top-down coordinates, while the plane test below takes the
        // original bottom-up point.
        const glm::vec2 imgui(screen.x, mapping.screenSize.y - screen.y);
        if (imgui.x < e.clip.x || imgui.y < e.clip.y || imgui.x > e.clip.z || imgui.y > e.clip.w)
            continue; // masked away
        const glm::vec3 origin(e.world[3]);
        const glm::vec3 normal = glm::cross(glm::vec3(e.world[0]), glm::vec3(e.world[1]));
        if (glm::length(normal) < 1e-12f)
            continue; // scaled to nothing
        glm::vec3 world;
        if (!mapping.ScreenToPlane(screen, origin, glm::normalize(normal), world))
            continue;
        const glm::vec4 local = glm::inverse(e.world) * glm::vec4(world, 1.0f);
        if (e.graphic->HitTest({local.x, local.y}))
            hits.push_back(e.graphic);
    }
    return hits;
}

void UISystem::FeedWindowInput()
{
    ImGuiIO& io = ImGui::GetIO();
    EventSystem& events = EventSystem::Of(world());
    if (!m_Backend)
        return;
    if (InputField* field = events.focusedField())
    {
        // The queue is read after ImGui::NewFrame and before the frame ends, when ImGui empties
        // it.
        for (ImWchar c : io.InputQueueCharacters)
        {
            // Control characters are dropped from the text; Backspace and Enter are handled as
            // keys below.
            if (c < 0x20)
                continue;
            field->AppendText(EncodeUtf8(c));
        }
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Backspace)))
            field->Backspace();
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
            ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)))
            field->Submit();
    }
}

void UISystem::DrawEntries(ImDrawList* scene, ImDrawList* overlay, double time)
{
    DrawContext ctx;
    ctx.backend = m_Backend.get();
    ctx.time = time;
    for (const DrawEntry& e : m_Entries)
    {
        const CanvasEntry& canvas = m_Canvases[e.canvas];
        if (!canvas.drawable)
            continue;
        ImDrawList* list = canvas.canvas->renderMode() == RenderMode::ScreenSpaceOverlay ? overlay : scene;
        ctx.list = list;
        ctx.mapping = &canvas.mapping;
        ctx.localToWorld = e.world;
        ctx.groupAlpha = e.alpha;
        // Unmasked entries hold limits of 1e9, so any edge within 1e8 means a mask was applied.
        const bool clipped = e.clip.x > -1e8f || e.clip.y > -1e8f || e.clip.z < 1e8f || e.clip.w < 1e8f;
        if (clipped && (e.clip.z <= e.clip.x || e.clip.w <= e.clip.y))
            continue; // masked to nothing
        if (e.graphic)
        {
            // Whole world-space canvases behind the camera are skipped.
            if (canvas.mapping.projected && canvas.mapping.WorldToScreen(glm::vec3(e.world[3])).z <= 0)
                continue;
            // The last argument intersects the rectangle with the clip already on the list instead
            // of replacing it.
            if (clipped)
                list->PushClipRect(ImVec2(e.clip.x, e.clip.y), ImVec2(e.clip.z, e.clip.w), true);
            e.graphic->Render(ctx);
            if (clipped)
                list->PopClipRect();
            continue;
        }
        // The focused field's caret blinks after its text.
        if (std::fmod(time, 1.0) > 0.5)
            continue;
        // Reached during the first half of each second: time 3.2 leaves 0.2 and draws the caret,
        // 3.7 leaves 0.7 and does not.
        Text* text = e.field->textComponent();
        const glm::vec2 end = text->EndOfTextPoint();
        const float height = static_cast<float>(text->fontSize());
        const glm::vec2 a = ctx.ToImGui(end), b = ctx.ToImGui(end + glm::vec2(0, height));
        Color c = text->color();
        // The caret is drawn here and not by a graphic's Render, so the group alpha is applied by
        // hand.
        c.a *= e.alpha;
        list->AddLine(ImVec2(a.x + 1, a.y), ImVec2(b.x + 1, b.y), PackColor(c),
                      std::max(1.0f, ctx.PixelScale()));
    }
}

// A frame round the control a controller selected, over everything else.
void UISystem::DrawSelectionFrame(ImDrawList* overlay)
{
    EventSystem* events = world().FindSystem<EventSystem>();
    Selectable* selected = events ? events->navigator().selected() : nullptr;
    const RectTransform* rect = selected ? selected->GetComponent<RectTransform>() : nullptr;
    if (!rect || !selected->isActiveAndEnabled())
        return;
    const Rect& r = rect->rect();
    // The corners go round the rectangle in order, so the closed line forms a frame and does not
    // cross itself.
    const glm::vec2 local[4] = {r.min(), {r.x, r.y + r.height}, r.max(), {r.x + r.width, r.y}};
    const float height = screenSize().y;
    ImVec2 points[4];
    for (int i = 0; i < 4; ++i)
    {
        // One corner that cannot be projected drops the whole frame, as there would be no complete
        // outline to draw.
        const std::optional<glm::vec2> at = LocalToScreen(*rect, local[i]);
        if (!at)
            return;
        points[i] = ImVec2(at->x, height - at->y);
    }
    overlay->AddPolyline(points, 4, PackColor(kSelectionFrameColor), ImDrawFlags_Closed,
                         kSelectionFrameWidth);
}

ImDrawData* UISystem::BuildFrame(float dt)
{
    // Called for its exception: an unbound system stops here, before any ImGui state is touched.
    world();
    EnsureContext();
    ImGuiIO& io = ImGui::GetIO();
    const glm::vec2 screen = screenSize();
    io.DisplaySize = ImVec2(screen.x, screen.y);
    // ImGui needs a positive time step, so a zero or negative dt becomes 1/60 s. m_Time advances
    // by the same value and the caret goes on blinking.
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    // The usual ImGui order: the backend prepares its side first, then ImGui::NewFrame reads the
    // io state.
    if (m_Backend)
        m_Backend->NewFrame();
    ImGui::NewFrame();
    m_Time += io.DeltaTime;
    // Input goes in before the layout, so text typed now is measured and drawn in this same frame.
    FeedWindowInput();
    Layout();
    // Scene canvases go to the background list, overlays to the foreground one: ImGui renders
    // them in that order, and DrawLayer can hand either over alone.
    DrawEntries(ImGui::GetBackgroundDrawList(), ImGui::GetForegroundDrawList(), m_Time);
    DrawSelectionFrame(ImGui::GetForegroundDrawList());
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    m_Stats.vertices = data ? data->TotalVtxCount : 0;
    m_Stats.drawCalls = CountDrawCalls(data);
    return data;
}

ImGuiContext* UISystem::MakeContextCurrent()
{
    EnsureContext();
    return m_Context;
}

void UISystem::EnsureFrameBuilt()
{
    const int64_t frame = world().clock().frameCount;
    if (m_BuiltFrame == frame)
        return;
    BuildFrame(world().clock().unscaledDeltaTime);
    m_BuiltFrame = frame;
    // A newly built frame may have each of its layers drawn once more.
    m_LayerDrawn[0] = m_LayerDrawn[1] = false;
}

std::optional<float> UISystem::cameraPlaneDistance()
{
    EnsureFrameBuilt();
    std::optional<float> nearest;
    // Distances of 10 and 4 give 4; with no drawable camera canvas the result stays empty.
    for (const CanvasEntry& e : m_Canvases)
        if (e.drawable && e.mapping.projected && e.canvas->renderMode() == RenderMode::ScreenSpaceCamera)
            nearest = std::min(nearest.value_or(e.canvas->planeDistance()), e.canvas->planeDistance());
    return nearest;
}

void UISystem::DrawLayer(Layer layer, float framebufferScale)
{
    EnsureFrameBuilt();
    const int index = layer == Layer::Scene ? 0 : 1;
    // A repeated request for a layer within one frame does nothing. Without a backend the layer is
    // not marked as drawn.
    if (m_LayerDrawn[index] || !m_Backend)
        return;
    m_LayerDrawn[index] = true;
    // The frame may have been built earlier, with another context made current since, and the
    // ImGui calls below read the current one.
    ImGui::SetCurrentContext(m_Context);
    ImDrawData* all = ImGui::GetDrawData();
    if (!all || !all->Valid)
        return;
    ImDrawList* wanted =
        layer == Layer::Scene ? ImGui::GetBackgroundDrawList() : ImGui::GetForegroundDrawList();
    // A shallow copy narrowed to a single list, leaving ImGui's own data whole for the other
    // layer. The counts must match that list, and CmdLists points at a local variable, so the copy
    // is valid only during this call.
    ImDrawData part = *all;
    part.CmdLists = &wanted;
    part.CmdListsCount = 1;
    part.TotalVtxCount = wanted->VtxBuffer.Size;
    part.TotalIdxCount = wanted->IdxBuffer.Size;
    part.FramebufferScale = ImVec2(framebufferScale, framebufferScale);
    if (part.TotalVtxCount > 0)
        m_Backend->Render(&part);
}

void UISystem::DrawFrame()
{
    // Scene first, so that overlays end up on top.
    DrawLayer(Layer::Scene);
    DrawLayer(Layer::Overlay);
}

void UISystem::OnDraw(World& w)
{
    m_World = &w;
    // When drawsFromRenderer() is true nothing is drawn here, and the layers are left to callers
    // of DrawLayer.
    if (!m_Backend)
        Layout(); // headless: sizes, notices and hit tests stay current; nothing to draw
    else if (!m_Backend->drawsFromRenderer())
        DrawFrame();
}
} // namespace Engine::UI
