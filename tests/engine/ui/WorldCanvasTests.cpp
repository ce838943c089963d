/*
 * Checks canvases that stand in the world or on a camera's plane: where their widgets project,
 * where the pointer hits them and where the canvas itself is placed. The fixture gives the UI
 * system a camera through a callback and hangs a half-filled gauge on a small scaled canvas under
 * a movable parent. The tests then move or turn the parent, take the callback away or add a second
 * camera, and read the outcome through LocalToScreen, Raycast, Layout and the frame's vertex
 * count.
 */
#include "UiTestSupport.h"

#include "render/Camera.h"
#include "ui/Image.h"

#include <glm/gtc/quaternion.hpp>

namespace UiTest
{
namespace
{
// A camera 10 units behind the origin looking along +z, 800 x 600, 60 degrees high.
UICamera TestCamera()
{
    UICamera cam;
    cam.position = {0, 0, -10};
    cam.fieldOfView = 60;
    cam.screenSize = {800, 600};
    return cam;
}

class UiWorldCanvas : public UiFixture
{
protected:
    UICamera cam = TestCamera();
    GameObject* turret = nullptr;
    GameObject* gauge = nullptr;

    void SetUp() override
    {
        UiFixture::SetUp();
        // The callback copies cam each time it is asked, so a change a test makes to cam shows at
        // the next query.
        ui.SetCameraProvider([this] { return std::optional<UICamera>(cam); });
        turret = &world.CreateGameObject("Turret");
        GameObject& holder = world.CreateGameObject("AimCanvas", &turret->transform());
        // The gauge's centre sits one unit above the turret, which is why the expected points
        // below are the turret's position with 1 added to y.
        holder.transform().SetLocalPosition({0, 1, 0});
        holder.transform().SetLocalScale(glm::vec3(0.01f)); // 100 canvas units = 1 world unit
        Canvas* c = holder.AddComponent<Canvas>();
        c->SetRenderMode(RenderMode::WorldSpace);
        holder.GetComponent<RectTransform>()->m_SizeDelta = {200, 40};
        gauge = &Widget("Gauge", &holder, {0, 0}, {200, 40});
        Image* image = gauge->AddComponent<Image>();
        image->SetType(ImageType::Filled);
        image->SetFillAmount(0.5f);
    }

    // Needs the gauge in front of the camera: the optional is dereferenced unchecked, and it is
    // empty when the point lies behind.
    glm::vec2 GaugeCentreOnScreen() { return *ui.LocalToScreen(Rect(*gauge), {0, 0}); }
};

TEST_F(UiWorldCanvas, FollowsItsObjectThroughTheCamera)
{
    glm::vec2 centre = GaugeCentreOnScreen();
    glm::vec3 expected = cam.WorldToScreenPoint({0, 1, 0});
    EXPECT_NEAR(centre.x, expected.x, 1e-2f);
    EXPECT_NEAR(centre.y, expected.y, 1e-2f);
    EXPECT_NEAR(centre.x, 400, 1e-2f);
    // At depth 10 half the view is 10 * tan 30 = 5.77 units high, so one unit up lands near 300 +
    // 300 / 5.77 = 352; y grows upwards here.
    EXPECT_GT(centre.y, 300); // above the screen centre

    turret->transform().SetPosition({3, 0, 5});
    centre = GaugeCentreOnScreen();
    expected = cam.WorldToScreenPoint({3, 1, 5});
    EXPECT_NEAR(centre.x, expected.x, 1e-2f);
    EXPECT_NEAR(centre.y, expected.y, 1e-2f);
    EXPECT_GT(centre.x, 400);

    // It is hit where it shows, and not beside it.
    EXPECT_EQ(events.Raycast(centre), gauge);
    // 100 canvas units are 1 world unit, about 35 pixels at depth 15, so the 5 pixel steps fall
    // clearly on either side of the edge.
    const float halfWidthPx = glm::length(*ui.LocalToScreen(Rect(*gauge), {100, 0}) - centre);
    EXPECT_EQ(events.Raycast(centre + glm::vec2(halfWidthPx + 5, 0)), nullptr);
    EXPECT_EQ(events.Raycast(centre + glm::vec2(halfWidthPx - 5, 0)), gauge);
}

TEST_F(UiWorldCanvas, TurnsWithItsParentAndHidesBehindTheCamera)
{
    // Turned 90 degrees about y, the gauge is seen edge-on and covers almost no width.
    turret->transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    // The ends now lie at z -1 and +1 with x 0, so both project to x 400 and differ only in depth.
    const glm::vec2 left = *ui.LocalToScreen(Rect(*gauge), {-100, 0});
    const glm::vec2 right = *ui.LocalToScreen(Rect(*gauge), {100, 0});
    EXPECT_LT(std::abs(right.x - left.x), 2.0f);

    // glm's quaternion constructor takes w first, so this is the identity and the gauge faces as
    // it did at the start.
    turret->transform().SetRotation(glm::quat(1, 0, 0, 0));
    turret->transform().SetPosition({0, 0, -20}); // behind the camera
    EXPECT_FALSE(ui.LocalToScreen(Rect(*gauge), {0, 0}).has_value());
    EXPECT_EQ(events.Raycast({400, 330}), nullptr);
}

TEST_F(UiWorldCanvas, NotDrawnOrHitWithoutACamera)
{
    ui.SetCameraProvider(nullptr);
    EXPECT_FALSE(ui.LocalToScreen(Rect(*gauge), {0, 0}).has_value());
    ui.BuildFrame(1.0f / 60);
    EXPECT_EQ(ui.stats().vertices, 0);
}

TEST_F(UiWorldCanvas, CameraPlaneCanvasCoversTheViewAtItsDistance)
{
    GameObject& endScreen = world.CreateGameObject("EndScreen");
    Canvas* c = endScreen.AddComponent<Canvas>();
    c->SetRenderMode(RenderMode::ScreenSpaceCamera);
    c->SetPlaneDistance(32);
    GameObject& corner = Widget("Corner", &endScreen, {0, 0}, {10, 10});
    // Anchors and pivot share the top-right corner, so the widget's local origin is the canvas
    // corner itself.
    Rect(corner).m_AnchorMin = Rect(corner).m_AnchorMax = {1, 1};
    Rect(corner).m_Pivot = {1, 1};
    ui.Layout();
    // The canvas sits on the camera's axis at the plane distance, children in the world there.
    EXPECT_NEAR(endScreen.transform().position().z, -10 + 32, 1e-3f);
    const glm::vec3 world = corner.transform().TransformPoint({0, 0, 0});
    // The dot product gives depth along the view axis; the straight distance to this off-axis
    // corner would be about 44, not 32.
    EXPECT_NEAR(glm::dot(world - cam.position, glm::vec3(0, 0, 1)), 32, 1e-3f);
    // And its top-right corner is the screen's.
    const glm::vec2 top = *ui.LocalToScreen(Rect(corner), {0, 0});
    EXPECT_NEAR(top.x, 800, 0.05f);
    EXPECT_NEAR(top.y, 600, 0.05f);
}
TEST_F(UiWorldCanvas, ACanvasPointedAtACameraUsesThatCamera)
{
    GameObject& other = world.CreateGameObject("EndCamera");
    other.transform().SetPosition({100, 0, 0});
    Camera* camera = other.AddComponent<Camera>();
    GameObject& endScreen = world.CreateGameObject("EndScreen");
    Canvas* c = endScreen.AddComponent<Canvas>();
    c->SetRenderMode(RenderMode::ScreenSpaceCamera);
    c->SetPlaneDistance(32);
    c->SetWorldCamera(camera);
    ui.Layout();
    EXPECT_NEAR(endScreen.transform().position().x, 100, 1e-3f);
    EXPECT_NEAR(endScreen.transform().position().z, 32, 1e-3f);
    // With its own camera disabled the canvas falls back to the provider's, whose x is 0.
    camera->SetEnabled(false); // back to the world's camera
    ui.Layout();
    EXPECT_NEAR(endScreen.transform().position().x, 0, 1e-3f);
}
} // namespace
} // namespace UiTest
