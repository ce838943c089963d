/*
 * Checks what Runtime::Install adds to a world with and without a display. The fixture loads a
 * scene with a single camera, and each test then installs onto that world and runs a few frames.
 * Install returns true only when it has opened a display, so the headless test expects false and
 * the display test skips on it.
 */
#include "app/Memory.h"
#include "audio/AudioSystem.h"
#include "input/InputSystem.h"
#include "render/RenderSystem.h"
#include "runtime/Runtime.h"
#include "support/WorldFixture.h"
#include "ui/UISystem.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace
{
class RuntimeInstall : public Engine::Testing::WorldFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first, as it prepares the world and content folder that the next
        // two calls use.
        WorldFixture::SetUp();
        WriteScene("Empty", R"({"objects": [{"name": "Main Camera", "tag": "MainCamera",
            "components": [{"type": "Camera", "m_BackgroundColor": [0, 0.5, 0, 1]}]}]})");
        Load("Empty");
    }
};
} // namespace

TEST_F(RuntimeInstall, HeadlessGetsInputSoundAndWidgetsButNoWindow)
{
    Runtime::Options options;
    EXPECT_FALSE(Runtime::Install(world(), options));
    EXPECT_NE(world().FindSystem<InputSystem>(), nullptr);
    EXPECT_NE(world().FindSystem<AudioSystem>(), nullptr);
    EXPECT_NE(world().FindSystem<UI::UISystem>(), nullptr);
    EXPECT_FALSE(Render::RenderSystem::Of(world()).hasDisplay());
    RunFrames(3);
}

TEST_F(RuntimeInstall, DisplayOpensAWindowDrawsAndWritesTheExitScreenshot)
{
    Runtime::Options options;
    options.display = true;
    options.width = 320;
    options.height = 240;
    options.vsync = false;
    options.exitScreenshot = content().path() / "exit.png";
    if (!Runtime::Install(world(), options))
        GTEST_SKIP() << "no GL context on this machine (SDL offscreen driver)";
    EXPECT_TRUE(Render::RenderSystem::Of(world()).hasDisplay());
    EXPECT_EQ(Render::RenderSystem::Of(world()).screenSize(), glm::ivec2(320, 240));
    EXPECT_GT(App::GraphicsMemoryMB(), 0) << "the renderer reports its memory, or the shared system memory";
    RunFrames(3);
    // The exit screenshot is written on shutdown, so the file can be checked only after this call.
    world().Shutdown();
    EXPECT_TRUE(std::filesystem::exists(options.exitScreenshot));
    EXPECT_GT(std::filesystem::file_size(options.exitScreenshot), 100u);
}
