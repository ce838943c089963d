// A camera-plane canvas drawn inside the camera's pass: particles nearer than its plane show
// over its shade (confetti on a result screen), particles beyond the plane stay under it.
#include "UiWindowSupport.h"
#include "render/Camera.h"
#include "render/ImageFile.h"
#include "render/ParticleSystem.h"
#include "render/backend/GlRenderer.h"
#include "render/backend/InstallRenderer.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/UISystem.h"
#include "ui/backend/ImGuiBackend.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
using namespace Engine;
using namespace Engine::UI;

// One still particle of `size` at `position`, lasting the whole test.
void StillParticle(World& world, glm::vec3 position, float size, const Color& color)
{
    ParticleSystem* ps = world.CreateGameObject("Particles").AddComponent<ParticleSystem>();
    // Stopping and clearing first leaves the particle set below as the one thing this system
    // shows.
    ps->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    Particle p;
    p.position = position;
    p.startColor = p.color = color;
    p.startSize = p.size = size;
    p.startLifetime = p.remainingLifetime = 100;
    ps->SetParticles({p});
}

TEST(UiCameraPlane, ParticlesInFrontOfThePlaneShowOverItsShade)
{
    struct Case
    {
        float planeDistance;
        // Whether each particle is expected to show over the shade; near is the red one at 5
        // units, far the green one at 20.
        bool nearShows, farShows;
    };
    // A plane at 10 lies between the two particles, so red alone is in front; at 30 both are in
    // front, and at 3 neither is.
    for (const Case c : {Case{10, true, false}, Case{30, true, true}, Case{3, false, false}})
    {
        SCOPED_TRACE(testing::Message() << "plane at " << c.planeDistance);
        World world;
        World::Scope scope(world);
        // Without a window there is nothing to read back, so the whole test is skipped, not
        // failed.
        if (!UiWindowTest::OpenWindow(world, 160, 120))
            GTEST_SKIP() << UiWindowTest::kNoWindow;
        ASSERT_TRUE(ImGuiBackend::Install(world));

        Camera* camera = world.CreateGameObject("Camera").AddComponent<Camera>();
        camera->SetIsMainCamera(true);
        camera->SetFieldOfView(60);
        camera->SetBackgroundColor(Color::black);
        // Red 5 units ahead, left of centre; green 20 ahead, right of centre; both about 40 px wide.
        StillParticle(world, {-1.5f, 0, 5}, 2, Color::red);
        // With a 60 degree view and 120 px of height, one unit at distance d covers about 104/d
        // px. Red is centred near 80 - 31 = 49 and green near 80 + 31 = 111, the columns sampled
        // below.
        StillParticle(world, {6, 0, 20}, 8, Color::green);

        GameObject& canvasObject = world.CreateGameObject("Result");
        Canvas* canvas = canvasObject.AddComponent<Canvas>();
        canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
        canvas->SetPlaneDistance(c.planeDistance);
        GameObject& shade = world.CreateGameObject("Shade", &canvasObject.transform());
        RectTransform* rt = shade.AddComponent<RectTransform>();
        rt->m_AnchorMin = {0, 0};
        rt->m_AnchorMax = {1, 1};
        shade.AddComponent<Image>()->SetColor(Color::FromBytes(20, 20, 120));

        world.RunFrames(2);
        const Render::Image frame = Render::FindRenderer(world)->ReadFrame();
        // Setting this variable to a file name keeps the picture for a look by eye; the checks do
        // not depend on it.
        if (const char* keep = std::getenv("VOSTREL_UI_PLANE_SCREENSHOT"))
            Render::WritePng(keep, frame);
        const uint8_t* nearPixel = frame.At(49, 60);
        const uint8_t* farPixel = frame.At(111, 60);
        // The shade has red 20 and blue 120, so strong red with blue under 80 can be the particle
        // but not the shade.
        EXPECT_EQ(nearPixel[0] > 180 && nearPixel[2] < 80, c.nearShows)
            << int(nearPixel[0]) << "," << int(nearPixel[1]) << "," << int(nearPixel[2]);
        EXPECT_EQ(farPixel[1] > 180 && farPixel[2] < 80, c.farShows)
            << int(farPixel[0]) << "," << int(farPixel[1]) << "," << int(farPixel[2]);
        // This corner is clear of both particles, so it shows the shade over the black background
        // in each case.
        const uint8_t* corner = frame.At(5, 5);
        EXPECT_NEAR(corner[2], 120, 4) << "the shade covers the view";
        // Each case has a world of its own, which is shut down before the next one opens its
        // window.
        world.Shutdown();
    }
}
} // namespace
