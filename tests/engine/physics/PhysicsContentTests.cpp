/*
 * Checks that physics components described in scene files load with the right values and then
 * simulate correctly. Scenes are written as JSON, loaded into the world and run for some frames,
 * after which component fields, transforms and recorded events are compared with the numbers in
 * the text. Further tests cover which bodies survive a scene change, how bad settings are handled,
 * which field names are registered, and the layers file that ships with the content.
 */
#include "PhysicsFixture.h"

#include "core/Log.h"
#include "physics/ConstantForce.h"
#include "physics/FixedJoint.h"
#include "physics/SpringJoint.h"
#include "scene/ComponentRegistry.h"

#include <cmath>
#include <gtest/gtest.h>

namespace Engine::Testing
{
namespace
{
class PhysicsContentTest : public PhysicsFixture
{
};

TEST_F(PhysicsContentTest, SceneWithCollidersLoadsAndSimulates)
{
    WriteScene("Yard", R"({"objects": [
      {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "m_Size": [20, 1, 20]}]},
      {"name": "Crate", "layer": "Players", "position": [0, 3, 0], "rotation": [0, 30, 0],
       "components": [{"type": "Rigidbody", "m_Mass": 4, "m_Drag": 0.5, "m_Constraints": 80},
                      {"type": "BoxCollider", "m_Size": [1, 1, 1], "m_Center": [0, 0.5, 0]}]},
      {"name": "Pill", "position": [4, 2, 0],
       "components": [{"type": "CapsuleCollider", "m_Radius": 0.25, "m_Height": 1.5, "m_Direction": 2},
                      {"type": "Rigidbody", "m_UseGravity": false, "m_IsKinematic": true}]},
      {"name": "Zone", "position": [0, 0.5, 0],
       "components": [{"type": "SphereCollider", "m_IsTrigger": true, "m_Radius": 2}]},
      {"name": "Hanger", "position": [-4, 5, 0],
       "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "m_Radius": 0.2},
                      {"type": "SpringJoint", "m_Spring": 40, "m_Damper": 3}]},
      {"name": "Trailer", "position": [0, 3.5, -3], "layer": "Players",
       "components": [{"type": "Rigidbody"}, {"type": "BoxCollider", "m_Size": [0.5, 0.5, 0.5]},
                      {"type": "FixedJoint", "m_ConnectedBody": "Crate"}]}
    ]})");
    Load("Yard");
    GameObject* crate = world().Find("Crate");
    ASSERT_NE(crate, nullptr);
    Rigidbody* body = crate->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mass(), 4.0f);
    EXPECT_EQ(body->drag(), 0.5f);
    // The stored number 80 is the combination of these two flags. Turning about y stays free, and
    // the crate is still expected to keep its 30 degrees.
    EXPECT_EQ(body->constraints(),
              RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
    auto* box = crate->GetComponent<BoxCollider>();
    EXPECT_EQ(box->center(), glm::vec3(0, 0.5f, 0));
    auto* pill = world().Find("Pill")->GetComponent<CapsuleCollider>();
    EXPECT_EQ(pill->direction(), 2);
    EXPECT_TRUE(world().Find("Pill")->GetComponent<Rigidbody>()->isKinematic());
    EXPECT_TRUE(world().Find("Zone")->GetComponent<SphereCollider>()->isTrigger());

    auto* trailer = world().Find("Trailer")->GetComponent<FixedJoint>();
    ASSERT_NE(trailer, nullptr);
    // The scene names only the object; loading resolves that to the Rigidbody component on it.
    EXPECT_EQ(trailer->connectedBody(), body) << "the reference resolves to the crate's body";
    // Added after loading but before the first frame. The zone's sphere reaches up to y = 2.5 and
    // the crate's box starts with its bottom at 3, so the crate enters during the run and is seen.
    // The trailer stays about 3 units away along z, outside the radius of 2, which leaves one
    // entry in all.
    auto* events = world().Find("Zone")->AddComponent<Recorder>();
    world().RunFrames(150, kStep);
    EXPECT_NEAR(crate->transform().position().y, 0.0f, 0.03f) << "its box sits half a unit above its origin";
    EXPECT_NEAR(crate->transform().eulerAngles().y, 30.0f, 0.5f);
    EXPECT_EQ(events->Count("enter"), 1);
    EXPECT_EQ(world().Find("Pill")->transform().position(), glm::vec3(4, 2, 0));
    // The sag is m g / k = 9.81 / 40, about 0.25, so the hanger settles near 4.75; without the
    // spring it would fall far below.
    EXPECT_GT(world().Find("Hanger")->transform().position().y, 4.5f);
    glm::vec3 towed = world().Find("Trailer")->transform().position() - crate->transform().position();
    // The starting offset is (0, 0.5, -3), whose squared length is 0.25 + 9 = 9.25. Comparing the
    // length alone leaves out the direction of the offset.
    EXPECT_NEAR(glm::length(towed), std::sqrt(9.25f), 0.02f) << "held at its distance from the crate";

    // A copy of a loaded body simulates on its own.
    GameObject& copy = world().Instantiate(*crate, glm::vec3(6, 4, 0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(copy.GetComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(copy.GetComponent<Rigidbody>()->mass(), 4.0f);
    world().RunFrames(150, kStep);
    EXPECT_NEAR(copy.transform().position().y, 0.0f, 0.03f);
}

TEST_F(PhysicsContentTest, SceneChangeClearsTheSceneBodiesAndKeepsPersistentOnes)
{
    WriteScene("First", R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "m_Size": [20, 1, 20]}]},
      {"name": "Crate", "position": [0, 2, 0], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]}
    ]})");
    WriteScene("Second", R"({"objects": [
      {"name": "Floor", "position": [0, -10.5, 0], "components": [{"type": "BoxCollider", "m_Size": [20, 1, 20]}]}
    ]})");
    Load("First");
    GameObject& keeper = world().CreateGameObject("Keeper");
    keeper.transform().SetPosition({0, 5, 0});
    keeper.AddComponent<SphereCollider>();
    keeper.AddComponent<Rigidbody>();
    // Keeps this object, with its body and collider, through the next Load; it was created in code
    // and belongs to neither scene file.
    world().DontDestroyOnLoad(keeper);
    world().RunFrames(10, kStep);
    // Bodies are the crate and the keeper; the ground has a collider only, which makes three
    // colliders.
    EXPECT_EQ(physics().bodyCount(), 2u);
    EXPECT_EQ(physics().colliderCount(), 3u);

    Load("Second");
    // The crate's body left with its scene and the keeper's stayed. The two colliders are the
    // keeper's and the new floor's.
    EXPECT_EQ(physics().bodyCount(), 1u);
    EXPECT_EQ(physics().colliderCount(), 2u);
    world().RunFrames(150, kStep);
    // The floor's top is at -10.5 + 0.5 = -10, and the keeper's default sphere has radius 0.5. Had
    // the old ground's collider stayed behind, the keeper would have stopped at 0.5.
    EXPECT_NEAR(keeper.transform().position().y, -9.5f, 0.03f)
        << "falls past the old ground onto the new floor";
}

// Two policies side by side: bad values in content are repaired so that the scene still loads and
// runs, while the same kind of value passed to a setter in code throws.
TEST_F(PhysicsContentTest, BadBodySettingsAreRefusedOrRepairedWithAMessage)
{
    WriteScene("Odd", R"({"objects": [
      {"name": "Weightless", "position": [0, 5, 0],
       "components": [{"type": "Rigidbody", "m_Mass": 0}, {"type": "SphereCollider"}]},
      {"name": "Stick", "position": [3, 5, 0],
       "components": [{"type": "CapsuleCollider", "m_Direction": 9}, {"type": "Rigidbody"}]}
    ]})");
    // Must exist before Load, so that a message logged while loading is caught as well as one from
    // the frames.
    LogCapture log;
    Load("Odd");
    world().RunFrames(10, kStep);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Weightless' has mass 0")) << "named, with the value";
    EXPECT_LT(world().Find("Weightless")->transform().position().y, 5.0f) << "still simulated";
    EXPECT_LT(world().Find("Stick")->transform().position().y, 5.0f) << "an unknown axis falls back to y";
    Rigidbody* body = world().Find("Stick")->GetComponent<Rigidbody>();
    EXPECT_THROW(body->SetMass(0), ArgumentError);
    EXPECT_THROW(body->SetMass(-1), ArgumentError);
    // A refused call leaves the mass as it was, here the default of 1.
    EXPECT_EQ(body->mass(), 1.0f);
}

// Scene files address fields by these strings, so renaming one would break existing content. The
// test asks only that the listed names exist; a component may register more.
TEST_F(PhysicsContentTest, EveryPhysicsComponentIsRegisteredWithItsFields)
{
    struct Expect
    {
        const char* type;
        std::vector<std::string> fields;
    };
    const Expect expected[] = {
        {"Rigidbody",
         {"m_Mass", "m_Drag", "m_AngularDrag", "m_UseGravity", "m_IsKinematic", "m_Constraints"}},
        {"BoxCollider", {"m_IsTrigger", "m_Center", "m_Size"}},
        {"SphereCollider", {"m_IsTrigger", "m_Center", "m_Radius"}},
        {"CapsuleCollider", {"m_IsTrigger", "m_Center", "m_Radius", "m_Height", "m_Direction"}},
        {"ConstantForce", {"m_Force", "m_RelativeForce", "m_Torque", "m_RelativeTorque"}},
        {"FixedJoint", {"m_ConnectedBody", "m_Anchor", "m_ConnectedAnchor", "m_BreakForce"}},
        {"SpringJoint", {"m_ConnectedBody", "m_Spring", "m_Damper", "m_MinDistance", "m_MaxDistance"}},
    };
    for (const Expect& e : expected)
    {
        const ComponentType* type = ComponentRegistry::Instance().FindComponent(e.type);
        // An ASSERT, since the field loop dereferences the pointer.
        ASSERT_NE(type, nullptr) << e.type;
        for (const std::string& field : e.fields)
            EXPECT_NE(std::find(type->fieldNames.begin(), type->fieldNames.end(), field),
                      type->fieldNames.end())
                << e.type << "." << field;
    }
}

TEST_F(PhysicsContentTest, RepoLayersFileNamesTheGameLayersAndIsValid)
{
    Json doc = Content::LoadJson(Content::DefaultRoot() / "layers.json");
    // Indices 3, 6 and 7 are missing from this list, so the test says nothing about them. The file
    // keys its layers by the index written as text, such as "8" for Players.
    const std::pair<const char*, int> layers[] = {{"Default", 0},
                                                  {"TransparentFX", 1},
                                                  {"Ignore Raycast", 2},
                                                  {"Water", 4},
                                                  {"UI", 5},
                                                  {"Players", 8},
                                                  {"Projectiles", 9},
                                                  {"Powerups", 10},
                                                  {"DestructibleHazards", 11},
                                                  {"Decorations", 12},
                                                  {"Ground", 13}};
    for (auto [name, index] : layers)
        EXPECT_EQ(doc["layers"][std::to_string(index)], name);
    // A separate physics world, so loading the matrix does not touch the one the fixture simulates
    // with.
    Physics::PhysicsWorld matrix;
    EXPECT_NO_THROW(matrix.LoadCollisionMatrix(doc, "content/layers.json"));
}
} // namespace
} // namespace Engine::Testing
