// The customisation screen's turntable drawn for real (SDL's offscreen driver): the preview
// image shows the tank wearing the chosen decoration in the chosen colour, and follows the
// colour picker as it is pressed.
#include "data/PlayerDataManager.h"
#include "game/support/HostMatch.h"
#include "networking/NetworkPlayer.h"
#include "render/Camera.h"
#include "render/ImageFile.h"
#include "render/RenderSystem.h"
#include "runtime/Runtime.h"
#include "support/ImageShare.h"
#include "support/TempDir.h"
#include "tank/TankDisplay.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/MainMenuUI.h"
#include "ui/RectTransform.h"
#include "ui/customization/RenderTextureConsumer.h"
#include "ui/customization/Skin.h"
#include "ui/customization/SkinColour.h"
#include "ui/customization/TankRotator.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using Engine::Testing::Share;

namespace
{
// Decoration 1 is the top hat; its colours 0 and 1 are black and red.
constexpr int TOP_HAT = 1;
constexpr int RED = 1;

bool Red(const uint8_t* p)
{
    return p[0] > 110 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
}

// The stage's backdrop, (0.2, 0.24, 0.33).
bool Backdrop(const uint8_t* p)
{
    return std::abs(p[0] - 51) <= 6 && std::abs(p[1] - 61) <= 6 && std::abs(p[2] - 84) <= 6;
}

bool LightHull(const uint8_t* p)
{
    return p[0] > 200 && p[1] > 200 && p[2] > 200;
}

class PreviewWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bool drawn = false;
        m_Host = std::make_unique<VostrelTest::HostMatch>(std::filesystem::path(),
                                                          [&](Engine::World& world)
                                                          {
                                                              Engine::Runtime::Options options;
                                                              options.display = true;
                                                              options.vsync = false;
                                                              drawn =
                                                                  Engine::Runtime::Install(world, options);
                                                          });
        if (!drawn)
            GTEST_SKIP() << "no GL context (SDL offscreen driver unavailable)";
        m_Host->RunFor(1.0f); // past the cover's fade
        m_Profile = Data::PlayerDataManager::s_Instance();
        ASSERT_NE(m_Profile, nullptr);
    }

    Engine::Render::Image Capture(const std::string& name)
    {
        auto file = m_Temp.path() / (name + ".png");
        Engine::Render::CaptureScreenshot(file.string());
        m_Host->RunFrames(1);
        return Engine::Render::ReadPng(file);
    }

    // The preview image's box on the screen, from the top-left.
    static std::array<int, 4> Box(const Engine::Component& image, int height)
    {
        const auto corners = image.GetComponent<Engine::UI::RectTransform>()->GetWorldCorners();
        return {int(corners[0].x), height - int(corners[1].y), int(corners[2].x), height - int(corners[0].y)};
    }

    float PreviewShare(const Engine::Render::Image& shot, const std::function<bool(const uint8_t*)>& test)
    {
        auto* consumer = m_Host->world().FindObjectOfType<UI::RenderTextureConsumer>();
        EXPECT_NE(consumer, nullptr);
        if (!consumer)
            return 0;
        const auto box = Box(*consumer, shot.height);
        return Share(shot, box[0], box[1], box[2], box[3], test);
    }

    // A direct host's lobby with two players, and the tank choice of the first one's row.
    void OpenTankChoice()
    {
        m_Host->StartLobby({"Ann", "Bea"}, "ffa");
        UI::MainMenuUI::s_Instance()->ShowLobbyPanel();
        m_Host->RunFor(0.5f);
        UI::MainMenuUI::s_Instance()->ShowTankSelectModal(m_Host->Player(0));
    }

    void Press(const char* path)
    {
        Engine::GameObject* object = m_Host->world().Find(path);
        ASSERT_NE(object, nullptr) << path;
        object->GetComponent<Engine::UI::Button>()->Press();
    }

    // Presses the preview button of the shown row (a decoration or a swatch) with that index.
    template <typename Row> bool PressRow(int index)
    {
        for (Row* row : m_Host->world().template FindObjectsOfType<Row>())
            if (row->m_Index == index && row->m_Preview)
            {
                row->m_Preview->Press();
                return true;
            }
        return false;
    }

    std::unique_ptr<VostrelTest::HostMatch> m_Host;
    Data::PlayerDataManager* m_Profile = nullptr;
    Engine::Testing::TempDir m_Temp;
};
} // namespace

TEST_F(PreviewWindow, TheTurntableWearsTheChosenDecorationAndFollowsTheColourPicker)
{
    m_Profile->SetDecorationUnlocked(TOP_HAT, true);
    for (int colour : {0, RED})
        m_Profile->SetDecorationColourUnlocked(TOP_HAT, colour, true);
    UI::MainMenuUI::s_Instance()->ShowCustomizePanel();
    m_Host->RunFor(0.5f);
    EXPECT_LT(PreviewShare(Capture("bare"), Red), 0.0005f);

    // The player picks the top hat, then its red swatch.
    Press("Menu/Panels/Customise/Decorations");
    m_Host->RunFor(0.5f);
    ASSERT_TRUE(PressRow<UI::Skin>(TOP_HAT));
    m_Host->RunFrames(2);
    ASSERT_TRUE(PressRow<UI::SkinColour>(RED));
    m_Host->RunFor(1.0f); // the camera frames the tank with its hat
    EXPECT_GT(PreviewShare(Capture("red"), Red), 0.01f) << "the red top hat on the preview";

    // The black swatch: the hat turns black at once, nothing red is left.
    ASSERT_TRUE(PressRow<UI::SkinColour>(0));
    m_Host->RunFrames(2);
    EXPECT_LT(PreviewShare(Capture("black"), Red), 0.0005f) << "the hat follows the picker";

    // Another tank keeps the decoration and its colour.
    ASSERT_TRUE(PressRow<UI::SkinColour>(RED));
    Press("Menu/Panels/Customise/Card/Next");
    m_Host->RunFor(0.5f);
    EXPECT_GT(PreviewShare(Capture("next-tank"), Red), 0.01f);
}

TEST_F(PreviewWindow, TheLobbysTankChoiceShowsTheSharedPreviewAndLeavesNoUnconfirmedTank)
{
    m_Profile->SetTankUnlocked(1, true);
    OpenTankChoice();
    m_Host->RunFor(1.0f);
    Engine::GameObject* preview = m_Host->world().Find("Menu/Panels/Lobby/TankModal/Card/Preview");
    ASSERT_NE(preview, nullptr);
    const auto* image = preview->GetComponent<Engine::UI::Image>();
    ASSERT_TRUE(image->texture());
    EXPECT_EQ(image->texture(), UI::RenderTextureConsumer::currentTexture()) << "the one shared texture";
    const Engine::Render::Image shot = Capture("modal");
    const auto box = Box(*image, shot.height);
    EXPECT_GT(Share(shot, box[0], box[1], box[2], box[3], Backdrop), 0.3f) << "the stage inside the image";
    EXPECT_GT(Share(shot, box[0], box[1], box[2], box[3], LightHull), 0.05f) << "the tank inside the image";

    // Stepped to another tank and cancelled: the turntable is back on the profile's tank.
    auto* rotator = UI::TankRotator::s_Instance();
    const std::string saved = rotator->currentTankDisplay()->gameObject().name();
    Press("Menu/Panels/Lobby/TankModal/Card/Next");
    m_Host->RunFrames(2);
    EXPECT_NE(rotator->currentTankDisplay()->gameObject().name(), saved);
    Press("Menu/Panels/Lobby/TankModal/Card/Cancel");
    m_Host->RunFrames(2);
    EXPECT_EQ(rotator->currentTankDisplay()->gameObject().name(), saved);
}

TEST_F(PreviewWindow, AConsumerEnabledFirstKeepsTheTextureWhenTheOtherGoes)
{
    OpenTankChoice();
    m_Host->RunFrames(2);
    Engine::GameObject* modal = m_Host->world().Find("Menu/Panels/Lobby/TankModal");
    ASSERT_NE(modal, nullptr);
    // The customisation screen's image comes up before the modal goes.
    Engine::GameObject* screen = m_Host->world().Find("Menu/Panels");
    ASSERT_NE(screen, nullptr);
    Engine::GameObject& customise = screen->transform().Find("Customise")->gameObject();
    customise.SetActive(true);
    m_Host->RunFrames(1);
    modal->SetActive(false);
    auto* image =
        m_Host->world().Find("Menu/Panels/Customise/Card/Preview")->GetComponent<Engine::UI::Image>();
    ASSERT_TRUE(UI::RenderTextureConsumer::currentTexture());
    EXPECT_EQ(image->texture(), UI::RenderTextureConsumer::currentTexture());
    const auto* camera = m_Host->world().Find("PreviewStage/Camera")->GetComponent<Engine::Camera>();
    EXPECT_TRUE(camera->enabled()) << "the preview keeps drawing";
}
