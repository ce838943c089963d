/*
 * Takes two snapshots in a row with the data folder set inside a temporary one, and checks that
 * the returned paths count up from 0 and lie one folder above it, and that the first is logged.
 */
#include "app/DataDirectory.h"
#include "camera/CameraSnapshot.h"
#include "core/Log.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

namespace
{
class CameraSnapshotTest : public Engine::Testing::WorldFixture
{
protected:
    void TearDown() override
    {
        // The data directory outlives the fixture, so it is cleared here; later tests would
        // otherwise inherit a path into this test's temporary folder.
        Engine::App::SetDataDirectory({});
        WorldFixture::TearDown();
    }
    Engine::Testing::TempDir m_Home;
};
} // namespace

TEST_F(CameraSnapshotTest, NumbersItsPicturesOneFolderAboveTheDataFolderAndSaysWhere)
{
    Engine::App::SetDataDirectory(m_Home.path() / "data");
    auto* snapshot =
        world().CreateGameObject("Camera").AddComponent<Vostrel::CameraControl::CameraSnapshot>();
    Engine::LogCapture log;
    const std::string first = snapshot->TakeSnapshot();
    const std::string second = snapshot->TakeSnapshot();
    EXPECT_EQ(first, Engine::App::DataDirectory().string() + "/../SavedScreen0.png");
    EXPECT_EQ(second, Engine::App::DataDirectory().string() + "/../SavedScreen1.png");
    EXPECT_TRUE(log.Contains("Saving screenie to " + first));
    EXPECT_EQ(snapshot->picCount(), 2);
}
