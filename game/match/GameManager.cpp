/*
 * Runs a match from loading to the end screen. On the server, Update steps a state machine from
 * StartUp through Preplay, Playing and RoundEnd, then back to Preplay for another round or on to
 * EndGame, with timed pauses between. Clients do not run it; the Rpc methods tell them when to
 * lock controls, show the HUD or open the end screen. Tanks register in a static list, and
 * pickups, hazards and crate spawners in lists on the manager, which the round steps walk. The
 * rules processor, created in Start, decides when rounds and the match end.
 */
#include "match/GameManager.h"

#include "analytics/AnalyticsHelper.h"
#include "audio/UIAudioManager.h"
#include "core/Log.h"
#include "hazards/LevelHazard.h"
#include "map/SpawnManager.h"
#include "match/GameSettings.h"
#include "match/RespawningTank.h"
#include "match/rules/RulesProcessor.h"
#include "net/NetworkServer.h"
#include "networking/MatchEventLog.h"
#include "networking/NetworkManager.h"
#include "networking/NetworkPlayer.h"
#include "pickups/CrateSpawner.h"
#include "pickups/PickupBase.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "tank/TankManager.h"
#include "ui/AnnouncerModal.h"
#include "ui/EndGameModal.h"
#include "ui/HUDController.h"
#include "ui/HUDMultiplayerScore.h"
#include "ui/LoadingModal.h"
#include "ui/MainMenuUI.h"

#include <algorithm>
#include <cmath>

// The HUD, announcer and end screens join the match as they are built; until then their
// steps are left out.

namespace Vostrel
{
ENGINE_REGISTER_COMPONENT(Vostrel::GameManager, "GameManager");

void GameManager::Reflect(Engine::Fields<GameManager>& f)
{
    f.Field("m_ExplosionManagerTemplate", &GameManager::m_ExplosionManagerTemplate)
        .Field("m_MultiplayerGameModal", &GameManager::m_MultiplayerGameModal)
        .Field("m_DefaultSinglePlayerModal", &GameManager::m_DefaultSinglePlayerModal)
        .Field("m_KillLogPhrases", &GameManager::m_KillLogPhrases)
        .Field("m_EndGameUiParent", &GameManager::m_EndGameUiParent)
        .Field("m_RespawningTankTemplate", &GameManager::m_RespawningTankTemplate);
}

void GameManager::DeclareNetwork(Engine::Net::Schema<GameManager>& s)
{
    // The one synced field. m_State is not sent, so clients learn of a new phase through the calls
    // below.
    s.Field("m_GameIsFinished", &GameManager::m_GameIsFinished)
        .Rpc("RpcInstantiateHudScore", &GameManager::RpcInstantiateHudScore)
        .Rpc("RpcRoundStarting", &GameManager::RpcRoundStarting)
        .Rpc("RpcRoundPlaying", &GameManager::RpcRoundPlaying)
        .Rpc("RpcRoundEnding", &GameManager::RpcRoundEnding)
        .Rpc("RpcGameEnd", &GameManager::RpcGameEnd)
        .Rpc("RpcDisplayEveryoneBailed", &GameManager::RpcDisplayEveryoneBailed)
        .Rpc("RpcAnnounceKill", &GameManager::RpcAnnounceKill)
        .Rpc("RpcRespawnTank", &GameManager::RpcRespawnTank)
        .Rpc("RpcUpdateHudScore", &GameManager::RpcUpdateHudScore);
}

// Drops references to destroyed tanks, then returns a separate vector in list order. Callers may
// therefore destroy or unregister tanks while looping over the result, but should not keep the raw
// pointers for later.
std::vector<GameManager::TankManager*> GameManager::Tanks()
{
    std::erase_if(s_Tanks, [](const Engine::Ref<TankManager>& t) { return !t; });
    std::vector<TankManager*> tanks;
    tanks.reserve(s_Tanks.size());
    for (const auto& t : s_Tanks)
        tanks.push_back(t.Get());
    return tanks;
}

// ---- creation and teardown ----

void GameManager::Awake()
{
    s_instance = this;
    // The multiplayer screen is the default on every device; Start swaps it on the server for a
    // single-player match.
    if (m_MultiplayerGameModal)
        SpawnEndGameModal(*m_MultiplayerGameModal);
    m_NetManager = Networking::NetworkManager::s_Instance();
    if (m_NetManager)
    {
        // The handlers capture this, so their tokens are kept for OnDestroy to remove them; a
        // later event would otherwise call into a destroyed manager.
        m_ClientDisconnectedHandler = m_NetManager->clientDisconnected.Add(
            [this](Engine::Net::NetworkConnection&) { ShowNetworkError(); });
        m_ClientErrorHandler = m_NetManager->clientError.Add([this](Engine::Net::NetworkConnection&, int)
                                                             { ShowNetworkError(); });
        m_ServerErrorHandler = m_NetManager->serverError.Add([this](Engine::Net::NetworkConnection&, int)
                                                             { ShowNetworkError(); });
        m_MatchDroppedHandler = m_NetManager->matchDropped.Add([this] { ShowNetworkError(); });
    }
}

void GameManager::OnDestroy()
{
    if (m_NetManager)
    {
        m_NetManager->clientDisconnected.Remove(m_ClientDisconnectedHandler);
        m_NetManager->clientError.Remove(m_ClientErrorHandler);
        m_NetManager->serverError.Remove(m_ServerErrorHandler);
        m_NetManager->matchDropped.Remove(m_MatchDroppedHandler);
    }
    // The list is static and outlives this object, so it is emptied for the next match.
    s_Tanks.clear();
}

// Replaces an earlier end screen, if there is one, and keeps the new one inactive until
// RpcGameEnd.
void GameManager::SpawnEndGameModal(Engine::GameObject& modalTemplate)
{
    if (m_EndGameModal)
        world().Destroy(*m_EndGameModal);
    Engine::GameObject& modal = world().Instantiate(modalTemplate, m_EndGameUiParent.Get());
    modal.SetActive(false);
    m_EndGameModal = &modal;
}

void GameManager::ShowNetworkError()
{
    // The timed error panel comes with the menus; the 2 s before leaving are kept.
    if (m_ErrorShown)
        return;
    // One lost connection can raise several of the events bound in Awake; the flag lets the first
    // alone start the countdown.
    m_ErrorShown = true;
    StartRoutine(DisconnectAfterError());
}

Engine::Routine GameManager::DisconnectAfterError()
{
    // Unscaled time, so a paused or slowed game still leaves.
    co_await Engine::Wait::UnscaledSeconds{2.0f};
    if (m_NetManager)
        m_NetManager->DisconnectAndReturnToMenu();
}

void GameManager::Start()
{
    // Clients stop here, so m_GameSettings and m_RulesProcessor are not set by this method on
    // them.
    if (!isServer())
        return;
    m_State = GameState::StartUp;
    m_GameSettings = GameSettings::s_Instance();
    const Rules::ModeDetails* mode = m_GameSettings ? m_GameSettings->mode() : nullptr;
    if (mode && mode->rulesProcessor())
    {
        // The match runs on its own instance of the rules object, which leaves the one referenced
        // by the mode unchanged.
        Engine::GameObject& copy = world().Instantiate(mode->rulesProcessor()->gameObject());
        m_RulesProcessor = copy.GetComponent<Rules::RulesProcessor>();
        m_RulesProcessor->SetGameManager(this);
    }
    else
        Engine::Log::Error(
            "[match] no mode with rules is selected; choose one in GameSettings before the match");
    // Created locally first, then spawned over the network for the clients.
    if (m_ExplosionManagerTemplate)
        Engine::Net::NetworkServer::Spawn(world().Instantiate(*m_ExplosionManagerTemplate));
    if (m_GameSettings && m_GameSettings->isSinglePlayer() && m_DefaultSinglePlayerModal)
    {
        // Destroys the default screen made in Awake. The new one needs the rules processor, so
        // this step follows its creation.
        SpawnEndGameModal(*m_DefaultSinglePlayerModal);
        if (UI::EndGameModal* modal = m_EndGameModal->GetComponent<UI::EndGameModal>())
            modal->SetRulesProcessor(m_RulesProcessor.Get());
    }
    ReportMatchStarted();
}

void GameManager::ReportMatchStarted()
{
    if (!m_GameSettings || !m_GameSettings->map())
        return;
    const std::string& mapId = m_GameSettings->map()->id();
    if (m_GameSettings->isSinglePlayer())
        AnalyticsHelper::SinglePlayerLevelStarted(mapId);
    else if (m_GameSettings->mode())
        AnalyticsHelper::MultiplayerGameStarted(mapId, m_GameSettings->mode()->id(),
                                                m_NetManager ? m_NetManager->playerCount() : 0);
}

void GameManager::ReportMatchEnded()
{
    // Without settings, a map or rules there is nothing to report.
    if (!m_GameSettings || !m_GameSettings->map() || !m_RulesProcessor)
        return;
    const std::string& mapId = m_GameSettings->map()->id();
    if (m_GameSettings->isSinglePlayer())
    {
        if (m_RulesProcessor->hasWinner())
            AnalyticsHelper::SinglePlayerLevelCompleted(mapId, 3);
        else
            AnalyticsHelper::SinglePlayerLevelFailed(mapId);
    }
    else if (m_GameSettings->mode())
        AnalyticsHelper::MultiplayerGameCompleted(
            mapId, m_GameSettings->mode()->id(), m_NumberOfPlayers,
            static_cast<int>(std::lround(Engine::Time::timeSinceLevelLoad())), m_RulesProcessor->winnerId());
}

// ---- the state machine (host) ----

void GameManager::SetTimedTransition(GameState next, float seconds)
{
    // Parks the machine until the time is up. There is one pending state, so a second call
    // replaces the first and restarts the wait.
    m_NextState = next;
    m_TransitionTime = seconds;
    m_State = GameState::TimedTransition;
}

void GameManager::Update()
{
    if (!isServer() || !Engine::Net::NetworkServer::active())
        return;
    switch (m_State)
    {
    case GameState::TimedTransition:
        m_TransitionTime -= Engine::Time::deltaTime();
        // The new state is only stored here, and its case runs on the next Update. A 2 s wait with
        // 0.5 s frames ends on the fourth Update, and the fifth acts on it.
        if (m_TransitionTime <= 0)
            m_State = m_NextState;
        break;
    case GameState::StartUp:
        StartUpStep();
        break;
    case GameState::Preplay:
        if (m_RulesProcessor && m_RulesProcessor->canStartGame())
        {
            // RoundStart sends RpcRoundStarting, which locks the tanks, so RpcRoundPlaying must
            // follow it to unlock them. RoundStart also changes the state, which keeps this from
            // running twice in a round.
            RoundStart();
            SendRpc(&GameManager::RpcRoundPlaying);
        }
        break;
    case GameState::Playing:
        // Hazards wake once per round, after the pause that follows RoundStart; ClearArenaForRound
        // lowers the flag again.
        if (!m_HazardsActive)
            ActivateHazards();
        if (m_RulesProcessor && m_RulesProcessor->IsEndOfRound())
            m_State = GameState::RoundEnd;
        break;
    case GameState::RoundEnd:
        RoundEnd();
        break;
    case GameState::EndGame:
        MatchEnd();
        break;
    case GameState::EveryoneBailed:
        if (m_NetManager)
            m_NetManager->DisconnectAndReturnToMenu();
        // Leaves the state at once so that the disconnect is requested a single time.
        m_State = GameState::Inactive;
        break;
    // Inactive and PostGame land here: the machine idles until something else sets the state.
    default:
        break;
    }
}

void GameManager::StartUpStep()
{
    if (m_GameSettings && m_GameSettings->isSinglePlayer())
    {
        // Set before the fade is requested. It stops this step from repeating each frame, and
        // setting it afterwards could overwrite the Preplay written by the callback.
        m_State = GameState::Inactive;
        FadeOutLoadingScreenThenPlay();
        return;
    }
    // Multiplayer stays in StartUp, asking again each frame, until all players are ready. The
    // ready marks are then cleared because they have been used.
    if (m_NetManager && m_NetManager->AllPlayersReady())
    {
        m_State = GameState::Preplay;
        SendRpc(&GameManager::RpcInstantiateHudScore);
        m_NetManager->ClearAllReadyStates();
    }
}

void GameManager::FadeOutLoadingScreenThenPlay()
{
    UI::LoadingModal* loading = UI::LoadingModal::s_Instance();
    if (!loading)
    {
        // A level opened straight from the command line has no loading screen; play starts
        // when its fade would have ended.
        StartRoutine(PlayAfterUnscaledSeconds(0.5f));
        return;
    }
    // The callback may run after this manager is destroyed; the reference then tests false, where
    // a raw this would dangle.
    Engine::Ref<GameManager> self(this);
    loading->FadeOutOrFire(
        [self]
        {
            if (self)
                self->m_State = GameState::Preplay;
        });
}

Engine::Routine GameManager::PlayAfterUnscaledSeconds(float seconds)
{
    co_await Engine::Wait::UnscaledSeconds{seconds};
    m_State = GameState::Preplay;
}

// Requires a rules processor, which the Preplay case has checked. The arena is cleared before the
// crate spawner starts, so the clearing cannot remove new pickups.
void GameManager::RoundStart()
{
    m_RulesProcessor->StartRound();
    // Sent as an argument because clients do not get m_GameSettings from Start.
    SendRpc(&GameManager::RpcRoundStarting, m_GameSettings && m_GameSettings->isSinglePlayer());
    ClearArenaForRound();
    if (Pickups::CrateSpawner* spawner = FirstCrateSpawner())
        spawner->ActivateSpawner();
    SetTimedTransition(GameState::Playing, 2.0f);
}

void GameManager::ClearArenaForRound()
{
    // Last to first: a destroyed pickup leaves the list on its way out.
    std::vector<Engine::Ref<Pickups::PickupBase>> powerups = m_PowerupList;
    for (auto it = powerups.rbegin(); it != powerups.rend(); ++it)
        if (*it)
            Engine::Net::NetworkServer::Destroy((*it)->gameObject());
    // Loops over a copy, so a hazard that unregisters while it resets cannot invalidate the
    // iteration.
    for (const auto& hazard : std::vector<Engine::Ref<Hazards::LevelHazard>>(m_HazardList))
        if (hazard)
            hazard->ResetHazard();
    // Makes the Playing state activate the hazards again this round.
    m_HazardsActive = false;
}

void GameManager::ActivateHazards()
{
    for (const auto& hazard : std::vector<Engine::Ref<Hazards::LevelHazard>>(m_HazardList))
        if (hazard)
            hazard->ActivateHazard();
    m_HazardsActive = true;
}

// Returns the first spawner that still exists, or null; further spawners in the list are not used
// by the round steps.
Pickups::CrateSpawner* GameManager::FirstCrateSpawner()
{
    for (const auto& spawner : m_CrateSpawnerList)
        if (spawner)
            return spawner.Get();
    return nullptr;
}

void GameManager::RoundEnd()
{
    if (Pickups::CrateSpawner* spawner = FirstCrateSpawner())
        spawner->DeactivateSpawner();
    // The rules process the round before matchOver is read, so the answer can include this result.
    // A finished match skips the round-end message and goes to EndGame after 1 s; otherwise a new
    // Preplay begins after 2 s.
    m_RulesProcessor->HandleRoundEnd();
    if (m_RulesProcessor->matchOver())
        SetTimedTransition(GameState::EndGame, 1.0f);
    else
    {
        SendRpc(&GameManager::RpcRoundEnding, m_RulesProcessor->GetRoundEndText());
        SetTimedTransition(GameState::Preplay, 2.0f);
    }
}

void GameManager::MatchEnd()
{
    // Raised first, because RemoveTank reads it: a player leaving from here on no longer counts as
    // everyone having bailed.
    SetSyncVar(&GameManager::m_GameIsFinished, true);
    if (!(m_GameSettings && m_GameSettings->isSinglePlayer()))
    {
        SortTanks();
        // Fetched after SortTanks, since GetRank is given the position in this list. The rank then
        // selects the award.
        std::vector<TankManager*> tanks = Tanks();
        for (size_t i = 0; i < tanks.size(); ++i)
        {
            int rank = m_RulesProcessor->GetRank(static_cast<int>(i));
            tanks[i]->SetRank(rank);
            tanks[i]->SetAwardCurrency(m_RulesProcessor->GetAwardAmount(rank));
        }
    }
    // Sent after the ranks and awards are set, as it opens the end screen.
    SendRpc(&GameManager::RpcGameEnd);
    m_RulesProcessor->MatchEnd();
    ReportMatchEnded();
    m_State = GameState::PostGame;
}

// ---- client side of the flow ----

void GameManager::RpcInstantiateHudScore()
{
    Networking::MatchEventLog::Report("RpcInstantiateHudScore");
    if (UI::HUDController* hud = UI::HUDController::s_Instance())
        m_MpScoreDisplay = hud->CreateScoreDisplay();
}

void GameManager::RpcRoundStarting(bool isSinglePlayer)
{
    Networking::MatchEventLog::Report("RpcRoundStarting", "isSinglePlayer", isSinglePlayer);
    std::vector<TankManager*> tanks = Tanks();
    // Only the first round places tanks here, each at the spawn point whose index is its player
    // number. m_Round is counted on each device by this call.
    if (m_Round == 0)
    {
        Map::SpawnManager* spawns = Map::SpawnManager::s_Instance();
        for (TankManager* tank : tanks)
            tank->Reset(spawns ? spawns->GetSpawnPointTransformByIndex(tank->playerNumber()) : nullptr);
    }
    DisableTankControl();
    // The first tank this device has authority over becomes the local player, and the HUD is bound
    // to it.
    for (TankManager* tank : tanks)
        if (tank->hasAuthority())
        {
            m_LocalPlayer = tank;
            if (UI::HUDController* hud = UI::HUDController::s_Instance())
                hud->InitHudPlayer(*tank);
            m_LocalPlayerNumber = tank->playerNumber();
            break;
        }
    ++m_Round;
    if (isSinglePlayer)
    {
        // Single-player has already faded its loading screen out before Preplay, so the HUD can
        // show at once.
        if (UI::HUDController* hud = UI::HUDController::s_Instance())
            hud->SetHudEnabled(true);
        return;
    }
    if (Audio::UIAudioManager* sounds = Audio::UIAudioManager::s_Instance())
        sounds->PlayRoundStartSound();
    // The HUD shows once the loading screen has uncovered the arena.
    auto showHud = []
    {
        if (UI::HUDController* hud = UI::HUDController::s_Instance())
            hud->SetHudEnabled(true);
    };
    if (UI::LoadingModal* loading = UI::LoadingModal::s_Instance())
        loading->FadeOutOrFire(showHud);
    else
        showHud();
}

void GameManager::RpcRoundPlaying()
{
    Networking::MatchEventLog::Report("RpcRoundPlaying");
    // Undoes the lock set by RpcRoundStarting, and hides any round-end message still on screen.
    EnableTankControl();
    if (UI::AnnouncerModal* announcer = UI::AnnouncerModal::s_Instance())
        announcer->Hide();
}

void GameManager::RpcRoundEnding(std::string winnerText)
{
    Networking::MatchEventLog::Report("RpcRoundEnding", "winnerText", winnerText);
    if (UI::HUDController* hud = UI::HUDController::s_Instance())
        hud->SetHudEnabled(false);
    DisableTankControl();
    Engine::Log::Debug("[match] ROUND END: " + winnerText);
    if (UI::AnnouncerModal* announcer = UI::AnnouncerModal::s_Instance())
        announcer->Show("ROUND END", winnerText);
}

void GameManager::RpcGameEnd()
{
    Networking::MatchEventLog::Report("RpcGameEnd");
    if (UI::HUDController* hud = UI::HUDController::s_Instance())
        hud->SetHudEnabled(false);
    DisableTankControl();
    // Also set directly, so this device need not wait for the synced value.
    m_GameIsFinished = true;
    // A screen with an EndGameModal component opens itself through Show; a plain object is simply
    // activated.
    if (UI::EndGameModal* modal = m_EndGameModal ? m_EndGameModal->GetComponent<UI::EndGameModal>() : nullptr)
        modal->Show();
    else if (m_EndGameModal)
        m_EndGameModal->SetActive(true);
    UI::MainMenuUI::s_ReturnPage = UI::MenuPage::Lobby;
}

void GameManager::RpcDisplayEveryoneBailed()
{
    Networking::MatchEventLog::Report(
        "RpcDisplayEveryoneBailed", "heading", "GAME OVER", "text",
        "Everyone left the arena, press the pause / escape button to exit the game :O");
    Engine::Log::Debug(
        "[match] GAME OVER: Everyone left the arena, press the pause / escape button to exit the game :O");
    if (UI::AnnouncerModal* announcer = UI::AnnouncerModal::s_Instance())
        announcer->Show("GAME OVER",
                        "Everyone left the arena, press the pause / escape button to exit the game :O");
}

void GameManager::EnableTankControl()
{
    for (TankManager* tank : Tanks())
        tank->EnableControl();
}

void GameManager::DisableTankControl()
{
    for (TankManager* tank : Tanks())
        tank->DisableControl();
}

// ---- arena objects ----

namespace
{
// Compares addresses, so registering the same object twice leaves one entry.
template <typename T> void AddOnce(std::vector<Engine::Ref<T>>& list, T& item)
{
    for (const auto& known : list)
        if (known.Get() == &item)
            return;
    list.emplace_back(&item);
}

template <typename T> void RemoveFrom(std::vector<Engine::Ref<T>>& list, T& item)
{
    // Entries whose object is already gone are swept out as well; removing an unlisted item does
    // no harm.
    std::erase_if(list, [&item](const Engine::Ref<T>& known) { return !known || known.Get() == &item; });
}
} // namespace

void GameManager::AddCrateSpawner(Pickups::CrateSpawner& spawner)
{
    AddOnce(m_CrateSpawnerList, spawner);
}

void GameManager::AddPowerup(Pickups::PickupBase& powerup)
{
    AddOnce(m_PowerupList, powerup);
}

void GameManager::RemovePowerup(Pickups::PickupBase& powerup)
{
    RemoveFrom(m_PowerupList, powerup);
}

void GameManager::AddHazard(Hazards::LevelHazard& hazard)
{
    AddOnce(m_HazardList, hazard);
}

void GameManager::RemoveHazard(Hazards::LevelHazard& hazard)
{
    RemoveFrom(m_HazardList, hazard);
}

// ---- tank registry, bail-out, exit ----

void GameManager::AddTank(TankManager& tank)
{
    // A tank registered before returns here, so its player is not counted twice and it is not
    // moved again.
    for (const auto& known : s_Tanks)
        if (known.Get() == &tank)
            return;
    s_Tanks.emplace_back(&tank);
    // Players are counted in as their tanks arrive (RemoveTank counts them out), so the
    // completed-match report carries the players still in the match.
    if (GameManager* match = s_Instance())
        match->ClientReady();
    Map::SpawnManager* spawns = Map::SpawnManager::s_Instance();
    if (!spawns)
    {
        Engine::Log::Warning("[match] no SpawnManager in the scene; the tank stays where it was spawned");
        return;
    }
    // The player number is the spawn index. SpawnManager logs a warning and passes on null if the
    // arena has no such point.
    tank.MoveToSpawnLocation(spawns->GetSpawnPointTransformByIndex(tank.playerNumber()));
}

void GameManager::RemoveTank(TankManager& tank)
{
    Engine::Log::Debug("Removing tank");
    auto it = std::find_if(s_Tanks.begin(), s_Tanks.end(),
                           [&tank](const Engine::Ref<TankManager>& t) { return t.Get() == &tank; });
    // The player count drops only for a tank that was listed, so a repeated call does not count it
    // out twice.
    if (it != s_Tanks.end())
    {
        s_Tanks.erase(it);
        if (m_RulesProcessor)
            m_RulesProcessor->TankDisconnected(tank);
        --m_NumberOfPlayers;
    }
    // Exactly one tank left means the others have gone: from three tanks, the first departure
    // plays on and the second ends the match.
    if (Tanks().size() == 1 && !m_GameIsFinished && !m_AllBailHandled)
        HandleEveryoneBailed();
}

void GameManager::HandleEveryoneBailed()
{
    if (!isServer() || !m_NetManager || m_NetManager->state() == Networking::NetworkState::Inactive)
        return;
    // Later departures see this flag and do not restart the 3 s wait.
    m_AllBailHandled = true;
    SendRpc(&GameManager::RpcDisplayEveryoneBailed);
    m_HasEveryoneBailed = true;
    // Overrides whatever the machine was doing, including a transition still counting down.
    SetTimedTransition(GameState::EveryoneBailed, 3.0f);
}

void GameManager::ExitGame(UI::MenuPage returnPage)
{
    for (TankManager* tank : Tanks())
    {
        Engine::Log::Debug("Destroying tank!!!");
        // The player lets go of its tank before the tank is destroyed, so it is not left holding a
        // dead one.
        if (Networking::NetworkPlayer* player = tank->player())
            player->SetTank(nullptr);
        Engine::Net::NetworkServer::Destroy(tank->gameObject());
    }
    s_Tanks.clear();
    if (m_NetManager)
        m_NetManager->ReturnToMenu(returnPage);
}
} // namespace Vostrel
