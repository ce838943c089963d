// Icons drawn from the shared atlas in a real window look as they did from textures of their
// own, and a canvas of them costs the same few draw calls however many there are.
#include "UiWindowSupport.h"
#include "render/ImageFile.h"
#include "render/Texture.h"
#include "render/backend/GlRenderer.h"
#include "render/backend/InstallRenderer.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectMask2D.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/UISystem.h"
#include "ui/backend/ImGuiBackend.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
using namespace Engine;
using namespace Engine::UI;

// Makes an 8 x 8 test image that shows sampling mistakes. Green grows by 32 per row, so a vertical
// flip is visible, and the half-transparent first column exposes wrong blending or a mirrored
// image. The red of the odd squares is seed * 40 cut to a byte, so seed 7 gives 280 - 256 = 24.
std::shared_ptr<Texture2D> Checker(uint8_t seed)
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const bool on = (x + y) % 2 == 0;
            rgba.insert(rgba.end(),
                        {static_cast<uint8_t>(on ? 255 : seed * 40), static_cast<uint8_t>(y * 32),
                         static_cast<uint8_t>(on ? 40 : 220), static_cast<uint8_t>(x == 0 ? 128 : 255)});
        }
    return std::make_shared<Texture2D>(8, 8, std::move(rgba));
}

// Draws the same canvas in a real window under different conditions. A test calls Build, then
// Frame, and reads drawCalls after that, since the count belongs to frames already run.
class UiAtlasWindow : public ::testing::Test
{
protected:
    World world;
    World::Scope scope{world};
    Render::GlRenderer* renderer = nullptr;
    GameObject* canvasObject = nullptr;
    std::vector<Image*> icons;

    void SetUp() override
    {
        // Without a window the skip leaves SetUp here, with the renderer and canvas pointers still
        // null.
        if (!UiWindowTest::OpenWindow(world, 320, 240))
            GTEST_SKIP() << UiWindowTest::kNoWindow;
        ASSERT_TRUE(ImGuiBackend::Install(world));
        renderer = Render::FindRenderer(world);
        canvasObject = &world.CreateGameObject("Canvas");
        canvasObject->AddComponent<Canvas>();
        // A background over the whole window gives each pixel a known colour, (30, 40, 60),
        // against which icon pixels are later told apart.
        Widget(*canvasObject, {0, 0}, {320, 240})
            .AddComponent<Image>()
            ->SetColor(Color::FromBytes(30, 40, 60));
    }
    void TearDown() override { world.Shutdown(); }

    GameObject& Widget(GameObject& parent, glm::vec2 position, glm::vec2 size)
    {
        GameObject& go = world.CreateGameObject("Widget", &parent.transform());
        RectTransform* rt = go.AddComponent<RectTransform>();
        rt->m_AnchoredPosition = position;
        rt->m_SizeDelta = size;
        return go;
    }

    // A label, `count` icons enlarged threefold (so filtering shows at their edges), a label.
    void Row(GameObject& parent, int count, float y)
    {
        // Text before and after the icons makes the draw call count sensitive to texture changes:
        // if icons did not share the font texture, each row would switch away from it and back.
        Text* label = Widget(parent, {-120, y}, {70, 30}).AddComponent<Text>();
        label->SetFontSize(20);
        label->SetText("Ammo");
        for (int i = 0; i < count; ++i)
        {
            // Eight icons stand side by side at a 26 unit pitch, leaving gaps of 2. Icon 8 starts
            // again at the left, 4 units higher, so larger counts overlap instead of leaving the
            // window.
            Image* icon = Widget(parent, {-70.0f + (i % 8) * 26.0f, y + (i / 8) * 4.0f}, {24, 24})
                              .AddComponent<Image>();
            icon->SetTexture(Checker(static_cast<uint8_t>(i)));
            icons.push_back(icon);
        }
        Text* after = Widget(parent, {130, y}, {60, 30}).AddComponent<Text>();
        after->SetFontSize(20);
        after->SetText("x3");
    }

    // A row in the open and one inside a mask that cuts its last icons in half.
    void Build(int count)
    {
        Row(*canvasObject, count, 60);
        GameObject& panel = Widget(*canvasObject, {-40, -40}, {200, 60});
        panel.AddComponent<RectMask2D>();
        Row(panel, count, 0);
    }

    Render::Image Frame()
    {
        world.RunFrames(2);
        return renderer->ReadFrame();
    }
    int drawCalls() { return UISystem::Of(world).stats().drawCalls; }
};

TEST_F(UiAtlasWindow, IconsFromTheAtlasLookAsFromTexturesOfTheirOwn)
{
    Build(6);
    const Render::Image atlas = Frame();
    // Saved now because the next Frame replaces the count.
    const int atlasCalls = drawCalls();
    // The same icons, each sampled from a GL texture of its own as before the atlas.
    UISystem& ui = UISystem::Of(world);
    for (Image* icon : icons)
    {
        // The id has to be fetched while the icon still holds its texture, which is cleared just
        // below.
        const uint64_t own = ui.backend()->TextureId(*icon->texture());
        ASSERT_NE(own, 0u);
        icon->SetTexture(nullptr);
        // The rectangle starts at v = 1 with height -1, so v runs from 1 down to 0.
        icon->SetGlTexture(own, {0, 1, 1, -1}); // rows from the top, as image files keep them
    }
    const Render::Image separate = Frame();
    // Setting this variable to a path saves the atlas frame for viewing and does not affect the
    // result.
    if (const char* keep = std::getenv("VOSTREL_UI_ATLAS_SCREENSHOT"))
        Render::WritePng(keep, atlas);
    // The loop below indexes both images by the size of the first, so the sizes must match before
    // it runs.
    ASSERT_EQ(atlas.width, separate.width);
    ASSERT_EQ(atlas.height, separate.height);
    int differing = 0, iconPixels = 0;
    for (int y = 0; y < atlas.height; ++y)
        for (int x = 0; x < atlas.width; ++x)
        {
            const uint8_t* a = atlas.At(x, y);
            const uint8_t* b = separate.At(x, y);
            // Counts colour channels, not pixels, and tolerates a difference of 2 for rounding.
            for (int c = 0; c < 3; ++c)
                differing += std::abs(a[c] - b[c]) > 2 ? 1 : 0;
            // An opaque (255, 0, 40) texel differs from the background by 225 + 40 + 20 = 285 and
            // is counted. This guards against two equally empty frames passing as equal.
            iconPixels += std::abs(a[0] - 30) + std::abs(a[1] - 40) + std::abs(a[2] - 60) > 60 ? 1 : 0;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(iconPixels, 11 * 24 * 24 * 3 / 4) << "the icons are drawn at all";
    EXPECT_LE(atlasCalls, 3);
    // This now reads the second frame: two rows of six icons, so at least 12 calls.
    EXPECT_GE(drawCalls(), 2 * 6) << "one call per icon without the atlas";
}

TEST_F(UiAtlasWindow, DrawCallsStayTheSameAsIconsAreAdded)
{
    Build(2);
    Frame();
    const int few = drawCalls();
    // Build creates the masked panel last, so the last child is that panel with its row. The open
    // row stays, and the second count covers 2 + 30 + 30 = 62 icons against 4 in the first.
    world.Destroy(canvasObject->transform().children().back()->gameObject());
    // Some of these pointers belong to the destroyed panel and must not be kept.
    icons.clear();
    Build(30);
    Frame();
    EXPECT_EQ(drawCalls(), few);
    EXPECT_LE(few, 3);
}
} // namespace
