// Camera projections headless: the screen is the render system's configured size.
#include "render/Camera.h"
#include "render/RenderAssets.h"
#include "render/RenderSystem.h"
#include "support/WorldFixture.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine
{
namespace
{
// Checks, without drawing anything, that cameras turn world points into screen and viewport
// coordinates and back, and that the right camera counts as the main one. The tests get their
// cameras from one helper, which sets only projection and pose, or from a scene written as JSON.
// Settings left alone keep their defaults, so expected numbers rest on a 1280 by 720 screen and a
// 60 degree view. Several tests then change a live camera, its object or the screen size and
// expect the very next query to reflect it.
class CameraTest : public Testing::WorldFixture
{
protected:
    Camera& MakeCamera(bool orthographic, glm::vec3 position, glm::vec3 euler)
    {
        GameObject& go = world().CreateGameObject("Camera");
        go.transform().SetPosition(position);
        go.transform().SetEulerAngles(euler);
        Camera* c = go.AddComponent<Camera>();
        c->SetOrthographic(orthographic);
        return *c;
    }
    // Subtracting the part of v that runs along the ray leaves the perpendicular part, whose
    // length is the distance. This holds only for a unit direction, and points behind the origin
    // are measured against the extended line. With origin (0, 0, 0), direction (0, 0, 1) and p (3,
    // 4, 10), the dot product is 10, (3, 4, 0) remains and the result is 5.
    static float DistanceToRay(const Ray& ray, const glm::vec3& p)
    {
        glm::vec3 v = p - ray.origin;
        return glm::length(v - ray.direction * glm::dot(v, ray.direction));
    }
};

struct ProjectionCase
{
    const char* name;
    bool orthographic;
    glm::vec3 position;
    glm::vec3 euler;
};

// The unrotated cases alone would not show a wrong sign or a wrong order of rotation and
// translation, so others combine an offset with pitch, yaw and roll.
const ProjectionCase kCases[] = {
    {"perspective looking forward", false, {0, 0, 0}, {0, 0, 0}},
    {"perspective looking down at an angle", false, {5, 7, -11}, {28.3f, -24.4f, 0}},
    {"perspective rolled", false, {1, 2, 3}, {10, 120, 30}},
    {"orthographic looking forward", true, {0, 0, 0}, {0, 0, 0}},
    {"orthographic from above", true, {0, 20, 0}, {90, 0, 0}},
};

TEST_F(CameraTest, WorldToScreenAndScreenRaysAgreeForEveryProjection)
{
    // These are in the camera's own space with z from 4 to 12, so they lie in front of it whatever
    // its pose.
    const glm::vec3 points[] = {{0.5f, 0.3f, 8}, {-2, 1, 5}, {3, -1, 12}, {0, 0, 4}};
    for (const ProjectionCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Camera& camera = MakeCamera(c.orthographic, c.position, c.euler);
        for (glm::vec3 local : points)
        {
            glm::vec3 world = camera.transform().TransformPoint(local);
            glm::vec3 screen = camera.WorldToScreenPoint(world);
            EXPECT_NEAR(screen.z, local.z, 1e-3f); // depth is the distance in front of the camera
            Ray ray = camera.ScreenPointToRay(screen);
            EXPECT_LT(DistanceToRay(ray, world), 1e-3f);
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
            // A ray fixes only a line, but the screen point also carries depth in z, so here the
            // exact world point must come back.
            glm::vec3 back = camera.ScreenToWorldPoint(screen);
            EXPECT_LT(glm::distance(back, world), 1e-3f);
            glm::vec3 viewport = camera.WorldToViewportPoint(world);
            Ray viewportRay = camera.ViewportPointToRay(viewport);
            EXPECT_LT(DistanceToRay(viewportRay, world), 1e-3f);
        }
        Destroy(camera.gameObject());
        RunFrames(1);
    }
}

TEST_F(CameraTest, ScreenOriginIsBottomLeftAndRightIsPositiveX)
{
    Camera& camera = MakeCamera(false, {0, 0, 0}, {0, 0, 0});
    glm::vec3 centre = camera.WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(centre.x, 640.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 360.0f, 1e-3f);
    glm::vec3 rightUp = camera.WorldToViewportPoint({1, 1, 10});
    EXPECT_GT(rightUp.x, 0.5f);
    EXPECT_GT(rightUp.y, 0.5f);
    // The top edge of a 60 degree view at distance 10 is at height 10 tan 30.
    glm::vec3 top = camera.WorldToViewportPoint({0, 10 * std::tan(glm::radians(30.0f)), 10});
    EXPECT_NEAR(top.y, 1.0f, 1e-4f);
    // Screen (0, 0) is the lower-left corner, so its ray points down and to the left.
    Ray corner = camera.ScreenPointToRay(glm::vec2(0, 0));
    EXPECT_LT(corner.direction.x, 0);
    EXPECT_LT(corner.direction.y, 0);
    // Rays start on the near plane, not at the camera's position. This camera is unrotated at the
    // origin, so world z equals the distance in front of it.
    EXPECT_NEAR(corner.origin.z, camera.nearClipPlane(), 1e-4f);
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheViewHeightAndRaysAreParallel)
{
    Camera& camera = MakeCamera(true, {0, 0, 0}, {0, 0, 0});
    camera.SetOrthographicSize(4);
    float aspect = 1280.0f / 720.0f;
    EXPECT_NEAR(camera.aspect(), aspect, 1e-5f);
    // Half the height is 4 and half the width 4 * 1.78 = 7.11, so this point is the view's upper
    // right corner, viewport (1, 1).
    glm::vec3 corner = camera.WorldToViewportPoint({4 * aspect, 4, 50});
    EXPECT_NEAR(corner.x, 1.0f, 1e-4f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-4f);
    // The same viewport point far and near: distance does not shrink anything.
    EXPECT_NEAR(camera.WorldToViewportPoint({2, 1, 5}).x, camera.WorldToViewportPoint({2, 1, 500}).x, 1e-5f);
    // Two different pixels must give the same direction; the dot product of unit vectors reaches 1
    // only when they are parallel.
    Ray a = camera.ScreenPointToRay(glm::vec2(10, 10)), b = camera.ScreenPointToRay(glm::vec2(900, 600));
    EXPECT_NEAR(glm::dot(a.direction, b.direction), 1.0f, 1e-6f);
}

TEST_F(CameraTest, PixelSizeFollowsTheTargetTextureTheViewportRectAndTheHeadlessScreen)
{
    Camera& camera = MakeCamera(false, {0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(camera.pixelWidth(), 1280);
    // The camera already exists when the size changes, so it must read the screen size on demand
    // and not keep the one it was created with.
    Render::RenderSystem::Of(world()).SetHeadlessScreenSize({800, 600});
    EXPECT_EQ(camera.pixelWidth(), 800);
    EXPECT_NEAR(camera.WorldToScreenPoint({0, 0, 3}).y, 300.0f, 1e-3f);
    // With the right half of an 800 wide screen, the view's centre is at (0.5 + 0.5 / 2) * 800 =
    // 600: pixels count from the screen's left edge, not from the rect's.
    camera.m_ViewportRect = {0.5f, 0.0f, 0.5f, 1.0f};
    EXPECT_NEAR(camera.WorldToScreenPoint({0, 0, 3}).x, 600.0f, 1e-3f);
    camera.SetTargetTexture(std::make_shared<RenderTexture>(RenderTextureFormat{256, 128, 16, 1}));
    // Back to the full rect, so that the aspect is the texture's own, 256 / 128 = 2.
    camera.m_ViewportRect = {0, 0, 1, 1};
    EXPECT_EQ(camera.pixelHeight(), 128);
    EXPECT_NEAR(camera.aspect(), 2.0f, 1e-6f);
}

TEST_F(CameraTest, MainCameraIsTheEnabledTaggedOneElseTheFlaggedOne)
{
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& flagged = MakeCamera(false, {}, {});
    flagged.SetIsMainCamera(true);
    Camera& plain = MakeCamera(false, {}, {});
    EXPECT_EQ(Camera::main(), &flagged);
    // The tag outranks the flag: the other camera is still flagged and enabled, yet loses.
    plain.gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), &plain);
    plain.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &flagged);
    // An inactive object takes its camera out of the running just as disabling the component does,
    // so the list is empty although both cameras still exist.
    flagged.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_TRUE(Camera::allCameras().empty());
}

TEST_F(CameraTest, SceneCamerasReadTheirFieldsAndShareNamedRenderTextures)
{
    // A describes the texture \"View\" with its size, while B gives only the name and must end up
    // with the same object.
    WriteScene("Cams", R"({"objects": [
      {"name": "Main", "tag": "MainCamera", "components": [{"type": "Camera", "m_Orthographic": true,
        "m_OrthographicSize": 7, "m_BackgroundColor": "#336699"}]},
      {"name": "A", "components": [{"type": "Camera", "m_TargetTexture": {"renderTexture": "View", "width": 64, "height": 32}}]},
      {"name": "B", "components": [{"type": "Camera", "m_TargetTexture": "View"}]}]})");
    Load("Cams");
    Camera* main = Camera::main();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->orthographic());
    EXPECT_FLOAT_EQ(main->orthographicSize(), 7);
    EXPECT_EQ(main->backgroundColor(), Color::FromHex("#336699"));
    auto a = world().Find("A")->GetComponent<Camera>()->targetTexture();
    auto b = world().Find("B")->GetComponent<Camera>()->targetTexture();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->width(), 64);
    EXPECT_EQ(a->glTexture(), 0u); // nothing drawn headless
}
} // namespace
} // namespace Engine
