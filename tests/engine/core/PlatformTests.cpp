#include "core/Platform.h"

#include <gtest/gtest.h>

// The game's "inside the editor" checks (no on-screen pad, a quit button shown) mean "desktop
// build" here; --mobile makes the desktop build behave as a device.
TEST(Platform, DesktopBuildAnswersAsTheEditorUnlessMobile)
{
    EXPECT_TRUE(Engine::Platform::RunningInEditor());
    EXPECT_FALSE(Engine::Platform::IsMobile());
    Engine::Platform::SetMobile(true);
    EXPECT_FALSE(Engine::Platform::RunningInEditor());
    EXPECT_TRUE(Engine::Platform::IsMobile());
    Engine::Platform::SetMobile(false);
    EXPECT_TRUE(Engine::Platform::RunningInEditor());
}
