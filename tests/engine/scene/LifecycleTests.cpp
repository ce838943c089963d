/*
 * Drives a world frame by frame and checks which lifecycle callbacks its components get, in which
 * order and in which frame. Probes log "label:step" lines to one shared journal, which SetUp
 * clears for each test and many tests clear again once their setup is done; Steps then picks out
 * the lines of one label. Destroy only queues work for a frame, so the tests hold a Ref, run a
 * frame and look whether it reads as gone. Small Behaviour types between the tests act from inside
 * a callback or destructor, where the world is halfway through its own work.
 */
#include "Probe.h"
#include "support/WorldFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <utility>

using namespace Engine;
using Engine::Testing::Journal;
using Engine::Testing::Probe;

namespace
{
class Lifecycle : public Engine::Testing::WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        Journal().clear();
    }
    // Uses the given object, or a new root object named after the label when there is none. On an
    // active object Awake and OnEnable are already over when the label is set, so Steps(label)
    // begins with what happens after this call.
    Probe& MakeProbe(const std::string& label, GameObject* on = nullptr)
    {
        GameObject& go = on ? *on : world().CreateGameObject(label);
        Probe* p = go.AddComponent<Probe>();
        p->m_Label = label;
        return *p;
    }
};

// Awake/OnEnable run inside AddComponent with the default label, so relabel through a fresh journal.
std::vector<std::string> Steps(const std::string& label)
{
    std::vector<std::string> out;
    // The match is held to position 0 and includes the colon, so "a" picks "a:Start" and yields
    // "Start" but leaves "ab:Start" alone.
    for (const auto& line : Journal())
        if (line.rfind(label + ":", 0) == 0)
            out.push_back(line.substr(label.size() + 1));
    return out;
}
} // namespace

TEST_F(Lifecycle, AwakeBeforeStartBeforeFirstUpdateThenDeferredDestroy)
{
    GameObject& go = world().CreateGameObject("a");
    Probe* p = go.AddComponent<Probe>();
    EXPECT_EQ(Steps("probe"), (std::vector<std::string>{"Awake", "OnEnable"}));
    p->m_Label = "a";
    Ref<Probe> ref(p);
    RunFrames(1);
    EXPECT_EQ(Steps("a"), (std::vector<std::string>{"Start", "Update"}));

    world().Destroy(go);
    EXPECT_TRUE(ref) << "destruction waits for the end of the frame";
    EXPECT_EQ(Steps("a").size(), 2u);
    RunFrames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Steps("a"), (std::vector<std::string>{"Start", "Update", "OnDisable", "OnDestroy"}));
}

TEST_F(Lifecycle, DestroyAfterDelayUsesGameTime)
{
    GameObject& go = world().CreateGameObject("timed");
    Ref<GameObject> ref(go);
    world().Destroy(go, 0.5f);
    // 0.4 s is short of the 0.5 s delay; the next 0.2 s bring the total to 0.6 s and past it.
    RunFor(0.4f);
    EXPECT_TRUE(ref);
    RunFor(0.2f);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, InactiveObjectAwakesOnlyWhenActivated)
{
    GameObject& go = world().CreateGameObject("sleeper");
    // Must come before AddComponent, which would otherwise run Awake at once under the default
    // label.
    go.SetActive(false);
    Probe* p = go.AddComponent<Probe>();
    EXPECT_TRUE(Journal().empty());
    p->m_Label = "s";
    RunFrames(2);
    EXPECT_TRUE(Journal().empty());
    go.SetActive(true);
    EXPECT_EQ(Steps("s"), (std::vector<std::string>{"Awake", "OnEnable"}));
    go.SetActive(false);
    EXPECT_EQ(Steps("s").back(), "OnDisable");
    RunFrames(1);
    // The three are Awake, OnEnable and OnDisable. Start waits for a frame, and by this frame the
    // object is inactive again.
    EXPECT_EQ(Steps("s").size(), 3u) << "no Start while inactive";
}

TEST_F(Lifecycle, ParentDeactivationDisablesChildrenAndReactivationEnablesThem)
{
    GameObject& parent = world().CreateGameObject("parent");
    GameObject& child = world().CreateGameObject("child", &parent.transform());
    Probe& p = MakeProbe("c", &child);
    (void)p;
    Journal().clear();
    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    // The child's own flag is untouched by its parent, which is how reactivating the parent can
    // bring the child back.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"c:OnDisable"}));
    parent.SetActive(true);
    EXPECT_EQ(Journal().back(), "c:OnEnable");
}

namespace
{
// Turns itself back on from inside its own OnDisable, the first time only.
class SelfReenabler : public Behaviour
{
public:
    int enables = 0;
    bool reenable = true;
    void OnEnable() override { ++enables; }
    void OnDisable() override
    {
        if (reenable)
        {
            // Cleared before SetEnabled, so the next OnDisable, however soon it comes, leaves the
            // component off.
            reenable = false;
            SetEnabled(true);
        }
    }
};
} // namespace

TEST_F(Lifecycle, EnablingInsideOwnOnDisableIsSafe)
{
    auto* c = world().CreateGameObject("x").AddComponent<SelfReenabler>();
    c->SetEnabled(false);
    EXPECT_TRUE(c->enabled());
    // One OnEnable came from AddComponent and one from the SetEnabled(true) nested in OnDisable.
    EXPECT_EQ(c->enables, 2);
    RunFrames(1);
    c->SetEnabled(false);
    EXPECT_FALSE(c->enabled());
}

TEST_F(Lifecycle, DisabledBeforeFirstFrameStartsWhenEnabled)
{
    Probe& p = MakeProbe("d");
    Journal().clear();
    p.SetEnabled(false);
    RunFrames(2);
    // Neither Start nor Update ran in the two disabled frames; the Start is held over, not
    // dropped.
    EXPECT_EQ(Steps("d"), (std::vector<std::string>{"OnDisable"}));
    p.SetEnabled(true);
    RunFrames(1);
    EXPECT_EQ(Steps("d"), (std::vector<std::string>{"OnDisable", "OnEnable", "Start", "Update"}));
}

TEST_F(Lifecycle, ShutdownDestroysEveryObjectIncludingKeptOnes)
{
    WriteScene("One",
               R"({"objects": [{"name": "local", "components": [{"type": "Probe", "m_Label": "local"}]}]})");
    Load("One");
    Probe& kept = MakeProbe("kept");
    DontDestroyOnLoad(kept.gameObject());
    RunFrames(1);
    Journal().clear();
    world().Shutdown();
    EXPECT_EQ(Steps("local"), (std::vector<std::string>{"OnDisable", "OnDestroy"}));
    EXPECT_EQ(Steps("kept"), (std::vector<std::string>{"OnDisable", "OnDestroy"}));
    EXPECT_TRUE(world().RootObjects().empty());
}

TEST_F(Lifecycle, KeptObjectsSurviveSceneLoadAndSceneObjectsDoNot)
{
    WriteScene("A", R"({"objects": [{"name": "inA", "components": [{"type": "Probe", "m_Label": "inA"}]}]})");
    WriteScene("B", R"({"objects": [{"name": "inB"}]})");
    Load("A");
    Probe& kept = MakeProbe("kept");
    DontDestroyOnLoad(kept.gameObject());
    Ref<GameObject> inA(world().Find("inA"));
    ASSERT_TRUE(inA);
    std::vector<std::string> changes;
    // Added after scene A is loaded, so the list holds just the change to B.
    world().activeSceneChanged.Add([&](const std::string& from, const std::string& to)
                                   { changes.push_back(from + ">" + to); });
    world().LoadScene("B");
    EXPECT_TRUE(inA) << "LoadScene waits for the next frame";
    RunFrames(1);
    EXPECT_FALSE(inA);
    EXPECT_TRUE(Ref<Probe>(&kept));
    EXPECT_NE(world().Find("inB"), nullptr);
    EXPECT_EQ(world().Find("kept"), &kept.gameObject());
    EXPECT_EQ(changes, (std::vector<std::string>{"A>B"}));
    // The level time counts from the load of B and so reads one frame of 1/60 s.
    EXPECT_NEAR(world().clock().timeSinceLevelLoad(), 1.0 / 60, 1e-6);
}

namespace
{
// Lets its first child go before it dies, as a shell leaves its trail behind.
class ReleasesChild : public Behaviour
{
public:
    void OnDestroy() override { transform().GetChild(0).SetParent(nullptr); }
};
} // namespace

TEST_F(Lifecycle, ChildReleasedInOnDestroyOutlivesItsParent)
{
    GameObject& shell = world().CreateGameObject("shell");
    shell.AddComponent<ReleasesChild>();
    // Made before debris so that it is child 0, the one ReleasesChild lets go.
    GameObject& trail = world().CreateGameObject("trail", &shell.transform());
    GameObject& debris = world().CreateGameObject("debris", &shell.transform());
    Probe& trailProbe = MakeProbe("trail", &trail);
    MakeProbe("debris", &debris);
    Ref<GameObject> shellRef(shell), trailRef(trail), debrisRef(debris);
    RunFrames(1);
    Journal().clear();

    world().Destroy(shell);
    RunFrames(1);
    EXPECT_FALSE(shellRef);
    EXPECT_FALSE(debrisRef);
    ASSERT_TRUE(trailRef);
    EXPECT_EQ(trail.transform().parent(), nullptr);
    EXPECT_EQ(Steps("debris"), (std::vector<std::string>{"OnDisable", "OnDestroy"}));
    // The trail goes through OnDisable with the rest of the tree; leaving the shell during its
    // OnDestroy then earns it an OnEnable in place of OnDestroy.
    EXPECT_EQ(Steps("trail"), (std::vector<std::string>{"OnDisable", "OnEnable"}))
        << "spared and enabled again";
    int updates = trailProbe.updates;
    RunFrames(2);
    // Exactly one update a frame: fewer would mean the trail was not put back among the updated
    // components, more that it was there twice.
    EXPECT_EQ(trailProbe.updates, updates + 2);
    EXPECT_EQ(world().Find("trail"), &trail);
}

namespace
{
// Runs one action in its first Update, before the components created after it update, and another
// in its LateUpdate, after they all have.
class Director : public Behaviour
{
public:
    std::function<void()> action, late;
    void Update() override
    {
        // std::exchange empties the member before the call is made, so the action runs once and
        // may store a new one while it runs.
        if (action)
            std::exchange(action, nullptr)();
    }
    void LateUpdate() override
    {
        if (late)
            std::exchange(late, nullptr)();
    }
};
} // namespace

// Whether a component still updates this frame follows where its object is now, not where it was
// when its parent was destroyed.
TEST_F(Lifecycle, DestroyedParentStopsWhatIsBelowItNowForTheRestOfTheFrame)
{
    // Has to be created ahead of the probes, or they would have updated before its action changes
    // the tree.
    auto* director = world().CreateGameObject("director").AddComponent<Director>();
    GameObject& doomed = world().CreateGameObject("doomed");
    GameObject& leaving = world().CreateGameObject("leaving", &doomed.transform());
    GameObject& staying = world().CreateGameObject("staying", &doomed.transform());
    GameObject& joining = world().CreateGameObject("joining");
    Probe& leavingProbe = MakeProbe("leaving", &leaving);
    Probe& stayingProbe = MakeProbe("staying", &staying);
    Probe& joiningProbe = MakeProbe("joining", &joining);
    RunFrames(1);
    director->action = [&]
    {
        world().Destroy(doomed);
        leaving.transform().SetParent(nullptr);
        joining.transform().SetParent(&staying.transform());
    };
    // The destroyed probes are freed with the frame, so their counts are read before it ends.
    int stayingUpdates = -1, joiningUpdates = -1;
    // Both counts start at -1, so a LateUpdate that never ran would fail the checks below instead
    // of passing for a real count.
    director->late = [&]
    {
        stayingUpdates = stayingProbe.updates;
        joiningUpdates = joiningProbe.updates;
    };
    Ref<GameObject> leavingRef(leaving), stayingRef(staying), joiningRef(joining);
    RunFrames(1);
    // Each probe had one update in the first frame. The leaving one gets its second because it is
    // out from under doomed when its turn comes; staying and joining stop at 1, joining although
    // it was elsewhere when Destroy was called.
    EXPECT_EQ(leavingProbe.updates, 2);
    EXPECT_TRUE(leavingRef);
    EXPECT_FALSE(stayingRef);
    EXPECT_FALSE(joiningRef);
    EXPECT_EQ(stayingUpdates, 1);
    EXPECT_EQ(joiningUpdates, 1);
}

// Destruction is batched per frame: objects and lone components of one frame go together, and
// whatever was queued for them (a Start not yet run) goes with them.
TEST_F(Lifecycle, ManyDestroyedInOneFrameLeaveTheRestRunning)
{
    std::vector<Probe*> probes;
    for (int i = 0; i < 12; ++i)
        probes.push_back(&MakeProbe("p" + std::to_string(i)));
    RunFrames(1);
    std::vector<Ref<Probe>> refs(probes.begin(), probes.end());
    // Made after the frame above, so its Start is still to come when its object is destroyed.
    Probe& unstarted = MakeProbe("unstarted");
    Ref<Probe> unstartedRef(&unstarted);
    world().Destroy(unstarted.gameObject());
    // Objects 0, 3, 6 and 9 go whole; the next loop takes just the probes of 1, 4, 7 and 10; 2, 5,
    // 8 and 11 are left alone.
    for (int i = 0; i < 12; i += 3)
        world().Destroy(probes[i]->gameObject());
    for (int i = 1; i < 12; i += 3)
        world().Destroy(*probes[i]);
    Journal().clear();
    RunFrames(2);
    EXPECT_FALSE(unstartedRef);
    EXPECT_EQ(Steps("unstarted"), (std::vector<std::string>{"OnDisable", "OnDestroy"})) << "no Start";
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<bool>(refs[i]), i % 3 == 2);
        if (i % 3 == 2)
        {
            EXPECT_EQ(refs[i]->updates, 3);
        }
    }
    EXPECT_EQ(world().Find("p1")->GetComponent<Probe>(), nullptr) << "a lone component leaves its object";
    EXPECT_EQ(world().Find("p0"), nullptr);
    // 12 numbered objects and the unstarted one make 13; four numbered ones and the unstarted one
    // are gone, and those that lost only a probe remain, so 8.
    EXPECT_EQ(world().RootObjects().size(), 8u);
}

namespace
{
// Loads another scene at once from its OnDestroy, inside the frame's destruction.
class LoadsSceneWhenDestroyed : public Behaviour
{
public:
    void OnDestroy() override { world().LoadSceneNow("Next"); }
};
} // namespace

// The scene load destroys, and may free, objects still waiting later in the same batch; the batch
// must carry on over them without touching freed memory (the sanitizer build sees it if it does).
TEST_F(Lifecycle, SceneLoadedAtOnceFromOnDestroyLeavesTheBatchWhole)
{
    WriteScene("First", R"({"objects": [{"name": "a", "components": [{"type": "Probe", "m_Label": "a"}]},
                                        {"name": "b", "components": [{"type": "Probe", "m_Label": "b"}]}]})");
    WriteScene("Next", R"({"objects": [{"name": "next"}]})");
    Load("First");
    GameObject& loader = world().CreateGameObject("loader");
    loader.AddComponent<LoadsSceneWhenDestroyed>();
    // Keeps the loader out of the scene load it starts, since that load clears the scene's objects
    // while the loader's OnDestroy is still running.
    DontDestroyOnLoad(loader);
    RunFrames(1);
    Ref<GameObject> a(world().Find("a")), b(world().Find("b"));
    // The loader is queued first so that its OnDestroy replaces the scene while a and b are still
    // waiting their turn.
    world().Destroy(loader);
    world().Destroy(*a);
    world().Destroy(*b);
    Journal().clear();
    RunFrames(1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    // Both the scene load and the queued Destroy reach these objects, yet each step is logged
    // once.
    EXPECT_EQ(Steps("a"), (std::vector<std::string>{"OnDisable", "OnDestroy"}));
    EXPECT_EQ(Steps("b"), (std::vector<std::string>{"OnDisable", "OnDestroy"}));
    EXPECT_EQ(world().activeSceneName(), "Next");
    ASSERT_EQ(world().RootObjects().size(), 1u);
    EXPECT_EQ(world().RootObjects()[0]->name(), "next");
    RunFrames(1);
    EXPECT_EQ(world().RootObjects().size(), 1u);
}

namespace
{
// Destroys its target from its OnDestroy and notes whether a reference to an object destroyed
// earlier in the same frame already reads as gone.
class DestroysTargetWhenDestroyed : public Behaviour
{
public:
    Ref<GameObject> target, earlier;
    bool earlierSeen = true;
    void OnDestroy() override
    {
        earlierSeen = static_cast<bool>(earlier);
        if (target)
            world().Destroy(*target);
    }
};

// Makes an object from its destructor, while the world is freeing what a frame destroyed.
class MakesObjectWhenFreed : public Behaviour
{
public:
    ~MakesObjectWhenFreed() override
    {
        if (World* w = World::CurrentOrNull())
            w->CreateGameObject("made while freeing");
    }
};

std::vector<std::string> RootNames(const World& world)
{
    std::vector<std::string> names;
    for (GameObject* go : world.RootObjects())
        names.push_back(go->name());
    return names;
}
} // namespace

// A frame's destruction frees each destroyed tree as it goes; whatever else the frame queued for
// the same objects, in whichever order, must still find them and see each step run once.
TEST_F(Lifecycle, ObjectsAndTheirPartsDestroyedTogetherGoOnceInEitherOrder)
{
    struct Case
    {
        const char* name;
        // Use exactly these four: the loop below takes any other string for the parent's probe.
        std::vector<const char*> order; // "parent", "child", "child probe", "parent probe"
    };
    const Case cases[] = {
        {"parent then child", {"parent", "child"}},
        {"child then parent", {"child", "parent"}},
        {"child's probe then parent", {"child probe", "parent"}},
        {"parent then child's probe", {"parent", "child probe"}},
        {"own probe then object", {"parent probe", "parent"}},
        {"twice each", {"child", "parent", "child", "parent"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& parent = world().CreateGameObject("parent");
        GameObject& child = world().CreateGameObject("child", &parent.transform());
        Probe& parentProbe = MakeProbe("parent", &parent);
        Probe& childProbe = MakeProbe("child", &child);
        Ref<GameObject> parentRef(parent), childRef(child);
        RunFrames(1);
        Journal().clear();
        // Copied into a std::string so that == compares text, not pointers.
        for (std::string what : c.order)
            if (what == "parent")
                world().Destroy(parent);
            else if (what == "child")
                world().Destroy(child);
            else if (what == "child probe")
                world().Destroy(childProbe);
            else
                world().Destroy(parentProbe);
        RunFrames(1);
        EXPECT_FALSE(parentRef);
        EXPECT_FALSE(childRef);
        // Even "twice each", with its four Destroy calls, must log just these two steps for each
        // label.
        EXPECT_EQ(Steps("parent"), (std::vector<std::string>{"OnDisable", "OnDestroy"}));
        EXPECT_EQ(Steps("child"), (std::vector<std::string>{"OnDisable", "OnDestroy"}));
        EXPECT_TRUE(world().RootObjects().empty());
        RunFrames(1);
    }
}

TEST_F(Lifecycle, DestroyedFromAnotherOnDestroyGoesInTheSameFrame)
{
    GameObject& first = world().CreateGameObject("first");
    GameObject& second = world().CreateGameObject("second");
    GameObject& third = world().CreateGameObject("third");
    MakeProbe("first", &first);
    MakeProbe("third", &third);
    auto* destroyer = second.AddComponent<DestroysTargetWhenDestroyed>();
    destroyer->target = &third;
    destroyer->earlier = &first;
    Ref<GameObject> firstRef(first), secondRef(second), thirdRef(third);
    RunFrames(1);
    Journal().clear();
    // The third object is not queued here: the second's OnDestroy does that while the frame's
    // batch is already running, so the batch has to pick up work added as it goes.
    world().Destroy(first);
    world().Destroy(second);
    RunFrames(1);
    EXPECT_FALSE(firstRef);
    EXPECT_FALSE(secondRef);
    EXPECT_FALSE(thirdRef) << "destroyed from an OnDestroy: the same frame";
    EXPECT_EQ(Steps("third"), (std::vector<std::string>{"OnDisable", "OnDestroy"}));
    EXPECT_TRUE(world().RootObjects().empty());
}

TEST_F(Lifecycle, DestroyedOnesLeaveTheRestInCreationOrder)
{
    std::vector<GameObject*> objects;
    for (int i = 0; i < 8; ++i)
        objects.push_back(&world().CreateGameObject("o" + std::to_string(i)));
    RunFrames(1);
    // Two frames of destruction: the first leaves a few holes, the second most of the list.
    world().Destroy(*objects[1]);
    world().Destroy(*objects[6]);
    RunFrames(1);
    world().CreateGameObject("n0");
    // o1 and o6 are gone, the others have closed up in order, and a new object goes to the end.
    EXPECT_EQ(RootNames(world()), (std::vector<std::string>{"o0", "o2", "o3", "o4", "o5", "o7", "n0"}));
    // objects[1] and objects[6] now point to freed objects, so these indices must leave them out.
    for (int i : {0, 2, 3, 5})
        world().Destroy(*objects[i]);
    RunFrames(1);
    world().CreateGameObject("n1");
    EXPECT_EQ(RootNames(world()), (std::vector<std::string>{"o4", "o7", "n0", "n1"}));
    EXPECT_EQ(world().Find("o7"), objects[7]);
    EXPECT_EQ(world().Find("o5"), nullptr);
}

TEST_F(Lifecycle, ADestructorMakingAnObjectWhileTheFrameFreesIsKept)
{
    // 32 objects in all: the list is full when the destructor adds one.
    for (int i = 0; i < 31; ++i)
        world().CreateGameObject("filler");
    GameObject& maker = world().CreateGameObject("maker");
    maker.AddComponent<MakesObjectWhenFreed>();
    RunFrames(1);
    world().Destroy(maker);
    RunFrames(1);
    ASSERT_NE(world().Find("made while freeing"), nullptr);
    RunFrames(1);
    // 31 fillers and the object made by the destructor: the maker is gone, and the newcomer has
    // lived through a further frame.
    EXPECT_EQ(world().RootObjects().size(), 32u);
}

TEST_F(Lifecycle, UpdateIsOptIn)
{
    // Compares the whole set, so a Probe that also took part in another phase would fail.
    // SelfReenabler overrides only OnEnable and OnDisable, which do not count as phases, so it has
    // none.
    EXPECT_EQ(PhasesOf<Probe>(), PhaseUpdate);
    EXPECT_EQ(PhasesOf<SelfReenabler>(), 0);
}
