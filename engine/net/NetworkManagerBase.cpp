/*
 * Runs the life cycle of a network session on top of the world's NetworkSystem. A start method
 * checks its settings, registers this object for callbacks through Attach, starts the system and
 * runs the matching OnStart hook; the system then reports connections, players and scene changes
 * to the On... methods here. Matchmaking feeds the same path: OnNetworkFrameBegin polls the
 * matchmaker, whose answers reach OnMatchCreate or OnMatchJoined, and these start a host or a
 * client by default. m_MatchInfo, m_NetworkAddress and m_NetworkPort carry the match's details
 * from one stage to the next.
 */
#include "net/NetworkManagerBase.h"

#include "core/Log.h"
#include "matchmaking/MatchmakerClient.h"
#include "net/EnetEndpoint.h"
#include "net/NetworkSystem.h"
#include "scene/GameObject.h"
#include "scene/RefFields.h"
#include "scene/World.h"

namespace Engine::Net
{
// Constructor and destructor are defined here, where MatchmakerClient is a complete type; the
// header only declares it, and destroying the unique_ptr members needs the full definition.
NetworkManagerBase::NetworkManagerBase() = default;
NetworkManagerBase::~NetworkManagerBase() = default;

void NetworkManagerBase::Reflect(Fields<NetworkManagerBase>& f)
{
    f.Field("m_NetworkAddress", &NetworkManagerBase::m_NetworkAddress)
        .Field("m_NetworkPort", &NetworkManagerBase::m_NetworkPort)
        .Field("m_ServerBindAddress", &NetworkManagerBase::m_ServerBindAddress)
        .Field("m_MaxConnections", &NetworkManagerBase::m_MaxConnections)
        .Field("m_PlayerTemplate", &NetworkManagerBase::m_PlayerTemplate)
        .Field("m_AutoCreatePlayer", &NetworkManagerBase::m_AutoCreatePlayer)
        .Field("m_DontDestroyOnLoad", &NetworkManagerBase::m_DontDestroyOnLoad)
        .Field("m_ConnectionTimeoutMs", &NetworkManagerBase::m_ConnectionTimeoutMs)
        .Field("m_SilenceTimeoutMs", &NetworkManagerBase::m_SilenceTimeoutMs)
        .Field("m_MaxPlayersPerConnection", &NetworkManagerBase::m_MaxPlayersPerConnection)
        .Field("m_MatchmakerUrl", &NetworkManagerBase::m_MatchmakerUrl)
        .Field("m_MatchRefreshSeconds", &NetworkManagerBase::m_MatchRefreshSeconds);
}

// Gives a reference, for code that needs the system to be there. The state queries further down
// use FindSystem instead and answer false, 0 or null when the world has no network system.
NetworkSystem& NetworkManagerBase::network() const
{
    return world().System<NetworkSystem>();
}

// Must run before the system starts, so that callbacks and limits are already in place when the
// first event arrives. StartServer and StartClient both call it, which also picks up settings
// changed since the last start.
void NetworkManagerBase::Attach()
{
    network().SetCallbacks(this);
    // Clamped before the cast, because a negative value would wrap: -5 would become 4294967291 ms
    // instead of 0.
    network().SetSilenceTimeoutMs(static_cast<uint32_t>(std::max(0, m_SilenceTimeoutMs)));
    network().SetMaxPlayersPerConnection(m_MaxPlayersPerConnection);
    if (m_DontDestroyOnLoad)
        world().DontDestroyOnLoad(transform().root().gameObject());
}

// Unregisters only if this manager is still the registered one. Another manager may have attached
// in the meantime, and its registration must survive the destruction of this one.
void NetworkManagerBase::OnDestroy()
{
    if (NetworkSystem* s = world().FindSystem<NetworkSystem>(); s && &s->callbacks() == this)
        s->SetCallbacks(nullptr);
}

// ---------------------------------------------------------------- start and stop

bool NetworkManagerBase::StartServer()
{
    World::Scope scope(world());
    if (serverActive())
    {
        Log::Warning("[net] StartServer: the server is already running");
        return false;
    }
    Attach();
    ServerSettings settings;
    settings.bindAddress = m_ServerBindAddress;
    // Out-of-range ports are pulled to the nearest end, since a plain cast would wrap: 70000
    // becomes 65535 here and not 4464. At least one connection is allowed, even if the setting is
    // 0 or negative.
    settings.port = static_cast<uint16_t>(std::clamp(m_NetworkPort, 0, 65535));
    settings.maxConnections = std::max(1, m_MaxConnections);
    if (!network().StartServer(world(), settings))
        return false;
    // Runs only once the server is up, so an override can already use it.
    OnStartServer();
    return true;
}

// Brings up the server first, then the local client. It refuses if either side is active, which is
// stricter than StartServer, where only a running server counts. A null info means a host without
// a match.
bool NetworkManagerBase::StartHostInternal(const MatchInfo* info)
{
    World::Scope scope(world());
    if (isNetworkActive())
    {
        Log::Warning("[net] StartHost: the network is already active");
        return false;
    }
    // Stored before StartServer, so that an OnStartServer override can already read matchInfo().
    if (info)
        m_MatchInfo = *info;
    if (!StartServer())
        return false;
    // The refresh begins only after the server has started, so a failed start does not keep the
    // match refreshed.
    if (info && m_MatchMaker)
        m_MatchMaker->StartRefreshing(info->networkId, info->accessToken, m_MatchRefreshSeconds);
    OnStartHost();
    // OnStartHost is overridable and may have stopped the server; without this check a local
    // client would be started with no server behind it.
    if (!serverActive())
        return false;
    // On a host this hook runs before the local client starts, whereas StartClient runs it after
    // the client has started. An override must not assume that the client is active.
    OnStartClient();
    return network().StartLocalClient(world());
}

bool NetworkManagerBase::StartHost()
{
    return StartHostInternal(nullptr);
}
bool NetworkManagerBase::StartHost(const MatchInfo& info)
{
    return StartHostInternal(&info);
}

bool NetworkManagerBase::StartClient()
{
    World::Scope scope(world());
    if (isNetworkActive())
    {
        Log::Warning("[net] StartClient: the network is already active");
        return false;
    }
    Attach();
    // A client needs a definite port to connect to, so 0 and out-of-range values are refused here,
    // not clamped as in StartServer.
    if (m_NetworkPort <= 0 || m_NetworkPort > 65535)
    {
        Log::Error("[net] StartClient: port " + std::to_string(m_NetworkPort) + " is not a server port");
        return false;
    }
    // A negative timeout is passed as 0, which stands for ENet's default: -1 and 0 have the same
    // effect.
    if (!network().StartClient(world(), m_NetworkAddress, static_cast<uint16_t>(m_NetworkPort),
                               static_cast<uint32_t>(std::max(0, m_ConnectionTimeoutMs))))
        return false;
    OnStartClient();
    return true;
}

// Overwrites the configured address and port with those of the match. They stay in place
// afterwards, so a later StartClient() without arguments goes to the same host.
bool NetworkManagerBase::StartClient(const MatchInfo& info)
{
    m_MatchInfo = info;
    m_NetworkAddress = info.address;
    m_NetworkPort = info.port;
    return StartClient();
}

// The client goes down before the server it is linked to. Both stop methods return early when
// their side is not active, but OnStopHost runs in either case.
void NetworkManagerBase::StopHost()
{
    World::Scope scope(world());
    OnStopHost();
    StopClient();
    StopServer();
}

void NetworkManagerBase::StopServer()
{
    World::Scope scope(world());
    if (!serverActive())
        return;
    // The hook runs while the server is still active, so an override can still reach connections
    // and players. The match refresh ends before the server does.
    OnStopServer();
    if (m_MatchMaker)
        m_MatchMaker->StopRefreshing();
    network().StopServer();
}

void NetworkManagerBase::StopClient()
{
    World::Scope scope(world());
    if (!clientActive())
        return;
    // As in StopServer, the hook comes first and still finds the client active.
    OnStopClient();
    network().StopClient();
}

void NetworkManagerBase::ServerChangeScene(const std::string& sceneName)
{
    World::Scope scope(world());
    network().ServerChangeScene(sceneName);
}

const std::string& NetworkManagerBase::networkSceneName() const
{
    return network().networkSceneName();
}
void NetworkManagerBase::SetNetworkSceneName(std::string name)
{
    network().SetNetworkSceneName(std::move(name));
}

bool NetworkManagerBase::isNetworkActive() const
{
    return serverActive() || clientActive();
}

bool NetworkManagerBase::serverActive() const
{
    NetworkSystem* s = world().FindSystem<NetworkSystem>();
    return s && s->serverActive();
}

bool NetworkManagerBase::clientActive() const
{
    NetworkSystem* s = world().FindSystem<NetworkSystem>();
    return s && s->clientActive();
}

int NetworkManagerBase::numPlayers() const
{
    NetworkSystem* s = world().FindSystem<NetworkSystem>();
    return s ? s->numPlayers() : 0;
}

uint16_t NetworkManagerBase::serverPort() const
{
    NetworkSystem* s = world().FindSystem<NetworkSystem>();
    return s ? s->serverPort() : 0;
}

NetworkConnection* NetworkManagerBase::clientConnection() const
{
    NetworkSystem* s = world().FindSystem<NetworkSystem>();
    return s ? s->connectionToServer() : nullptr;
}

// ---------------------------------------------------------------- default handling

void NetworkManagerBase::OnServerConnect(NetworkConnection&) {}

// Default clean-up after a client has left: its player objects are destroyed, and an error is
// logged only if the link ended with something other than Ok. An override that skips this base
// version must destroy the players itself.
void NetworkManagerBase::OnServerDisconnect(NetworkConnection& conn)
{
    network().DestroyPlayersForConnection(conn);
    if (conn.lastError() != NetworkError::Ok)
        Log::Error("[net] connection " + std::to_string(conn.connectionId()) + " closed with error " +
                   ToString(conn.lastError()));
}

void NetworkManagerBase::OnServerReady(NetworkConnection& conn)
{
    network().SetClientReady(conn);
}

void NetworkManagerBase::OnServerAddPlayer(NetworkConnection& conn, int16_t playerControllerId)
{
    // Without a template the request ends with a log entry and the connection gets no player.
    GameObject* prototype = m_PlayerTemplate.Get();
    if (!prototype)
    {
        Log::Error("[net] the player template is not set on the network manager");
        return;
    }
    GameObject& player = world().Instantiate(*prototype);
    // The new copy is handed to the system, which ties it to the connection under the controller
    // id the client asked for.
    network().AddPlayerForConnection(conn, player, playerControllerId);
}

void NetworkManagerBase::OnServerRemovePlayer(NetworkConnection&, PlayerController& player)
{
    // The object may already be gone, in which case there is nothing left to destroy.
    if (GameObject* go = player.gameObject.Get())
        network().Destroy(*go);
}

void NetworkManagerBase::OnServerError(NetworkConnection&, int) {}
void NetworkManagerBase::OnServerSceneChanged(const std::string&) {}

void NetworkManagerBase::OnClientConnect(NetworkConnection& conn)
{
    // Ready is reported before the player is requested. The automatic player uses controller id 0.
    network().ClientReady(conn);
    if (m_AutoCreatePlayer)
        network().AddPlayer(conn, 0);
}

// Shuts the local client side down as well, so clientActive() does not stay true after the server
// is lost and a new StartClient is not refused. A link that closed without an error leaves no log
// entry.
void NetworkManagerBase::OnClientDisconnect(NetworkConnection& conn)
{
    StopClient();
    if (conn.lastError() != NetworkError::Ok)
        Log::Error(std::string("[net] disconnected from the server: ") + ToString(conn.lastError()));
}

void NetworkManagerBase::OnClientError(NetworkConnection&, int) {}
void NetworkManagerBase::OnClientNotReady(NetworkConnection&) {}

void NetworkManagerBase::OnClientSceneChanged(NetworkConnection& conn)
{
    // Readiness is reported again after each scene change. A player is requested only if no local
    // one is left, so a player that survived the change is not doubled.
    network().ClientReady(conn);
    if (m_AutoCreatePlayer && network().localPlayers().empty())
        network().AddPlayer(conn, 0);
}

// ---------------------------------------------------------------- matchmaking

void NetworkManagerBase::StartMatchMaker()
{
    // Drops a client that is already there, so calling this again replaces it with one built from
    // the current m_MatchmakerUrl.
    StopMatchMaker();
    try
    {
        m_MatchMaker = std::make_unique<Matchmaking::MatchmakerClient>(m_MatchmakerUrl);
    }
    catch (const std::exception& e)
    {
        // The constructor threw, so m_MatchMaker stays null and later matchmaking calls report
        // that the matchmaker is not started.
        Log::Error(std::string("[net] cannot start the matchmaker: ") + e.what());
        return;
    }
    // Matchmaking can begin before any server or client is started, so the registration cannot
    // wait for Attach.
    network().SetCallbacks(this);
}

void NetworkManagerBase::StopMatchMaker()
{
    if (!m_MatchMaker)
        return;
    // Stopped from inside one of its own answers: it goes once the answers are delivered.
    if (m_PollingMatchMaker)
        m_RetiredMatchMaker = std::move(m_MatchMaker);
    else
        m_MatchMaker.reset();
}

// Polls the matchmaker, and its answers may call back into this manager during Poll. While the
// flag is set, StopMatchMaker moves the client to m_RetiredMatchMaker and does not delete it,
// because deleting it would destroy an object whose Poll is still running.
void NetworkManagerBase::OnNetworkFrameBegin()
{
    if (!m_MatchMaker)
        return;
    m_PollingMatchMaker = true;
    // A separate pointer, because a callback may empty or replace m_MatchMaker during the call.
    Matchmaking::MatchmakerClient* polling = m_MatchMaker.get();
    try
    {
        polling->Poll(world().clock().realtimeSinceStartup);
    }
    catch (...)
    {
        // The flag is cleared on this path too; left set, it would make a later StopMatchMaker
        // park its client and not delete it. The exception then goes on to the caller.
        m_PollingMatchMaker = false;
        m_RetiredMatchMaker.reset();
        throw;
    }
    m_PollingMatchMaker = false;
    m_RetiredMatchMaker.reset();
}

namespace
{
// Wraps a callback so that it does nothing once the owner of the token is no longer alive. The
// callbacks below capture a bare this, and the shared token stays readable after its owner is
// gone. The returned lambda is not mutable, so f must be callable as const.
template <typename F> auto Guarded(const std::shared_ptr<LifeToken>& life, F f)
{
    return [life, f](auto&&... args)
    {
        if (life->alive)
            f(std::forward<decltype(args)>(args)...);
    };
}
} // namespace

// Asks the service for a match and passes the answer to OnMatchCreate. A port picked here is
// stored in m_NetworkPort, not just sent, so that the StartServer call behind StartHost binds the
// same port that was recorded with the match.
void NetworkManagerBase::CreateMatch(const std::string& name, int size, bool listed)
{
    if (!m_MatchMaker)
    {
        Log::Error("[net] CreateMatch: the matchmaker is not started");
        return;
    }
    // The service records the game port with the match; a free one is picked now if none is set.
    if (m_NetworkPort <= 0)
        m_NetworkPort = EnetEndpoint::FindFreePort();
    m_MatchMaker->CreateMatch(name, size, listed, m_NetworkPort,
                              Guarded(life(),
                                      [this](bool ok, const std::string& text, const MatchInfo& info)
                                      {
                                          World::Scope scope(world());
                                          OnMatchCreate(ok, text, info);
                                      }));
}

void NetworkManagerBase::JoinMatch(uint64_t networkId)
{
    if (!m_MatchMaker)
    {
        Log::Error("[net] JoinMatch: the matchmaker is not started");
        return;
    }
    // On success the default OnMatchJoined starts the client with the address and port from the
    // answer.
    m_MatchMaker->JoinMatch(networkId, Guarded(life(),
                                               [this](bool ok, const std::string& text, const MatchInfo& info)
                                               {
                                                   World::Scope scope(world());
                                                   OnMatchJoined(ok, text, info);
                                               }));
}

void NetworkManagerBase::DropConnection(uint64_t networkId, uint16_t nodeId)
{
    if (!m_MatchMaker)
    {
        Log::Error("[net] DropConnection: the matchmaker is not started");
        return;
    }
    // Without match info the request carries an empty token.
    std::string token = m_MatchInfo ? m_MatchInfo->accessToken : std::string();
    m_MatchMaker->DropNode(networkId, nodeId, token,
                           Guarded(life(),
                                   [this](bool ok, const std::string& text)
                                   {
                                       World::Scope scope(world());
                                       OnDropConnection(ok, text);
                                   }));
}

// The callback is passed on without the Guarded wrapper, so the caller must see to it that
// whatever it captures is still valid when the answer arrives. If the matchmaker is not started,
// the callback is not called. The same goes for DestroyMatch and SetMatchListed.
void NetworkManagerBase::ListMatches(int page, int pageSize, ListCallback callback)
{
    if (!m_MatchMaker)
    {
        Log::Error("[net] ListMatches: the matchmaker is not started");
        return;
    }
    m_MatchMaker->ListMatches(page, pageSize, std::move(callback));
}

void NetworkManagerBase::DestroyMatch(uint64_t networkId, BasicCallback callback)
{
    if (!m_MatchMaker)
    {
        Log::Error("[net] DestroyMatch: the matchmaker is not started");
        return;
    }
    // The stored token belongs to one match and is used only for that one: with match 12 stored, a
    // request for match 15 carries an empty token.
    std::string token = m_MatchInfo && m_MatchInfo->networkId == networkId ? m_MatchInfo->accessToken : "";
    // Refreshing ends before the request goes out and does not resume if the request fails.
    m_MatchMaker->StopRefreshing();
    m_MatchMaker->DestroyMatch(networkId, token, std::move(callback));
}

void NetworkManagerBase::SetMatchListed(uint64_t networkId, bool listed, BasicCallback callback)
{
    if (!m_MatchMaker)
    {
        Log::Error("[net] SetMatchListed: the matchmaker is not started");
        return;
    }
    std::string token = m_MatchInfo && m_MatchInfo->networkId == networkId ? m_MatchInfo->accessToken : "";
    m_MatchMaker->SetMatchListed(networkId, token, listed, std::move(callback));
}

// The default only logs a failure at debug level and leaves the network as it was, so a game that
// wants to tell the player must override this.
void NetworkManagerBase::OnMatchCreate(bool success, const std::string& extendedInfo, const MatchInfo& info)
{
    if (!success)
    {
        Log::Debug("[net] match creation failed: " + extendedInfo);
        return;
    }
    StartHost(info);
}

void NetworkManagerBase::OnMatchJoined(bool success, const std::string& extendedInfo, const MatchInfo& info)
{
    if (!success)
    {
        Log::Debug("[net] joining the match failed: " + extendedInfo);
        return;
    }
    StartClient(info);
}

void NetworkManagerBase::OnDropConnection(bool, const std::string&) {}
} // namespace Engine::Net
