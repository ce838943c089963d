/*
 * Plays one network match from the command line by polling. Prepare picks the matchmaker, Begin
 * subscribes to the network manager and starts hosting or joining, and Frame then moves the game
 * on by comparing the manager's state and the active scene with a few flags. Callbacks and log
 * events mostly set flags, ids and deadlines that later frames act on, and those deadlines are all
 * read against Now(). The run is over once Finish has stored an exit code. Finish itself
 * disconnects nothing; that is left to Shutdown, which has to come last.
 */
#include "HeadlessNetGame.h"
#include "MatchSteering.h"

#include "app/DataDirectory.h"
#include "core/Format.h"
#include "core/Log.h"
#include "data/PlayerDataManager.h"
#include "match/GameManager.h"
#include "match/GameSettings.h"
#include "net/NetworkSystem.h"
#include "networking/LanSessionAnnouncer.h"
#include "networking/MatchEventLog.h"
#include "networking/NetworkManager.h"
#include "networking/NetworkPlayer.h"
#include "scene/World.h"
#include "tank/TankManager.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using Vostrel::Networking::MatchEventLog;
using Vostrel::Networking::NetworkManager;
using Vostrel::Networking::NetworkPlayer;
using Vostrel::Networking::NetworkState;
using Vostrel::Networking::SceneChangeMode;

namespace
{
// Seconds a guest waits after a list answer or a join request before it tries again.
constexpr double LIST_INTERVAL = 0.5;
constexpr double READY_INTERVAL = 0.5;
// After the match ends: ranks and awards arrive, then the host leaves the end screen.
constexpr double RESULTS_DELAY = 1.5;
// Must stay longer than RESULTS_DELAY: both count from RpcGameEnd, so the results go out at 1.5 s,
// before the match is completed at 3 s and the tanks' scene is left.
constexpr double END_SCREEN_SECONDS = 3.0;
// The host stays this long in the lobby after a match, listed again, before it leaves.
constexpr double LINGER_SECONDS = 2.0;

void Say(const std::string& text)
{
    std::fprintf(stdout, "vostrel: %s\n", text.c_str());
    // Flushed on each call because stdout is fully buffered when it goes to a pipe or file, and a
    // reader there would otherwise see the lines late.
    std::fflush(stdout);
}

// Digits only, so an empty text, a sign or a space makes it a match name instead of an id. Twenty
// digits is the length of the largest unsigned 64-bit value.
bool IsNumber(const std::string& text)
{
    return !text.empty() && text.size() <= 20 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Whether a UDP port can still be bound on every interface, as the game server will.
bool UdpPortIsFree(int port)
{
    // Tries a real bind on a throwaway socket. A failure to create the socket counts as not free,
    // which makes the host fall back to a port of the system's choosing.
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    bool free = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // The probe has to give the port back before the game server binds it.
    close(s);
    return free;
}
} // namespace

HeadlessNetGame::HeadlessNetGame(Engine::World& world, const AppArguments& args)
    : m_World(world), m_Args(args)
{
}

HeadlessNetGame::~HeadlessNetGame()
{
    // The handler captures this and sits in a log shared beyond this object, so it must not
    // outlive it.
    if (m_EventHandle)
        MatchEventLog::reported().Remove(m_EventHandle);
    m_Bots.StopAll();
}

double HeadlessNetGame::Now() const
{
    // Real time from the world's clock. Deadlines stored in members are on this clock, where 0
    // means not set for m_ResultsAt, m_CompleteAt and m_FinishAt.
    return m_World.clock().realtimeSinceStartup;
}

void HeadlessNetGame::Prepare()
{
    const NetPlayArguments& net = m_Args.net;
    if (!net.eventsFile.empty())
        MatchEventLog::Open(net.eventsFile);
    m_Feed = std::make_unique<TerminalMatchFeed>(std::cout);
    // A line without an "event" key gives an empty name, which OnEvent ignores.
    m_EventHandle = MatchEventLog::reported().Add([this](const nlohmann::ordered_json& line)
                                                  { OnEvent(line.value("event", "")); });
    const std::string configured = net.matchmaker.empty() ? DEFAULT_MATCHMAKER_URL : net.matchmaker;
    // Direct games, hosted or joined by address, use no matchmaker, so m_MatchmakerUrl stays
    // empty.
    if (net.direct || !net.address.empty())
        return;
    // A one-player host is never listed and skips the choice too, which saves it the wait for a
    // service that does not answer.
    if (net.role == NetRole::Host && net.players > 1)
    {
        MatchmakerChoice choice = ChooseHostMatchmaker(configured);
        // Kept as a member because the service has to run for as long as matches are listed and
        // joined through it, not just during this call.
        m_Embedded = std::move(choice.embedded);
        m_MatchmakerUrl = choice.url;
        if (!choice.message.empty())
            Say(choice.message);
    }
    else if (net.role == NetRole::Join)
        m_MatchmakerUrl = ChooseGuestMatchmaker(configured);
}

NetworkManager& HeadlessNetGame::Manager()
{
    // Looked up on each call and never cached, as the instance belongs to the scene. Callers may
    // use the reference without a null check because a missing manager throws.
    NetworkManager* manager = NetworkManager::s_Instance();
    if (!manager)
        throw std::runtime_error("the scene '" + m_World.activeSceneName() +
                                 "' has no NetworkManager; start from LobbyScene");
    return *manager;
}

std::string HeadlessNetGame::MatchName() const
{
    const Vostrel::GameSettings* settings = Vostrel::GameSettings::s_Instance();
    // Takes the selected mode's abbreviation, or the mode given on the command line while no
    // settings or mode exist. With abbreviation X and no player name the result is "|X| Host", and
    // a guest that searches by name has to give that whole text.
    std::string abbreviation =
        settings && settings->mode() ? settings->mode()->abbreviation() : m_Args.net.mode;
    return Engine::Format("|{0}| {1}", abbreviation, m_Args.net.name.empty() ? "Host" : m_Args.net.name);
}

void HeadlessNetGame::Begin()
{
    Engine::World::Scope scope(m_World);
    NetworkManager& manager = Manager();
    if (Vostrel::Data::PlayerDataManager* profile = Vostrel::Data::PlayerDataManager::s_Instance())
        profile->SetPlayerName(!m_Args.net.name.empty()           ? m_Args.net.name
                               : m_Args.net.role == NetRole::Host ? "Host"
                                                                  : "Guest");
    manager.SetMatchmakerUrl(m_MatchmakerUrl);
    // Both handles are kept so that Shutdown can unsubscribe these lambdas, which capture this.
    m_SceneHandle =
        manager.sceneChanged.Add([this](bool, const std::string& scene) { OnSceneChanged(scene); });
    m_DisconnectHandle = manager.clientDisconnected.Add(
        [this](Engine::Net::NetworkConnection&)
        {
            // The order matters: a guest that was let in has had its game, so losing the host is a
            // normal end with code 0. Only without admission does the state tell a host that never
            // answered from one that turned us away, and both give code 3.
            if (InMatch())
                Finish(0, "the host has gone; leaving");
            else if (Manager().state() == NetworkState::Connecting)
                Finish(3, Engine::Format("no host answered at {0}:{1}", m_Args.net.address,
                                         m_Args.net.addressPort));
            else
                Finish(3, "the host closed the connection (the match is full or already playing)");
        });
    if (m_Args.net.role == NetRole::Host)
        BeginHost();
    else
        BeginJoin();
}

// Turns the mode and map named on the command line into indexes of the scene's lists. It throws
// instead of falling back, so a mistyped name never starts a different match.
void HeadlessNetGame::ApplyMatchSettings()
{
    Vostrel::GameSettings* settings = Vostrel::GameSettings::s_Instance();
    if (!settings || !settings->m_ModeList || !settings->m_MapList)
        throw std::runtime_error("the menu scene has no GameSettings with mode and map lists");
    const NetPlayArguments& net = m_Args.net;
    int mode = -1;
    for (int i = 0; i < settings->m_ModeList->Count(); ++i)
        if ((*settings->m_ModeList)[i].id() == net.mode)
            mode = i;
    if (mode < 0)
        throw std::runtime_error("the mode list has no mode '" + net.mode + "'");
    // The mode is set before the host builds its match name, since MatchName reads the
    // abbreviation from the selected mode.
    settings->SetModeIndex(mode);
    // Without --map the first arena is used. Otherwise -1 marks "not found" until an entry matches
    // by id or by scene name.
    int map = net.map.empty() ? 0 : -1;
    std::string known;
    for (int i = 0; i < settings->m_MapList->Count(); ++i)
    {
        const auto& details = (*settings->m_MapList)[i];
        // Collects every id with ", " between them, so the error below can tell the player what to
        // choose from.
        known += (known.empty() ? "" : ", ") + details.id();
        if (details.id() == net.map || details.sceneName() == net.map)
            map = i;
    }
    if (map < 0)
        throw std::runtime_error("--map '" + net.map + "' is not an arena; choose one of " + known);
    settings->SetMapIndex(map);
    if (net.killLimit)
        MatchSteering::SetKillLimit(*settings, *net.killLimit);
}

// Settings, player limit and port are all in place before the server starts. One player, a direct
// game and a matchmade game then part ways, tested in that order, so a one-player game ignores the
// direct option.
void HeadlessNetGame::BeginHost()
{
    NetworkManager& manager = Manager();
    const NetPlayArguments& net = m_Args.net;
    ApplyMatchSettings();
    // Room for the players waited for, and at least the authored match size.
    manager.m_MultiplayerMaxPlayers = std::max(manager.m_MultiplayerMaxPlayers, net.players);
    int port = net.port;
    // Port 0 already asks for a free port and needs no probe. If a fixed port is taken it becomes
    // 0, and the number really used is read later from serverPort().
    if (port != 0 && !UdpPortIsFree(port))
    {
        Say(Engine::Format("game port {0} is taken; using a free one", port));
        port = 0;
    }
    manager.SetNetworkPort(port);
    if (net.players == 1)
    {
        manager.StartSinglePlayerMode([] { Say("hosting a one-player game"); });
        // HostLobbyFrame starts the game on this flag once the local player is initialised; no
        // ready check or player count applies. This path starts neither bots nor the answers on
        // the local network.
        m_StartWhenReady = true;
        return;
    }
    if (net.direct)
    {
        BeginDirectHost();
        return;
    }
    const std::string name = MatchName();
    manager.StartMatchmakingGame(
        name,
        [this, name](bool success, const NetworkManager::MatchInfo& info)
        {
            // Runs when the service has answered. Without a match there is nothing to join, so the
            // run ends with code 1.
            if (!success)
            {
                Finish(1, "the matchmaker at " + m_MatchmakerUrl + " did not create the match");
                return;
            }
            NetworkManager& m = Manager();
            Say(Engine::Format("hosting match '{0}' (id {1}) on port {2}; waiting for {3} players", name,
                               std::to_string(info.networkId), m.serverPort(), m_Args.net.players));
            MatchEventLog::Report("MatchCreated", "name", name, "networkId", std::to_string(info.networkId),
                                  "port", static_cast<int>(m.serverPort()));
            StartAnswering();
            // Started only from here because the bots need the id the service has just given out.
            StartBots(info.networkId);
        });
}

void HeadlessNetGame::BeginDirectHost()
{
    const std::string name = MatchName();
    Manager().StartMultiplayerServer(
        [this, name]
        {
            NetworkManager& m = Manager();
            Say(Engine::Format("hosting direct game '{0}' on port {1}; waiting for {2} players", name,
                               m.serverPort(), m_Args.net.players));
            MatchEventLog::Report("DirectHosted", "name", name, "port", static_cast<int>(m.serverPort()));
            StartAnswering();
            // There is no match id in a direct game; StartBots gives the guests the host's address
            // instead.
            StartBots(0);
        });
}

Engine::Net::Lan::LanConfig HeadlessNetGame::LanConfig() const
{
    Engine::Net::Lan::LanConfig config;
    config.port = static_cast<uint16_t>(m_Args.net.lanPort);
    return config;
}

void HeadlessNetGame::StartAnswering()
{
    // This host tells of its match itself (with the command line's name): one answer per host.
    if (auto* announcer = Vostrel::Networking::LanSessionAnnouncer::s_Instance())
        announcer->SetEnabled(false);
    // Being found on the local network is an extra. If the responder cannot start, the match goes
    // on and can still be joined by other means.
    try
    {
        m_LanAnswers.Start(LanConfig());
    }
    catch (const std::runtime_error& e)
    {
        Say(std::string("not visible on the local network: ") + e.what());
    }
}

// Refreshes what the responder tells on every frame, so the player count and map are current when
// a guest asks.
void HeadlessNetGame::AnswerFrame()
{
    if (!m_LanAnswers.running())
        return;
    NetworkManager& manager = Manager();
    // A match that started cannot be joined, so it is no longer told of.
    if (manager.state() != NetworkState::InLobby || m_PlayedAMatch)
    {
        // This is final for the run: StartAnswering is called only when hosting begins, and from
        // here on the running() test above returns early.
        m_LanAnswers.Stop();
        return;
    }
    Engine::Net::Lan::SessionInfo info;
    info.name = MatchName();
    const Vostrel::GameSettings* settings = Vostrel::GameSettings::s_Instance();
    info.mode = m_Args.net.mode;
    info.map = settings && settings->map() ? settings->map()->id() : m_Args.net.map;
    // Clamped before the cast because the field has 8 bits: a count of 300 would otherwise wrap to
    // 44.
    info.players = static_cast<uint8_t>(std::clamp(manager.playerCount(), 0, 255));
    // Tells of the number of players the host waits for, which can be lower than the room the
    // server has.
    info.maxPlayers = static_cast<uint8_t>(std::clamp(m_Args.net.players, 1, 255));
    info.gamePort = manager.serverPort();
    // An id of 0 marks a direct game. LanSearchFrame reads it that way and connects to the address
    // and port instead of asking a matchmaker.
    info.networkId = manager.matchInfo() ? manager.matchInfo()->networkId : 0;
    m_LanAnswers.SetSession(info);
    m_LanAnswers.Poll(Now());
}

void HeadlessNetGame::LanSearchFrame()
{
    if (!m_LanSearching)
        return;
    m_LanSearch.Poll(Now());
    for (const Engine::Net::Lan::FoundSession& found : m_LanSearch.sessions())
    {
        // Names are compared whole, including the "|mode|" prefix from MatchName. Without a wanted
        // name the first session will do.
        if (!m_Args.net.match.empty() && found.info.name != m_Args.net.match)
            continue;
        // Cleared before joining, so later frames neither search again nor start a second join.
        m_LanSearching = false;
        m_LanSearch.Stop();
        Say(Engine::Format("found '{0}' ({1} on {2}, {3}/{4} players) on the local network at {5}:{6}",
                           found.info.name, found.info.mode, found.info.map, found.info.players,
                           found.info.maxPlayers, found.address, found.info.gamePort));
        MatchEventLog::Report("LanMatchFound", "name", found.info.name, "address", found.address, "port",
                              static_cast<int>(found.info.gamePort));
        if (found.info.networkId == 0)
            Manager().JoinDirectGame(found.address, found.info.gamePort);
        else
        {
            // A matchmade host is joined through its service, which hands out the seat.
            m_LanNetworkId = found.info.networkId;
            // Only starts the client. Once the manager is in Pregame, GuestListFrame sees
            // m_LanNetworkId and joins that match without listing.
            Manager().StartMatchingmakingClient();
        }
        return;
    }
    ReportOnce("no match on the local network yet; still looking");
}

void HeadlessNetGame::StartBots(uint64_t networkId)
{
    const NetPlayArguments& net = m_Args.net;
    if (net.bots <= 0)
        return;
    BotGuestSettings settings;
    settings.executable = OwnExecutable();
    settings.matchmakerUrl = m_MatchmakerUrl;
    // Passed as a number, so a guest takes it for an id and joins at once, without searching the
    // list by name.
    settings.match = std::to_string(networkId);
    if (net.direct)
        settings.directAddress = "127.0.0.1:" + std::to_string(Manager().serverPort());
    settings.dataRoot = Engine::App::DataPath("bots");
    settings.eventsFile = net.eventsFile;
    settings.contentDir = m_Args.contentDir;
    // The bots get five seconds more than the host, so a limit of 60 becomes 65 and the host ends
    // the match before its guests run out of time. This assigns the whole list, so other arguments
    // have to be appended after it.
    if (m_Args.seconds)
        settings.extraArguments = {"--seconds", std::to_string(*m_Args.seconds + 5.0)};
    if (m_Args.verbose)
        settings.extraArguments.push_back("--verbose");
    m_Bots.Start(net.bots, settings);
    Say(Engine::Format("started {0} bot guests (their output is in {1})", net.bots,
                       settings.dataRoot.string()));
}

// Three ways in, tried in this order: search the local network, connect to a given address, or ask
// the matchmaker. Only the first and last need further work from Frame.
void HeadlessNetGame::BeginJoin()
{
    const NetPlayArguments& net = m_Args.net;
    if (net.lan)
    {
        m_LanSearch.Start(LanConfig());
        m_LanSearching = true;
        Say(Engine::Format("looking for a match on the local network (discovery port {0})", net.lanPort));
        return;
    }
    if (!net.address.empty())
    {
        Manager().JoinDirectGame(net.address, net.addressPort);
        Say(Engine::Format("joining the direct host at {0}:{1}", net.address, net.addressPort));
        return;
    }
    Manager().StartMatchingmakingClient();
    Say("looking for a match at " + m_MatchmakerUrl);
}

// Called on each frame while the manager is in Pregame, and so retries by itself until a join
// moves it on. A match found on the local network comes first, then a numeric id, then a search of
// the list.
void HeadlessNetGame::GuestListFrame()
{
    if (m_Listing || Now() < m_NextAttempt)
        return;
    if (m_LanNetworkId)
    {
        Join(m_LanNetworkId);
        return;
    }
    const std::string wanted = m_Args.net.match;
    if (IsNumber(wanted))
    {
        // An id names the match directly; whether it may be joined is the host's to say.
        Join(std::stoull(wanted));
        return;
    }
    // Set before the request, so that it ends up cleared even if the answer comes during the call.
    // While it is set no second request goes out.
    m_Listing = true;
    Manager().ListMatches(0, 20,
                          [this, wanted](bool ok, const std::string& text,
                                         const std::vector<Engine::Matchmaking::MatchInfoSnapshot>& matches)
                          {
                              m_Listing = false;
                              // Counted from the answer and not from the request, so a slow
                              // service is not asked again the moment it replies.
                              m_NextAttempt = Now() + LIST_INTERVAL;
                              if (!ok)
                              {
                                  ReportOnce("the matchmaker did not answer: " + text);
                                  return;
                              }
                              for (const auto& match : matches)
                                  if (wanted.empty() || match.name == wanted)
                                  {
                                      Join(match.networkId);
                                      return;
                                  }
                              ReportOnce(wanted.empty()
                                             ? "no match listed yet; still looking"
                                             : "no match named '" + wanted + "' yet; still looking");
                          });
}

void HeadlessNetGame::Join(uint64_t networkId)
{
    // Spaces out the retries: if the join fails and the manager is in Pregame, GuestListFrame
    // comes back here after half a second at the earliest.
    m_NextAttempt = Now() + LIST_INTERVAL;
    Manager().JoinMatchmakingGame(
        networkId,
        [this, networkId](bool ok, const NetworkManager::MatchInfo& info)
        {
            const std::string id = std::to_string(networkId);
            if (!ok)
            {
                ReportOnce("could not join match " + id + "; trying again");
                return;
            }
            Say(Engine::Format("joined match {0} at {1}:{2}", id, info.address, info.port));
            MatchEventLog::Report("MatchJoined", "networkId", id);
        });
}

bool HeadlessNetGame::InMatch() const
{
    // Our own record reached the host and came back initialised: we were let in.
    NetworkPlayer* local = NetworkPlayer::s_LocalPlayer();
    // m_SawGameScene is never cleared, so this stays true after the match even when the local
    // player object is gone.
    return m_SawGameScene || (local && local->m_Initialized);
}

// The search and the answers run before the lobby steps. Lobby work stops for good once a match
// was played, so the host does not start a second one while it lingers.
void HeadlessNetGame::Frame()
{
    if (m_Finished)
        return;
    Engine::World::Scope scope(m_World);
    m_Bots.Poll();
    NetworkManager* manager = NetworkManager::s_Instance();
    if (!manager)
        return;
    const bool inLobby = m_World.activeSceneName() == NetworkManager::s_LobbySceneName;
    LanSearchFrame();
    AnswerFrame();
    if (m_Args.net.role == NetRole::Join && manager->state() == NetworkState::Pregame)
        GuestListFrame();
    if (inLobby && !m_PlayedAMatch)
    {
        ReadyUpFrame();
        if (m_Args.net.role == NetRole::Host)
            HostLobbyFrame();
    }
    if (!inLobby)
        GameFrame();
    // Checked at the end so that this frame's work is done first. Before any game scene was seen,
    // an inactive manager is no reason to leave.
    if (m_SawGameScene && manager->state() == NetworkState::Inactive)
        Finish(0, "the game has ended; leaving");
    else if (m_FinishAt > 0 && Now() >= m_FinishAt)
        Finish(0, "the match is listed again; leaving");
}

void HeadlessNetGame::ReadyUpFrame()
{
    NetworkPlayer* local = NetworkPlayer::s_LocalPlayer();
    // Our record must have come back from the host before it can be marked ready, and the wait
    // keeps a request from being sent on every frame while the answer is under way.
    if (Manager().state() != NetworkState::InLobby || !local || !local->m_Initialized || local->ready() ||
        Now() < m_NextReady)
        return;
    // Ready flags are cleared whenever someone joins, so this repeats until the match starts.
    local->SendSetReady();
    m_NextReady = Now() + READY_INTERVAL;
}

void HeadlessNetGame::HostLobbyFrame()
{
    NetworkManager& manager = Manager();
    // With a scene change under way the conditions below may still hold, and the start would be
    // asked for again.
    if (manager.sceneChangeMode() != SceneChangeMode::None)
        return;
    if (manager.isSinglePlayer())
    {
        NetworkPlayer* local = NetworkPlayer::s_LocalPlayer();
        if (m_StartWhenReady && local && local->m_Initialized)
        {
            m_StartWhenReady = false;
            manager.ProgressToGameScene();
        }
        return;
    }
    // The count is a minimum: with 2 wanted and 3 present, the third has to be ready as well.
    if (manager.state() == NetworkState::InLobby && manager.playerCount() >= m_Args.net.players &&
        manager.AllPlayersReady())
    {
        Say(Engine::Format("all {0} players are ready; starting", manager.playerCount()));
        manager.ProgressToGameScene();
    }
}

void HeadlessNetGame::GameFrame()
{
    if (m_Args.net.bot)
        DriveOwnTank();
    if (m_ResultsAt > 0 && Now() >= m_ResultsAt)
    {
        // Cleared before acting, so each deadline fires once. Results are handled ahead of
        // completion, which keeps the order right even if one slow frame passes both.
        m_ResultsAt = 0;
        MatchSteering::ReportResults();
    }
    if (m_CompleteAt > 0 && Now() >= m_CompleteAt)
    {
        m_CompleteAt = 0;
        // What the end screen's button does: the match leaves for the lobby.
        Vostrel::GameManager* match = Vostrel::GameManager::s_Instance();
        if (match && match->rulesProcessor())
            match->rulesProcessor()->CompleteGame();
    }
}

// Called on every game frame because the tank may appear late or be replaced. m_NoBot remembers a
// missing component, so the message is printed once and the search ends.
void HeadlessNetGame::DriveOwnTank()
{
    if (m_NoBot)
        return;
    if (MatchSteering::DriveOwnTanksByBot() < 0)
    {
        Say("--bot: the tank template has no TankBotInput; the tank waits for orders");
        m_NoBot = true;
    }
}

// Notes the counters as they stand now; ReportTraffic later subtracts them. The open flag keeps
// the first round's start values when further rounds begin.
void HeadlessNetGame::StartTrafficWindow()
{
    Engine::Net::NetworkSystem* net = m_World.FindSystem<Engine::Net::NetworkSystem>();
    if (!net || !net->serverActive() || m_Traffic.open)
        return;
    m_Traffic.open = true;
    m_Traffic.start = Now();
    m_Traffic.netSeconds = net->stats().frameSeconds;
    m_Traffic.handlerSeconds = net->stats().handlerSeconds;
    m_Traffic.netFrames = net->stats().frames;
    // ReportTraffic takes this difference modulo 2^32, so a counter of that width may wrap once:
    // 4294967290 at the start and 10 at the end give 16.
    m_Traffic.hostDatagrams = net->serverPacketsSent();
    for (Engine::Net::NetworkConnection* conn : net->connections())
        if (!conn->isLocal())
            m_Traffic.links[conn->connectionId()] = conn->traffic();
}

void HeadlessNetGame::ReportTraffic()
{
    Engine::Net::NetworkSystem* net = m_World.FindSystem<Engine::Net::NetworkSystem>();
    if (!m_Traffic.open || !net)
        return;
    // Closing the window makes a second call do nothing. Shutdown relies on this: it reports only
    // when the match was cut short before RpcGameEnd.
    m_Traffic.open = false;
    // At least a millisecond, so that a window closed at once does not divide by zero.
    const double seconds = std::max(1e-3, Now() - m_Traffic.start);
    nlohmann::ordered_json clients = nlohmann::ordered_json::array();
    for (Engine::Net::NetworkConnection* conn : net->connections())
    {
        auto start = m_Traffic.links.find(conn->connectionId());
        // The host's own connection carries no network traffic to measure, and a guest that came
        // after the window opened has no start values to subtract.
        if (conn->isLocal() || start == m_Traffic.links.end())
            continue;
        const Engine::Net::Traffic now = conn->traffic(), was = start->second;
        // Difference per second, as in (150000 - 30000) bytes / 60 s = 2000. "Down" is what the
        // host sent to the guest, "up" what it received.
        auto rate = [seconds](uint64_t a, uint64_t b) { return static_cast<double>(a - b) / seconds; };
        clients.push_back({{"connectionId", conn->connectionId()},
                           {"down_Bps", rate(now.bytesSent, was.bytesSent)},
                           {"up_Bps", rate(now.bytesReceived, was.bytesReceived)},
                           {"down_wire_Bps", rate(now.wireBytesSent(), was.wireBytesSent())},
                           {"up_wire_Bps", rate(now.wireBytesReceived(), was.wireBytesReceived())},
                           {"down_datagrams_per_s", rate(now.datagramsSent, was.datagramsSent)},
                           {"up_datagrams_per_s", rate(now.datagramsReceived, was.datagramsReceived)}});
    }
    const uint64_t frames = net->stats().frames - m_Traffic.netFrames;
    // Average milliseconds per network frame: 0.9 s spent over 1800 frames gives 0.5. Without
    // frames the result is 0, not a division by zero.
    auto perFrameMs = [frames](double total, double was)
    { return frames ? (total - was) * 1000.0 / frames : 0.0; };
    // CPU time of the network layer itself; the game handlers it ran are counted apart.
    const double netMs = perFrameMs(net->stats().frameSeconds, m_Traffic.netSeconds);
    const double handlersMs = perFrameMs(net->stats().handlerSeconds, m_Traffic.handlerSeconds);
    // The acknowledgements the host sends as it polls are in no client's figures, only in this total.
    const double hostDatagramsPerSecond =
        static_cast<double>(static_cast<uint32_t>(net->serverPacketsSent() - m_Traffic.hostDatagrams)) /
        seconds;
    MatchEventLog::Report("Traffic", "seconds", seconds, "framesPerSecond",
                          static_cast<double>(frames) / seconds, "netMsPerFrame", netMs, "handlersMsPerFrame",
                          handlersMs, "hostDatagramsPerSecond", hostDatagramsPerSecond, "clients", clients);
}

void HeadlessNetGame::OnEvent(const std::string& event)
{
    if (event == "RpcRoundPlaying" && m_Args.net.role == NetRole::Host)
        StartTrafficWindow();
    if (event == "RpcGameEnd")
    {
        // Measured now and not at the delayed steps below, so the end screen's quiet seconds do
        // not lower the rates.
        if (m_Args.net.role == NetRole::Host)
            ReportTraffic();
        m_ResultsAt = Now() + RESULTS_DELAY;
        if (m_Args.net.role == NetRole::Host)
            m_CompleteAt = Now() + END_SCREEN_SECONDS;
    }
}

void HeadlessNetGame::OnSceneChanged(const std::string& scene)
{
    // Any scene but the lobby counts as the game. The lobby's first load is ignored below, as only
    // the order lobby, arena, lobby means a match was played.
    if (scene != NetworkManager::s_LobbySceneName)
    {
        m_SawGameScene = true;
        return;
    }
    if (!m_SawGameScene || m_PlayedAMatch)
        return;
    // Also ends readying up, starting matches and answering on the local network.
    m_PlayedAMatch = true;
    if (m_Args.net.role == NetRole::Host && !Manager().isSinglePlayer())
        // Stay a moment, listed again, so others can see the match is open once more.
        m_FinishAt = Now() + LINGER_SECONDS;
    else
        Finish(0, "back in the lobby; leaving");
}

// Only the first call counts, so a disconnect that follows a normal end cannot change its code or
// message.
void HeadlessNetGame::Finish(int code, const std::string& message)
{
    if (m_Finished)
        return;
    Say(message);
    m_Finished = true;
    m_ExitCode = code;
}

// Compares with the last text only: a polling loop repeating one message prints it once, while A,
// B, A prints all three.
void HeadlessNetGame::ReportOnce(const std::string& text)
{
    if (text == m_LastReport)
        return;
    m_LastReport = text;
    Say(text);
}

void HeadlessNetGame::Shutdown()
{
    Engine::World::Scope scope(m_World);
    // Must come before the disconnect, since the figures are read from connections that are still
    // there.
    ReportTraffic();
    if (NetworkManager* manager = NetworkManager::s_Instance())
    {
        // Removed first, so that our own leaving is not taken for the host going away or for a
        // change of scene.
        manager->sceneChanged.Remove(m_SceneHandle);
        manager->clientDisconnected.Remove(m_DisconnectHandle);
        // The host destroys its match at the service, a guest drops out of it; the answers
        // come on later frames and the game stops then, so give them a moment.
        manager->Disconnect();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (manager->isNetworkActive() && std::chrono::steady_clock::now() < deadline)
        {
            // The world has to be stepped here because Frame is no longer driving the game, and
            // the answers are handled in these steps. The wait ends after two seconds even if the
            // service stays silent.
            m_World.Step(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    m_Bots.StopAll();
    m_Feed.reset();
    // Closed last, so that events reported during the steps above still reach the log.
    MatchEventLog::Close();
}
