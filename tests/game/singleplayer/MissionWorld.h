#pragma once
// A headless world with the profile, the libraries and the game settings on a one-level list,
// in which a test starts a mission from objectives written as JSON and plays it by hand: it
// reports NPC deaths and zone entries to the rules and runs the clock.
#include "game/data/ProfileWorld.h"
#include "match/GameManager.h"
#include "match/GameSettings.h"
#include "match/rules/ModeDetails.h"
#include "singleplayer/Collectible.h"
#include "singleplayer/TargetNpc.h"
#include "singleplayer/TargetZone.h"
#include "singleplayer/rules/SinglePlayerRulesProcessor.h"
#include "tank/TankDisplay.h"
#include "tank/TankHealth.h"
#include "tank/TankManager.h"

#include <string>
#include <vector>

namespace Vostrel::Testing
{
class MissionWorld : public ProfileWorld
{
public:
    using Rules = Vostrel::Rules::SinglePlayer::SinglePlayerRulesProcessor;
    static inline const std::string LEVEL_ID = "sp_test";

    void SetUp() override
    {
        ProfileWorld::SetUp();
        content().Write("assets/sp/Levels.json", R"({"type": "SinglePlayerMapList", "m_Details": [
            {"m_Name": "Test level", "m_Id": ")" + LEVEL_ID +
                                                     R"(", "m_SceneName": "Mission"}]})");
        WriteMenu(std::string(MENU_LIBRARIES) +
                  R"(, {"type": "PlayerDataManager", "m_AudioMixer": {"asset": "audio/Mixer"}},
                     {"type": "GameSettings", "m_SinglePlayerMapList": {"asset": "sp/Levels"}})");
        Boot();
        GameSettings::s_Instance()->SetupSinglePlayer(0, Vostrel::Rules::ModeDetails("Test level", ""));
    }

    // The rules of a level whose objectives are these components (JSON objects), in order.
    Rules& StartMission(const std::vector<std::string>& objectives)
    {
        std::string refs;
        for (size_t i = 0; i < objectives.size(); ++i)
        {
            std::string name = "sp/mission" + std::to_string(m_Missions) + "_objective" + std::to_string(i);
            content().Write("templates/" + name + ".json",
                            R"({"name": "Objective", "components": [)" + objectives[i] + "]}");
            std::string type = Engine::Json::parse(objectives[i])["type"];
            refs += (i ? ", " : "") + std::string(R"({"template": ")") + name + R"(", "component": ")" +
                    type + R"("})";
        }
        std::string rules = "sp/mission" + std::to_string(m_Missions++);
        content().Write(
            "templates/" + rules + ".json",
            R"({"name": "Rules", "components": [{"type": "SinglePlayerRulesProcessor", "m_Objectives": [)" +
                refs + "]}]}");
        return *world().InstantiateTemplate(rules).GetComponent<Rules>();
    }

    Engine::World& scene() { return world(); }
    void RunFor(float seconds) { world().RunFor(seconds, kFrame); }
    Rules::_Objective& Objective(Rules& rules, int i) { return *rules.objectiveInstances()[i]; }
    std::vector<bool> Medals() { return profile().GetLevelData(LEVEL_ID).objectivesAchieved; }
    std::vector<bool> SavedMedals() { return Saved().GetLevelData(LEVEL_ID).objectivesAchieved; }

    template <typename T> T& Make(const std::string& name)
    {
        return *scene().CreateGameObject(name).AddComponent<T>();
    }
    Vostrel::SinglePlayer::TargetNpc& Target(bool primary)
    {
        auto& npc = Make<Vostrel::SinglePlayer::TargetNpc>(primary ? "Target" : "Escort");
        npc.m_IsPrimaryObjective = primary;
        return npc;
    }
    // The player's tank, registered with the match; its display object is what enters zones.
    TankControllers::TankManager& PlayerTank()
    {
        auto& root = world().CreateGameObject("Tank");
        auto* tank = root.AddComponent<TankControllers::TankManager>();
        tank->SetHealth(root.AddComponent<TankControllers::TankHealth>());
        auto& display = world().CreateGameObject("Display", &root.transform());
        tank->SetDisplay(display.AddComponent<TankControllers::TankDisplay>());
        GameManager::AddTank(*tank);
        return *tank;
    }

    int m_Missions = 0;
};
} // namespace Vostrel::Testing
