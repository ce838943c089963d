/*
 * Checks how singleton components register, reject duplicates and disappear, along with two
 * helpers that act on scene objects. Three small component types are registered under test names
 * so that JSON scenes can create them. The fixture writes a Menu and an Arena scene and counts how
 * often the persistent singleton announces a new instance. Tests then load, reload or destroy
 * objects and run frames before looking at what is left.
 */
#include "match/utilities/MobileDisable.h"
#include "match/utilities/PersistentSingleton.h"
#include "match/utilities/SceneObjectExtensions.h"
#include "scene/ComponentRegistry.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Vostrel::Utilities;

namespace
{
// The variant that survives a scene change; a later copy gives way to the first.
class Settings : public PersistentSingleton<Settings>
{
public:
    int m_Value = 0;
    // Exposes m_Value to scene files, which is how the Menu scene sets it to 1.
    static void Reflect(Fields<Settings>& f) { f.Field("m_Value", &Settings::m_Value); }
};

class Hud : public Singleton<Hud>
{
};

// Has no behaviour of its own. Counting markers shows whether a whole object went or just one
// component.
class Marker : public Behaviour
{
};
} // namespace

// The scenes refer to components by these strings and not by class name, so the two must stay in
// step.
ENGINE_REGISTER_COMPONENT(Settings, "TestPersistentSettings");
ENGINE_REGISTER_COMPONENT(Hud, "TestHud");
ENGINE_REGISTER_COMPONENT(Marker, "TestMarker");

namespace
{
class Singletons : public Engine::Testing::WorldFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, since the scenes are written through it.
        WorldFixture::SetUp();
        WriteScene("Menu", R"({"objects": [{"name": "Settings", "components": [
            {"type": "TestPersistentSettings", "m_Value": 1}, {"type": "TestMarker"}]},
            {"name": "Hud", "components": [{"type": "TestHud"}]}]})");
        WriteScene("Arena", R"({"objects": [{"name": "Hud", "components": [{"type": "TestHud"}]}]})");
        m_Raised = 0;
        // The event is static and the handler captures this fixture, so TearDown has to remove it
        // or a later raise would call into a dead object.
        m_Handle = Settings::InstanceSet.Add([this] { ++m_Raised; });
    }
    void TearDown() override
    {
        Settings::InstanceSet.Remove(m_Handle);
        WorldFixture::TearDown();
    }
    int m_Raised = 0;
    EventHandle m_Handle = 0;
};
} // namespace

TEST_F(Singletons, ReloadedSceneDuplicateDestroysItselfWholeAndLeavesTheFirst)
{
    Load("Menu");
    ASSERT_TRUE(Settings::s_InstanceExists());
    Settings* first = Settings::s_Instance();
    // 42 differs from the scene's 1, so a replaced or reloaded instance would show.
    first->m_Value = 42;
    EXPECT_EQ(m_Raised, 1);

    world().LoadScene("Menu");
    RunFrames(2);
    EXPECT_EQ(Settings::s_Instance(), first);
    EXPECT_EQ(first->m_Value, 42);
    EXPECT_EQ(m_Raised, 1) << "a rejected duplicate does not raise InstanceSet";
    EXPECT_EQ(world().FindObjectsOfType<Settings>().size(), 1u);
    EXPECT_EQ(world().FindObjectsOfType<Marker>().size(), 1u) << "the duplicate's whole object went";
}

TEST_F(Singletons, SceneSingletonIsReplacedWithItsScene)
{
    Load("Menu");
    Hud* menuHud = Hud::s_Instance();
    ASSERT_NE(menuHud, nullptr);
    world().LoadScene("Arena");
    RunFrames(1);
    ASSERT_TRUE(Hud::s_InstanceExists());
    // The old pointer is only compared and not followed, because its object left with the Menu
    // scene.
    EXPECT_NE(Hud::s_Instance(), menuHud);
    EXPECT_EQ(Hud::s_Instance()->gameObject().name(), "Hud");
}

TEST_F(Singletons, DestroyedInstanceCountsAsAbsentAndANewOneRegisters)
{
    Load("Menu");
    world().Destroy(Settings::s_Instance()->gameObject());
    RunFrames(1);
    EXPECT_FALSE(Settings::s_InstanceExists());
    EXPECT_EQ(Settings::s_Instance(), nullptr);
    // No frame runs before the check, so registration has to happen within AddComponent.
    Settings* fresh = world().CreateGameObject("again").AddComponent<Settings>();
    EXPECT_EQ(Settings::s_Instance(), fresh);
    // One raise for the loaded instance and one for the fresh one; destroying does not count.
    EXPECT_EQ(m_Raised, 2);
}

TEST_F(Singletons, DestroyingARejectedDuplicateKeepsTheInstance)
{
    Load("Menu");
    Settings* first = Settings::s_Instance();
    GameObject& dup = world().CreateGameObject("dup");
    dup.AddComponent<Settings>();
    RunFrames(1);
    // A rejected copy must not clear the shared pointer as it goes, because that pointer belongs
    // to the first instance.
    EXPECT_EQ(Settings::s_Instance(), first);
    EXPECT_TRUE(Settings::s_InstanceExists());
}

TEST_F(Singletons, SetLayerRecursivelyIsDepthFirstPreOrder)
{
    GameObject& root = world().CreateGameObject("root");
    GameObject& a = world().CreateGameObject("a", &root.transform());
    world().CreateGameObject("a1", &a.transform());
    world().CreateGameObject("b", &root.transform());
    std::vector<std::string> order;
    // The event fires as each object changes, so the recorded names give the order of the walk.
    world().layerChanged.Add([&](GameObject& go) { order.push_back(go.name()); });
    Vostrel::Extensions::SceneObjectExtensions::SetLayerRecursively(root, 12);
    // Going breadth first would put b before a1.
    EXPECT_EQ(order, (std::vector<std::string>{"root", "a", "a1", "b"}));
    EXPECT_EQ(root.transform().Find("a/a1")->gameObject().layer(), 12);
}

TEST_F(Singletons, MobileDisableRemovesListedComponentsSkippingEmptyOnes)
{
    // The null entry comes first, so stopping at it would leave the marker in place.
    WriteScene("Pad", R"({"objects": [{"name": "Pad", "components": [{"type": "TestMarker"},
        {"type": "MobileDisable", "m_ObjectsToDisable": [null, {"path": "Pad", "component": "TestMarker"}]}]}]})");
    Load("Pad");
    RunFrames(1);
    GameObject* pad = world().Find("Pad");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->GetComponent<Marker>(), nullptr);
    // Only the listed component goes; the object and the disabling component stay.
    EXPECT_NE(pad->GetComponent<MobileDisable>(), nullptr);
}
