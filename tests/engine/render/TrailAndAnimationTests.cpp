// Trails fade and destroy themselves; animation clips drive fields, transforms and lights.
#include "core/Log.h"
#include "render/AnimationPlayer.h"
#include "render/Light.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSystem.h"
#include "render/RenderSystem.h"
#include "render/TrailRenderer.h"
#include "scene/ComponentRegistry.h"
#include "scene/Ref.h"
#include "support/WorldFixture.h"

namespace Engine
{
namespace
{
class TrailTest : public Testing::WorldFixture
{
protected:
    TrailRenderer& MakeTrail(Transform* parent)
    {
        GameObject& go = world().CreateGameObject("Trail", parent);
        auto* trail = go.AddComponent<TrailRenderer>();
        // Points last 0.5 s and are laid at least 0.1 apart; the step lengths and waiting times in
        // the tests are chosen around these two numbers.
        trail->SetTime(0.5f);
        trail->m_MinVertexDistance = 0.1f;
        return *trail;
    }
};

TEST_F(TrailTest, PointsFollowTheObjectAndFadeAfterTheirTime)
{
    TrailRenderer& trail = MakeTrail(nullptr);
    for (int i = 0; i < 10; ++i)
    {
        // Each 0.2 step exceeds the minimum distance, so each frame lays one point, the last at 9
        // * 0.2 = 1.8. Ten frames take far less than 0.5 s, so none has faded when they are
        // counted.
        trail.transform().SetPosition({i * 0.2f, 0, 0});
        RunFrames(1);
    }
    EXPECT_EQ(trail.positionCount(), 10);
    EXPECT_NEAR(trail.GetPosition(9).x, 1.8f, 1e-5f);
    // Moves shorter than the minimum distance lay nothing.
    trail.transform().SetPosition({1.85f, 0, 0});
    RunFrames(1);
    EXPECT_EQ(trail.positionCount(), 10);
    EXPECT_THROW(trail.GetPosition(10), IndexError);
    // The object now stands still and lays nothing new, so after 0.6 s even the youngest point is
    // past its 0.5 s.
    RunFor(0.6f);
    EXPECT_EQ(trail.positionCount(), 0);
    EXPECT_TRUE(trail.gameObject().activeSelf()); // no autodestruct: it stays
    EXPECT_FLOAT_EQ(trail.WidthAt(0.5f), 0.5f);
}

TEST_F(TrailTest, AnUnparentedAutodestructTrailDestroysItsObjectOnceFaded)
{
    GameObject& mover = world().CreateGameObject("Mover");
    TrailRenderer& trail = MakeTrail(&mover.transform());
    // A Ref turns false once its object is destroyed, so it can still be tested after the trail
    // has removed its own object, when a plain reference would dangle.
    Ref<GameObject> trailObject(&trail.gameObject());
    for (int i = 0; i < 5; ++i)
    {
        mover.transform().SetPosition({0, 0, i * 0.3f});
        RunFrames(1);
    }
    // Detached before the mover is destroyed, because destroying a parent takes its children with
    // it.
    trail.transform().SetParent(nullptr);
    trail.SetAutodestruct(true);
    Destroy(mover);
    RunFrames(1);
    EXPECT_TRUE(trailObject); // still fading
    EXPECT_GT(trail.positionCount(), 0);
    RunFor(0.6f);
    EXPECT_FALSE(trailObject);
}

class AnimationTest : public Testing::WorldFixture
{
protected:
    // Puts the given clip list into a scene file and loads it, so clips pass through the same
    // reading as authored content. Automatic play is off, which leaves the start to each test. The
    // Lamp child carries the light and particle system that curves with the path "Lamp" drive.
    AnimationPlayer& Player(const std::string& clips)
    {
        WriteScene("Anim", R"({"objects": [{"name": "Root", "components": [
            {"type": "AnimationPlayer", "m_PlayAutomatically": false, "m_Clips": )" +
                               clips + R"(}],
          "children": [{"name": "Lamp", "components": [{"type": "Light", "m_Intensity": 1},
                                                        {"type": "ParticleSystem", "m_PlayOnAwake": false}]}]}]})");
        Load("Anim");
        return *world().Find("Root")->GetComponent<AnimationPlayer>();
    }
};

// Each key is time, value and the slopes on either side. Most curves here have slopes that match
// their straight line, such as 10 to 0 in one second at -10, so values in between can be worked
// out by hand. The green channel has flat slopes and eases instead. Curves without a path drive
// the player's own object.
const char* kDrop = R"([{"m_Name": "Drop", "m_Length": 1,
    "m_Curves": [{"m_Component": "Transform", "m_Property": "localPosition.y",
                  "m_Curve": {"keys": [[0, 10, -10, -10], [1, 0, -10, -10]]}},
                 {"m_Path": "Lamp", "m_Component": "Light", "m_Property": "intensity",
                  "m_Curve": {"keys": [[0, 0, 4, 4], [1, 4, 4, 4]]}},
                 {"m_Path": "Lamp", "m_Component": "Light", "m_Property": "color.g",
                  "m_Curve": {"keys": [[0, 1, 0, 0], [1, 0, 0, 0]]}},
                 {"m_Path": "Lamp", "m_Component": "ParticleSystem", "m_Property": "m_GravityModifier",
                  "m_Curve": {"keys": [[0, 0, 2, 2], [1, 2, 2, 2]]}}],
    "m_Events": [{"time": 0.5, "name": "Halfway"}]},
   {"m_Name": "Spin", "m_Loop": true, "m_Length": 2,
    "m_Curves": [{"m_Component": "Transform", "m_Property": "localEulerAngles.y",
                  "m_Curve": {"keys": [[0, 0, 90, 90], [2, 180, 90, 90]]}}]}])";

TEST_F(AnimationTest, AClipDrivesTransformLightAndFieldsAndReportsItsEndOnce)
{
    AnimationPlayer& player = Player(kDrop);
    std::vector<std::string> ended, events;
    player.clipEnded.Add([&](const std::string& name) { ended.push_back(name); });
    player.animationEvent.Add([&](const std::string& name) { events.push_back(name); });
    ASSERT_TRUE(player.Play("Drop"));
    // Play applies the pose at the start time straight away; no frame has run yet.
    EXPECT_NEAR(player.transform().localPosition().y, 10.0f, 1e-4f);
    // The extra millisecond makes sure the event at 0.5 s has been passed despite rounding in the
    // summed frame times. Halfway, the height is 10 - 5 = 5, the intensity 2 and the gravity
    // modifier 1.
    RunFor(0.5f + 1e-3f);
    Light* lamp = world().Find("Root/Lamp")->GetComponent<Light>();
    auto* particles = world().Find("Root/Lamp")->GetComponent<ParticleSystem>();
    EXPECT_NEAR(player.transform().localPosition().y, 5.0f, 0.2f);
    EXPECT_NEAR(lamp->intensity(), 2.0f, 0.1f);
    EXPECT_NEAR(particles->m_GravityModifier, 1.0f, 0.05f);
    EXPECT_EQ(events, std::vector<std::string>{"Halfway"});
    EXPECT_TRUE(ended.empty());
    RunFor(1.0f);
    // The run goes on to 1.5 s, past the one-second clip. The end is reported once, and the
    // objects stay at the values of the last keys.
    EXPECT_EQ(ended, std::vector<std::string>{"Drop"});
    EXPECT_FALSE(player.isPlaying());
    EXPECT_NEAR(player.transform().localPosition().y, 0.0f, 1e-4f);
    EXPECT_NEAR(lamp->intensity(), 4.0f, 1e-4f);
    EXPECT_NEAR(lamp->color().g, 0.0f, 1e-4f);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(AnimationTest, PlayAtANormalisedTimeRestartsPartWay)
{
    AnimationPlayer& player = Player(kDrop);
    int ended = 0;
    player.clipEnded.Add([&](const std::string&) { ++ended; });
    player.Play("Drop");
    RunFor(1.1f);
    ASSERT_EQ(ended, 1);
    // Restarting at 0.75 poses the object at once, at 10 - 7.5 = 2.5, and leaves 0.25 s to play.
    // The second end is therefore still missing after 0.2 s and reported by 0.3 s.
    ASSERT_TRUE(player.Play("Drop", 0.75f));
    EXPECT_TRUE(player.IsPlaying("Drop"));
    EXPECT_NEAR(player.normalizedTime(), 0.75f, 1e-5f);
    EXPECT_NEAR(player.transform().localPosition().y, 2.5f, 1e-3f);
    RunFor(0.2f);
    EXPECT_EQ(ended, 1);
    RunFor(0.1f);
    EXPECT_EQ(ended, 2);
}

TEST_F(AnimationTest, ALoopingClipWrapsWithoutEnding)
{
    AnimationPlayer& player = Player(kDrop);
    bool ended = false;
    player.clipEnded.Add([&](const std::string&) { ended = true; });
    player.Play("Spin");
    // 2.5 s wraps once around the 2 s clip to 0.5 s, where 90 degrees a second gives 45. The time
    // may be off by about one 0.05 s step.
    RunFor(2.5f, 0.05f);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_NEAR(player.time(), 0.5f, 0.06f);
    EXPECT_NEAR(player.transform().localEulerAngles().y, 45.0f, 3.0f);
}

TEST_F(AnimationTest, UnknownClipsAndTargetsWarnAndChangeNothing)
{
    AnimationPlayer& player = Player(R"([{"m_Name": "Broken", "m_Length": 1, "m_Curves": [
        {"m_Path": "Nobody", "m_Component": "Transform", "m_Property": "localPosition.x", "m_Curve": {"keys": [[0, 1, 0, 0]]}},
        {"m_Path": "Lamp", "m_Component": "Light", "m_Property": "brightness", "m_Curve": {"keys": [[0, 1, 0, 0]]}}]}])");
    // Capturing starts after the scene is loaded, so the count below holds only warnings from
    // playing: one for the missing clip and one for each of the two curves.
    LogCapture capture;
    EXPECT_FALSE(player.Play("Missing"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "'Missing' not found"));
    // A clip whose curves find no target still plays; only an unknown clip name makes Play return
    // false.
    EXPECT_TRUE(player.Play("Broken"));
    RunFrames(3);
    EXPECT_TRUE(capture.Contains("no object 'Nobody'"));
    EXPECT_TRUE(capture.Contains("unknown light property 'brightness'"));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 3u); // each problem once, not every frame
}
// Gives each copy's animation a different phase on its first frame, like blinking lamps.
class PhaseShifter : public Behaviour
{
public:
    void Start() override
    {
        // Needs an AnimationPlayer on the same object, since the pointer is used unchecked, and
        // one that already has a current clip, whose name it plays again from the middle.
        auto* player = GetComponent<AnimationPlayer>();
        seenClip = player->currentClip();
        player->Play(seenClip, 0.5f);
    }
    // Keeps what Start saw, so the test can tell whether automatic play came first.
    std::string seenClip;
};
// Scene files name the component by this string, not by its class name.
ENGINE_REGISTER_COMPONENT(Engine::PhaseShifter, "RenderTestPhaseShifter");

TEST_F(AnimationTest, AutomaticPlayIsUnderwayBeforeOtherComponentsStart)
{
    // The shifter is listed before the player, so it would find no current clip if automatic play
    // waited for its turn in component order.
    WriteScene("Blink", R"({"objects": [{"name": "Lamp", "components": [
        {"type": "RenderTestPhaseShifter"},
        {"type": "AnimationPlayer", "m_Clips": [{"m_Name": "Blink", "m_Length": 2, "m_Loop": true, "m_Curves": [
          {"m_Component": "Transform", "m_Property": "localScale.x", "m_Curve": {"keys": [[0, 0, 1, 1], [2, 2, 1, 1]]}}]}]}]}]})");
    Load("Blink");
    RunFrames(1);
    auto* shifter = world().Find("Lamp")->GetComponent<PhaseShifter>();
    auto* player = world().Find("Lamp")->GetComponent<AnimationPlayer>();
    EXPECT_EQ(shifter->seenClip, "Blink");
    EXPECT_TRUE(player->IsPlaying("Blink"));
    // Half of the 2 s clip is 1 s, plus the one frame that has run. The scale curve rises by 1 a
    // second from 0, so the scale equals the clip time.
    EXPECT_NEAR(player->time(), 1.0f + 1.0f / 60.0f, 0.02f);
    EXPECT_NEAR(player->transform().localScale().x, player->time(), 0.02f);
}

TEST(HeadlessShowcase, SimulatesParticlesTrailsAndAnimationWithNothingDrawn)
{
    World world; // headless, on the repository's content
    World::Scope scope(world);
    world.LoadSceneNow("Showcase");
    world.RunFrames(30);
    auto* fountain = world.Find("Fountain")->GetComponent<ParticleSystem>();
    auto* burst = world.Find("Burst")->GetComponent<ParticleSystem>();
    auto* trail = world.Find("OrbitPivot/Orbiter")->GetComponent<TrailRenderer>();
    // Half a second in: the burst's particles (0.6 to 1 s of life) are all still alive.
    EXPECT_GE(burst->particleCount(), 40);
    EXPECT_LE(burst->particleCount(), 60);
    world.RunFrames(30);
    EXPECT_TRUE(fountain->isPlaying());
    EXPECT_GT(fountain->particleCount(), 30);
    EXPECT_GT(trail->positionCount(), 5);
    // One second into a six-second turn.
    EXPECT_NEAR(world.Find("OrbitPivot")->transform().localEulerAngles().y, 60.0f, 2.0f);
    // Materials and their textures are set up even with no renderer, while the frame count below
    // stays at 0.
    auto* monitor = world.Find("Monitor/Screen")->GetComponent<MeshRenderer>();
    ASSERT_NE(monitor->sharedMaterial(), nullptr);
    EXPECT_NE(monitor->sharedMaterial()->mainTexture(), nullptr);
    EXPECT_EQ(Render::RenderSystem::Of(world).framesDrawn(), 0u);
}
} // namespace
} // namespace Engine
