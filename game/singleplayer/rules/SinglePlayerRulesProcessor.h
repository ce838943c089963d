#pragma once
// The rules of a mission: creates the level's objectives, relays the world's events to them,
// ends the mission when the main objective is decided or the player's tank dies, and records
// the objectives achieved in a successful mission as medals in the profile.
#include "singleplayer/objectives/_Objective.h"
#include "singleplayer/rules/OfflineRulesProcessor.h"

#include <vector>

namespace Vostrel
{
class GameSettings;
}

namespace Vostrel::Data
{
struct LevelData;
}

namespace Vostrel::Rules::SinglePlayer
{
class SinglePlayerRulesProcessor : public OfflineRulesProcessor
{
public:
    using _Objective = Objectives::_Objective;

    // Templates, in the order of the level's achievement list; entry 0 is shown as the main one.
    std::vector<Engine::Ref<_Objective>> m_Objectives;

    static void Reflect(Engine::Fields<SinglePlayerRulesProcessor>& f)
    {
        f.Base<OfflineRulesProcessor>().Field("m_Objectives", &SinglePlayerRulesProcessor::m_Objectives);
    }

    bool missionSuccessfullyCompleted() const;
    const std::vector<Engine::Ref<_Objective>>& objectives() const { return m_Objectives; }
    int numberOfObjectives() const { return static_cast<int>(m_Objectives.size()); }
    const std::vector<Engine::Ref<_Objective>>& objectiveInstances() const { return m_ObjectiveInstances; }
    // This level's entry in the profile; null without a profile or a selected level.
    Data::LevelData* levelData() const;
    // Objectives change nothing once the outcome is settled, except while the event that
    // settled it is still being handed to the remaining objectives.
    bool objectivesFrozen() const { return m_MatchOver && (!m_Relaying || m_RelayStartedOver); }

    std::string GetRoundMessage() const override;
    void MatchEnd() override;
    void TankDies(TankManager& tank) override;
    void DestroyNpc(Vostrel::SinglePlayer::Npc& npc) override;
    void EntersZone(Engine::GameObject& obj, Vostrel::SinglePlayer::TargetZone& zone) override;
    void ResetGame() override;

    void ObjectiveAchieved(_Objective& objective);
    void ObjectiveFailed(_Objective& objective);

    void Update() override;

protected:
    virtual void SaveObjectives();
    void Awake() override;

    std::vector<Engine::Ref<_Objective>> m_ObjectiveInstances;

private:
    template <typename Event> void Relay(Event&& event);
    void CreateObjectives();
    void SaveProfile() const;

    int m_LengthOfObjectivesArray = 0;
    std::string m_LevelId; // looked up in the profile at each use
    bool m_HasSetupHud = false;
    Engine::Ref<GameSettings> m_Settings;
    bool m_Relaying = false;
    bool m_RelayStartedOver = false;
};
} // namespace Vostrel::Rules::SinglePlayer
