/*
 * Loads small JSON scenes, templates and assets that the tests write themselves, and checks the
 * objects that result: their lifecycle order, references, overrides, copies and error texts. Probe
 * is the component being watched: its fields are filled from the JSON, and its Awake and OnEnable
 * calls are noted in Journal, a shared list that the fixture empties before each test. Tests
 * usually write files, call Load and then look objects up by path. A file has to be written before
 * the load that needs it, and a template or asset that has loaded is kept and handed out again.
 */
#include "Probe.h"
#include "core/Log.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

using namespace Engine;
using Engine::Testing::Journal;
using Engine::Testing::Probe;

namespace
{
class ContentLoading : public Engine::Testing::WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        Journal().clear();
    }
};

// Covers a nested child, an inactive object and both ways to write a reference: an object with a
// "path" for m_Peer and a plain path string for m_Target. The target is the inactive object, so
// references must resolve to objects that have not woken.
const char* kOrderScene = R"({"objects": [
  {"name": "first", "components": [{"type": "Probe", "m_Label": "1"}],
   "children": [{"name": "child", "components": [{"type": "Probe", "m_Label": "1.1"}]}]},
  {"name": "second", "active": false, "components": [{"type": "Probe", "m_Label": "2"}]},
  {"name": "third", "components": [{"type": "Probe", "m_Label": "3", "m_Peer": {"path": "first/child"},
                                    "m_Target": "second"}]}
]})";
} // namespace

TEST_F(ContentLoading, AwakeFollowsDocumentOrderAndInactiveWaits)
{
    WriteScene("Order", kOrderScene);
    Load("Order");
    // Each object gets Awake and OnEnable as a pair before the next one starts, parents before
    // children, and a whole subtree before the next root. The inactive second object leaves no
    // entry.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"1:Awake", "1:OnEnable", "1.1:Awake", "1.1:OnEnable",
                                                   "3:Awake", "3:OnEnable"}));
    Probe* third = world().Find("third")->GetComponent<Probe>();
    ASSERT_TRUE(third->m_Peer);
    EXPECT_EQ(third->m_Peer->m_Label, "1.1");
    ASSERT_TRUE(third->m_Target);
    EXPECT_EQ(third->m_Target->name(), "second");

    Journal().clear();
    // Awake was only put off: it runs inside SetActive, with no frame needed.
    third->m_Target->SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"2:Awake", "2:OnEnable"}));
}

TEST_F(ContentLoading, TemplateIsInertAndKeepsState)
{
    WriteTemplate("rules/Mode",
                  R"({"name": "Mode", "components": [{"type": "Probe", "m_Label": "tmpl", "m_Count": 7}]})");
    // Asking for a template by name loads it and returns the one shared object, which stays
    // outside the scene: it is not among the root objects, is not active in the hierarchy and gets
    // no updates.
    GameObject& proto = world().content().Template("rules/Mode");
    RunFrames(3);
    EXPECT_TRUE(Journal().empty()) << "templates get no lifecycle";
    Probe* p = proto.GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_Count, 7);
    // The change is made to the shared object itself, so the next request for the template sees 9
    // instead of the authored 7.
    p->m_Count = 9; // game code may call and change a template
    EXPECT_EQ(&world().content().Template("rules/Mode"), &proto) << "loaded once";
    EXPECT_EQ(world().content().Template("rules/Mode").GetComponent<Probe>()->m_Count, 9);
    EXPECT_FALSE(proto.activeInHierarchy());
    EXPECT_EQ(p->updates, 0);
    EXPECT_TRUE(world().RootObjects().empty());
}

// Rules templates are asked for their parts on every device without being instantiated.
TEST_F(ContentLoading, TemplateAnswersChildQueriesAsItsCopyWould)
{
    WriteTemplate("rules/Teams", R"({"name": "Teams", "components": [{"type": "Probe", "m_Label": "root"}],
      "children": [{"name": "red", "components": [{"type": "Probe", "m_Label": "red"}]},
                   {"name": "off", "active": false, "components": [{"type": "Probe", "m_Label": "off"}],
                    "children": [{"name": "below", "components": [{"type": "Probe", "m_Label": "below"}]}]},
                   {"name": "blue", "components": [{"type": "Probe", "m_Label": "blue"}]}]})");
    // Keeps the order in which the query returned the probes, so the comparisons check order as
    // well as membership.
    auto labels = [](const std::vector<Probe*>& probes)
    {
        std::vector<std::string> out;
        for (const Probe* p : probes)
            out.push_back(p->m_Label);
        return out;
    };
    GameObject& proto = world().content().Template("rules/Teams");
    GameObject& copy = world().Instantiate(proto);
    // The same checks run on the template and its copy. A template is not active in the hierarchy,
    // so a query that relied on that would return nothing for it; what has to count is whether
    // objects below the root are switched off themselves.
    for (GameObject* root : {&proto, &copy})
    {
        SCOPED_TRACE(root->isTemplate() ? "template" : "copy");
        // "below" is active itself but sits under the inactive "off", so both are left out here.
        // Passing true brings them back in document order.
        EXPECT_EQ(labels(root->GetComponentsInChildren<Probe>()),
                  (std::vector<std::string>{"root", "red", "blue"}));
        EXPECT_EQ(labels(root->GetComponentsInChildren<Probe>(true)),
                  (std::vector<std::string>{"root", "red", "off", "below", "blue"}));
        ASSERT_NE(root->transform().GetChild(0).gameObject().GetComponentInChildren<Probe>(), nullptr);
        // The search begins at "off", which has a Probe of its own, but being inactive neither it
        // nor its child is returned.
        EXPECT_EQ(root->transform().GetChild(1).gameObject().GetComponentInChildren<Probe>(), nullptr);
    }
    RunFrames(2);
    EXPECT_EQ(proto.GetComponent<Probe>()->updates, 0) << "answering queries runs no lifecycle";
    EXPECT_EQ(copy.GetComponent<Probe>()->updates, 2);
    EXPECT_FALSE(proto.activeInHierarchy());
}

TEST_F(ContentLoading, SceneReferencesComponentOnTemplate)
{
    WriteTemplate("rules/Mode", R"({"name": "Mode", "components": [{"type": "Probe", "m_Label": "rules"}]})");
    // A reference with a "template" key points at the shared template object itself; no copy is
    // made for it.
    WriteScene("Ref", R"({"objects": [{"name": "user", "components": [
        {"type": "Probe", "m_Label": "user", "m_Peer": {"template": "rules/Mode", "component": "Probe"}}]}]})");
    Load("Ref");
    Probe* user = world().Find("user")->GetComponent<Probe>();
    ASSERT_TRUE(user->m_Peer);
    EXPECT_EQ(user->m_Peer->m_Label, "rules");
    EXPECT_TRUE(user->m_Peer->gameObject().isTemplate());
}

TEST_F(ContentLoading, InstantiateTemplateWithOverridesAndInternalReferences)
{
    // The root's m_Peer is a path inside the template, so each instance has to end up pointing at
    // its own Turret.
    WriteTemplate("units/Unit",
                  R"({"name": "Unit", "components": [{"type": "Probe", "m_Label": "root", "m_Speed": 4,
        "m_Peer": {"path": "Turret"}, "m_Values": [1, 2]}],
        "children": [{"name": "Turret", "position": [0, 1, 0], "components": [{"type": "Probe", "m_Label": "turret"}]}]})");
    // An override without a path applies to the instance's root, one with a path to the child it
    // names. So the speed goes from 4 to 9 and the list from [1, 2] to [3], while the Turret's
    // count becomes 3.
    WriteScene("Field", R"({"objects": [{"template": "units/Unit", "name": "Placed", "position": [5, 0, 0],
        "overrides": [{"type": "Probe", "m_Speed": 9, "m_Values": [3]}, {"path": "Turret", "type": "Probe", "m_Count": 3}]}]})");
    Load("Field");
    GameObject* placed = world().Find("Placed");
    ASSERT_NE(placed, nullptr);
    Probe* root = placed->GetComponent<Probe>();
    EXPECT_EQ(root->m_Speed, 9.0f) << "scene value overrides the template's";
    EXPECT_EQ(root->m_Label, "root") << "absent keys keep the template's";
    EXPECT_EQ(root->m_Values, std::vector<int>{3}) << "arrays are replaced whole";
    ASSERT_TRUE(root->m_Peer);
    // The count of 3 set by the override is read through the reference, which shows that the peer
    // is the placed Turret and not the template's.
    EXPECT_EQ(root->m_Peer->m_Count, 3);
    EXPECT_EQ(&root->m_Peer->gameObject(), &placed->transform().GetChild(0).gameObject());
    // The parent at (5, 0, 0) and the child's own (0, 1, 0) add up to (5, 1, 0).
    EXPECT_EQ(placed->transform().GetChild(0).position(), glm::vec3(5, 1, 0));

    // A runtime copy points at its own child, not the original's.
    GameObject& copy = world().Instantiate(*placed, glm::vec3(0, 0, 10), glm::quat(1, 0, 0, 0));
    Probe* copyRoot = copy.GetComponent<Probe>();
    // Copying a placed object takes its current values, so the overridden 9 carries over and not
    // the template's 4.
    EXPECT_EQ(copyRoot->m_Speed, 9.0f);
    EXPECT_EQ(&copyRoot->m_Peer->gameObject(), &copy.transform().GetChild(0).gameObject());
    EXPECT_EQ(copy.transform().GetChild(0).position(), glm::vec3(0, 1, 10));

    // An inert template instantiated directly takes the authored defaults.
    GameObject& fresh = world().InstantiateTemplate("units/Unit");
    // Still 4, because the scene's overrides changed only the placed instance and not the
    // template.
    EXPECT_EQ(fresh.GetComponent<Probe>()->m_Speed, 4.0f);
    EXPECT_EQ(fresh.name(), "Unit(Clone)");
}

TEST_F(ContentLoading, AnInstanceMayHoldAnotherInstanceOfItsTemplate)
{
    WriteTemplate("parts/Part", R"({"name": "Part", "components": [{"type": "Probe", "m_Label": "part"}]})");
    // The inner instance is placed by the scene and not by the template, so this is no endless
    // nesting and must load. The error case with "parts/Loop" further down is the opposite: there
    // the template contains itself.
    WriteScene("Stack", R"({"objects": [{"template": "parts/Part", "name": "outer", "children": [
        {"template": "parts/Part", "name": "inner"}]}]})");
    Load("Stack");
    GameObject* outer = world().Find("outer");
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->transform().childCount(), 1);
    EXPECT_EQ(outer->transform().GetChild(0).gameObject().name(), "inner");
    EXPECT_EQ(outer->transform().GetChild(0).gameObject().GetComponent<Probe>()->m_Label, "part");
}

TEST_F(ContentLoading, AnInstanceUnderAParentResolvesItsPathsFromItsOwnRoot)
{
    WriteTemplate("units/Unit", R"({"name": "Unit", "components": [{"type": "Probe", "m_Label": "root",
        "m_Peer": {"path": "Turret"}, "m_Target": ""}],
        "children": [{"name": "Turret", "components": [{"type": "Probe", "m_Peer": {"path": "", "component": "Probe"}}]}]})");
    // The instance sits one level down, and the scene has no root called "Turret". The path can
    // only resolve if the search starts at the instance and not at the scene.
    WriteScene(
        "Nested",
        R"({"objects": [{"name": "Base", "children": [{"template": "units/Unit", "name": "Placed"}]}]})");
    Load("Nested");
    GameObject* placed = world().Find("Base/Placed");
    ASSERT_NE(placed, nullptr);
    Probe* root = placed->GetComponent<Probe>();
    ASSERT_TRUE(root->m_Peer);
    EXPECT_EQ(&root->m_Peer->gameObject(), &placed->transform().GetChild(0).gameObject());
    EXPECT_EQ(root->m_Target.Get(), placed) << "the empty path is the template's root";
    // The Turret's reference leads back up to the root's Probe, so the two refer to each other and
    // neither can depend on the other being resolved first.
    EXPECT_EQ(root->m_Peer->m_Peer.Get(), root);
}

TEST_F(ContentLoading, CopyPointsTransformReferencesAtItsOwnTransforms)
{
    WriteTemplate("units/Gun",
                  R"({"name": "Gun", "components": [{"type": "Probe", "m_Anchor": "Barrel/Muzzle"}],
        "children": [{"name": "Barrel", "children": [{"name": "Muzzle", "position": [0, 0, 2]}]}]})");
    const GameObject& prototype = world().content().Template("units/Gun");
    // The first copy is made from the template and the second from that copy, so references must
    // be redirected in both cases. Left as they were, the first anchor would point into the
    // template and the second into the first copy.
    GameObject& first = world().Instantiate(prototype, glm::vec3(10, 0, 0), glm::quat(1, 0, 0, 0));
    GameObject& second = world().Instantiate(first, glm::vec3(-10, 0, 0), glm::quat(1, 0, 0, 0));
    for (GameObject* copy : {&first, &second})
    {
        Transform* anchor = copy->GetComponent<Probe>()->m_Anchor.Get();
        ASSERT_NE(anchor, nullptr);
        EXPECT_EQ(anchor, copy->transform().Find("Barrel/Muzzle"))
            << "a copy's transform reference names its own";
        EXPECT_FALSE(anchor->gameObject().isTemplate());
    }
    // The copy's own place (-10, 0, 0) plus the Muzzle's offset (0, 0, 2), reached through a
    // Barrel without an offset.
    EXPECT_EQ(second.GetComponent<Probe>()->m_Anchor->position(), glm::vec3(-10, 0, 2));
}

TEST_F(ContentLoading, CopyKeepsReferencesToOutsideObjects)
{
    GameObject& outside = world().CreateGameObject("outside");
    GameObject& original = world().CreateGameObject("original");
    Probe* p = original.AddComponent<Probe>();
    // Both references lead out of the copied object, so there is no counterpart in the copy to
    // redirect them to, and they must stay as they are.
    p->m_Target = outside;
    p->m_Anchor = &outside.transform();
    GameObject& copy = world().Instantiate(original);
    EXPECT_EQ(copy.GetComponent<Probe>()->m_Target.Get(), &outside);
    EXPECT_EQ(copy.GetComponent<Probe>()->m_Anchor.Get(), &outside.transform());
}

struct BadContentCase
{
    // Also becomes the test's name suffix, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    const char* scene; // nullptr: no file at all
    // Text in the error that says where the problem is: a file such as "Bad.json", or the field or
    // path at fault, such as "m_Count".
    const char* fileFragment;
    // Text in the same error that says what is wrong.
    const char* messageFragment;
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it the struct would
// appear as raw bytes.
void PrintTo(const BadContentCase& c, std::ostream* os)
{
    *os << c.name;
}

// The shared fixture takes no parameters, so the parameter interface is added beside it.
class BadContent : public ContentLoading, public ::testing::WithParamInterface<BadContentCase>
{
};

TEST_P(BadContent, FailsNamingFileAndFieldAndKeepsCurrentScene)
{
    const BadContentCase& c = GetParam();
    // Both templates are written for all cases, though only some use them. Loop places itself two
    // levels down, under "arm", so the check for self-nesting has to look below the direct
    // children.
    WriteTemplate("parts/Part", R"({"name": "Part", "components": [{"type": "Probe"}]})");
    WriteTemplate("parts/Loop", R"({"name": "Loop", "children": [{"name": "arm", "children": [
        {"template": "parts/Loop"}]}]})");
    WriteScene("Good", R"({"objects": [{"name": "keeper"}]})");
    // A working scene is loaded first, so there is something to lose when the bad one fails.
    Load("Good");
    if (c.scene)
        WriteScene("Bad", c.scene);
    try
    {
        Load("Bad");
        FAIL() << "expected a content error";
    }
    catch (const ContentError& e)
    {
        EXPECT_NE(std::string(e.what()).find(c.fileFragment), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.messageFragment), std::string::npos) << e.what();
    }
    EXPECT_EQ(world().activeSceneName(), "Good");
    EXPECT_NE(world().Find("keeper"), nullptr);
    // Exactly one root means that the failed load left no half-built objects beside the old scene.
    EXPECT_EQ(world().RootObjects().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadContent,
    ::testing::Values(
        BadContentCase{"missing", nullptr, "Bad.json", "not found"},
        BadContentCase{"malformed", R"({"objects": [ {"name": )", "Bad.json", "malformed JSON"},
        BadContentCase{"numberOverflow", R"({"objects": [{"name": "x", "position": [1e999, 0, 0]}]})",
                       "Bad.json", "malformed JSON"},
        BadContentCase{"unknownComponent",
                       R"({"objects": [{"name": "x", "components": [{"type": "Nope"}]}]})", "Bad.json",
                       "unknown component type 'Nope'"},
        BadContentCase{
            "wrongFieldType",
            R"({"objects": [{"name": "x", "components": [{"type": "Probe", "m_Count": "three"}]}]})",
            "m_Count", "expected an integer"},
        BadContentCase{"unknownField",
                       R"({"objects": [{"name": "x", "components": [{"type": "Probe", "m_Cuont": 3}]}]})",
                       "m_Cuont", "no authored field"},
        BadContentCase{
            "danglingReference",
            R"({"objects": [{"name": "x", "components": [{"type": "Probe", "m_Target": "ghost"}]}]})",
            "m_Target", "no object at path"},
        BadContentCase{"missingTemplate", R"({"objects": [{"template": "nowhere/Thing"}]})", "Thing.json",
                       "cannot open"},
        BadContentCase{"escapingPath", R"({"objects": [{"template": "../secrets"}]})", "../secrets",
                       "without '..'"},
        BadContentCase{"templateHoldsItself", R"({"objects": [{"template": "parts/Loop"}]})", "Loop.json",
                       "template 'parts/Loop' holds an instance of itself"},
        BadContentCase{
            "overridePathNotText",
            R"({"objects": [{"template": "parts/Part", "overrides": [{"path": 5, "type": "Probe"}]}]})",
            "overrides", "\"path\" must be a string, got 5"},
        BadContentCase{
            "referencePathNotText",
            R"({"objects": [{"name": "x", "components": [{"type": "Probe", "m_Target": {"path": [1]}}]}]})",
            "m_Target", "\"path\" must be a string, got [1]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContentLoading, DataAssetsLoadOnceTypedAndReferencedFromScenes)
{
    // Small refers to a second asset, which loads along with it. Default gives only its type, so
    // its radius is the built-in 1.0.
    WriteAsset("fx/Small",
               R"({"type": "ProbeSettings", "m_Radius": 2.5, "m_Fallback": {"asset": "fx/Default"}})");
    WriteAsset("fx/Default", R"({"type": "ProbeSettings"})");
    WriteAsset("fx/Untyped", R"({"m_Radius": 1})");
    WriteScene(
        "S",
        R"({"objects": [{"name": "a", "components": [{"type": "Probe", "m_Settings": {"asset": "fx/Small"}}]},
                                    {"name": "b", "components": [{"type": "Probe", "m_Settings": {"asset": "fx/Small"}}]}]})");
    Load("S");
    Probe* a = world().Find("a")->GetComponent<Probe>();
    Probe* b = world().Find("b")->GetComponent<Probe>();
    ASSERT_TRUE(a->m_Settings);
    // Both probes hold the same object, and its load counter of 1 confirms that the second
    // reference did not load the file again.
    EXPECT_EQ(a->m_Settings.Get(), b->m_Settings.Get());
    EXPECT_EQ(a->m_Settings->m_Radius, 2.5f);
    EXPECT_EQ(a->m_Settings->loads, 1);
    ASSERT_TRUE(a->m_Settings->m_Fallback);
    EXPECT_EQ(a->m_Settings->m_Fallback->m_Radius, 1.0f);
    EXPECT_EQ(&world().content().AssetAs<Engine::Testing::ProbeSettings>("fx/Small"), a->m_Settings.Get());
    // An asset file has to name its type; without one it cannot be loaded, even though its field
    // is valid.
    EXPECT_THROW(world().content().LoadAsset("fx/Untyped"), ContentError);
    WriteAsset("fx/Negative", R"({"type": "ProbeSettings", "m_Radius": -1})");
    EXPECT_THROW(world().content().LoadAsset("fx/Negative"), ContentError);
    // The second attempt has to throw as well. If the failed asset had been stored, this call
    // would return it instead.
    EXPECT_THROW(world().content().LoadAsset("fx/Negative"), ContentError) << "a failed asset is not kept";
    EXPECT_THROW(world().content().LoadAsset("fx/Absent"), ContentError);
    WriteAsset("fx/Typo", R"({"type": "ProbeSettings", "m_Radios": 2})");
    try
    {
        world().content().LoadAsset("fx/Typo");
        ADD_FAILURE() << "an unknown asset field must fail";
    }
    catch (const ContentError& e)
    {
        // The exception carries the field name separately from its message, which must also name
        // the file.
        EXPECT_EQ(e.Field(), "m_Radios");
        EXPECT_NE(std::string(e.what()).find("Typo.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("has no authored field"), std::string::npos) << e.what();
    }
}
