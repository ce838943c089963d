// The authored missions and the range: the level list, each level's objectives, and routes that
// a vehicle can actually drive.
#include "core/Log.h"
#include "game/support/HostWorld.h"
#include "map/SinglePlayerMapList.h"
#include "physics/BoxCollider.h"
#include "physics/Physics.h"
#include "scene/Content.h"
#include "scene/Layers.h"
#include "scene/World.h"
#include "singleplayer/Collectible.h"
#include "singleplayer/TargetNpc.h"
#include "singleplayer/TargetZone.h"
#include "singleplayer/navigation/Navigator.h"
#include "singleplayer/navigation/Waypoint.h"
#include "singleplayer/rules/ShootingRangeRulesProcessor.h"
#include "singleplayer/rules/SinglePlayerRulesProcessor.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace
{
using Vostrel::Map::SinglePlayerMapList;
using Vostrel::Rules::SinglePlayer::Navigator;
using Vostrel::Rules::SinglePlayer::SinglePlayerRulesProcessor;
using Vostrel::Rules::SinglePlayer::Waypoint;

// Half the width of the widest NPC vehicle, and a little room.
constexpr float VEHICLE_RADIUS = 0.8f;

// Works on the shipped content instead of levels built by the test, so a failure here can point to
// a mission or scene file as well as to code.
class SinglePlayerContentTest : public Vostrel::Testing::HostWorld
{
protected:
    const SinglePlayerMapList& Levels()
    {
        return world().content().AssetAs<SinglePlayerMapList>("match/SinglePlayerMapList");
    }
};

TEST_F(SinglePlayerContentTest, EightLevelsEachUnlockedByTheMedalsOfTheLevelsBefore)
{
    const SinglePlayerMapList& levels = Levels();
    ASSERT_EQ(levels.Count(), 8);
    int medalsBefore = 0;
    // Starting at -1 lets the first level's requirement of 0 pass the strict comparison in the
    // loop.
    int previousRequirement = -1;
    std::set<std::string> classes, ids;
    for (int i = 0; i < levels.Count(); ++i)
    {
        const auto& level = levels[i];
        SCOPED_TRACE(level.name());
        // insert reports false for an id that is already in the set, so a duplicate fails at the
        // second level that uses it.
        EXPECT_TRUE(ids.insert(level.id()).second) << "level ids are the keys of the progress";
        if (i == 0)
        {
            EXPECT_EQ(level.medalCountRequired(), 0);
        }
        // Together the two checks bound each requirement from both sides. It must exceed the one
        // before, and with three medals per level it may be at most 3 for the second level, 6 for
        // the third and 21 for the eighth.
        EXPECT_GT(level.medalCountRequired(), previousRequirement);
        EXPECT_LE(level.medalCountRequired(), medalsBefore)
            << "reachable with the medals of the levels before";
        previousRequirement = level.medalCountRequired();

        auto* rules = dynamic_cast<SinglePlayerRulesProcessor*>(level.rulesProcessor());
        ASSERT_NE(rules, nullptr);
        // This has to stop the test on failure, because the loop below indexes exactly three
        // entries.
        ASSERT_EQ(rules->numberOfObjectives(), 3) << "one main objective and two bonus ones";
        for (int k = 0; k < 3; ++k)
        {
            const auto& objective = rules->objectives()[static_cast<size_t>(k)];
            ASSERT_TRUE(objective);
            EXPECT_EQ(objective->isPrimaryObjective(), k == 0) << "only entry 0 is the main objective";
            // typeid of the dereferenced objective gives its actual class, not the declared base.
            // The 24 entries of the eight levels must come down to 12 distinct classes.
            classes.insert(typeid(*objective).name());
        }
        // Added at the end of the pass, so a level's own medals never count towards unlocking it.
        medalsBefore += rules->numberOfObjectives();
    }
    EXPECT_EQ(classes.size(), 12u) << "every objective class is used by some level";
}

TEST_F(SinglePlayerContentTest, TheRangeHasItsOwnLevelOutsideTheList)
{
    const auto& range = world().content().AssetAs<SinglePlayerMapList>("match/ShootingRangeLevel")[0];
    EXPECT_NE(
        dynamic_cast<Vostrel::Rules::SinglePlayer::ShootingRangeRulesProcessor*>(range.rulesProcessor()),
        nullptr);
    // A shared scene would make the range playable as a listed level too, so every listed scene
    // name is compared.
    for (int i = 0; i < Levels().Count(); ++i)
        EXPECT_NE(Levels()[i].sceneName(), range.sceneName());
}

TEST_F(SinglePlayerContentTest, EveryRouteLegIsClearForAVehicleAndTargetRoutesEndInZones)
{
    // Only colliders on the Default layer count as obstacles, so a vehicle standing on its own
    // start point on another layer does not block the sweep.
    uint32_t obstacles = Engine::Layers::GetMask({"Default"});
    for (int i = 0; i < Levels().Count(); ++i)
    {
        const std::string scene = Levels()[i].sceneName();
        SCOPED_TRACE(scene);
        // Capturing starts before the scene is loaded, so errors from the loading and from the
        // first frame are both counted.
        Engine::LogCapture log;
        world().LoadSceneNow(scene);
        world().RunFrames(1, 0.02f);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);

        // Sweeps a sphere as wide as a vehicle along a leg. A thin ray could pass through a gap
        // that the vehicle would not fit into.
        auto clear = [&](const glm::vec3& from, const glm::vec3& to, const std::string& leg)
        {
            glm::vec3 d = to - from;
            float length = glm::length(d);
            // Two points in the same place leave nothing to sweep, and the division by the length
            // below needs it to be above zero.
            if (length < 1e-3f)
                return;
            Engine::RaycastHit hit;
            // Triggers are ignored, because waypoints and zones lie on the routes themselves and
            // would otherwise block nearly every leg.
            EXPECT_FALSE(Engine::Physics::SphereCast(from, VEHICLE_RADIUS, d / length, hit, length, obstacles,
                                                     Engine::Physics::QTI::Ignore))
                << leg << " hits " << (hit.collider ? hit.collider->gameObject().name() : "?");
        };
        // Covers each link between waypoints once, whether or not a vehicle uses it. The way from
        // a vehicle to its first waypoint is checked separately below.
        for (Waypoint* waypoint : world().FindObjectsOfType<Waypoint>())
            if (waypoint->m_NextWaypoint)
                clear(waypoint->transform().position(), waypoint->m_NextWaypoint->transform().position(),
                      waypoint->gameObject().name() + " -> " + waypoint->m_NextWaypoint->name());

        std::vector<Vostrel::SinglePlayer::TargetZone*> zones =
            world().FindObjectsOfType<Vostrel::SinglePlayer::TargetZone>();
        for (Navigator* vehicle : world().FindObjectsOfType<Navigator>())
        {
            // The leg a vehicle drives first, to its nearest waypoint, then its route to the end.
            Waypoint* at = nullptr;
            float best = 0;
            // The strict comparison keeps the first registered of equally near waypoints, which is
            // the one the navigator chooses as well. Empty entries in the list are skipped.
            for (const auto& w : Waypoint::s_Waypoints())
            {
                if (!w)
                    continue;
                float d = glm::distance(w->transform().position(), vehicle->transform().position());
                if (!at || d < best)
                    at = w.Get(), best = d;
            }
            ASSERT_NE(at, nullptr) << vehicle->gameObject().name() << " has no route";
            clear(vehicle->transform().position(), at->transform().position(), vehicle->gameObject().name());
            // Follows the route until it ends or comes back to a waypoint already seen. For A -> B
            // -> A the second visit to A fails to insert and stops the walk, with a next waypoint
            // still set.
            std::set<Waypoint*> seen;
            while (at->m_NextWaypoint && seen.insert(at).second)
            {
                at = at->m_NextWaypoint->GetComponent<Waypoint>();
                ASSERT_NE(at, nullptr) << "a waypoint leads to an object that is no waypoint";
            }
            // A route that truly ends stops on a waypoint without a next one, so a remaining link
            // can only mean a loop.
            bool loop = at->m_NextWaypoint != nullptr;
            // Only target NPCs on a route with an end must finish in a zone; loops have no end to
            // check.
            if (loop || !vehicle->gameObject().GetComponent<Vostrel::SinglePlayer::TargetNpc>())
                continue;
            bool inZone = false;
            // Collectibles are zones too but let a vehicle pass, so ending in one does not count.
            // Every other zone must have a BoxCollider, whose bounds are tested here; one zone
            // containing the last waypoint is enough.
            for (auto* zone : zones)
                if (!dynamic_cast<Vostrel::SinglePlayer::Collectible*>(zone))
                    inZone |= zone->gameObject().GetComponent<Engine::BoxCollider>()->bounds().Contains(
                        at->transform().position());
            EXPECT_TRUE(inZone) << vehicle->gameObject().name() << "'s route ends outside every target zone";
        }
    }
}
} // namespace
