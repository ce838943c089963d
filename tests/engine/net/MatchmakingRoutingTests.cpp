/*
 * Runs the network managers of several devices against a matchmaking service that lives in the
 * same process and is reached over HTTP on 127.0.0.1. A manager sends a request, and the test
 * steps the worlds with PumpUntil until the answer shows up, either as a line in
 * TestManager::calls or through a callback given with the request. The host's MatchInfo supplies
 * the network id that the guest joins by. The service's clock can be moved ahead, so a seat can
 * grow old without real waiting. Each test gets a new service with an empty store.
 */
#include "NetTestSupport.h"

#include "matchmaking/InMemoryMatchStore.h"
#include "matchmaking/MatchServer.h"
#include "matchmaking/MatchService.h"
#include "matchmaking/MatchmakerClient.h"
#include "net/EnetEndpoint.h"

#include <atomic>

using namespace NetTest;
using namespace Engine::Matchmaking;

// The manager base against a real matchmaking service on 127.0.0.1.
class MatchmakingRouting : public NetFixture
{
protected:
    void SetUp() override
    {
        // The base writes the templates and scenes that NewDevice's worlds load, so it must run
        // before a device is made.
        NetFixture::SetUp();
        MatchServiceSettings settings;
        // The service reads the time through this lambda, so raising m_ClockAhead ages its seats
        // at once. The offset is atomic because a test changes it while the server is running.
        settings.clock = [this, steady = SteadyServiceClock()] { return steady() + m_ClockAhead.load(); };
        m_Service = std::make_unique<MatchService>(std::make_unique<InMemoryMatchStore>(), settings);
        m_Server = std::make_unique<MatchServer>(*m_Service);
        // Port 0 asks the system for a free port, and Bind returns the one it got, from which
        // m_Url is built.
        int port = m_Server->Bind("127.0.0.1", 0);
        m_Server->Start();
        m_Url = "http://127.0.0.1:" + std::to_string(port);
    }
    void TearDown() override
    {
        // The devices shut down while the server still runs; stopping it first would leave their
        // managers with no service at m_Url.
        NetFixture::TearDown();
        m_Server->Stop();
    }

    // Unlike AddHost and AddClient, this starts neither a host nor a client: the match answers do
    // that. It also leaves m_Host unset, so a test assigns it itself.
    Device& NewDevice(const std::string& name)
    {
        m_Devices.push_back(std::make_unique<Device>(m_Content, name));
        Device& d = *m_Devices.back();
        d.manager().SetMatchmakerUrl(m_Url);
        d.manager().SetServerBindAddress("127.0.0.1");
        // Port 0 again means a free port, so several devices can run side by side on one machine.
        d.manager().SetNetworkPort(0);
        World::Scope scope(d.world());
        d.manager().StartMatchMaker();
        return d;
    }

    // Seconds the service's clock runs ahead of the steady clock.
    std::atomic<double> m_ClockAhead{0.0};
    std::unique_ptr<MatchService> m_Service;
    // Holds a reference to *m_Service, so it is declared after it and destroyed before it.
    std::unique_ptr<MatchServer> m_Server;
    std::string m_Url;
};

TEST_F(MatchmakingRouting, CreateJoinListAndDropGoThroughTheManager)
{
    Device& host = NewDevice("host");
    m_Host = &host;
    host.manager().CreateMatch("|FFA| test", 4, true);
    ASSERT_TRUE(PumpUntil([&] { return host.manager().Called("MatchCreate:ok"); }));
    // The default handling started the host with the match info.
    ASSERT_TRUE(host.manager().serverActive());
    ASSERT_NE(host.manager().matchInfo(), nullptr);
    // A copy, so the ids stay usable below whatever the manager later does with its own match
    // info.
    const MatchInfo hostInfo = *host.manager().matchInfo();
    EXPECT_TRUE(hostInfo.isHost);
    EXPECT_TRUE(host.manager().matchMaker()->isRefreshing()) << "the host keeps its match alive";
    EXPECT_EQ(hostInfo.port, host.manager().serverPort());
    ASSERT_TRUE(PumpUntil([&] { return LocalPlayer(host) != nullptr; }));

    // List answers go to the caller.
    std::vector<MatchInfoSnapshot> listed;
    // Takes the value of ok, so a failed answer looks like no answer and the wait below runs into
    // its deadline.
    bool answered = false;
    host.manager().ListMatches(0, 10,
                               [&](bool ok, const std::string&, const std::vector<MatchInfoSnapshot>& m)
                               {
                                   answered = ok;
                                   listed = m;
                               });
    ASSERT_TRUE(PumpUntil([&] { return answered; }));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "|FFA| test");
    EXPECT_EQ(listed[0].networkId, hostInfo.networkId);

    Device& guest = NewDevice("guest");
    guest.manager().JoinMatch(hostInfo.networkId);
    ASSERT_TRUE(PumpUntil([&] { return guest.manager().Called("MatchJoined:ok"); }));
    ASSERT_TRUE(guest.manager().clientActive());
    // Two players are the host's own and the guest's.
    ASSERT_TRUE(PumpUntil([&] { return LocalPlayer(guest) != nullptr && host.manager().numPlayers() == 2; }));

    // A stranger cannot destroy the match.
    bool destroyAnswered = false, destroyed = true;
    // The expected answer is a refusal, so its arrival needs a flag of its own. destroyed starts
    // as true, so the check passes only if the callback really wrote false.
    guest.manager().DestroyMatch(hostInfo.networkId,
                                 [&](bool ok, const std::string&)
                                 {
                                     destroyAnswered = true;
                                     destroyed = ok;
                                 });
    ASSERT_TRUE(PumpUntil([&] { return destroyAnswered; }));
    EXPECT_FALSE(destroyed);

    // Unlisting hides it; the answer goes to the caller.
    bool hidden = false;
    host.manager().SetMatchListed(hostInfo.networkId, false,
                                  [&](bool ok, const std::string&) { hidden = ok; });
    ASSERT_TRUE(PumpUntil([&] { return hidden; }));
    // Without this reset the wait would end at once, with the earlier list of one match still in
    // listed.
    answered = false;
    host.manager().ListMatches(0, 10,
                               [&](bool ok, const std::string&, const std::vector<MatchInfoSnapshot>& m)
                               {
                                   answered = ok;
                                   listed = m;
                               });
    ASSERT_TRUE(PumpUntil([&] { return answered; }));
    EXPECT_TRUE(listed.empty());

    // Dropping the guest's node answers to OnDropConnection.
    guest.manager().DropConnection(hostInfo.networkId, guest.manager().matchInfo()->nodeId);
    // No callback was passed, so the answer is seen through the line that
    // TestManager::OnDropConnection records.
    ASSERT_TRUE(PumpUntil([&] { return guest.manager().Called("DropConnection:ok"); }));
}

TEST_F(MatchmakingRouting, FailuresArriveAsUnsuccessfulAnswersAndStartNothing)
{
    Device& guest = NewDevice("guest");
    // The store is new and holds no match, so no id can be found in it.
    guest.manager().JoinMatch(123456789);
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            // The service's text follows the prefix, so entries are compared by their start;
            // Called would need the whole text.
            for (const std::string& c : guest.manager().calls)
                if (c.rfind("MatchJoined:failed:", 0) == 0)
                    return true;
            return false;
        }));
    EXPECT_FALSE(guest.manager().isNetworkActive());

    // A service that is not there.
    Device& host = NewDevice("host");
    // Takes a port that was just free, so nothing should answer there. StartMatchMaker runs again
    // below, after the URL has changed.
    host.manager().SetMatchmakerUrl("http://127.0.0.1:" +
                                    std::to_string(Engine::Net::EnetEndpoint::FindFreePort()));
    {
        World::Scope scope(host.world());
        host.manager().StartMatchMaker();
    }
    host.manager().CreateMatch("nobody", 4, true);
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            for (const std::string& c : host.manager().calls)
                if (c.rfind("MatchCreate:failed:", 0) == 0)
                    return true;
            return false;
        },
        10.0));
    EXPECT_FALSE(host.manager().isNetworkActive());
}

TEST_F(MatchmakingRouting, TheHostFreesTheSeatOfAJoinThatNeverConnectsAndKeepsItsGuests)
{
    Device& host = NewDevice("host");
    m_Host = &host;
    // Set before the match exists; short gaps between checks keep the waits below short.
    host.manager().SetSeatCheckSeconds(0.1f);
    host.manager().CreateMatch("|FFA| seats", 4, true);
    ASSERT_TRUE(PumpUntil([&] { return host.manager().Called("MatchCreate:ok"); }));
    EXPECT_TRUE(host.manager().isKeepingSeats());
    const MatchInfo hostInfo = *host.manager().matchInfo();

    Device& guest = NewDevice("guest");
    guest.manager().JoinMatch(hostInfo.networkId);
    ASSERT_TRUE(PumpUntil([&] { return LocalPlayer(guest) != nullptr && host.manager().numPlayers() == 2; }));
    const NodeId guestNode = guest.manager().matchInfo()->nodeId;

    // A join over HTTP alone, by someone who never connects to the host.
    MatchmakerClient outsider(m_Url);
    // Stays empty if the join is refused, so the assertion below ends the test before the value is
    // read.
    std::optional<NodeId> squatterNode;
    outsider.JoinMatch(hostInfo.networkId,
                       [&](bool ok, const std::string&, const MatchInfo& info)
                       {
                           if (ok)
                               squatterNode = info.nodeId;
                       });
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            // The outsider belongs to no device, so stepping the worlds doesn't drive it and it is
            // polled by hand.
            outsider.Poll();
            return squatterNode.has_value();
        }));

    // Asks for the seats and pumps until the answer is in. A failed request gives an empty list,
    // which ends the wait for fewer than three seats but then fails the exact comparison after it.
    auto seatedNodes = [&]
    {
        std::optional<std::vector<NodeId>> nodes;
        outsider.ListSeats(hostInfo.networkId, hostInfo.accessToken,
                           [&](bool ok, const std::string&, const std::vector<SeatInfo>& seats)
                           {
                               nodes.emplace();
                               if (ok)
                                   for (const SeatInfo& seat : seats)
                                       nodes->push_back(seat.nodeId);
                           });
        EXPECT_TRUE(PumpUntil(
            [&]
            {
                outsider.Poll();
                return nodes.has_value();
            }));
        return nodes.value_or(std::vector<NodeId>{});
    };

    // Young seats stay, taken or not, through many checks.
    Step(60);
    // The comparison includes the order: host, guest, then the outsider, as they joined.
    EXPECT_EQ(seatedNodes(), (std::vector<NodeId>{hostInfo.nodeId, guestNode, *squatterNode}));

    // Past the arrival time the seat nobody came for is freed, within a few checks.
    LogCapture log;
    // The jump makes all three seats old, the guest's too, so age alone can't explain which one is
    // freed.
    m_ClockAhead = Engine::Matchmaking::Limits::SEAT_ARRIVAL_SECONDS + 1.0;
    std::vector<NodeId> seated;
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            // This call steps the worlds as well, which gives the host time to run its checks.
            seated = seatedNodes();
            return seated.size() < 3;
        },
        3.0));
    EXPECT_EQ(seated, (std::vector<NodeId>{hostInfo.nodeId, guestNode}))
        << "the guest that arrived keeps its seat";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "freeing the seat of node " + std::to_string(*squatterNode)));
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "freeing the seat of node " + std::to_string(guestNode)));
    // The outsider was never a player, so freeing its seat leaves the count at two.
    EXPECT_EQ(host.manager().numPlayers(), 2);

    // Stopping the host stops the checks.
    host.manager().StopHost();
    EXPECT_FALSE(host.manager().isKeepingSeats());
}
