// The game's own content: catalogues, libraries, templates and arenas as the match needs them.
#include "core/Log.h"
#include "data/SpecialProjectileLibrary.h"
#include "data/TankDecorationLibrary.h"
#include "data/TankLibrary.h"
#include "map/SpawnManager.h"
#include "match/GameManager.h"
#include "match/GameSettings.h"
#include "match/rules/DeathNotePhrases.h"
#include "match/rules/FreeForAll.h"
#include "match/rules/LastManStanding.h"
#include "match/rules/TeamDeathmatch.h"
#include "net/NetworkIdentity.h"
#include "net/NetworkTransform.h"
#include "physics/BoxCollider.h"
#include "physics/Rigidbody.h"
#include "scene/Layers.h"
#include "scene/World.h"
#include "tank/Decoration.h"
#include "tank/TankDisplay.h"
#include "tank/TankHealth.h"
#include "tank/TankManager.h"
#include "tank/TankMovement.h"
#include "tank/TankShooting.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>

using namespace Vostrel;

namespace
{
class GameContent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The content directory comes from the environment and has to be set before the tests run.
        m_World =
            std::make_unique<Engine::World>(Engine::WorldOptions{std::getenv("VOSTREL_CONTENT_DIR"), true});
        m_Scope = std::make_unique<Engine::World::Scope>(*m_World);
        // The tests reach settings and libraries through their shared instances and use them
        // without a null check, so a scene that provides them must be loaded first.
        m_World->LoadSceneNow("LobbyScene");
    }
    void TearDown() override
    {
        // The order matters: the world shuts down while its scope is still current, then the scope
        // ends, and only then is the world it refers to destroyed.
        m_World->Shutdown();
        m_Scope.reset();
        m_World.reset();
    }
    GameSettings& settings() { return *GameSettings::s_Instance(); }

    std::unique_ptr<Engine::World> m_World;
    std::unique_ptr<Engine::World::Scope> m_Scope;
};
} // namespace

TEST_F(GameContent, TheThreeModesWithTheirDefaults)
{
    const Rules::ModeList& modes = *settings().m_ModeList;
    ASSERT_EQ(modes.Count(), 3);
    // Sets drop duplicates, so a size equal to the number of modes proves that each id and
    // abbreviation is unique.
    std::set<std::string> ids, abbreviations;
    for (int i = 0; i < modes.Count(); ++i)
    {
        EXPECT_FALSE(modes[i].modeName().empty());
        EXPECT_FALSE(modes[i].description().empty());
        ids.insert(modes[i].id());
        abbreviations.insert(modes[i].abbreviation());
        ASSERT_NE(modes[i].rulesProcessor(), nullptr) << modes[i].id();
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(abbreviations.size(), 3u);
    // The position in the list is part of what is checked. A cast to a reference throws
    // std::bad_cast when the rules are of another type, so swapping two modes fails the test even
    // if their targets agree.
    EXPECT_EQ(dynamic_cast<Rules::FreeForAll&>(*modes[0].rulesProcessor()).scoreTarget(), 20);
    EXPECT_EQ(dynamic_cast<Rules::LastManStanding&>(*modes[1].rulesProcessor()).scoreTarget(), 5);
    auto& teams = dynamic_cast<Rules::TeamDeathmatch&>(*modes[2].rulesProcessor());
    EXPECT_EQ(teams.scoreTarget(), 20);
    // An ASSERT because the next lines index the first two teams.
    ASSERT_GE(teams.m_Teams.size(), 2u);
    EXPECT_FALSE(teams.m_Teams[0].m_TeamColor == teams.m_Teams[1].m_TeamColor);
    EXPECT_NE(teams.m_Teams[0].teamName(), teams.m_Teams[1].teamName());
}

TEST_F(GameContent, MapsAndLevelsNameScenesThatExist)
{
    const Map::MapList& maps = *settings().m_MapList;
    ASSERT_GE(maps.Count(), 3);
    int desert = 0, snow = 0, locked = 0;
    for (int i = 0; i < maps.Count(); ++i)
    {
        // The comparison adds 1 when true, so this counts the desert maps.
        desert += maps[i].effectsGroup() == Map::MapEffectsGroup::Desert;
        snow += maps[i].effectsGroup() == Map::MapEffectsGroup::Snow;
        if (maps[i].isLocked())
        {
            ++locked;
            // A locked map has to cost something to unlock; a free one may not be marked as
            // locked.
            EXPECT_GT(maps[i].unlockCost(), 0) << maps[i].id();
        }
        // Only asks whether the scene is there and loads nothing. The test that follows loads the
        // arenas for real.
        EXPECT_TRUE(m_World->content().HasScene(maps[i].sceneName())) << maps[i].sceneName();
    }
    EXPECT_GE(desert, 2);
    EXPECT_GE(snow, 1);
    EXPECT_GE(locked, 1);
    const Map::SinglePlayerMapList& levels = *settings().m_SinglePlayerMapList;
    ASSERT_GE(levels.Count(), 1);
    for (int i = 0; i < levels.Count(); ++i)
        EXPECT_TRUE(m_World->content().HasScene(levels[i].sceneName())) << levels[i].sceneName();
}

TEST_F(GameContent, EveryArenaHasGroundObstaclesSpawnZonesAndAMatch)
{
    // The reference is used again after each scene load, so the settings and their map list have
    // to survive the change of scene.
    const Map::MapList& maps = *settings().m_MapList;
    for (int i = 0; i < maps.Count(); ++i)
    {
        const std::string scene = maps[i].sceneName();
        // Started before the load, so errors logged while loading count as well as those from the
        // first three frames.
        Engine::LogCapture log;
        m_World->LoadSceneNow(scene);
        m_World->RunFrames(3);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u) << scene;
        Map::SpawnManager* spawns = Map::SpawnManager::s_Instance();
        ASSERT_NE(spawns, nullptr) << scene;
        EXPECT_GE(spawns->spawnPoints.size(), 4u) << scene;
        for (const auto& point : spawns->spawnPoints)
        {
            auto* zone = point->GetComponent<Engine::BoxCollider>();
            ASSERT_NE(zone, nullptr) << scene;
            // Spawn zones have to be triggers: a solid collider would push against the tanks
            // standing in it.
            EXPECT_TRUE(zone->isTrigger()) << scene;
        }
        GameManager* match = GameManager::s_Instance();
        ASSERT_NE(match, nullptr) << scene;
        EXPECT_NE(match->GetComponent<Engine::Net::NetworkIdentity>(), nullptr);
        EXPECT_TRUE(match->m_RespawningTankTemplate) << scene;
        EXPECT_TRUE(match->m_KillLogPhrases) << scene;
        // Found by name, so renaming this object or "Obstacles" in a scene fails the test.
        Engine::GameObject* ground = m_World->Find("Ground");
        ASSERT_NE(ground, nullptr) << scene;
        EXPECT_EQ(ground->layer(), Engine::Layers::NameToLayer("Ground")) << scene;
        EXPECT_NE(ground->GetComponent<Engine::Collider>(), nullptr) << scene;
        Engine::GameObject* obstacles = m_World->Find("Obstacles");
        ASSERT_NE(obstacles, nullptr) << scene;
        EXPECT_GE(obstacles->GetComponentsInChildren<Engine::Collider>().size(), 6u) << scene;
        // Ground and obstacles must stay on different layers; an obstacle placed on the Ground
        // layer would fail here.
        for (Engine::Collider* c : obstacles->GetComponentsInChildren<Engine::Collider>())
            EXPECT_EQ(c->gameObject().layer(), Engine::Layers::NameToLayer("Default")) << scene;
    }
}

TEST_F(GameContent, TankTypesDifferAndEachHasADisplayForEveryDecoration)
{
    Data::TankLibrary& tanks = *Data::TankLibrary::s_Instance();
    ASSERT_GE(tanks.GetNumberOfDefinitions(), 4);
    // Sets again stand for "all different": if two of four tanks shared a speed, the set would
    // hold 3 values and the comparison at the end would fail.
    std::set<float> speeds, turns, hitPoints, fireRates;
    const int decorations = Data::TankDecorationLibrary::s_Instance()->GetNumberOfDefinitions();
    for (int i = 0; i < tanks.GetNumberOfDefinitions(); ++i)
    {
        Data::TankTypeDefinition t = tanks.GetTankDataForIndex(i);
        speeds.insert(t.speed);
        turns.insert(t.turnRate);
        hitPoints.insert(t.hitPoints);
        fireRates.insert(t.fireRate);
        EXPECT_FALSE(t.name.empty() || t.description.empty()) << t.id;
        for (int rating : {t.armourRating, t.speedRating, t.refireRating})
            EXPECT_GT(rating, 0) << t.id;
        // These two are ASSERTs because the lines after them dereference the template and the
        // display.
        ASSERT_TRUE(t.displayTemplate) << t.id;
        auto* display = t.displayTemplate->GetComponent<TankControllers::TankDisplay>();
        ASSERT_NE(display, nullptr) << t.id;
        EXPECT_TRUE(display->m_TankRendererParent && display->m_FireTransform && display->m_TurretTransform)
            << t.id;
        EXPECT_FALSE(display->m_TankRenderers.empty()) << t.id;
        // Decoration 0 is "none" and needs no point, so six decorations need at least five points.
        EXPECT_GE(static_cast<int>(display->m_DecorationPoints.size()), decorations - 1)
            << t.id << ": decoration d hangs on point d - 1";
    }
    for (const auto* distinct : {&speeds, &turns, &hitPoints, &fireRates})
        EXPECT_EQ(static_cast<int>(distinct->size()), tanks.GetNumberOfDefinitions());
    EXPECT_EQ(tanks.GetTankDataForIndex(0).cost, 0) << "the first tank is the free one every profile owns";
}

TEST_F(GameContent, DecorationsStartWithNoneAndComeInColours)
{
    Data::TankDecorationLibrary& library = *Data::TankDecorationLibrary::s_Instance();
    ASSERT_GE(library.GetNumberOfDefinitions(), 6);
    EXPECT_EQ(library.GetDecorationForIndex(0).id, "none");
    std::set<std::string> ids;
    // Starts at 1 because entry 0 is "none", which has no template or colours to check.
    for (int i = 1; i < library.GetNumberOfDefinitions(); ++i)
    {
        Data::TankDecorationDefinition d = library.GetDecorationForIndex(i);
        ids.insert(d.id);
        EXPECT_GE(d.availableMaterials.size(), 2u) << d.id;
        EXPECT_GT(d.selectionWeighting, 0) << d.id;
        ASSERT_TRUE(d.decorationTemplate) << d.id;
        EXPECT_NE(d.decorationTemplate->GetComponent<Data::Decoration>(), nullptr) << d.id;
        // Goes through the library's own lookup for every colour index it reports, so an index in
        // range that leads to no material is caught.
        for (int m = 0; m < library.GetMaterialQuantityForIndex(i); ++m)
            EXPECT_NE(library.GetMaterialForDecoration(i, m), nullptr) << d.id << " colour " << m;
    }
    // One id for each entry except "none"; a repeated id would make the set smaller.
    EXPECT_EQ(static_cast<int>(ids.size()), library.GetNumberOfDefinitions() - 1);
}

TEST_F(GameContent, SpecialProjectilesAndKillPhrases)
{
    Data::SpecialProjectileLibrary& projectiles = *Data::SpecialProjectileLibrary::s_Instance();
    ASSERT_GE(projectiles.GetNumberOfDefinitions(), 3);
    for (int i = 0; i < projectiles.GetNumberOfDefinitions(); ++i)
    {
        EXPECT_TRUE(projectiles.GetProjectileDataForIndex(i).projectileTemplate) << i;
        EXPECT_NE(projectiles.GetFireSoundForIndex(i), nullptr) << i;
    }
    auto& phrases = m_World->content().LoadAsset("match/KillPhrases");
    // Throws and fails the test if the asset is of another type.
    auto& kill = dynamic_cast<Rules::_deathNotePhrases&>(phrases);
    EXPECT_GE(kill.m_DestroyPhrases.size(), 4u);
    EXPECT_GE(kill.m_KamikazePhrases.size(), 3u);
    // Both placeholders must be in every destroy phrase, or a kill message would lack one of the
    // two names. The kamikaze phrases are only counted.
    for (const std::string& p : kill.m_DestroyPhrases)
        EXPECT_TRUE(p.find("[destroyer]") != std::string::npos && p.find("[victim]") != std::string::npos)
            << p;
}

TEST_F(GameContent, TheTankObjectCarriesItsParts)
{
    // Looks at the template itself; no tank is spawned and no match is running.
    Engine::GameObject& tank = m_World->content().Template("tanks/Tank");
    EXPECT_EQ(tank.layer(), Engine::Layers::NameToLayer("Players"));
    EXPECT_NE(tank.GetComponent<Engine::Net::NetworkIdentity>(), nullptr);
    EXPECT_NE(tank.GetComponent<Engine::Net::NetworkTransform>(), nullptr);
    EXPECT_NE(tank.GetComponent<Engine::Rigidbody>(), nullptr);
    EXPECT_NE(tank.GetComponent<Engine::BoxCollider>(), nullptr);
    EXPECT_NE(tank.GetComponent<TankControllers::TankManager>(), nullptr);
    EXPECT_NE(tank.GetComponent<TankControllers::TankMovement>(), nullptr);
    EXPECT_NE(tank.GetComponent<TankControllers::TankShooting>(), nullptr);
    EXPECT_NE(tank.GetComponent<TankControllers::TankHealth>(), nullptr);
}

// The game itself, as a player would start it on one arena (an arena starts from the menu scene,
// behind the loading screen's fades, so the run is timed in seconds rather than frames).
TEST(GameArenas, EachLoadsOnItsOwnInTheHeadlessGame)
{
    const char* build = std::getenv("VOSTREL_BUILD_DIR");
    // Has to stop the test here, because building a std::string from a null pointer below is
    // undefined.
    ASSERT_NE(build, nullptr);
    for (const char* scene : {"Dunes", "Oasis", "Glacier", "LobbyScene"})
    {
        // Runs the real program through the shell. The redirection joins its error stream to the
        // output, because popen with "r" captures standard output alone.
        std::string command = std::string(build) + "/apps/vostrel/vostrel --headless --scene " + scene +
                              " --seconds 3 --verbose 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        std::array<char, 512> buffer{};
        // Each pass reads at most 511 characters, so a longer line arrives in pieces that are
        // joined again here. Reading to the end before pclose also keeps the game from blocking on
        // a full pipe.
        while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe))
            output += buffer.data();
        int status = pclose(pipe);
        // pclose returns a wait status and not an exit code. WIFEXITED comes first because a
        // process killed by a signal has no exit code to read.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << scene << "\n" << output;
        // A plain, case-sensitive search: the word "error" anywhere in the output fails the run,
        // even inside a harmless message.
        EXPECT_EQ(output.find("error"), std::string::npos) << scene << "\n" << output;
        // A clean exit alone could hide a run that never reached the scene, so the log line naming
        // it is required too.
        EXPECT_NE(output.find("loaded scene '" + std::string(scene) + "'"), std::string::npos) << output;
    }
}
