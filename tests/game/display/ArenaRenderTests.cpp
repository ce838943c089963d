// Each theme's arena drawn with four tanks: the ground holds its theme's colour, the followed
// tank sits at the centre in its player's colour, a hit flashes its outline red and an
// explosion lights up the ground around it.
#include "camera/CameraFollow.h"
#include "core/Random.h"
#include "explosions/ExplosionManager.h"
#include "game/support/HostMatch.h"
#include "match/GameManager.h"
#include "networking/NetworkPlayer.h"
#include "render/Camera.h"
#include "render/ImageFile.h"
#include "render/RenderSystem.h"
#include "render/backend/InstallRenderer.h"
#include "support/TempDir.h"
#include "tank/TankDisplay.h"
#include "tank/TankManager.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace Vostrel;

namespace
{
// Channels run from 0 to 1. The luminance weights add up to 1, so black gives 0 and white gives 1,
// with green counting for most.
struct Rgb
{
    float r, g, b;
    float luminance() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }
};

Rgb Pixel(const Engine::Render::Image& image, int x, int y)
{
    const uint8_t* p = image.At(x, y);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

struct ArenaCase
{
    const char* scene;
    const char* theme;
    std::function<bool(const Rgb&)> isGround;
};

// GoogleTest finds this by argument lookup and prints the scene name in its messages; without it a
// case would show up as raw bytes.
void PrintTo(const ArenaCase& c, std::ostream* os)
{
    *os << c.scene;
}

// Measures the gap between the strongest and weakest channel. Orange (1, 0.5, 0) has a gap of 1
// and passes, while any grey has a gap of 0 and fails.
bool Vivid(const Engine::Color& c)
{
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 0.5f;
}

class ArenaRender : public ::testing::TestWithParam<ArenaCase>
{
protected:
    void SetUp() override
    {
        Engine::Random::Seed(20261224); // the same fight, particles and colours every run
        bool drawn = false;
        // The callback installs a hidden renderer while the host is being built, and reports
        // through the captured flag, which is why the flag is declared first and read only
        // afterwards. Without a renderer the test is skipped before a match is started.
        m_Host = std::make_unique<VostrelTest::HostMatch>(std::filesystem::path(),
                                                          [&](Engine::World& world)
                                                          {
                                                              Engine::Render::WindowOptions options;
                                                              options.hidden = true;
                                                              options.vsync = false;
                                                              drawn = Engine::Render::InstallRenderer(
                                                                  world, options);
                                                          });
        if (!drawn)
            GTEST_SKIP() << "no GL context (SDL offscreen driver unavailable)";
        m_Host->StartLobby({"Ann", "Bea", "Cid", "Dee"}, "ffa");
        // Black, white and grey have no hue to find; the players pick other colours in the lobby.
        for (auto* player : m_Host->Players())
            for (int tries = 0; tries < 9 && !Vivid(player->color()); ++tries)
                player->CmdColorChange();
        // By now each player has asked for at most nine colour changes, stopping at the first
        // vivid one.
        m_Host->StartMatch(GetParam().scene);
        ASSERT_TRUE(m_Host->RunUntil([&] { return m_Host->Match().state() == GameState::Playing; }));
        m_Host->RunFor(1.5f); // the camera glides onto its tank
        ASSERT_TRUE(CameraControl::CameraFollow::s_InstanceExists());
        Engine::Transform* followed = CameraControl::CameraFollow::s_Instance()->followed();
        ASSERT_NE(followed, nullptr);
        // The tests work on whichever tank the camera follows, so that it can be expected near the
        // middle of the picture.
        m_Tank = followed->gameObject().GetComponent<TankControllers::TankManager>();
        ASSERT_NE(m_Tank, nullptr);
    }

    // The screenshot is requested first and written by the frame that follows, so the file can be
    // read only after RunFrames. Each capture therefore also moves the match on by one frame.
    Engine::Render::Image Capture(const std::string& name)
    {
        auto file = m_Temp.path() / (name + ".png");
        Engine::Render::CaptureScreenshot(file.string());
        m_Host->RunFrames(1);
        return Engine::Render::ReadPng(file);
    }
    // Screen points count y from the bottom and image rows from the top, so y is flipped: in an
    // image 720 high, y = 0 becomes row 719.
    glm::ivec2 ScreenOf(const glm::vec3& world, const Engine::Render::Image& image)
    {
        glm::vec3 s = Engine::Camera::main()->WorldToScreenPoint(world);
        return {static_cast<int>(s.x), image.height - 1 - static_cast<int>(s.y)};
    }
    // Pixels in a square around `centre` that pass the test.
    int Count(const Engine::Render::Image& image, glm::ivec2 centre, int half,
              const std::function<bool(const Rgb&)>& test)
    {
        int n = 0;
        // The square is clipped to the image, so a centre near the edge or an oversized half is
        // fine; the ground check relies on this to scan the whole frame.
        for (int y = std::max(0, centre.y - half); y <= std::min(image.height - 1, centre.y + half); ++y)
            for (int x = std::max(0, centre.x - half); x <= std::min(image.width - 1, centre.x + half); ++x)
                n += test(Pixel(image, x, y)) ? 1 : 0;
        return n;
    }
    // Unlike Count this does not clip, so the whole square must lie inside the image. A half of 12
    // averages 25 by 25, or 625 pixels.
    float MeanLuminance(const Engine::Render::Image& image, glm::ivec2 centre, int half)
    {
        float sum = 0;
        int n = 0;
        for (int y = centre.y - half; y <= centre.y + half; ++y)
            for (int x = centre.x - half; x <= centre.x + half; ++x)
            {
                sum += Pixel(image, x, y).luminance();
                ++n;
            }
        return sum / static_cast<float>(n);
    }

    std::unique_ptr<VostrelTest::HostMatch> m_Host;
    // Borrowed from the host's world, so it is valid only as long as m_Host lives.
    TankControllers::TankManager* m_Tank = nullptr;
    Engine::Testing::TempDir m_Temp;
};

// Same hue as the player's colour, whatever the light does to its brightness.
bool SameHue(const Rgb& p, const Engine::Color& c)
{
    // Each channel is divided by its colour's sum, which cancels brightness: (0.8, 0.2, 0.2) and
    // (0.4, 0.1, 0.1) both become about (0.67, 0.17, 0.17). The squared distance between the two
    // results must stay below 0.004. Pixels with a sum under 0.25 are turned away first, being too
    // dark to show a hue, and this also keeps a black pixel from dividing by zero.
    const float ps = p.r + p.g + p.b, cs = c.r + c.g + c.b;
    if (ps < 0.25f)
        return false;
    const float dr = p.r / ps - c.r / cs, dg = p.g / ps - c.g / cs, db = p.b / ps - c.b / cs;
    return dr * dr + dg * dg + db * db < 0.004f;
}
} // namespace

TEST_P(ArenaRender, GroundTankColourOutlineFlashAndExplosionShowOnScreen)
{
    Engine::Render::Image frame = Capture("frame");
    // The square sizes and pixel counts below are fixed numbers, so they hold only for a frame of
    // known width.
    ASSERT_EQ(frame.width, 1280);
    const int all = frame.width * frame.height;
    // With the full width as half size the clipped square covers every pixel of the frame.
    const int ground = Count(frame, {frame.width / 2, frame.height / 2}, frame.width, GetParam().isGround);
    EXPECT_GT(ground, all / 2) << GetParam().theme << " ground over most of the frame";

    // Aims 0.8 above the tank's origin, at its body and not at the ground under it.
    const glm::ivec2 tankAt = ScreenOf(m_Tank->transform().position() + glm::vec3(0, 0.8f, 0), frame);
    // A tenth of the width allows 128 pixels to either side.
    EXPECT_NEAR(tankAt.x, frame.width / 2, frame.width / 10) << "the followed tank is near the centre";
    EXPECT_NEAR(tankAt.y, frame.height / 2, frame.height / 8);
    const Engine::Color colour = m_Tank->playerColor();
    EXPECT_GT(Count(frame, tankAt, 40, [&](const Rgb& p) { return SameHue(p, colour); }), 150)
        << "the player's colour where the tank is";

    auto red = [](const Rgb& p) { return p.r > 0.6f && p.g < 0.25f && p.b < 0.25f; };
    // The player's colour may itself be red, so the flash is judged by how many red pixels it adds
    // and not by the total.
    const int redBefore = Count(frame, tankAt, 50, red);
    m_Tank->display()->StartDamageFlash();
    m_Host->RunFrames(1);
    Engine::Render::Image flashing = Capture("flash");
    EXPECT_GT(Count(flashing, tankAt, 50, red), redBefore + 100) << "a thick red outline around the hit tank";

    // A blast on open ground to the tank's side.
    const glm::vec3 blast = m_Tank->transform().position() + glm::vec3(-5, 0, 0);
    // Gives the flash time to end, so that its red does not count in the dark reference picture.
    m_Host->RunFor(0.3f);
    Engine::Render::Image before = Capture("before");
    // Worked out once and used for all the blast pictures, so the same patch of ground is compared
    // each time.
    const glm::ivec2 blastAt = ScreenOf(blast, before);
    const float dark = MeanLuminance(before, blastAt, 12);
    ASSERT_TRUE(Explosions::ExplosionManager::s_InstanceExists());
    Explosions::ExplosionManager::s_Instance()->RpcVisualExplosion(blast, {0, 1, 0},
                                                                   Explosions::ExplosionClass::Large);
    // Each capture runs one frame, so these are three frames in a row, and each must be brighter
    // than the reference by 0.03.
    for (int frame = 1; frame <= 3; ++frame)
        EXPECT_GT(MeanLuminance(Capture("blast" + std::to_string(frame)), blastAt, 12), dark + 0.03f)
            << "the explosion brightens the ground around it, frame " << frame;
}

// Runs the test once per arena. The last argument names each run after its scene, so scene names
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Themes, ArenaRender,
                         ::testing::Values(ArenaCase{"Dunes", "desert",
                                                     [](const Rgb& p) {
                                                         // Sand falls from red over green to blue: (0.8, 0.6,
                                                         // 0.4) passes because 0.4 is below 0.64, while a
                                                         // grey fails as its red does not exceed its green.
                                                         return p.r > 0.45f && p.r > p.g && p.g > p.b &&
                                                                p.b < 0.8f * p.r;
                                                     }},
                                           ArenaCase{"Glacier", "snow",
                                                     [](const Rgb& p) {
                                                         // Snow is bright in all channels and not warm: (0.8,
                                                         // 0.85, 0.9) passes, while (0.9, 0.85, 0.8) fails
                                                         // because blue lies more than 0.02 below red.
                                                         return p.r > 0.6f && p.g > 0.6f && p.b > 0.65f &&
                                                                p.b >= p.r - 0.02f;
                                                     }}),
                         [](const auto& info) { return std::string(info.param.scene); });
