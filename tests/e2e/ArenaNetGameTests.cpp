// Arena objects across real processes on 127.0.0.1: a headless host and a headless guest in the
// desert arena (last man standing), compared through the event logs both devices write. The
// tanks hold still where a copy of the game's content puts them, so every object meets them at
// a known moment. Play begins 2 s into a round; a marker comes 2.5 s after the round start and
// its crate lands 2 s later on the centre:
//
//   - coins lie in the arena from the scene's start: the first round start clears them away;
//   - the guest's tank (player 1) waits on the centre, beside a mine it touches: the drop lands on
//     it and it collects the shield; 3 s after play began the mine blows it up, its own death,
//     which ends the round; the next round start sets the mine out again.
#include "NetGameFixture.h"
#include "networking/MatchEventLog.h"
#include "scene/Content.h"
#include "support/Processes.h"
#include "support/TempDir.h"

#include <fstream>
#include <functional>
#include <glm/glm.hpp>
#include <gtest/gtest.h>

namespace
{
using namespace Engine::Testing;
using Json = nlohmann::ordered_json;

const glm::vec3 kCentre{0, 0, 0}; // the guest's spawn point and every drop's spot
// Under the guest's hull, but far enough from the centre that a landing crate's blast does not
// set it off.
const glm::vec3 kGuestMine{1.5f, 0, 0};
const glm::vec3 kLyingCoins{8, 0, -16}; // open ground away from both tanks

glm::vec3 Vec(const Json& v)
{
    return {v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>()};
}

Json Read(const std::filesystem::path& file)
{
    std::ifstream in(file);
    return Json::parse(in);
}

void Write(const std::filesystem::path& file, const Json& json)
{
    std::ofstream(file) << json.dump(1);
}

Json* Find(Json& objects, const std::string& name)
{
    for (Json& o : objects)
    {
        if (o.value("name", "") == name)
            return &o;
        if (o.contains("children"))
            if (Json* found = Find(o["children"], name))
                return found;
    }
    return nullptr;
}

// The scene object of that name, at any depth.
Json& Named(Json& objects, const std::string& name)
{
    if (Json* found = Find(objects, name))
        return *found;
    throw std::runtime_error("the arena has no object named " + name);
}

// Takes the top-level objects the test wants out of the way out of the scene.
void Remove(Json& objects, const std::function<bool(const std::string&)>& unwanted)
{
    Json kept = Json::array();
    for (const Json& o : objects)
        if (!unwanted(o.value("name", "")))
            kept.push_back(o);
    objects = kept;
}

Json& Component(Json& object, const std::string& type)
{
    for (Json& c : object["components"])
        if (c["type"] == type)
            return c;
    throw std::runtime_error("no " + type + " component");
}

class ArenaNetGame : public NetGameFixture
{
protected:
    std::filesystem::path CopyContent()
    {
        std::filesystem::path content = m_Dir.path() / "content";
        std::filesystem::copy(Engine::Content::DefaultRoot(), content,
                              std::filesystem::copy_options::recursive);
        return content;
    }

    // The game's content, with the desert arena laid out for the test (see the top of the file).
    std::filesystem::path ArrangedContent()
    {
        std::filesystem::path content = CopyContent();

        Json scene = Read(content / "scenes/Dunes.json");
        Json& objects = scene["objects"];
        Remove(objects, [](const std::string& name)
               { return name.starts_with("Turret") || (name.starts_with("Mine") && name != "Mine1"); });
        auto at = [](const glm::vec3& p) { return Json::array({p.x, p.y, p.z}); };
        Named(objects, "Mine1")["position"] = at(kGuestMine);
        Named(objects, "SpawnPoint2")["position"] = at(kCentre);
        Json coins = Json::object();
        coins["template"] = "pickups/CurrencyPickup";
        coins["name"] = "LyingCoins";
        coins["position"] = at(kLyingCoins);
        objects.push_back(coins);
        Write(content / "scenes/Dunes.json", scene);

        // Drops come to the centre, a shield each, soon enough to land within the first round.
        Json spawner = Read(content / "templates/pickups/CrateSpawner.json");
        Json& crates = Component(spawner, "CrateSpawner");
        crates["m_DropRadius"] = 0;
        crates["m_DropInterval"] = 2.5;
        Json shield;
        for (const Json& drop : crates["m_PowerupsToSpawn"])
            if (drop["name"] == "Shield")
                shield = drop;
        crates["m_PowerupsToSpawn"] = Json::array({shield});
        Write(content / "templates/pickups/CrateSpawner.json", spawner);

        // The marker and its animation last 2 s instead of 5.
        Json marker = Read(content / "templates/pickups/HotdropLight.json");
        const float scale = 2.0f / Component(marker, "HotdropLight")["m_DropTime"].get<float>();
        Component(marker, "HotdropLight")["m_DropTime"] = 2;
        for (Json& clip : Component(marker, "AnimationPlayer")["m_Clips"])
        {
            clip["m_Length"] = clip["m_Length"].get<float>() * scale;
            for (Json& curve : clip["m_Curves"])
                for (Json& key : curve["m_Curve"]["keys"])
                {
                    key[0] = key[0].get<float>() * scale;
                    key[2] = key[2].get<float>() / scale;
                    key[3] = key[3].get<float>() / scale;
                }
        }
        Write(content / "templates/pickups/HotdropLight.json", marker);

        // A mine that always kills what arms it.
        Json blast = Read(content / "assets/explosions/MineExplosion.json");
        blast["damage"] = 1000;
        Write(content / "assets/explosions/MineExplosion.json", blast);
        return content;
    }

    // The desert arena with one turret and both tanks waiting in its reach; every shell kills.
    std::filesystem::path TurretContent()
    {
        std::filesystem::path content = CopyContent();
        Json scene = Read(content / "scenes/Dunes.json");
        Remove(scene["objects"],
               [](const std::string& name) { return name.starts_with("Mine") || name == "Turret2"; });
        const Json turret = Named(scene["objects"], "Turret1")["position"];
        const float x = turret[0], z = turret[2];
        Named(scene["objects"], "SpawnPoint1")["position"] = Json::array({x, 0, z - 8});
        Named(scene["objects"], "SpawnPoint2")["position"] = Json::array({x, 0, z + 8});
        Write(content / "scenes/Dunes.json", scene);
        Json blast = Read(content / "assets/explosions/ShellExplosion.json");
        blast["damage"] = 1000;
        Write(content / "assets/explosions/ShellExplosion.json", blast);
        return content;
    }

    // A host of a two-player match and its guest, both on that content.
    std::pair<Process*, Process*> StartGame(const std::string& content, const std::string& mode)
    {
        std::string url = StartMatchmaker();
        Process& host = Start("host",
                              {"--content", content, "--host", "--matchmaker", url, "--players", "2",
                               "--mode", mode, "--map", "dunes", "--kill-limit", "5", "--port", "0"},
                              60);
        EXPECT_TRUE(WaitUntil([&] { return !Events("host", "MatchCreated").empty(); }, 10)) << host.Output();
        if (Events("host", "MatchCreated").empty())
            return {&host, nullptr};
        const std::string name = Events("host", "MatchCreated").at(0)["name"];
        Process& guest =
            Start("guest", {"--content", content, "--join", "--matchmaker", url, "--match", name}, 60);
        return {&host, &guest};
    }
    void Finish(Process& host, Process& guest)
    {
        host.Signal(SIGTERM);
        EXPECT_EQ(host.Wait(15), 0) << host.Output();
        guest.Wait(10);
    }

    std::vector<Json> Events(const std::string& device, const std::string& event) const
    {
        return Only(NetGameFixture::Events(device), event);
    }
    // Index in the device's log of the n-th (from 0) event of that name, or -1.
    int IndexOf(const std::string& device, const std::string& event, int n = 0) const
    {
        std::vector<Json> all = NetGameFixture::Events(device);
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i]["event"] == event && n-- == 0)
                return static_cast<int>(i);
        return -1;
    }
};

TEST_F(ArenaNetGame, HostAndGuestSeeTheSameDropPickupAndMineRoundAfterRound)
{
    auto [hostProcess, guestProcess] = StartGame(ArrangedContent().string(), "lms");
    ASSERT_NE(guestProcess, nullptr);
    Process &host = *hostProcess, &guest = *guestProcess;

    // Round 1 ends with the mine's kill; round 2 starts with the mine set out again.
    auto secondRoundSeen = [&](const std::string& device) { return IndexOf(device, "RpcResetMine", 1) >= 0; };
    ASSERT_TRUE(WaitUntil([&] { return secondRoundSeen("host") && secondRoundSeen("guest"); }, 40))
        << host.Output() << guest.Output();
    for (const char* device : {"host", "guest"})
        ASSERT_GE(IndexOf(device, "RpcRoundEnding"), 0) << device;

    {
        SCOPED_TRACE("the first round start: the coins lying since the scene's start are gone on both");
        for (const char* device : {"host", "guest"})
        {
            SCOPED_TRACE(device);
            const double roundStart = Events(device, "RpcRoundStarting").at(0)["t"];
            const Json gone = Events(device, "PickupGone").at(0);
            EXPECT_LT(glm::distance(Vec(gone["position"]), kLyingCoins), 1e-3f);
            EXPECT_NEAR(gone["t"].get<double>(), roundStart, 0.1);
        }
    }
    {
        SCOPED_TRACE("the drop: the same angles and the same fall path on both");
        const Json onHost = Events("host", "HotdropLight").at(0);
        const Json onGuest = Events("guest", "HotdropLight").at(0);
        EXPECT_EQ(onHost["pitch"], onGuest["pitch"]);
        EXPECT_EQ(onHost["yaw"], onGuest["yaw"]);
        const glm::vec3 spot = Vec(onHost["spot"]), start = Vec(onHost["start"]);
        EXPECT_LT(glm::distance(spot, kCentre), 1e-3f);
        EXPECT_LT(glm::distance(spot, Vec(onGuest["spot"])), 1e-3f);
        EXPECT_LT(glm::distance(start, Vec(onGuest["start"])), 1e-3f);
        EXPECT_NEAR(glm::distance(start, spot), 25, 1e-3f);
        for (const char* device : {"host", "guest"})
        {
            SCOPED_TRACE(device);
            // The samples of the first fall only: those before a second marker came.
            std::vector<Json> samples;
            for (const Json& e : NetGameFixture::Events(device))
                if (e["event"] == "HotdropLight" && !samples.empty())
                    break;
                else if (e["event"] == "HotdropFall")
                    samples.push_back(e);
            ASSERT_GE(samples.size(), 5u) << "the crate was seen falling";
            EXPECT_LT(samples.front()["ratio"].get<float>(), 0.1f) << "from the sky";
            EXPECT_GT(samples.back()["ratio"].get<float>(), 0.8f) << "down to the ground";
            for (const Json& s : samples)
                EXPECT_LT(glm::distance(Vec(s["crate"]), glm::mix(start, spot, s["ratio"].get<float>())),
                          1e-3f)
                    << "the crate left the host's path at " << s.dump();
        }
    }
    {
        SCOPED_TRACE("the pickup: applied on the host, gone on both, named to its owner");
        EXPECT_EQ(Events("host", "PickupLanded").at(0)["pickup"], "Shield");
        const Json collected = Events("host", "PickupCollected").at(0);
        EXPECT_EQ(collected["pickup"], "Shield");
        EXPECT_EQ(collected["playerNumber"], 1);
        EXPECT_EQ(collected["shieldLevel"], 25) << "the shield was given on the host";
        const Json told = Events("guest", "RpcOnPickupCollected").at(0);
        EXPECT_EQ(told["playerNumber"], 1);
        EXPECT_EQ(told["pickupName"], "Shield");
        for (const char* device : {"host", "guest"})
        {
            SCOPED_TRACE(device);
            const int gone = IndexOf(device, "PickupGone", 1);
            ASSERT_GE(gone, 0);
            EXPECT_LT(gone, IndexOf(device, "RpcRoundEnding")) << "collected in the round";
            EXPECT_LT(glm::distance(Vec(Events(device, "PickupGone").at(1)["position"]), kCentre), 1e-3f);
        }
    }
    {
        SCOPED_TRACE("the mine: armed, then 3 s later exploded and hidden on both; its victim's own death");
        for (const char* device : {"host", "guest"})
        {
            SCOPED_TRACE(device);
            const Json armed = Events(device, "RpcSetTriggeredEffects").at(0);
            const Json exploded = Events(device, "RpcExplodeMine").at(0);
            EXPECT_EQ(armed["mine"], "Mine1");
            EXPECT_EQ(exploded["mine"], "Mine1");
            // Wall-clock times of the logs: a loaded machine may let a frame or two slip.
            EXPECT_NEAR(exploded["t"].get<double>() - armed["t"].get<double>(), 3.0, 0.5);
            EXPECT_EQ(exploded["meshShown"], false);
        }
        const Json kill = Events("host", "HandleKill").at(0);
        EXPECT_EQ(kill["killedNumber"], 1);
        EXPECT_EQ(kill["killerNumber"], 1) << "a mine that was driven over credits its victim";
        const std::string line = Events("guest", "RpcAnnounceKill").at(0)["msg"];
        EXPECT_NE(line.find("guest"), std::string::npos) << line;
        EXPECT_EQ(line.find("host"), std::string::npos) << "a kamikaze line names only the victim: " << line;
    }
    {
        SCOPED_TRACE("the next round start: the mine back, visible, on both");
        for (const char* device : {"host", "guest"})
        {
            SCOPED_TRACE(device);
            const Json reset = Events(device, "RpcResetMine").at(1);
            EXPECT_EQ(reset["mine"], "Mine1");
            EXPECT_EQ(reset["meshShown"], true);
            EXPECT_GT(IndexOf(device, "RpcResetMine", 1), IndexOf(device, "RpcExplodeMine"));
        }
    }

    Finish(host, guest);
}

TEST_F(ArenaNetGame, ATurretKillCreditsNobodyAndIsNotAnnounced)
{
    auto [hostProcess, guestProcess] = StartGame(TurretContent().string(), "ffa");
    ASSERT_NE(guestProcess, nullptr);
    Process &host = *hostProcess, &guest = *guestProcess;
    ASSERT_TRUE(WaitUntil([&] { return !Events("host", "HandleKill").empty(); }, 30))
        << host.Output() << guest.Output();
    const Json kill = Events("host", "HandleKill").at(0);
    EXPECT_EQ(kill["killerNumber"], 9999) << "the turret's shells belong to no tank";
    EXPECT_TRUE(kill["killedNumber"] == 0 || kill["killedNumber"] == 1) << kill.dump();
    // By the victim's respawn the guest has heard all there is of the kill: no line, no point.
    auto respawned = [&]
    {
        for (const Json& e : Events("guest", "RpcRespawnTank"))
            if (e["playerNumber"] == kill["killedNumber"])
                return true;
        return false;
    };
    ASSERT_TRUE(WaitUntil(respawned, 15)) << guest.Output();
    EXPECT_TRUE(Events("host", "RpcAnnounceKill").empty());
    EXPECT_TRUE(Events("guest", "RpcAnnounceKill").empty());
    for (const Json& e : Events("guest", "RpcUpdateHudScore"))
        for (const Json& score : e["scores"])
            EXPECT_EQ(score, 0) << e.dump();
    Finish(host, guest);
}
} // namespace
