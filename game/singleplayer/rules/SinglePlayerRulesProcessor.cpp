/*
 * Connects a mission's objectives with its outcome and the player's profile. Awake spawns the
 * objectives from their templates; NPC deaths and zone entries are then relayed to the instances,
 * and results come back through ObjectiveAchieved and ObjectiveFailed. A primary objective or a
 * tank's death settles the match, and MatchEnd stores new achievements unless the mission failed.
 * Templates, instances and the saved achievement list share one index, so their order must stay
 * aligned.
 */
#include "singleplayer/rules/SinglePlayerRulesProcessor.h"

#include "analytics/HeatmapsHelper.h"
#include "core/Log.h"
#include "data/PlayerDataManager.h"
#include "data/_AdSupervisor.h"
#include "map/MapDetails.h"
#include "match/GameManager.h"
#include "match/GameSettings.h"
#include "networking/NetworkManager.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "tank/TankManager.h"

ENGINE_REGISTER_COMPONENT(Vostrel::Rules::SinglePlayer::SinglePlayerRulesProcessor,
                          "SinglePlayerRulesProcessor");

namespace Vostrel::Rules::SinglePlayer
{
void SinglePlayerRulesProcessor::Awake()
{
    // The base decides whether the level may start without a briefing; skipping it would leave
    // m_CanStartGame false.
    OfflineRulesProcessor::Awake();
    CreateObjectives();
}

void SinglePlayerRulesProcessor::CreateObjectives()
{
    m_Settings = GameSettings::s_Instance();
    if (m_Settings && m_Settings->map())
        m_LevelId = m_Settings->map()->id();
    Data::LevelData* level = levelData();
    if (!level)
        Engine::Log::Warning(
            "[singleplayer] no selected level or no profile: medals of this mission are not kept");

    // Taken before the list grows, so it separates saved entries from new ones: with 3 objectives
    // and 1 saved entry, slots 1 and 2 are appended as false and only slot 0 can be restored.
    size_t count = level ? level->objectivesAchieved.size() : 0;
    m_LengthOfObjectivesArray = static_cast<int>(m_Objectives.size());
    // Slots start as null and stay null where a template is missing, which keeps the indices
    // aligned; later loops skip them.
    m_ObjectiveInstances.assign(m_Objectives.size(), nullptr);
    bool grew = false;
    for (size_t i = 0; i < m_Objectives.size(); ++i)
    {
        // The list keeps one entry per objective slot, so later entries stay in their places.
        if (level && i >= count)
        {
            level->objectivesAchieved.push_back(false);
            grew = true;
        }
        if (!m_Objectives[i])
        {
            Engine::Log::Error("[singleplayer] objective " + std::to_string(i) + " of " +
                               gameObject().name() +
                               " names no template; the level's objectives need fixing");
            continue;
        }
        Engine::GameObject& spawned = world().Instantiate(m_Objectives[i]->gameObject(), &transform());
        _Objective* objective = spawned.GetComponent<_Objective>();
        objective->SetRulesProcessor(this);
        m_ObjectiveInstances[i] = objective;
        if (level && i < count && level->objectivesAchieved[i])
            objective->SetPreviouslyUnlocked();
    }
    if (grew)
        SaveProfile();
}

Data::LevelData* SinglePlayerRulesProcessor::levelData() const
{
    Data::PlayerDataManager* profile = Data::PlayerDataManager::s_Instance();
    if (!profile || m_LevelId.empty())
        return nullptr;
    return &profile->GetLevelData(m_LevelId);
}

void SinglePlayerRulesProcessor::SaveProfile() const
{
    if (Data::PlayerDataManager* profile = Data::PlayerDataManager::s_Instance())
        profile->SaveData();
}

void SinglePlayerRulesProcessor::Update()
{
    // The single-player HUD is set up here once the match manager offers it.
    if (!m_HasSetupHud && m_GameManager)
        m_HasSetupHud = true;
}

bool SinglePlayerRulesProcessor::missionSuccessfullyCompleted() const
{
    if (_AdSupervisor* adverts = _AdSupervisor::Instance())
        adverts->ShowBannerRelative();
    // m_MissionFailed starts out false, so it says something about success only once the match is
    // over.
    return m_MatchOver && !m_MissionFailed;
}

std::string SinglePlayerRulesProcessor::GetRoundMessage() const
{
    // Asks for the instance directly if the settings have not been cached yet; without a selected
    // map the message is empty.
    GameSettings* settings = m_Settings ? m_Settings.Get() : GameSettings::s_Instance();
    return settings && settings->map() ? settings->map()->name() : std::string();
}

template <typename Event> void SinglePlayerRulesProcessor::Relay(Event&& event)
{
    m_Relaying = true;
    // Remembers whether the match was over before this event. If objective 0 ends the match now,
    // the flag is false and objective 1 can still react to the same event; at the next event it is
    // true and objectivesFrozen() returns true throughout.
    m_RelayStartedOver = m_MatchOver;
    for (const auto& objective : m_ObjectiveInstances)
        if (objective)
            event(*objective);
    m_Relaying = false;
}

void SinglePlayerRulesProcessor::DestroyNpc(Vostrel::SinglePlayer::Npc& npc)
{
    Relay([&](_Objective& objective) { objective.DestroyNpc(npc); });
}

void SinglePlayerRulesProcessor::EntersZone(Engine::GameObject& obj, Vostrel::SinglePlayer::TargetZone& zone)
{
    Relay([&](_Objective& objective) { objective.EntersZone(obj, zone); });
}

void SinglePlayerRulesProcessor::ObjectiveAchieved(_Objective& objective)
{
    // Secondary objectives do not end the mission, and an outcome settled by an earlier event is
    // not replaced.
    if (!objective.isPrimaryObjective() || objectivesFrozen())
        return;
    LazyLoadPlayerTank();
    m_MatchOver = true;
    m_MissionFailed = false;
    m_Winner = m_PlayerTank;
}

void SinglePlayerRulesProcessor::ObjectiveFailed(_Objective& objective)
{
    if (!objective.isPrimaryObjective() || objectivesFrozen())
        return;
    m_Winner.Reset();
    m_MatchOver = true;
    m_MissionFailed = true;
}

void SinglePlayerRulesProcessor::TankDies(TankManager& tank)
{
    if (m_MatchOver)
        return;
    if (m_GameManager)
        RulesProcessor::TankDies(tank);
    // Set after the base call, so the loss stands whatever the base handling left in these fields.
    m_MatchOver = true;
    m_Winner.Reset();
    m_MissionFailed = true;
    if (m_Settings && m_Settings->map())
        HeatmapsHelper::SinglePlayerDeath(m_Settings->map()->id(), tank.transform().position());
}

void SinglePlayerRulesProcessor::MatchEnd()
{
    // A failed mission records nothing, not even secondary objectives reached on the way.
    if (!m_MissionFailed)
        SaveObjectives();
}

void SinglePlayerRulesProcessor::SaveObjectives()
{
    Data::LevelData* level = levelData();
    if (!level)
        return;
    for (int i = 0; i < m_LengthOfObjectivesArray; ++i)
    {
        const auto& objective = m_ObjectiveInstances[static_cast<size_t>(i)];
        // Entries are only switched on here, so a medal from an earlier run survives a run that
        // misses it; the size check covers a saved list shorter than the objectives.
        if (objective && objective->lockState() == Objectives::LockState::NewlyUnlocked &&
            static_cast<size_t>(i) < level->objectivesAchieved.size())
            level->objectivesAchieved[static_cast<size_t>(i)] = true;
    }
    SaveProfile();
}

void SinglePlayerRulesProcessor::ResetGame()
{
    if (Networking::NetworkManager* net = Networking::NetworkManager::s_Instance())
        net->ProgressToGameScene();
}
} // namespace Vostrel::Rules::SinglePlayer
