// The tank's model: outline flash, decorations with colour variants, loose parts on death, bounds.
#include "data/TankDecorationLibrary.h"
#include "game/support/HostMatch.h"
#include "match/GameManager.h"
#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "scene/Layers.h"
#include "support/WorldFixture.h"
#include "tank/DamageOutlineFlash.h"
#include "tank/Decoration.h"
#include "tank/TankDisplay.h"
#include "tank/TankManager.h"
#include "tank/TankMovement.h"

#include <gtest/gtest.h>

using Vostrel::Data::Decoration;
using Vostrel::Data::TankDecorationLibrary;
using Vostrel::TankControllers::TankDisplay;

namespace
{
// The hull box is centred at height 0.5 and is 0.5 high, so it spans 0.25 to 0.75; the outline has
// the same box. The bounds test depends on these sizes, and the flash tests on the outline's black
// colour and width of 1.5.
const char* kDisplay = R"({"name": "TestDisplay", "components": [
  {"type": "TankDisplay", "m_TankRendererParent": "Body",
   "m_DecorationPoints": ["Body/Point1", "Body/Point2", "Body/Point3"]},
  {"type": "DamageOutlineFlash", "m_BorderRenderers": [{"path": "Body/Hull/Outline", "component": "MeshRenderer"}]}],
 "children": [{"name": "Body", "children": [
   {"name": "Hull", "position": [0, 0.5, 0], "components": [{"type": "MeshRenderer", "m_Mesh": {"primitive": "Box", "size": [1, 0.5, 2]}}],
    "children": [{"name": "Outline", "components": [{"type": "MeshRenderer", "m_Mesh": {"primitive": "Box", "size": [1, 0.5, 2]},
      "m_Materials": [{"m_Shader": "Outline", "m_Color": [0, 0, 0, 1], "m_Floats": {"_OutlineWidth": 1.5}}]}]}]},
   {"name": "Point1", "position": [0, 1, 0]},
   {"name": "Point2", "position": [0, 1, 0.8]},
   {"name": "Point3", "position": [0.4, 0.8, -0.9]}]}]})";

// Only the renderers listed in m_DecorationBaseRenderers are checked for a colour variant; here
// that is the brim, whose own grey shows when no variant applies.
const char* kHat =
    R"({"name": "Hat", "components": [{"type": "Decoration", "m_DecorationBaseRenderers": [{"path": "Brim", "component": "MeshRenderer"}]}],
 "children": [{"name": "Brim", "position": [0, 0.5, 0], "components": [{"type": "MeshRenderer", "m_Mesh": "Sphere",
   "m_Materials": [{"m_Color": [0.2, 0.2, 0.2, 1]}]}]}]})";

// A flag whose cloth hangs on a joint from a kinematic mast that rides on the tank.
const char* kFlag = R"({"name": "Flag", "components": [
   {"type": "Rigidbody", "m_IsKinematic": true},
   {"type": "Decoration", "m_DetachedLifetime": 2, "m_DeathLayer": "Decorations",
    "m_JointsToDestroy": [{"path": "Cloth", "component": "FixedJoint"}],
    "m_DecorationBaseRenderers": [{"path": "Cloth", "component": "MeshRenderer"}]}],
 "children": [{"name": "Cloth", "position": [0, 0.6, 0], "components": [
   {"type": "MeshRenderer", "m_Mesh": {"primitive": "Box", "size": [0.4, 0.3, 0.05]}, "m_Materials": [{"m_Color": [1, 1, 1, 1]}]},
   {"type": "BoxCollider", "m_Size": [0.4, 0.3, 0.05]},
   {"type": "Rigidbody", "m_Mass": 0.2},
   {"type": "FixedJoint", "m_ConnectedBody": {"path": "", "component": "Rigidbody"}}]}]})";

// The tests name decorations by their place in this list: 0 is none, 1 hat, 2 plain hat, 3 flag.
// Inserting an entry shifts them all. The plain hat shares the hat's template but lists no
// materials, which makes it the case without variants.
const char* kScene =
    R"({"objects": [{"name": "Libraries", "components": [{"type": "TankDecorationLibrary", "m_TankDecorations": [
  {"id": "none", "name": "None"},
  {"id": "hat", "name": "Hat", "decorationTemplate": {"template": "decorations/Hat"},
   "availableMaterials": [{"m_Color": [1, 0, 0, 1]}, {"m_Color": [0, 1, 0, 1]}]},
  {"id": "plainhat", "name": "Plain hat", "decorationTemplate": {"template": "decorations/Hat"}},
  {"id": "flag", "name": "Flag", "decorationTemplate": {"template": "decorations/Flag"},
   "availableMaterials": [{"m_Color": [0, 0, 1, 1]}, {"m_Color": [1, 1, 0, 1]}]}]}]}]})";

class TankDisplayTest : public Engine::Testing::WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        Engine::Layers::SetName(12, "Decorations"); // as the game's layers name it
        // The templates and the scene are written before Load and InstantiateTemplate ask for them
        // by name.
        WriteTemplate("displays/Test", kDisplay);
        WriteTemplate("decorations/Hat", kHat);
        WriteTemplate("decorations/Flag", kFlag);
        WriteScene("Garage", kScene);
        Load("Garage");
        m_Display = world().InstantiateTemplate("displays/Test").GetComponent<TankDisplay>();
        ASSERT_NE(m_Display, nullptr);
        RunFrames(1);
    }
    // Looks the outline up by its path in kDisplay; callers read its shared material afresh, since
    // a flash swaps that material for another.
    Engine::MeshRenderer& Border()
    {
        return *m_Display->transform()
                    .Find("Body/Hull/Outline")
                    ->gameObject()
                    .GetComponent<Engine::MeshRenderer>();
    }
    // For tests that expect exactly one decoration; a leftover from an earlier call fails the
    // count here.
    Decoration& Only()
    {
        EXPECT_EQ(m_Display->attachedDecorations().size(), 1u);
        return *m_Display->attachedDecorations().front();
    }
    Engine::MeshRenderer& Part(Decoration& d, const char* name)
    {
        return *d.transform().Find(name)->gameObject().GetComponent<Engine::MeshRenderer>();
    }

    TankDisplay* m_Display = nullptr;
};
} // namespace

TEST_F(TankDisplayTest, AHitFlashesTheOutlineRedAndThickThenGivesTheBaseBack)
{
    // The pointer is kept, not a copy of the values, so that the test can tell a swapped material
    // from a repainted one.
    Engine::Material* base = Border().sharedMaterial();
    ASSERT_NE(base, nullptr);
    m_Display->StartDamageFlash();
    // The flash is read one frame in, when it has already begun to fade; hence limits a little
    // under full red and under the width of 4.
    RunFrames(1);
    Engine::Material* flashing = Border().sharedMaterial();
    EXPECT_NE(flashing, base) << "the flash paints its own copy";
    EXPECT_GT(flashing->color().r, 0.85f);
    EXPECT_EQ(flashing->color().g, 0.0f);
    EXPECT_GT(flashing->outlineWidth(), 3.6f) << "close to the pulse width of 4";

    // Long enough for the whole flash to run out, after which the very same base material must be
    // back in place.
    RunFor(0.15f);
    EXPECT_EQ(Border().sharedMaterial(), base);
    EXPECT_FLOAT_EQ(base->outlineWidth(), 1.5f) << "the base material is never touched";
    EXPECT_EQ(base->color(), Engine::Color::black);
    EXPECT_FALSE(m_Display->damageFlash()->isFlashing());
}

TEST_F(TankDisplayTest, ASecondHitRestartsTheFlashAtFullStrength)
{
    m_Display->StartDamageFlash();
    RunFor(0.1f);
    // The width falls from 4 towards the base of 1.5, so less than 2.5 means more than half of the
    // pulse has gone.
    EXPECT_LT(Border().sharedMaterial()->outlineWidth(), 2.5f) << "faded a good way";
    m_Display->StartDamageFlash();
    RunFrames(1);
    EXPECT_GT(Border().sharedMaterial()->outlineWidth(), 3.6f);
    // Had the second hit not restarted the timer, the flash would be over by now, as a single one
    // ends within about 0.15 s.
    RunFor(0.1f);
    EXPECT_TRUE(m_Display->damageFlash()->isFlashing()) << "0.2 s after the first hit, still on";
    // Takes the second flash to a little over 0.16 s, past its end.
    RunFor(0.06f);
    EXPECT_FALSE(m_Display->damageFlash()->isFlashing());
    EXPECT_FLOAT_EQ(Border().sharedMaterial()->outlineWidth(), 1.5f);
}

TEST_F(TankDisplayTest, DecorationsGoToTheirPointInTheirColourVariant)
{
    m_Display->SetTankDecoration(0, 0, true);
    EXPECT_TRUE(m_Display->attachedDecorations().empty()) << "\"none\" attaches nothing";

    // Variant 1 is the second material in the flag's list, the yellow one.
    m_Display->SetTankDecoration(3, 1, true);
    Decoration& flag = Only();
    EXPECT_EQ(flag.transform().parent(), m_Display->m_DecorationPoints[2].Get())
        << "decoration 3 at the third point";
    EXPECT_EQ(flag.transform().position(), m_Display->m_DecorationPoints[2]->position());
    // Compares pointers: the cloth must use the library's own material and not a copy of it.
    EXPECT_EQ(Part(flag, "Cloth").sharedMaterial(),
              TankDecorationLibrary::s_Instance()->GetMaterialForDecoration(3, 1));

    // Replacing destroys the old one; a decoration without variants keeps its own look.
    Engine::Ref<Decoration> old = &flag;
    // Decoration 2 goes to the point at index 1, since number 0 stands for none and has no point
    // of its own. The variant asked for does not exist for the plain hat and must be ignored.
    m_Display->SetTankDecoration(2, 1, true);
    // The old decoration is checked after a frame has passed, when its reference has to read as
    // empty.
    RunFrames(1);
    EXPECT_FALSE(old);
    Decoration& plain = Only();
    EXPECT_EQ(plain.transform().parent(), m_Display->m_DecorationPoints[1].Get());
    EXPECT_EQ(Part(plain, "Brim").sharedMaterial()->color(), Engine::Color(0.2f, 0.2f, 0.2f, 1));

    // On a respawn decorations come back without the old ones going.
    m_Display->SetTankDecoration(1, 0, false);
    // The last argument was false, so the plain hat stays and the hat is added, which makes two.
    EXPECT_EQ(m_Display->attachedDecorations().size(), 2u);
}

TEST_F(TankDisplayTest, OnDeathLooseDecorationPartsFallThenDisappear)
{
    // Lifted well off the ground so that the cloth has room to fall later.
    m_Display->transform().SetPosition({0, 5, 0});
    m_Display->SetTankDecoration(3, 0, true);
    Decoration& flag = Only();
    Engine::Transform& cloth = *flag.transform().Find("Cloth");
    RunFor(0.5f);
    const float heldAt = cloth.position().y;
    // The model is at 5, the third point 0.8 above it and the cloth 0.6 above the mast, so the
    // cloth should hang at 6.4.
    EXPECT_NEAR(heldAt, 5 + 0.8f + 0.6f, 0.05f) << "the joint holds it while the tank lives";

    const glm::vec3 placed = flag.transform().position();
    Engine::Ref<Decoration> loose = &flag;
    // Detaching comes before hiding: a decoration still parented to the model would vanish with it
    // instead of falling.
    m_Display->DetachDecorations();
    m_Display->SetVisibleObjectsActive(false);
    EXPECT_EQ(flag.transform().position(), placed) << "it stays where it was";
    EXPECT_EQ(flag.transform().parent(), nullptr) << "and out of the model that is hidden";
    RunFor(0.5f);
    // Half a second of free fall under ordinary gravity is about 1.2 units, so a drop of 0.5
    // leaves room for drag and step size.
    EXPECT_LT(cloth.position().y, heldAt - 0.5f) << "the cloth falls under physics";
    EXPECT_EQ(cloth.gameObject().layer(), Engine::Layers::NameToLayer("Decorations"));
    EXPECT_TRUE(cloth.gameObject().activeInHierarchy());
    // Together with the half second above this makes 2.1 s, just past the flag's
    // m_DetachedLifetime of 2.
    RunFor(1.6f);
    EXPECT_FALSE(loose) << "gone after its lifetime";
}

TEST_F(TankDisplayTest, BoundsTakeInTheModelAndItsDecorations)
{
    auto bare = m_Display->GetTankBounds();
    ASSERT_TRUE(bare.has_value());
    EXPECT_NEAR(bare->size().x, 1, 1e-4f) << "the outline shell counts once, it has the same box";
    // The hull's centre at 0.5 plus half its height, 0.25.
    EXPECT_NEAR(bare->max().y, 0.75f, 1e-4f);

    m_Display->SetTankDecoration(1, 0, true); // a hat on the first point, up to 1 + 0.5 + 0.5
    auto dressed = m_Display->GetTankBounds();
    ASSERT_TRUE(dressed.has_value());
    EXPECT_NEAR(dressed->max().y, 2.0f, 1e-3f);
    // The hat only reaches upwards, so the lower edge is still the hull's, 0.5 minus 0.25.
    EXPECT_NEAR(dressed->min().y, 0.25f, 1e-4f);
}

TEST(TankModelShake, ATankNotSteeredShakesWithTheIdleValuesEvenWhileSliding)
{
    VostrelTest::HostMatch host;
    host.StartLobby({"Ann", "Bea"}, "ffa");
    host.StartMatch("Dunes");
    ASSERT_TRUE(host.RunUntil([&] { return host.Match().state() == Vostrel::GameState::Playing; }));
    Vostrel::TankControllers::TankManager& tank = host.Tank(0);
    TankDisplay& display = *tank.display();
    // With idle shake at zero, any offset of the model must come from the moving values, so the
    // two cases cannot be confused.
    display.m_IdleShakeMagnitude = 0;
    display.m_MovingShakeMagnitude = 0.5f;
    Engine::Transform& model = display.m_TankRendererParent->transform();

    float shaken = 0;
    // Keeps the largest offset of 30 frames, because a single frame may happen to land close to
    // zero.
    for (int i = 0; i < 30; ++i)
    {
        // Steering is renewed before every frame; the test later lets go simply by no longer
        // calling this.
        tank.movement()->SetDesiredMovementDirection({0, 1});
        host.RunFrames(1);
        shaken = std::max(shaken, glm::length(model.localPosition()));
    }
    EXPECT_GT(shaken, 0.01f) << "steering shakes with the moving values";
    // Each axis may shift by up to 0.5, so the farthest corner lies at 0.5 times the root of 3,
    // about 0.87.
    EXPECT_LE(shaken, 0.5f * std::sqrt(3.0f) + 1e-4f);

    // Two frames are enough for the steering to lapse but too few for the tank to come to rest,
    // which gives the sliding case.
    host.RunFrames(2);
    EXPECT_GT(glm::length(tank.movement()->velocity()), 0.1f) << "still sliding";
    // An exact comparison works because an idle magnitude of zero leaves no offset at all.
    EXPECT_EQ(model.localPosition(), glm::vec3(0.0f)) << "but the idle values hold";
}
