// The showcase drawn for real (SDL offscreen driver, Mesa): screenshots hold the pixels
// lighting, shadows, the render-texture monitor and particles must produce.
#include "core/Log.h"
#include "render/Camera.h"
#include "render/ImageFile.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSystem.h"
#include "render/RenderAssets.h"
#include "render/RenderSystem.h"
#include "render/backend/GlRenderer.h"
#include "render/backend/InstallRenderer.h"
#include "scene/World.h"
#include "support/TempDir.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

namespace Engine
{
namespace
{
struct Rgb
{
    float r, g, b;
    float luminance() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }
};

class ShowcaseRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The renderer is installed between creating the world and loading the scene, so the scene
        // loads into a world that can already draw. Without a GL context the skip leaves SetUp
        // before the load, and the test body does not run.
        m_World = std::make_unique<World>(WorldOptions{{}, false});
        m_Scope = std::make_unique<World::Scope>(*m_World);
        Render::WindowOptions options;
        options.hidden = true;
        options.vsync = false;
        if (!Render::InstallRenderer(*m_World, options))
            GTEST_SKIP() << "no GL context (SDL offscreen driver unavailable)";
        m_World->LoadSceneNow("Showcase");
    }
    void TearDown() override
    {
        // The render scale is set through a free function and not on the world, so it is put back
        // here or a test that lowers it would affect the next one. The scope refers to the world
        // and therefore goes first.
        Render::SetRenderScale(1.0f);
        m_Scope.reset();
        m_World.reset();
    }

    void Hide(const char* name)
    {
        GameObject* go = m_World->Find(name);
        ASSERT_NE(go, nullptr) << name;
        go->SetActive(false);
    }
    Render::Image Capture(const std::string& name)
    {
        auto file = m_Temp.path() / (name + ".png");
        // This only asks for the screenshot; the Step below draws the frame that is saved, and the
        // file is read back right after it. Each capture therefore also advances the simulation by
        // 1/60 s.
        Render::CaptureScreenshot(file.string());
        m_World->Step(1.0f / 60.0f);
        return Render::ReadPng(file);
    }
    // Mean colour of a 5x5 patch around the screen point of a world position.
    Rgb At(const Render::Image& image, const glm::vec3& world)
    {
        glm::vec3 s = Camera::main()->WorldToScreenPoint(world);
        return AtScreen(image, glm::vec2(s));
    }
    Rgb AtScreen(const Render::Image& image, glm::vec2 screen)
    {
        // Screen points count y upwards from the bottom while image rows count down from the top,
        // so y is flipped: in a 720-row image, y = 700 becomes row 19.
        int cx = static_cast<int>(screen.x), cy = image.height - 1 - static_cast<int>(screen.y);
        Rgb sum{0, 0, 0};
        int n = 0;
        for (int y = cy - 2; y <= cy + 2; ++y)
            for (int x = cx - 2; x <= cx + 2; ++x)
            {
                // A pixel outside the image fails the test but is then skipped, so no memory
                // beyond the image is read.
                EXPECT_TRUE(x >= 0 && y >= 0 && x < image.width && y < image.height) << x << "," << y;
                if (x < 0 || y < 0 || x >= image.width || y >= image.height)
                    continue;
                const uint8_t* p = image.At(x, y);
                sum.r += p[0] / 255.0f, sum.g += p[1] / 255.0f, sum.b += p[2] / 255.0f;
                ++n;
            }
        // If the whole patch lies outside the image, n is 0; dividing by at least 1 then gives
        // black instead of a division by zero.
        return {sum.r / std::max(n, 1), sum.g / std::max(n, 1), sum.b / std::max(n, 1)};
    }

    Testing::TempDir m_Temp;
    std::unique_ptr<World> m_World;
    std::unique_ptr<World::Scope> m_Scope;
};

// At a lower render scale the same things stand in the same places of a full-size frame.
TEST_F(ShowcaseRender, LitFacesShadowsAndTheMonitorHoldTheirColours)
{
    // These objects change from frame to frame and could drift into the sampled patches or shade
    // them, so they are switched off first.
    for (const char* moving : {"OrbitPivot", "Fountain", "Burst"})
        Hide(moving);
    for (float scale : {1.0f, 0.5f})
    {
        SCOPED_TRACE(scale);
        Render::SetRenderScale(scale);
        m_World->RunFrames(3);
        Render::Image image = Capture("showcase");
        // The saved image keeps the full size at half render scale too, so the same world points
        // can be sampled in both passes.
        ASSERT_EQ(image.width, 1280);
        ASSERT_EQ(image.height, 720);

        // The box's face towards the sun against the face turned away from it.
        Rgb front = At(image, {0, 0.75f, -0.76f});
        Rgb side = At(image, {0.76f, 0.75f, 0});
        EXPECT_GT(front.luminance(), side.luminance() + 0.15f);
        // Orange crate: red well above blue on the lit face.
        EXPECT_GT(front.r, front.b + 0.3f);

        // Ground under the box's shadow against open ground.
        Rgb shadowed = At(image, {1.18f, 0, 0.96f});
        Rgb open = At(image, {2, 0, -4});
        EXPECT_GT(open.luminance(), shadowed.luminance() + 0.15f);

        // The monitor's upper part shows the security camera's background (0.1, 0.6, 0.3), unlit.
        Rgb screen = At(image, {0, 2.6f + 0.8f, 5.5f});
        // Being unlit, the screen shows the background colour itself, so it can be compared with
        // fixed values, where the lit faces above are only compared with each other.
        EXPECT_NEAR(screen.r, 0.1f, 0.05f);
        EXPECT_NEAR(screen.g, 0.6f, 0.05f);
        EXPECT_NEAR(screen.b, 0.3f, 0.05f);
        // The sky of the main camera around it is its own background, not the monitor's.
        Rgb sky = AtScreen(image, {20, 700});
        // The sample at (20, 700) is close to the top left corner of the frame.
        EXPECT_NEAR(sky.b, 0.88f, 0.05f);
    }
}

TEST_F(ShowcaseRender, AParticleBurstChangesThePixelsAroundItsEmitter)
{
    for (const char* moving : {"OrbitPivot", "Fountain"})
        Hide(moving);
    auto* burst = m_World->Find("Burst")->GetComponent<ParticleSystem>();
    // Clearing first makes the earlier picture free of this system's particles, so the difference
    // between the two captures comes from the Emit below.
    burst->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    m_World->RunFrames(2);
    Render::Image before = Capture("before");
    // The system has a generator of its own; seeding it before Emit makes the 150 particles the
    // same on each run. Low speeds and large sizes keep them packed around the emitter.
    burst->random().Seed(7);
    burst->m_StartSpeed = MinMaxFloat(0.5f, 1.0f);
    burst->m_StartSize = MinMaxFloat(0.5f, 0.6f);
    burst->m_ShapeRadius = 0.6f;
    burst->Emit(150);
    Render::Image after = Capture("after");

    glm::vec2 centre(Camera::main()->WorldToScreenPoint(burst->transform().position()));
    int changed = 0, total = 0;
    for (int y = -40; y <= 40; ++y)
        for (int x = -40; x <= 40; ++x)
        {
            // The window is 81 by 81 pixels, 6561 in all, so more than 656 must change. Pixels are
            // read without a bounds check, so the emitter has to project at least 40 pixels inside
            // the frame.
            int px = static_cast<int>(centre.x) + x, py = before.height - 1 - static_cast<int>(centre.y) + y;
            const uint8_t* a = before.At(px, py);
            const uint8_t* b = after.At(px, py);
            ++total;
            // The three channel differences are added up, and a sum of 30 or less does not count
            // as a change.
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30)
                ++changed;
        }
    EXPECT_GT(changed, total / 10) << changed << " of " << total << " pixels changed";
}

TEST_F(ShowcaseRender, TheRenderTextureHasAGlTextureForWidgetsAndExitScreenshotIsWritten)
{
    m_World->RunFrames(2);
    Camera* security = m_World->Find("Security Camera")->GetComponent<Camera>();
    ASSERT_NE(security->targetTexture(), nullptr);
    EXPECT_NE(security->targetTexture()->glTexture(), 0u);
    EXPECT_EQ(security->targetTexture()->samples(), 4);

    // Widgets can ask for a preview texture before any camera has drawn into it, and for images.
    auto preview = std::make_shared<RenderTexture>(RenderTextureFormat{300, 200, 16, 2});
    Render::GlRenderer* renderer = Render::FindRenderer(*m_World);
    // Asking for the texture creates it on demand. The next line shows that the render texture
    // then reports that same name and that a second request does not make another.
    EXPECT_NE(renderer->GlTexture(preview.get()), 0u);
    EXPECT_EQ(preview->glTexture(), renderer->GlTexture(preview.get()));
    EXPECT_NE(Render::GlTextureForImage(*m_World, "images/Checker"), 0u);
    {
        LogCapture capture;
        EXPECT_EQ(Render::GlTextureForImage(*m_World, "images/NoSuchImage"), 0u);
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "NoSuchImage"));
    }

    // The test does not create the "exit" folder, so writing the screenshot has to.
    auto file = m_Temp.path() / "exit" / "last.png";
    Render::RenderSystem::Of(*m_World).SetExitScreenshot(file);
    // The exit screenshot is written during Shutdown, so it can be read as soon as this returns.
    m_World->Shutdown();
    Render::Image last = Render::ReadPng(file);
    EXPECT_EQ(last.width, 1280);
    EXPECT_EQ(last.height, 720);
}
TEST_F(ShowcaseRender, AResizedWindowDrawsAndProjectsAtItsNewSize)
{
    Render::Window* window = Render::FindWindow(*m_World);
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window->NativeWindow(), 640, 360);
    // One frame has to pass before the new window size reaches the drawable size and the camera.
    m_World->RunFrames(1);
    ASSERT_EQ(window->drawableSize(), glm::ivec2(640, 360));
    EXPECT_EQ(Camera::main()->pixelWidth(), 640);
    Render::Image image = Capture("small");
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 360);
    // Still the crate's lit face where the camera says it is.
    Rgb front = At(image, {0, 0.75f, -0.76f});
    // The patch is found through the camera's projection and the smaller image's height, so this
    // fails if the two disagree about the size.
    EXPECT_GT(front.r, front.b + 0.3f);
}

TEST_F(ShowcaseRender, TheTextureQualityLimitSkipsMipLevels)
{
    // A 64x64 checker on the monitor's screen instead of the render texture.
    std::vector<uint8_t> pixels(64 * 64 * 4);
    // Squares are 8 pixels wide, and an odd sum of column and row is white. Pixel 8 is column 1,
    // row 0, so 255; pixel 520 is column 1, row 1, so 0. Alpha takes the same value as the
    // colours.
    for (int i = 0; i < 64 * 64; ++i)
        for (int c = 0; c < 4; ++c)
            pixels[i * 4 + c] = ((i % 64) / 8 + (i / 64) / 8) % 2 ? 255 : 0;
    auto checker = std::make_shared<Texture2D>(64, 64, pixels);
    auto* screen = m_World->Find("Monitor/Screen")->GetComponent<MeshRenderer>();
    screen->material().SetMainTexture(checker);
    // Reads the level back from GL itself. It leaves the checker bound to GL_TEXTURE_2D.
    auto baseLevel = [&]
    {
        GLint level = -1;
        glBindTexture(GL_TEXTURE_2D, checker->glTexture());
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, &level);
        return level;
    };
    // The texture gets its GL name only once a frame has drawn it.
    m_World->RunFrames(1);
    ASSERT_NE(checker->glTexture(), 0u);
    EXPECT_EQ(baseLevel(), 0);
    // The limit reaches a texture that is already uploaded on the next frame. Starting at level 2
    // means sampling from 16x16 instead of 64x64.
    Render::SetTextureQuality(2);
    m_World->RunFrames(1);
    EXPECT_EQ(baseLevel(), 2);
    // The limit is global and TearDown does not restore it, so the test sets it back itself.
    Render::SetTextureQuality(0);
    m_World->RunFrames(1);
    EXPECT_EQ(baseLevel(), 0);
}
} // namespace
} // namespace Engine
