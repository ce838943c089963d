// Materials (content, copies, references), primitive meshes, renderer bounds.
#include "core/Log.h"
#include "render/Mesh.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/RenderAssets.h"
#include "render/RenderBounds.h"
#include "render/RenderSystem.h"
#include "render/Texture.h"
#include "support/WorldFixture.h"

#include <glm/geometric.hpp>

namespace Engine
{
namespace
{
// Checks primitive meshes, materials, renderer bounds and render textures without drawing.
// Material files are written into the content folder and loaded by name, and renderers naming the
// same file share one object until one of them asks for its own copy; the tests follow that copy
// through cloning and destruction. Meshes are checked against a table of shapes, and bounds
// against small hierarchies with hand-computed extents. The remaining tests cover bad input, which
// is either refused with an exception or reported in the log.
struct ShapeCase
{
    MeshShape shape;
    glm::vec3 size;
};

TEST(PrimitiveMesh, EveryPrimitiveHasItsSizeAndOutwardFacingTriangles)
{
    auto shape = [](const char* p, glm::vec3 size, float radius, float height)
    {
        MeshShape s;
        s.primitive = p;
        s.size = size;
        s.radius = radius;
        s.height = height;
        return s;
    };
    // The second value is the expected bounding box: a sphere of radius 0.5 is 1 across, and the
    // capsule's height of 3 already includes its round ends.
    const ShapeCase cases[] = {
        {shape("Box", {1, 2, 3}, 0, 0), {1, 2, 3}},  {shape("Sphere", {}, 0.5f, 0), {1, 1, 1}},
        {shape("Cylinder", {}, 0.5f, 2), {1, 2, 1}}, {shape("Cone", {}, 1.0f, 1.5f), {2, 1.5f, 2}},
        {shape("Capsule", {}, 0.5f, 3), {1, 3, 1}},  {shape("Plane", {4, 0, 6}, 0, 0), {4, 0, 6}},
        {shape("Quad", {2, 1, 0}, 0, 0), {2, 1, 0}},
    };
    for (const ShapeCase& c : cases)
    {
        SCOPED_TRACE(c.shape.primitive);
        auto mesh = Mesh::Primitive(c.shape);
        ASSERT_FALSE(mesh->indices().empty());
        ASSERT_EQ(mesh->indices().size() % 3, 0u);
        glm::vec3 size = mesh->bounds().size();
        // The tolerance is 2 percent of the expected size but at least 0.02, because a circle
        // built from flat facets can fall a little short of its true width.
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(size[axis], c.size[axis], 0.02f * std::max(1.0f, c.size[axis]));
        // Convex shapes centred on the origin: every face turns away from the centre
        // (flat ones towards their normal), which is what back-face culling relies on.
        const auto& v = mesh->vertices();
        for (size_t i = 0; i < mesh->indices().size(); i += 3)
        {
            const Vertex& a = v[mesh->indices()[i]];
            const Vertex& b = v[mesh->indices()[i + 1]];
            const Vertex& d = v[mesh->indices()[i + 2]];
            // The direction of the cross product follows the winding order and its length is twice
            // the triangle's area, so a degenerate triangle gives zero and fails the check below
            // too.
            glm::vec3 face = glm::cross(b.position - a.position, d.position - a.position);
            // The sum of the corners is three times the triangle's centre, and only its sign
            // against the face matters. On a flat shape through the origin that sum lies in the
            // plane and the dot product would be 0, hence the normal for Plane and Quad.
            glm::vec3 outward =
                c.size.y == 0 || c.size.z == 0 ? a.normal : (a.position + b.position + d.position);
            ASSERT_GT(glm::dot(face, outward), 0.0f) << "triangle " << i / 3;
        }
    }
    // Equal shapes give the very same mesh object, not two equal ones.
    EXPECT_EQ(Mesh::Primitive(cases[0].shape), Mesh::Primitive(cases[0].shape)); // shared
    MeshShape unknown;
    unknown.primitive = "Torus";
    EXPECT_THROW(Mesh::Primitive(unknown), ArgumentError);
    EXPECT_THROW(Mesh::Box({1, -1, 1}), ArgumentError);
}

class MaterialTest : public Testing::WorldFixture
{
protected:
    // The base fixture is set up before anything is written, and the files must exist before a
    // test loads a scene or template that names them.
    void SetUp() override
    {
        Testing::WorldFixture::SetUp();
        WriteFile(
            "materials/Red.json",
            R"({"m_Color": [1, 0, 0, 1], "m_Floats": {"_OutlineWidth": 1.5}, "m_Colors": {"_OutlineColor": "#102030"}})");
        WriteFile("materials/Outline.json", R"({"m_Shader": "Outline", "m_Color": [0, 0, 0, 1]})");
    }
};

TEST_F(MaterialTest, MaterialIsAPerRendererCopyAndSharedMaterialStaysShared)
{
    WriteScene("M", R"({"objects": [
      {"name": "A", "components": [{"type": "MeshRenderer", "m_Mesh": "Box", "m_Materials": ["Red"]}]},
      {"name": "B", "components": [{"type": "MeshRenderer", "m_Mesh": "Box", "m_Materials": ["Red"]}]}]})");
    Load("M");
    auto* a = world().Find("A")->GetComponent<MeshRenderer>();
    auto* b = world().Find("B")->GetComponent<MeshRenderer>();
    // Unlike material(), sharedMaterial() makes no copy, so both renderers can be compared by
    // address.
    Material* shared = a->sharedMaterial();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, b->sharedMaterial());
    EXPECT_FLOAT_EQ(shared->GetFloat("_OutlineWidth"), 1.5f);
    EXPECT_EQ(shared->GetColor("_OutlineColor"), Color::FromHex("#102030"));

    // The first call copies the material and puts the copy in the renderer's slot, so from then on
    // sharedMaterial() returns the copy too. The pointer saved in shared is what leads back to the
    // loaded one.
    Material& copy = a->material();
    EXPECT_NE(&copy, shared);
    EXPECT_EQ(&a->material(), &copy); // made once
    EXPECT_EQ(a->sharedMaterial(), &copy);
    // Neither change may reach the loaded material, which keeps the red and the 1.5 from Red.json
    // and is still what B uses.
    copy.SetColor(Color::blue);
    copy.SetFloat("_OutlineWidth", 4);
    EXPECT_EQ(shared->color(), Color::red);
    EXPECT_EQ(b->sharedMaterial()->GetFloat("_OutlineWidth"), 1.5f);

    // Swapping back, then destroying the copy: references to it compare false.
    Ref<Material> copyRef(&copy);
    a->SetSharedMaterial(shared);
    // The Ref turns false once its material is destroyed; the plain reference copy must not be
    // used after this.
    RenderAssets::Of(world()).DestroyMaterial(copy);
    EXPECT_FALSE(copyRef);
    EXPECT_EQ(a->sharedMaterial(), shared);
    // The loaded material itself cannot be destroyed.
    LogCapture capture;
    // Other renderers may still hold a loaded material, as B does here, so the request is answered
    // with a warning and nothing is destroyed.
    RenderAssets::Of(world()).DestroyMaterial(*shared);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "loaded from content"));
    EXPECT_EQ(b->sharedMaterial(), shared);
}

TEST_F(MaterialTest, ACopyGoesAwayWithItsRendererAndClonesShareIt)
{
    WriteTemplate(
        "Thing",
        R"({"name": "Thing", "components": [{"type": "MeshRenderer", "m_Mesh": "Sphere", "m_Materials": ["Red"]}]})");
    GameObject& first = world().InstantiateTemplate("Thing");
    auto* renderer = first.GetComponent<MeshRenderer>();
    Material& copy = renderer->material();
    copy.SetColor(Color::green);
    // Cloning an object that already has its own copy hands the clone that same copy, so the
    // copy's life no longer depends on the first renderer alone.
    GameObject& clone = world().Instantiate(first);
    EXPECT_EQ(clone.GetComponent<MeshRenderer>()->sharedMaterial(), &copy);
    Ref<Material> ref(&copy);
    // This count already includes the copy the clone is using, so it is the baseline to which the
    // count must return.
    size_t before = RenderAssets::Of(world()).createdMaterialCount();
    Destroy(first);
    RunFrames(1);
    EXPECT_TRUE(ref); // the clone still draws with it
    EXPECT_EQ(clone.GetComponent<MeshRenderer>()->sharedMaterial(), &copy);

    // A new instance of the template starts from the loaded Red, so material() makes a second copy
    // that no clone shares, and it must go when its one renderer goes.
    GameObject& alone = world().InstantiateTemplate("Thing");
    Ref<Material> own(&alone.GetComponent<MeshRenderer>()->material());
    EXPECT_EQ(RenderAssets::Of(world()).createdMaterialCount(), before + 1);
    Destroy(alone);
    RunFrames(1);
    EXPECT_FALSE(own);
    EXPECT_EQ(RenderAssets::Of(world()).createdMaterialCount(), before);
}

TEST_F(MaterialTest, BrokenMaterialFilesNameTheFileAndTheKey)
{
    WriteFile("materials/Bad.json", R"({"m_Shader": "Toon"})");
    WriteFile("materials/Typo.json", R"({"m_Colour": [1, 0, 0, 1]})");
    // The second field is text the error message must contain. Bad has an unknown shader, Typo an
    // unknown key, Missing was not written at all, and the last path is refused for leaving the
    // materials folder.
    struct Case
    {
        const char* path;
        const char* expected;
    } cases[] = {
        {"Bad", "Toon"}, {"Typo", "m_Colour"}, {"Missing", "Missing.json"}, {"../x", "without '..'"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        try
        {
            RenderAssets::Of(world()).LoadMaterial(c.path);
            // Getting here means no exception was thrown. ADD_FAILURE records that without leaving
            // the test, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        }
        catch (const ContentError& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST_F(MaterialTest, AMissingImageLeavesTheMaterialUntexturedWithAnError)
{
    WriteFile("materials/Decal.json", R"({"m_Color": [1, 1, 1, 1], "m_MainTexture": "images/NotDrawnYet"})");
    LogCapture capture;
    // Unlike an unknown shader or key, a missing image does not throw: the material stays usable
    // with its colour, and the log names both the image and the key that asked for it.
    Material& decal = RenderAssets::Of(world()).LoadMaterial("Decal");
    EXPECT_EQ(decal.mainTexture(), nullptr);
    EXPECT_EQ(decal.color(), Color::white);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "NotDrawnYet"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "m_MainTexture"));

    // An empty file exists but holds no image, which sets the broken case apart from the missing
    // one above.
    WriteFile("images/Tiny.png", "");
    // An image in content wins over a generated one of the same name; a broken one is reported the same way.
    capture.Clear();
    WriteFile("materials/Broken.json", R"({"m_MainTexture": "images/Tiny"})");
    EXPECT_EQ(RenderAssets::Of(world()).LoadMaterial("Broken").mainTexture(), nullptr);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Tiny.png"));
}

TEST_F(MaterialTest, InlineMaterialsAndMeshFiltersInScenes)
{
    // The material list mixes an inline description with the name of a file, and the order of the
    // list is the order of the slots.
    WriteScene("I", R"({"objects": [{"name": "Q", "components": [
        {"type": "MeshFilter", "m_Mesh": {"primitive": "Cylinder", "radius": 1, "height": 4}},
        {"type": "MeshRenderer", "m_Materials": [{"m_Shader": "Unlit", "m_Color": "#00FF00"}, "Outline"]}]}]})");
    Load("I");
    auto* r = world().Find("Q")->GetComponent<MeshRenderer>();
    ASSERT_EQ(r->sharedMaterials().size(), 2u);
    EXPECT_EQ(r->sharedMaterials()[0]->shader(), "Unlit");
    EXPECT_EQ(r->sharedMaterials()[0]->color(), Color::green);
    EXPECT_EQ(r->sharedMaterials()[1]->shader(), "Outline");
    // The renderer has no mesh of its own here, so this one comes from the MeshFilter on the same
    // object.
    ASSERT_NE(r->mesh(), nullptr);
    EXPECT_NEAR(r->mesh()->bounds().size().y, 4.0f, 1e-4f);
}

TEST_F(MaterialTest, BoundsAreInWorldSpaceAndRenderersListOnlyWhileEnabled)
{
    GameObject& parent = world().CreateGameObject("Parent");
    parent.transform().SetLocalScale({2, 2, 2});
    GameObject& child = world().CreateGameObject("Child", &parent.transform());
    child.transform().SetLocalPosition({1, 0, 0});
    child.transform().SetLocalEulerAngles({0, 90, 0});
    auto* filter = child.AddComponent<MeshFilter>();
    MeshShape box;
    box.size = {1, 2, 4};
    filter->SetShape(box);
    auto* r = child.AddComponent<MeshRenderer>();
    // The parent's scale also applies to the child's offset, so local x = 1 ends up at world x =
    // 2.
    Bounds b = r->bounds();
    EXPECT_NEAR(b.center.x, 2.0f, 1e-4f);
    // Turned a quarter about y and doubled: 4 along z becomes 8 along x.
    EXPECT_NEAR(b.size().x, 8.0f, 1e-4f);
    // Height 2 doubles to 4, and the width of 1, turned onto z, doubles to 2.
    EXPECT_NEAR(b.size().y, 4.0f, 1e-4f);
    EXPECT_NEAR(b.size().z, 2.0f, 1e-4f);

    auto& system = Render::RenderSystem::Of(world());
    // Exactly one entry is required, so a renderer registered twice would fail the check for being
    // listed.
    auto listed = [&] { return std::count(system.renderers().begin(), system.renderers().end(), r) == 1; };
    EXPECT_TRUE(listed());
    EXPECT_TRUE(r->isVisible());
    r->SetEnabled(false);
    EXPECT_FALSE(listed());
    EXPECT_FALSE(r->isVisible());
    // Enabled again first, so that only the inactive parent can account for the renderer leaving
    // the list.
    r->SetEnabled(true);
    parent.SetActive(false);
    EXPECT_FALSE(listed());
    EXPECT_FALSE(r->isVisible());
}

TEST_F(MaterialTest, HierarchyBoundsSkipHiddenAndFlatRenderers)
{
    GameObject& root = world().CreateGameObject("Root");
    // With no renderers there is no value at all, not an empty box at the origin, so callers must
    // test the result before using it.
    EXPECT_FALSE(RenderBounds::OfHierarchy(root).has_value());
    // The shape is set after the component is added, so the bounds must follow later changes to
    // m_Mesh. The root stays at the origin, which makes the given positions world positions.
    auto add = [&](const char* name, const char* primitive, glm::vec3 at)
    {
        GameObject& go = world().CreateGameObject(name, &root.transform());
        go.transform().SetPosition(at);
        auto* r = go.AddComponent<MeshRenderer>();
        r->m_Mesh.primitive = primitive;
        if (std::string(primitive) == "Plane")
            r->m_Mesh.size = {4, 0, 4};
        return r;
    };
    add("A", "Box", {0, 0.5f, 0});
    MeshRenderer* hidden = add("B", "Box", {10, 0.5f, 0});
    add("Shadow", "Plane", {0, 0, -5});
    hidden->SetEnabled(false);
    // The 4 by 4 plane centred at z = -5 reaches from -7 to -3 and from x = -2 to 2; the disabled
    // box would have stretched x to 10.5.
    Bounds all = *RenderBounds::OfHierarchy(root);
    EXPECT_NEAR(all.min().z, -7.0f, 1e-4f); // the plane counts
    EXPECT_NEAR(all.max().x, 2.0f, 1e-4f);  // the disabled box does not
    // Passing true leaves out flat renderers, so only box A remains, 1 wide and reaching z = -0.5.
    Bounds solid = *RenderBounds::OfHierarchy(root, true);
    EXPECT_NEAR(solid.min().z, -0.5f, 1e-4f);
    EXPECT_NEAR(solid.size().x, 1.0f, 1e-4f);
    // Enabled again so that only its inactive object hides the box; if it counted, the width would
    // be 11, from -0.5 to 10.5.
    hidden->SetEnabled(true);
    hidden->gameObject().SetActive(false);
    EXPECT_NEAR(RenderBounds::OfHierarchy(root, true)->size().x, 1.0f, 1e-4f);
}

TEST(RenderTextureFormat, BadSizesAndDepthsAreRefused)
{
    struct Case
    {
        RenderTextureFormat format;
        bool valid;
    } cases[] = {{{512, 512, 24, 4}, true}, {{1, 1, 0, 1}, true},       {{0, 512, 24, 1}, false},
                 {{512, -1, 24, 1}, false}, {{9000, 16, 24, 1}, false}, {{64, 64, 32, 1}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.format.width) + "x" + std::to_string(c.format.height));
        if (c.valid)
            EXPECT_NO_THROW(RenderTexture{c.format});
        else
            EXPECT_THROW(RenderTexture{c.format}, ArgumentError);
    }
    // Too many samples are lowered to 16 instead of being refused, unlike a bad size or depth.
    RenderTexture rt({64, 32, 16, 99});
    EXPECT_EQ(rt.samples(), 16);
    rt.Resize(128, 64);
    EXPECT_EQ(rt.width(), 128);
    // Resize applies the size check as well, so a texture cannot be brought to a size its
    // constructor would refuse.
    EXPECT_THROW(rt.Resize(0, 5), ArgumentError);
    // Four bytes for each of 2 * 2 pixels make 16, so 15 is one byte short.
    EXPECT_THROW(Texture2D(2, 2, std::vector<uint8_t>(15)), ArgumentError);
}

TEST_F(MaterialTest, HeadlessScreenshotsWarnInsteadOfWriting)
{
    LogCapture capture;
    Render::CaptureScreenshot((content().path() / "shot.png").string());
    // A frame is run before checking, so that a capture put off until the end of the frame would
    // also show up.
    RunFrames(1);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "headless"));
    EXPECT_FALSE(std::filesystem::exists(content().path() / "shot.png"));
}
} // namespace
} // namespace Engine
