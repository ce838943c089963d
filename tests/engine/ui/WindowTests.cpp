// Widgets in a real window: SDL's offscreen driver (GL through EGL, no X server) or
// Xvfb. Skipped, with the reason, where no GL window can be made.
#include "UiWindowSupport.h"
#include "input/InputSystem.h"
#include "render/Camera.h"
#include "render/ImageFile.h"
#include "render/RenderSystem.h"
#include "render/Texture.h"
#include "render/backend/GlRenderer.h"
#include "render/backend/InstallRenderer.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/UISystem.h"
#include "ui/backend/ImGuiBackend.h"

#include <SDL2/SDL.h>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
using namespace Engine;
using namespace Engine::UI;

GameObject& Widget(World& world, GameObject& parent, const std::string& name, glm::vec2 anchor,
                   glm::vec2 size)
{
    GameObject& go = world.CreateGameObject(name, &parent.transform());
    RectTransform* rt = go.AddComponent<RectTransform>();
    rt->m_AnchorMin = rt->m_AnchorMax = anchor;
    rt->m_SizeDelta = size;
    return go;
}

using UiWindowTest::kNoWindow;
using UiWindowTest::OpenWindow;

TEST(UiWindow, RichTextRunAndGaugeFillShowInTheFrame)
{
    World world;
    World::Scope scope(world);
    if (!OpenWindow(world, 320, 240))
        GTEST_SKIP() << kNoWindow;
    ASSERT_TRUE(ImGuiBackend::Install(world));
    Render::GlRenderer* renderer = Render::FindRenderer(world);
    ASSERT_NE(renderer, nullptr);

    GameObject& canvasObject = world.CreateGameObject("Canvas");
    canvasObject.AddComponent<Canvas>();
    // A gauge across the lower half, filled 40 % from the left, in green.
    GameObject& gauge = Widget(world, canvasObject, "Gauge", {0.5f, 0.25f}, {200, 40});
    Image* fill = gauge.AddComponent<Image>();
    fill->SetColor(Color::green);
    fill->SetType(ImageType::Filled);
    fill->SetFillAmount(0.4f);
    // A large label in the upper half: white text with one red run.
    GameObject& label = Widget(world, canvasObject, "Label", {0.5f, 0.75f}, {300, 60});
    Text* text = label.AddComponent<Text>();
    text->SetFontSize(48);
    text->SetText("<color=#FF0000>MMMM</color>");
    text->SetAlignment(TextAnchor::MiddleLeft);

    // An image two rows high, red over yellow, must show the red row on top.
    GameObject& picture =
        Widget(world, canvasObject, "Picture", {0.9f, 0.5f}, {40, 40}); // x 268..308, y 100..140
    picture.AddComponent<Image>()->SetTexture(
        std::make_shared<Texture2D>(1, 2, std::vector<uint8_t>{255, 0, 0, 255, 255, 255, 0, 255}));
    // What a camera draws into a render texture, shown in a widget.
    GameObject& eye = world.CreateGameObject("Eye");
    Camera* camera = eye.AddComponent<Camera>();
    camera->SetBackgroundColor(Color::FromBytes(20, 60, 200));
    auto view = std::make_shared<RenderTexture>(RenderTextureFormat{64, 64, 24, 1});
    camera->SetTargetTexture(view);
    GameObject& monitor =
        Widget(world, canvasObject, "Monitor", {0.1f, 0.5f}, {40, 40}); // x 12..52, y 100..140
    monitor.AddComponent<Image>()->SetTexture(view);

    world.RunFrames(2);
    const Render::Image frame = renderer->ReadFrame();
    if (const char* keep = std::getenv("VOSTREL_UI_SCREENSHOT")) // to look at it
        Render::WritePng(keep, frame);
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 240);
    auto isGreen = [](const uint8_t* p) { return p[0] < 40 && p[1] > 200 && p[2] < 40; };
    auto isRed = [](const uint8_t* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; };

    // The gauge spans x 60..260 at y 180 from the top (60 from the bottom): filled to x 140.
    EXPECT_TRUE(isGreen(frame.At(70, 180)));
    EXPECT_TRUE(isGreen(frame.At(130, 180)));
    EXPECT_FALSE(isGreen(frame.At(150, 180)));
    EXPECT_FALSE(isGreen(frame.At(250, 180)));

    // The label occupies y 30..90 from the top; its glyphs are red, and only there.
    int red = 0, redElsewhere = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < 260; ++x) // left of the picture
            if (isRed(frame.At(x, y)))
                ++(y >= 25 && y <= 95 ? red : redElsewhere);
    EXPECT_GT(red, 200);
    EXPECT_EQ(redElsewhere, 0);

    const uint8_t* top = frame.At(288, 105);
    const uint8_t* bottom = frame.At(288, 135);
    EXPECT_TRUE(top[0] > 200 && top[1] < 60) << int(top[0]) << "," << int(top[1]);
    EXPECT_TRUE(bottom[0] > 200 && bottom[1] > 200) << int(bottom[0]) << "," << int(bottom[1]);
    const uint8_t* seen = frame.At(32, 120);
    EXPECT_NEAR(seen[0], 20, 3);
    EXPECT_NEAR(seen[1], 60, 3);
    EXPECT_NEAR(seen[2], 200, 3);

    // Drawn again after a change: the gauge empties.
    fill->SetFillAmount(0);
    world.RunFrames(1);
    EXPECT_FALSE(isGreen(renderer->ReadFrame().At(70, 180)));
    world.Shutdown();
}
} // namespace

namespace
{
// The showcase scene with its widgets, drawn for real.
TEST(UiWindow, ShowcaseWidgetsDrawOverTheScene)
{
    World world;
    World::Scope scope(world);
    if (!OpenWindow(world, 640, 360))
        GTEST_SKIP() << kNoWindow;
    ASSERT_TRUE(ImGuiBackend::Install(world));
    world.LoadSceneNow("Showcase");
    world.InstantiateTemplate("showcase/ShowcaseUI");
    world.RunFrames(3);
    const Render::Image frame = Render::FindRenderer(world)->ReadFrame();
    if (const char* keep = std::getenv("VOSTREL_UI_SHOWCASE_SCREENSHOT"))
        Render::WritePng(keep, frame);
    ASSERT_EQ(frame.width, 640);
    // Canvas scale 0.5 (640 x 360 against 1280 x 720): the panel's dark fill at its left edge,
    // the orange play button near its bottom.
    const uint8_t* panel = frame.At(20, 100);
    EXPECT_LT(panel[0], 60);
    EXPECT_LT(panel[2], 80);
    int orange = 0;
    for (int y = 195; y < 225; ++y)
        for (int x = 20; x < 190; ++x)
        {
            const uint8_t* p = frame.At(x, y);
            orange += (p[0] > 200 && p[1] > 100 && p[1] < 170 && p[2] < 60) ? 1 : 0;
        }
    EXPECT_GT(orange, 2000);
    world.Shutdown();
}
} // namespace

namespace
{
SDL_Event KeyEvent(Uint32 type, SDL_Scancode code)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.windowID = 0;
    return e;
}

// Keys and the mouse come from SDL through the input module, as in the game.
TEST(UiWindow, TypingAndClickingThroughTheWindow)
{
    World world(WorldOptions{{}, false});
    World::Scope scope(world);
    if (!OpenWindow(world, 320, 240))
        GTEST_SKIP() << kNoWindow;
    ASSERT_TRUE(ImGuiBackend::Install(world));
    world.System<InputSystem>();
    world.Step(1.0f / 60); // the input module starts reading SDL

    GameObject& canvasObject = world.CreateGameObject("Canvas");
    canvasObject.AddComponent<Canvas>();
    GameObject& fieldObject = Widget(world, canvasObject, "Field", {0.5f, 0.75f}, {200, 40});
    fieldObject.AddComponent<Image>();
    Text* text = Widget(world, fieldObject, "Text", {0.5f, 0.5f}, {200, 40}).AddComponent<Text>();
    text->SetRaycastTarget(false);
    InputField* field = fieldObject.AddComponent<InputField>();
    field->m_TextComponent = text;
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](std::string s) { ended.push_back(s); });
    GameObject& buttonObject = Widget(world, canvasObject, "Button", {0.5f, 0.25f}, {100, 40});
    buttonObject.AddComponent<Image>();
    int clicks = 0;
    buttonObject.AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });

    // A press on the field (window coordinates: y down) focuses it.
    auto mouse = [&](Uint32 type, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION)
        {
            e.motion.x = x;
            e.motion.y = y;
        }
        else
        {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.clicks = 1;
        }
        SDL_PushEvent(&e);
        world.Step(1.0f / 60);
    };
    mouse(SDL_MOUSEMOTION, 160, 60);
    mouse(SDL_MOUSEBUTTONDOWN, 160, 60);
    mouse(SDL_MOUSEBUTTONUP, 160, 60);
    ASSERT_TRUE(field->isFocused());

    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::snprintf(typed.text.text, sizeof(typed.text.text), "%s", "Hi\xC3\xA9");
    SDL_PushEvent(&typed);
    world.Step(1.0f / 60);
    EXPECT_EQ(field->text(), "Hi\xC3\xA9");
    SDL_Event down = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE),
              up = KeyEvent(SDL_KEYUP, SDL_SCANCODE_BACKSPACE);
    SDL_PushEvent(&down);
    world.Step(1.0f / 60);
    SDL_PushEvent(&up);
    world.Step(1.0f / 60);
    EXPECT_EQ(field->text(), "Hi");
    down = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    SDL_PushEvent(&down);
    world.Step(1.0f / 60);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, std::vector<std::string>{"Hi"});

    mouse(SDL_MOUSEMOTION, 160, 180);
    mouse(SDL_MOUSEBUTTONDOWN, 160, 180);
    mouse(SDL_MOUSEBUTTONUP, 160, 180);
    EXPECT_EQ(clicks, 1);
    world.Shutdown();
}
} // namespace
