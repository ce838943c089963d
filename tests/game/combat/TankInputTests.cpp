// Input modules: keyboard axes along the camera, the dead zone, mouse aim on the ground, and the
// switch of the active module with its static event.
#include "CombatMatch.h"
#include "camera/ScreenShakeController.h"
#include "core/Maths.h"
#include "input/InputSystem.h"
#include "render/Camera.h"
#include "tank/TankKeyboardInput.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/UISystem.h"

namespace VostrelTest
{
namespace
{
using Vostrel::TankControllers::TankInputModule;
using Vostrel::TankControllers::TankKeyboardInput;

// The returned reference points at a component held by an object of `world`, so it must not
// outlive that world.
Engine::Camera& AddCamera(Engine::World& world, const glm::vec3& at, const glm::vec3& euler)
{
    auto& go = world.CreateGameObject("Main Camera");
    go.SetTag("MainCamera");
    go.transform().SetPosition(at);
    go.transform().SetEulerAngles(euler);
    auto* camera = go.AddComponent<Engine::Camera>();
    camera->SetIsMainCamera(true);
    return *camera;
}

// These cases need only a world and a camera. The function under test is called directly, so no
// match is started and no frame is run.
class KeyboardAxesTest : public ::testing::Test
{
protected:
    Engine::World m_World{Engine::WorldOptions{{}, true}};
    // Declared after the world so that it is destroyed first; the scope refers to `m_World` and
    // must end while that still exists.
    Engine::World::Scope m_Scope{m_World};
};

TEST_F(KeyboardAxesTest, KeysSteerAlongTheCameraOnTheGround)
{
    const struct
    {
        const char* name;
        float yaw;
        // Raw key axes as x (right) and y (up), before any turning by the camera.
        glm::vec2 axes;
        bool moves;
        // The expected direction on the ground, where the second component is world z rather than
        // height. At yaw 90 "right" becomes (0, -1), that is, toward -z.
        glm::vec2 direction;
    } cases[] = {
        {"up, camera tilted 50 degrees toward +z", 0, {0, 1}, true, {0, 1}},
        {"right", 0, {1, 0}, true, {1, 0}},
        {"up and right together are normalised", 0, {1, 1}, true, {0.70710678f, 0.70710678f}},
        {"a small stick push keeps its length", 0, {0.2f, 0}, true, {0.2f, 0}},
        {"inside the dead zone", 0, {0.05f, 0}, false, {}},
        {"just inside the dead zone", 0, {0.09f, 0.03f}, false, {}},
        {"camera turned to face +x", 90, {0, 1}, true, {1, 0}},
        {"camera turned to face +x, right", 90, {1, 0}, true, {0, -1}},
    };
    Engine::Camera& camera = AddCamera(m_World, {0, 10, -8}, {50, 0, 0});
    // The dead zone goes by the length of both axes together: (0.09, 0.03) is about 0.095 long and
    // counts as no input, while 0.2 passes with its length unchanged. Only input longer than 1 is
    // scaled down, so (1, 1), about 1.414 long, becomes 0.7071 on each axis.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The pitch stays at 50 degrees in every row. The camera's forward vector then has only
        // cos 50, about 0.64, of its length along the ground, so an expected length of 1 shows
        // that the tilt does not shorten the result.
        camera.transform().SetEulerAngles({50, c.yaw, 0});
        // A value no row expects, so a call that returns true without writing the direction fails
        // the comparisons below.
        glm::vec2 direction(42.0f);
        ASSERT_EQ(TankKeyboardInput::MovementFromAxes(c.axes.x, c.axes.y, direction), c.moves);
        // Rows inside the dead zone check the return value only; their expected direction is left
        // empty and never compared.
        if (!c.moves)
            continue;
        EXPECT_NEAR(direction.x, c.direction.x, 1e-5f);
        EXPECT_NEAR(direction.y, c.direction.y, 1e-5f);
    }
}

class TankInputTest : public CombatMatch
{
protected:
    // A module that reports movement while told to.
    struct Scripted : TankInputModule
    {
        bool move = false;
        int activated = 0, deactivated = 0;
        void OnBecomesActive() override { ++activated; }
        void OnBecomesInactive() override { ++deactivated; }
        // Follows the contract the test relies on: the direction is set only in frames where the
        // module also returns true. Switching `move` on is therefore enough to make this module
        // ask to be the active one.
        bool DoMovementInput() override
        {
            if (move)
                SetDesiredMovementDirection({1, 0});
            return move;
        }
        bool DoFiringInput() override { return false; }
    };

    void SetUp() override
    {
        StartMatch();
        // This host drives both tanks; only Ann's keyboard answers, as on a player's device.
        Tank(1).GetComponent<TankKeyboardInput>()->SetEnabled(false);
        // A tank travels with its hull pointing the other way, so yaw 180 (facing -z) is already
        // the right pose for driving toward +z. The up key moves it without a long turn first.
        Place(Tank(0), {0, 0, 0}, 180);
        Place(Tank(1), {0, 0, 30});
    }
    Engine::InputSystem& input() { return host().world().System<Engine::InputSystem>(); }
};

TEST_F(TankInputTest, TheFirstKeyPressMakesTheKeyboardTheActiveModuleOnce)
{
    // Adding the component is enough to raise the first OnBecomesInactive, before any frame runs.
    // That is why the count is 1 here and 2 after the keyboard takes over.
    auto* other = Tank(0).gameObject().AddComponent<Scripted>();
    EXPECT_EQ(other->deactivated, 1) << "every module starts hidden";
    other->move = true;
    host().RunFrames(2);
    ASSERT_TRUE(other->isActiveModule());
    EXPECT_EQ(other->activated, 1);
    // From here the scripted module asks for nothing, so the change recorded below comes from the
    // key press.
    other->move = false;

    std::vector<bool> changes;
    // Subscribed only after the scripted module has taken over, so that earlier switch is not in
    // the list. The event is static and the lambda holds a reference to the local `changes`, so
    // the handler has to be removed before this test ends.
    auto handle =
        TankInputModule::s_InputMethodChanged.Add([&](bool isTouch) { changes.push_back(isTouch); });
    input().InjectKey(Engine::KeyCode::UpArrow, true);
    host().RunFor(0.5f);
    TankInputModule::s_InputMethodChanged.Remove(handle);
    auto* keyboard = Tank(0).GetComponent<TankKeyboardInput>();
    EXPECT_TRUE(keyboard->isActiveModule());
    EXPECT_EQ(TankInputModule::s_CurrentInputModule(), keyboard);
    EXPECT_EQ(other->deactivated, 2);
    EXPECT_EQ(changes, std::vector<bool>{false}) << "raised once, for the keyboard";
    // And the key drove the tank toward +z (no camera here: world axes).
    EXPECT_GT(Tank(0).transform().position().z, kField.z + 1);
    input().InjectKey(Engine::KeyCode::UpArrow, false);
    host().RunFrames(2);
    EXPECT_FALSE(Tank(0).movement()->isMoving());
}

TEST_F(TankInputTest, TheTurretFollowsTheMouseOnTheGroundAndTheButtonFires)
{
    // The arena's camera, moved to look straight down on the test field.
    Engine::Camera* camera = Engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    // Detached so that a moving parent cannot carry the camera along after it has been placed.
    camera->transform().SetParent(nullptr);
    // Nothing else moves it while the test aims through it.
    if (auto* shake = camera->GetComponent<Vostrel::CameraControl::ScreenShakeController>())
        shake->SetEnabled(false);
    camera->transform().SetPosition(kField + glm::vec3(0, 30, 0));
    camera->transform().SetEulerAngles({90, 0, 0});
    // With this size the centre is (640, 360). The mouse at (840, 360) is 200 pixels to its right
    // on the middle row, so the aim point should differ from the field's centre in x and not in z.
    input().InjectScreen(1280, 720, 96);
    // Right of the screen's centre is +x on the ground under a camera looking straight down.
    input().InjectMousePosition({640 + 200, 360});
    input().InjectKey(Engine::KeyCode::UpArrow, true); // make the keyboard module the active one
    host().RunFrames(2);
    // The key is let go before the aim is read, and the extra frames let the tank come to rest
    // while the turret goes on following the mouse.
    input().InjectKey(Engine::KeyCode::UpArrow, false);
    host().RunFrames(5);
    auto& gun = *Tank(0).shooting();
    glm::vec3 aim = gun.targetFirePosition();
    EXPECT_NEAR(aim.y, 0.0f, 0.05f) << "on the ground";
    EXPECT_GT(aim.x - kField.x, 3.0f);
    EXPECT_NEAR(aim.z, kField.z, 0.05f) << "the middle row of the screen";
    // Measured from where the tank is now, not from kField, because the short key press may have
    // moved it.
    glm::vec3 offset = aim - Tank(0).transform().position();
    EXPECT_NEAR(
        Engine::Mathf::DeltaAngle(gun.turretHeading(),
                                  Vostrel::TankControllers::TankMovement::Heading({offset.x, offset.z})),
        0.0f, 1e-3f);

    auto shellsBefore = Shells().size();
    // Holding the button only charges the gun; the shell comes on release. The count taken before
    // the press must therefore grow by exactly one after it.
    input().InjectMouseButton(0, true);
    host().RunFrames(10);
    EXPECT_TRUE(gun.isCharging());
    input().InjectMouseButton(0, false);
    host().RunFrames(2);
    EXPECT_EQ(Shells().size(), shellsBefore + 1);
}
TEST_F(TankInputTest, AClickOnTheInterfaceNeitherAimsNorFires)
{
    Engine::World& world = host().world();
    Engine::UI::UISystem::Of(world).SetScreenSize({1280, 720});
    auto& canvas = world.CreateGameObject("Canvas");
    canvas.AddComponent<Engine::UI::Canvas>()->SetSortingOrder(50);
    auto& button = world.CreateGameObject("Button", &canvas.transform());
    auto* rect = button.AddComponent<Engine::UI::RectTransform>();
    // Covers x from 490 to 790 and y from 260 to 460, so the pointer at (640, 360) is well inside
    // it.
    rect->m_SizeDelta = {300, 200}; // around the centre of the screen
    button.AddComponent<Engine::UI::Image>();

    input().InjectKey(Engine::KeyCode::UpArrow, true); // the keyboard module becomes the active one
    host().RunFrames(2);
    input().InjectKey(Engine::KeyCode::UpArrow, false);
    input().InjectMousePosition({640, 360});
    // The interface is told of the pointer separately from the input system, and both need the
    // same position before the button goes down.
    Engine::UI::EventSystem::Of(world).PointerMove(-1, {640, 360});
    host().RunFrames(2);
    auto& gun = *Tank(0).shooting();
    // Read once the pointer already rests on the button, so the comparison below covers just the
    // time the button is held.
    glm::vec3 aimBefore = gun.targetFirePosition();
    input().InjectMouseButton(0, true);
    // The same ten frames that are enough to see a charge in the test before this one, so the
    // absence of a charge here means something.
    host().RunFrames(10);
    EXPECT_FALSE(gun.isCharging());
    EXPECT_EQ(gun.targetFirePosition(), aimBefore);
    input().InjectMouseButton(0, false);
    host().RunFrames(1);
}
} // namespace
} // namespace VostrelTest
