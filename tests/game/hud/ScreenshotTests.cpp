// The in-game UI drawn in a real GL window (SDL's offscreen driver) over the game's own arena,
// at the reference size and at a smaller one it scales to. Skipped where no GL window opens.
#include "data/PlayerDataManager.h"
#include "data/TankDecorationLibrary.h"
#include "game/support/HostMatch.h"
#include "input/InputSystem.h"
#include "match/GameManager.h"
#include "match/rules/FreeForAll.h"
#include "render/Camera.h"
#include "render/ImageFile.h"
#include "render/Material.h"
#include "render/RenderSystem.h"
#include "runtime/Runtime.h"
#include "singleplayer/Crate.h"
#include "singleplayer/rules/ShootingRangeRulesProcessor.h"
#include "singleplayer/rules/SinglePlayerRulesProcessor.h"
#include "support/TempDir.h"
#include "tank/TankHealth.h"
#include "tank/TankManager.h"
#include "tank/TankTouchInput.h"
#include "ui/Canvas.h"
#include "ui/HUDController.h"
#include "ui/Image.h"
#include "ui/InGameOptionsMenu.h"
#include "ui/LeaderboardUI.h"
#include "ui/LeaderboardUIElement.h"
#include "ui/MultiplayerEndGameModal.h"
#include "ui/RectTransform.h"
#include "ui/ShootingRangeEndGameModal.h"
#include "ui/SinglePlayerCompleteModal.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using VostrelTest::HostMatch;

namespace
{
// Channels run from 0 to 1, as in the colours they are compared with; alpha is not kept.
struct Rgb
{
    float r = 0, g = 0, b = 0;
};

::testing::AssertionResult Near(const Rgb& got, const Engine::Color& want, float tolerance)
{
    // The tolerance applies to each channel alone, not to their sum. With 0.06, a pixel that is
    // 0.05 off in all three channels passes, while one that is 0.07 off in red alone fails.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << got.r << ", " << got.g << ", " << got.b << ") against (" << want.r << ", "
           << want.g << ", " << want.b << ")";
}

// The parameter is the window size, so each test runs once for every size listed at the end of the
// file.
class UiScreens : public ::testing::TestWithParam<glm::ivec2>
{
protected:
    void SetUp() override
    {
        Engine::Runtime::Options options;
        options.display = true;
        options.vsync = false;
        options.width = GetParam().x;
        options.height = GetParam().y;
        // The window has to open before a match is worth starting. GTEST_SKIP leaves SetUp at once
        // and the test body does not run.
        if (!Engine::Runtime::Install(m_Host.world(), options))
            GTEST_SKIP() << "no GL window here (run with SDL_VIDEODRIVER=offscreen)";
        // The window opened after the world started; the input system is told its size.
        m_Host.world().System<Engine::InputSystem>().InjectScreen(options.width, options.height, 0);
        m_Host.StartLobby({"Ann", "Bea", "Cid", "Dan"}, "ffa");
        m_Host.StartMatch("Dunes");
        ASSERT_TRUE(m_Host.RunUntil([&] { return m_Host.Match().state() == GameState::Playing; }));
        // Starts at 1 because tank 0, whose health the HUD test changes, keeps its touch input.
        for (int p = 1; p < 4; ++p)
            m_Host.Tank(p).GetComponent<TankControllers::TankTouchInput>()->SetEnabled(false);
    }

    Engine::Render::Image Capture(const std::string& name)
    {
        auto file = m_Temp.path() / (name + ".png");
        // This only asks for the picture; the next frame writes it, so the frame has to run before
        // the file is read.
        Engine::Render::CaptureScreenshot(file.string());
        m_Host.RunFrames(1);
        Engine::Render::Image image = Engine::Render::ReadPng(file);
        EXPECT_EQ(image.width, GetParam().x);
        EXPECT_EQ(image.height, GetParam().y);
        return image;
    }
    // The screen point at fractions (fx, fy) of a widget's rectangle, through its canvas.
    static glm::vec2 ScreenPoint(const Engine::Component& widget, float fx = 0.5f, float fy = 0.5f)
    {
        auto* rect = widget.GetComponent<Engine::UI::RectTransform>();
        auto c = rect->GetWorldCorners();
        // Corner 0 is the origin, corner 3 gives the direction of fx and corner 1 that of fy. So
        // (0.5, 0.5) is the centre and (0.04, 0.96) lies close to the top left corner, whatever
        // the widget's size on screen.
        glm::vec3 p = c[0] + (c[3] - c[0]) * fx + (c[1] - c[0]) * fy;
        Engine::UI::Canvas* canvas = rect->canvas()->rootCanvas();
        // The corners on an overlay canvas are already screen pixels. In the other modes they lie
        // in the world and have to go through the main camera.
        if (canvas->renderMode() != Engine::UI::RenderMode::ScreenSpaceOverlay)
            p = Engine::Camera::main()->WorldToScreenPoint(p);
        return {p.x, p.y};
    }
    static Rgb At(const Engine::Render::Image& image, glm::vec2 screen)
    {
        // Screen y counts up from the bottom and image rows count down from the top: in an image
        // 720 high, y = 100 is row 619.
        const int cx = static_cast<int>(screen.x), cy = image.height - 1 - static_cast<int>(screen.y);
        Rgb sum;
        int n = 0;
        // Averages the 3 by 3 block around the point, so a single odd pixel at an edge does not
        // decide a check. Pixels outside the image are left out.
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x)
                if (x >= 0 && y >= 0 && x < image.width && y < image.height)
                {
                    const uint8_t* p = image.At(x, y);
                    sum.r += p[0] / 255.0f, sum.g += p[1] / 255.0f, sum.b += p[2] / 255.0f;
                    ++n;
                }
        // Fewer than nine samples mean the point lies at or beyond the image's edge, so the widget
        // is not where the test expects it.
        EXPECT_EQ(n, 9) << "inside the image: " << screen.x << ", " << screen.y;
        // The expectation above does not leave the function, so n can still be 0 here. Using 1
        // avoids dividing by zero and returns black.
        n = std::max(n, 1);
        return {sum.r / n, sum.g / n, sum.b / n};
    }

    Engine::Testing::TempDir m_Temp;
    HostMatch m_Host;
};
} // namespace

TEST_P(UiScreens, TheHudBarsAndThePadInItsCorner)
{
    UI::HUDController& hud = *UI::HUDController::s_Instance();
    // Raises the event directly with 0.7 instead of hurting the tank. The samples below lie on
    // either side of that mark: 0.3 must show the fill's colour and 0.9 must not.
    m_Host.Tank(0).health()->healthChanged(0.7f);
    m_Host.RunFor(0.6f); // past the damage flash
    Engine::UI::Image& fill = *hud.m_HealthSlider;
    Engine::Render::Image frame = Capture("hud");
    EXPECT_TRUE(Near(At(frame, ScreenPoint(fill, 0.3f)), fill.color(), 0.06f)) << "the fill inside the bar";
    EXPECT_FALSE(Near(At(frame, ScreenPoint(fill, 0.9f)), fill.color(), 0.2f)) << "the bar past 70 %";

    // The icons are pictures, not plain squares: the heart's corners and the gap between the
    // pause bars show what lies behind them.
    Engine::UI::Image& heart = *hud.m_HealthIcon;
    EXPECT_TRUE(Near(At(frame, ScreenPoint(heart, 0.5f, 0.45f)), heart.color(), 0.1f)) << "the heart";
    EXPECT_FALSE(Near(At(frame, ScreenPoint(heart, 0.04f, 0.96f)), heart.color(), 0.25f)) << "its corner";
    Engine::Transform* pause = hud.transform().Find("Canvas/PauseButton/Icon");
    ASSERT_NE(pause, nullptr);
    auto& pauseIcon = *pause->GetComponent<Engine::UI::Image>();
    // The point at 0.375 is an eighth of the icon's width left of its middle, enough to land on
    // the left bar; 0.5 falls between the two.
    EXPECT_TRUE(Near(At(frame, ScreenPoint(pauseIcon, 0.375f, 0.5f)), Engine::Color::white, 0.1f)) << "a bar";
    EXPECT_FALSE(Near(At(frame, ScreenPoint(pauseIcon, 0.5f, 0.5f)), Engine::Color::white, 0.4f))
        << "the gap";

    // The bare frame is taken again for each side, because the pad then covers a different part of
    // the arena and needs its own background to compare with.
    for (bool lefty : {false, true})
    {
        Data::PlayerDataManager::s_Instance()->SetLeftyMode(lefty);
        hud.HideVPad();
        Engine::Render::Image bare = Capture("bare");
        hud.ShowVPad(0.3f, 0.4f);
        m_Host.RunFrames(1);
        Engine::Render::Image pad = Capture(lefty ? "pad-lefty" : "pad");
        const glm::vec2 centre = ScreenPoint(*hud.m_VPadMain);
        EXPECT_NEAR(centre.x, hud.vPadDefault().x, 1.0f);
        // The centre lies in the right half exactly when lefty is on: past 640 in a window 1280
        // wide, past 480 in one 960 wide.
        EXPECT_EQ(lefty, centre.x > GetParam().x / 2.0f) << "mirrored for left-handed players";
        const Rgb under = At(bare, centre), over = At(pad, centre);
        // Compares the same point with and without the pad, so the test needs no fixed pad colour.
        // The three channels together have to gain more than 0.1 out of a possible 3.
        EXPECT_GT(over.r + over.g + over.b, under.r + under.g + under.b + 0.1f)
            << "the pad shows at " << centre.x;
    }
}

TEST_P(UiScreens, ThePauseOverlaysPanel)
{
    UI::InGameOptionsMenu& menu = *UI::InGameOptionsMenu::s_Instance();
    menu.OnOptionsClicked();
    m_Host.RunFrames(2);
    Engine::Render::Image frame = Capture("pause");
    Engine::Transform* panel = menu.transform().Find("Panel");
    ASSERT_NE(panel, nullptr);
    auto* image = panel->GetComponent<Engine::UI::Image>();
    // Sampled near the panel's lower left corner rather than in its middle, so that the plain
    // background is read and not a widget on it.
    EXPECT_TRUE(Near(At(frame, ScreenPoint(*image, 0.1f, 0.05f)), image->color(), 0.05f));
}

TEST_P(UiScreens, TheSettingsOpenOverThePauseOverlay)
{
    UI::InGameOptionsMenu& menu = *UI::InGameOptionsMenu::s_Instance();
    menu.OnOptionsClicked();
    menu.ShowSettingsMenu();
    m_Host.RunFrames(2);
    ASSERT_NE(menu.settingsModal(), nullptr);
    Engine::Render::Image frame = Capture("settings");
    Engine::Transform* card = menu.settingsModal()->transform().Find("Card");
    ASSERT_NE(card, nullptr);
    auto* cardImage = card->GetComponent<Engine::UI::Image>();
    // Its left margin lies beyond the pause panel, over the overlay's dark shade.
    EXPECT_TRUE(Near(At(frame, ScreenPoint(*cardImage, 0.03f, 0.5f)), cardImage->color(), 0.04f));
    auto* title = card->Find("Title")->GetComponent<Engine::UI::Text>();
    int differing = 0;
    // Walks along the middle 40 % of the title in steps of 0.02, about 20 points, and counts those
    // more than 0.2 away from the card's colour in some channel. Gaps between letters show the
    // card, so only part of the points can differ.
    for (float fx = 0.3f; fx < 0.7f; fx += 0.02f)
        differing += !Near(At(frame, ScreenPoint(*title, fx, 0.5f)), cardImage->color(), 0.2f);
    EXPECT_GT(differing, 5) << "the SETTINGS title is drawn on the card";
}

TEST_P(UiScreens, TheMultiplayerResultShowsFourRowsWithBadgesInThePlayersColours)
{
    // With a limit of 1 the single kill below ends the match. The cast is to a reference, so it
    // throws if the arena runs under other rules than free-for-all.
    dynamic_cast<Rules::FreeForAll&>(*m_Host.Match().rulesProcessor()).m_KillLimit = 1;
    m_Host.Kill(1, m_Host.Tank(0));
    ASSERT_TRUE(m_Host.RunUntil([&] { return m_Host.Match().endGameModal()->activeSelf(); }, 3));
    m_Host.RunFrames(2);
    Engine::Render::Image frame = Capture("result");
    auto& screen = *m_Host.Match().endGameModal()->GetComponent<UI::MultiplayerEndGameModal>();
    // The rows need not stand in player order, so the colours are gathered first and each player's
    // colour is then looked for among them.
    std::vector<Engine::Color> seen;
    for (const auto& row : screen.m_Leaderboard->rows())
    {
        ASSERT_TRUE(row);
        EXPECT_TRUE(Near(At(frame, ScreenPoint(*row->m_Badge)), row->m_Badge->color(), 0.08f))
            << row->m_Description->text();
        seen.push_back(row->m_Badge->color());
    }
    // The loop above also passes when there are no rows at all; this count catches an empty or
    // short leaderboard.
    ASSERT_EQ(seen.size(), 4u);
    for (int p = 0; p < 4; ++p)
        EXPECT_NE(std::find(seen.begin(), seen.end(), m_Host.Tank(p).playerColor()), seen.end()) << p;
}

namespace
{
// Is over and lost from its constructor on, so the result screen can be shown without playing a
// level to its end.
class FailedMission : public Rules::SinglePlayer::SinglePlayerRulesProcessor
{
public:
    FailedMission()
    {
        m_MatchOver = true;
        m_MissionFailed = true;
    }
};
} // namespace

TEST_P(UiScreens, AFailedMissionsTitleStandsOutOfItsPanel)
{
    auto* rules = m_Host.world().CreateGameObject("Rules").AddComponent<FailedMission>();
    Engine::GameObject& go = m_Host.world().InstantiateTemplate("ui/MissionResult");
    auto& screen = *go.GetComponent<UI::SinglePlayerCompleteModal>();
    // The screen comes from its template with no match behind it, so it has to be given the rules
    // before Show.
    screen.SetRulesProcessor(rules);
    screen.Show();
    m_Host.RunFrames(2);
    ASSERT_EQ(screen.m_TitleTextbox->text(), "MISSION FAILED");
    Engine::Render::Image frame = Capture("failed");
    const Engine::Color panel = screen.m_MainPanel->GetComponent<Engine::UI::Image>()->color();
    EXPECT_TRUE(Near(At(frame, ScreenPoint(*screen.m_MainPanel->transform().Find("Rows"), 0.5f, 0.05f)),
                     panel, 0.06f))
        << "the panel under the rows";
    int differing = 0;
    // About 40 points over the middle 80 % of the title, of which more than 8 must stand out from
    // the panel. A title in nearly the panel's colour would fail here even though its text is
    // right.
    for (float fx = 0.1f; fx < 0.9f; fx += 0.02f)
        differing += !Near(At(frame, ScreenPoint(*screen.m_TitleTextbox, fx, 0.5f)), panel, 0.2f);
    EXPECT_GT(differing, 8) << "the title's letters across its middle";
}

TEST_P(UiScreens, TheRangeResultShowsThePrizeInItsColour)
{
    auto* rules = m_Host.world()
                      .CreateGameObject("Range")
                      .AddComponent<Rules::SinglePlayer::ShootingRangeRulesProcessor>();
    auto* crate = m_Host.world().CreateGameObject("Crate").AddComponent<SinglePlayer::Crate>();
    // The decoration and its material index are set before the crate is handed to the rules, since
    // the result screen takes both the prize and its colour from it.
    crate->SetupCrate(Data::TankDecorationLibrary::s_Instance()->GetDecorationForIndex(1));
    crate->SetDecorationMaterialIndex(1);
    rules->DestroyNpc(*crate);
    Engine::GameObject& go = m_Host.world().InstantiateTemplate("ui/ShootingRangeResult");
    auto& screen = *go.GetComponent<UI::ShootingRangeEndGameModal>();
    screen.SetRulesProcessor(rules);
    screen.Show();
    m_Host.RunFor(1.2f); // the preview has grown in
    Engine::Render::Image frame = Capture("range");
    // Index 1 is the material chosen for the crate above, so the swatch has to show this colour
    // both as a value and on the screen.
    const Engine::Color swatch = crate->cratePrize().availableMaterials.at(1)->color();
    EXPECT_EQ(screen.m_ColourSwatch->color(), swatch);
    EXPECT_TRUE(Near(At(frame, ScreenPoint(*screen.m_ColourSwatch)), swatch, 0.06f)) << "the prize's colour";
    const Engine::Color panel = screen.m_PanelGroup->GetComponent<Engine::UI::Image>()->color();
    // The picture's own colours are not known here, so it is enough that its middle clearly
    // differs from the panel.
    EXPECT_FALSE(Near(At(frame, ScreenPoint(*screen.m_PreviewImage)), panel, 0.2f)) << "the prize's picture";
    int differing = 0;
    // Covers only the middle fifth, in finer steps of 0.01, so that a short name still fills the
    // sampled stretch. More than 4 of about 20 points have to differ.
    for (float fx = 0.4f; fx < 0.6f; fx += 0.01f)
        differing += !Near(At(frame, ScreenPoint(*screen.m_Label, fx, 0.5f)), panel, 0.2f);
    EXPECT_GT(differing, 4) << "the prize's name, " << screen.m_Label->text();
}

// Both sizes are 16:9, so the layout scales without changing shape. The generator turns 1280 by
// 720 into 1280x720; test names have to be unique and may not hold spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Sizes, UiScreens, ::testing::Values(glm::ivec2(1280, 720), glm::ivec2(960, 540)),
                         [](const auto& info)
                         { return std::to_string(info.param.x) + "x" + std::to_string(info.param.y); });
