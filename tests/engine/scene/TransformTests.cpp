/*
 * Checks the transform hierarchy: axis and angle conventions, reparenting, world matrices kept
 * between calls, child order, path lookup and the refusal of cycles. Each test builds a small tree
 * in the fixture's world and compares positions through ExpectNear. Expected values are worked out
 * by hand from one convention, where a heading of 90 degrees turns forward to +X and right to -Z.
 */
#include "core/Log.h"
#include "support/WorldFixture.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <functional>
#include <vector>

using namespace Engine;

namespace
{
class Transforms : public Engine::Testing::WorldFixture
{
};

void ExpectNear(const glm::vec3& a, const glm::vec3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}
} // namespace

TEST_F(Transforms, HeadingNinetyFacesPlusX)
{
    Transform& t = world().CreateGameObject("t").transform();
    t.SetEulerAngles({0, 90, 0});
    ExpectNear(t.forward(), {1, 0, 0});
    ExpectNear(t.right(), {0, 0, -1});
    ExpectNear(t.eulerAngles(), {0, 90, 0});
}

TEST_F(Transforms, EulerRoundTripsInZXYOrder)
{
    Transform& t = world().CreateGameObject("t").transform();
    // The angles read back may differ from those set and still mean the same turn, so rotations
    // are compared, not angles.
    for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(45, 300, 5), glm::vec3(350, 0, 170)})
    {
        t.SetEulerAngles(e);
        Transform& u = world().CreateGameObject("u").transform();
        u.SetEulerAngles(t.eulerAngles());
        // A quaternion and its negative are the same rotation, hence the absolute value of the dot
        // product.
        EXPECT_GT(std::abs(glm::dot(u.rotation(), t.rotation())), 0.9999f);
    }
}

TEST_F(Transforms, ParentingKeepsWorldPoseOrLocalPose)
{
    Transform& parent = world().CreateGameObject("p").transform();
    parent.SetPosition({10, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    Transform& child = world().CreateGameObject("c").transform();
    child.SetPosition({10, 0, 5});
    child.SetParent(&parent);
    ExpectNear(child.position(), {10, 0, 5});
    ExpectNear(child.lossyScale(), {1, 1, 1});
    // The world offset from the parent is (0, 0, 5). The parent's right axis is -Z, so that is -5
    // along local x, and the scale of 2 halves it to -2.5.
    ExpectNear(child.localPosition(), {-2.5f, 0, 0});

    Transform& other = world().CreateGameObject("o").transform();
    other.SetLocalPosition({0, 0, 1});
    other.SetParent(&parent, false);
    // With false the local pose stays: 1 unit forward, doubled by the parent's scale, is 2 along
    // +X from 10.
    ExpectNear(other.position(), {12, 0, 0});
    ExpectNear(parent.InverseTransformPoint(other.position()), {0, 0, 1});
}

// The world matrix is kept between calls: each kind of change to the object or any object
// above it must reach a grandchild asked before and after.
TEST_F(Transforms, AKeptWorldMatrixFollowsEveryChangeAbove)
{
    Transform& root = world().CreateGameObject("root").transform();
    Transform& mid = world().CreateGameObject("mid").transform();
    Transform& leaf = world().CreateGameObject("leaf").transform();
    mid.SetParent(&root, false);
    leaf.SetParent(&mid, false);
    leaf.SetLocalPosition({0, 0, 1});
    Transform& elsewhere = world().CreateGameObject("elsewhere").transform();
    elsewhere.SetPosition({0, 5, 0});

    struct Case
    {
        const char* change;
        std::function<void()> apply;
        glm::vec3 leafAt;
    };
    // The changes add up, so the order of the rows matters. After "root turned" the leaf is 1 unit
    // along +X from 3, at 4; scaling mid by 2 makes it 5; moving mid 1 forward makes it 6. Under
    // the other parent, at height 5 and unturned, the same 1 + 2 units run along +Z.
    const std::vector<Case> cases = {
        {"root moved", [&] { root.SetPosition({3, 0, 0}); }, {3, 0, 1}},
        {"root turned", [&] { root.SetEulerAngles({0, 90, 0}); }, {4, 0, 0}},
        {"mid scaled", [&] { mid.SetLocalScale({2, 2, 2}); }, {5, 0, 0}},
        {"mid moved locally", [&] { mid.SetLocalPosition({0, 0, 1}); }, {6, 0, 0}},
        {"leaf rotated about itself", [&] { leaf.Rotate({0, 45, 0}); }, {6, 0, 0}},
        {"mid moved under another parent, keeping its local pose",
         [&] { mid.SetParent(&elsewhere, false); }, {0, 5, 3}},
        {"leaf moved out to the root, keeping its world pose", [&] { leaf.SetParent(nullptr); }, {0, 5, 3}},
        {"old parent moved after leaving it", [&] { mid.SetPosition({50, 0, 0}); }, {0, 5, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        (void)leaf.localToWorldMatrix(); // kept from here
        c.apply();
        // The same point is read in three ways, the last being the translation column of the
        // matrix, so none of them may lag behind a change.
        ExpectNear(leaf.position(), c.leafAt);
        ExpectNear(leaf.TransformPoint({0, 0, 0}), c.leafAt);
        ExpectNear(glm::vec3(leaf.localToWorldMatrix()[3]), c.leafAt);
    }
}

TEST_F(Transforms, ChildOrderAndFind)
{
    Transform& root = world().CreateGameObject("root").transform();
    for (const char* name : {"a", "b", "c"})
        world().CreateGameObject(name, &root);
    // Moving the last child to the front turns a, b, c into c, a, b; sending c to the end restores
    // a, b, c, so index 1 below is b.
    root.GetChild(2).SetSiblingIndex(0);
    EXPECT_EQ(root.GetChild(0).gameObject().name(), "c");
    EXPECT_EQ(root.GetChild(2).gameObject().name(), "b");
    root.GetChild(0).SetAsLastSibling();
    EXPECT_EQ(root.GetChild(2).gameObject().name(), "c");
    world().CreateGameObject("deep", &root.GetChild(1));
    ASSERT_NE(root.Find("b/deep"), nullptr);
    EXPECT_EQ(root.Find("b/deep")->Path(), "root/b/deep");
    EXPECT_EQ(root.Find("b/missing"), nullptr);
    EXPECT_THROW(root.GetChild(3), IndexError);
}

TEST_F(Transforms, RefusesCycles)
{
    LogCapture log;
    Transform& a = world().CreateGameObject("a").transform();
    Transform& b = world().CreateGameObject("b", &a).transform();
    a.SetParent(&b);
    // The refused call leaves the hierarchy as it was and reports through the log, not by an
    // exception.
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "own child"));
}
