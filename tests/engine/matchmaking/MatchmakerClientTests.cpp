// The engine's matchmaking client against a real service on 127.0.0.1.
#include "MatchmakingTestSupport.h"

#include "core/Errors.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>
#include <stdexcept>

namespace MatchmakingTest
{
namespace
{
// Runs MatchmakerClient over HTTP against a running service, then alone against ports where
// nothing useful answers. Requests return at once and their callbacks run inside Poll, so tests
// must poll a client before they look at an answer; the helpers Create, Join, List and Basic wrap
// this up. The fixture tests share one service and one manual clock, with one client acting as
// host and one as guest. The service tells them apart by the access token sent, not by the client
// used. The MatchmakingClientAlone tests drive Poll themselves to pin down when, where and how
// often callbacks run.
class MatchmakingClientTest : public ServiceFixture
{
protected:
    // The base class is set up first, before NewClient is asked for clients of its service.
    // NewClient returns references, so the pointers kept here own nothing.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        host = &NewClient();
        guest = &NewClient();
    }
    // A listed match of the given size, created by host.
    MatchInfo Hosted(const std::string& name = "|FFA| Bob", int size = 4)
    {
        InfoAnswer created = Create(*host, name, size);
        EXPECT_TRUE(created.success) << created.text;
        return created.info;
    }
    // Reads only the first page, at its maximum size, so a match beyond that would look unlisted.
    // A failed request also gives nullopt, but records a test failure as well.
    std::optional<MatchInfoSnapshot> Listed(NetworkId id)
    {
        ListAnswer page = List(*guest, 0, Limits::MAX_PAGE_SIZE);
        EXPECT_TRUE(page.success) << page.text;
        for (const MatchInfoSnapshot& match : page.matches)
            if (match.networkId == id)
                return match;
        return std::nullopt;
    }

    MatchmakerClient* host = nullptr;
    MatchmakerClient* guest = nullptr;
};

TEST_F(MatchmakingClientTest, CreateAnswersIdsAndTokenAndTheMatchIsListed)
{
    InfoAnswer created = Create(*host, "|FFA| Bob", 4, true, 7777);
    ASSERT_TRUE(created.success) << created.text;
    EXPECT_TRUE(created.text.empty());
    EXPECT_NE(created.info.networkId, 0u);
    EXPECT_NE(created.info.nodeId, 0);
    // The test passes a port but no address; client and service talk over loopback, and that is
    // the address reported.
    EXPECT_EQ(created.info.address, "127.0.0.1");
    EXPECT_EQ(created.info.port, 7777);
    // Two characters for each token byte, as in hex text.
    EXPECT_EQ(created.info.accessToken.size(), Limits::TOKEN_BYTES * 2);
    EXPECT_TRUE(created.info.isHost);

    ListAnswer page = List(*guest, 0, 6);
    ASSERT_TRUE(page.success) << page.text;
    ASSERT_EQ(page.matches.size(), 1u);
    EXPECT_EQ(page.matches[0].name, "|FFA| Bob");
    EXPECT_EQ(page.matches[0].currentSize, 1);
    EXPECT_EQ(page.matches[0].maxSize, 4);
    EXPECT_EQ(page.matches[0].networkId, created.info.networkId);

    // Two hosts never share an id or a token.
    InfoAnswer second = Create(*host, "|LMS| Ann");
    ASSERT_TRUE(second.success);
    EXPECT_NE(second.info.networkId, created.info.networkId);
    EXPECT_NE(second.info.accessToken, created.info.accessToken);
}

TEST_F(MatchmakingClientTest, ListPagesThroughMatchesInCreationOrder)
{
    std::vector<NetworkId> created;
    for (int i = 0; i < 14; ++i)
        created.push_back(Hosted("|FFA| host" + std::to_string(i)).networkId);
    // An unlisted match takes no place on any page.
    InfoAnswer hidden = Create(*host, "|FFA| hidden", 4, false);
    // Without this check a failed create would let the page test pass with nothing hidden.
    ASSERT_TRUE(hidden.success);

    std::vector<NetworkId> seen;
    std::vector<std::size_t> pageSizes;
    // Fourteen matches at six a page give 6, 6 and 2; the fourth request looks one page past the
    // end.
    for (int page = 0; page < 4; ++page)
    {
        ListAnswer answer = List(*guest, page, 6);
        ASSERT_TRUE(answer.success) << answer.text;
        pageSizes.push_back(answer.matches.size());
        for (const MatchInfoSnapshot& match : answer.matches)
            seen.push_back(match.networkId);
    }
    EXPECT_EQ(pageSizes, (std::vector<std::size_t>{6, 6, 2, 0}));
    // The joined pages equal the creation order exactly, so no match was repeated, skipped or
    // moved, and the hidden one is absent.
    EXPECT_EQ(seen, created);

    // Page 1000 starts at offset 6000. A page far past the end is a success with no matches, so a
    // caller need not know the total.
    ListAnswer farBeyond = List(*guest, 1000, 6);
    EXPECT_TRUE(farBeyond.success);
    EXPECT_TRUE(farBeyond.matches.empty());
}

TEST_F(MatchmakingClientTest, JoinAnswersTheHostsAddressAndCountsTheGuest)
{
    InfoAnswer created = Create(*host, "|FFA| Bob", 4, true, 7801);
    ASSERT_TRUE(created.success);

    InfoAnswer joined = Join(*guest, created.info.networkId);
    ASSERT_TRUE(joined.success) << joined.text;
    EXPECT_EQ(joined.info.networkId, created.info.networkId);
    EXPECT_EQ(joined.info.address, "127.0.0.1");
    EXPECT_EQ(joined.info.port, 7801);
    EXPECT_NE(joined.info.nodeId, created.info.nodeId);
    EXPECT_FALSE(joined.info.isHost);
    EXPECT_FALSE(joined.info.accessToken.empty());
    EXPECT_NE(joined.info.accessToken, created.info.accessToken);

    // The same client may join twice. Each join takes its own seat with its own node id, so the
    // count below is the host plus two.
    InfoAnswer second = Join(*guest, created.info.networkId);
    ASSERT_TRUE(second.success);
    EXPECT_NE(second.info.nodeId, joined.info.nodeId);
    EXPECT_EQ(Listed(created.info.networkId)->currentSize, 3);
}

TEST_F(MatchmakingClientTest, JoinIsRefusedForFullAndUnknownMatches)
{
    // With size 2 the host and one guest fill the match.
    MatchInfo full = Hosted("|FFA| pair", 2);
    ASSERT_TRUE(Join(*guest, full.networkId).success);

    // Each case pairs an id with the reason text expected in the answer, so a full match and an
    // unknown one cannot be confused.
    struct Case
    {
        const char* what;
        NetworkId id;
        const char* reason;
    } cases[] = {
        {"full", full.networkId, "match is full"},
        {"unknown", full.networkId + 1, "no such match"},
        {"zero", 0, "no such match"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        InfoAnswer refused = Join(*guest, c.id);
        EXPECT_FALSE(refused.success);
        EXPECT_NE(refused.text.find(c.reason), std::string::npos) << refused.text;
    }
    // Refused joins must not have raised the count.
    EXPECT_EQ(Listed(full.networkId)->currentSize, 2);
}

TEST_F(MatchmakingClientTest, GuestsRacingForTheLastPlacesNeverOverfillTheMatch)
{
    // The host holds one of the four seats, so three of the 18 joins sent below can succeed and 15
    // must be refused.
    MatchInfo match = Hosted("|FFA| race", 4);
    std::vector<MatchmakerClient*> racers;
    for (int i = 0; i < 6; ++i)
        racers.push_back(&NewClient());
    // Plain ints are enough, because the callbacks run inside Poll on this thread.
    int accepted = 0;
    int refused = 0;
    // All joins are sent before any client is polled, so many can be in flight at once.
    for (MatchmakerClient* racer : racers)
        for (int i = 0; i < 3; ++i)
            racer->JoinMatch(match.networkId,
                             [&](bool success, const std::string& text, const MatchInfo&)
                             {
                                 // The conditional yields the variable itself, so the increment
                                 // reaches the chosen counter.
                                 ++(success ? accepted : refused);
                                 if (!success)
                                 {
                                     EXPECT_NE(text.find("match is full"), std::string::npos) << text;
                                 }
                             });
    // Keeps a lost answer from hanging the test; the exact counts below then fail instead.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (accepted + refused < 18 && std::chrono::steady_clock::now() < deadline)
        for (MatchmakerClient* racer : racers)
            racer->Poll(0.0);
    EXPECT_EQ(accepted, 3);
    EXPECT_EQ(refused, 15);
    // The store's count must agree with the answers given: one host and three accepted guests.
    EXPECT_EQ(Listed(match.networkId)->currentSize, 4);
}

TEST_F(MatchmakingClientTest, UnlistHidesTheMatchAndListShowsItAgain)
{
    MatchInfo match = Hosted();
    // Sends the host's token and waits for the answer, so the list can be read right after it
    // returns.
    auto setListed = [&](bool listed)
    {
        return Basic(*host,
                     [&](auto cb) { host->SetMatchListed(match.networkId, match.accessToken, listed, cb); });
    };
    ASSERT_TRUE(setListed(false).success);
    EXPECT_FALSE(Listed(match.networkId));
    // Hidden from lists, still there for those who know its id.
    EXPECT_TRUE(Join(*guest, match.networkId).success);

    ASSERT_TRUE(setListed(true).success);
    ASSERT_TRUE(Listed(match.networkId));
    // The guest who joined while the match was hidden is counted once it shows again.
    EXPECT_EQ(Listed(match.networkId)->currentSize, 2);
}

TEST_F(MatchmakingClientTest, OnlyTheHostsTokenChangesTheMatch)
{
    MatchInfo match = Hosted();
    InfoAnswer joined = Join(*guest, match.networkId);
    ASSERT_TRUE(joined.success);
    const std::string guestToken = joined.info.accessToken;
    // Has the length of a real token, so a refusal cannot be put down to its length.
    const std::string stranger(Limits::TOKEN_BYTES * 2, '0');
    NetworkId id = match.networkId;

    struct Case
    {
        const char* what;
        // Takes the callback as its argument, so Basic can pass in its own and wait for the
        // answer.
        std::function<void(MatchmakerClient::BasicCallback)> issue;
    } cases[] = {
        {"destroy by stranger", [&](auto cb) { guest->DestroyMatch(id, stranger, cb); }},
        {"destroy by guest", [&](auto cb) { guest->DestroyMatch(id, guestToken, cb); }},
        {"destroy with no token", [&](auto cb) { guest->DestroyMatch(id, "", cb); }},
        {"unlist by stranger", [&](auto cb) { guest->SetMatchListed(id, stranger, false, cb); }},
        {"unlist by guest", [&](auto cb) { guest->SetMatchListed(id, guestToken, false, cb); }},
        {"refresh by guest", [&](auto cb) { guest->RefreshMatch(id, guestToken, cb); }},
        {"drop host by guest", [&](auto cb) { guest->DropNode(id, match.nodeId, guestToken, cb); }},
        {"drop guest by stranger", [&](auto cb) { guest->DropNode(id, joined.info.nodeId, stranger, cb); }},
    };
    // One match serves all the cases, so each must leave it listed with two players. If a
    // forbidden request got through, the ASSERT on the listing or the size check shows it in that
    // very case.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BasicAnswer refused = Basic(*guest, c.issue);
        EXPECT_FALSE(refused.success);
        EXPECT_NE(refused.text.find("HTTP 403"), std::string::npos) << refused.text;
        std::optional<MatchInfoSnapshot> listed = Listed(id);
        ASSERT_TRUE(listed);
        EXPECT_EQ(listed->currentSize, 2);
    }
}

TEST_F(MatchmakingClientTest, DroppingNodesLowersTheCurrentSize)
{
    // All drops below go through the guest's client, even those with the host's token, because the
    // token alone decides what is allowed.
    MatchInfo match = Hosted("|FFA| Bob", 4);
    InfoAnswer first = Join(*guest, match.networkId);
    InfoAnswer second = Join(*guest, match.networkId);
    ASSERT_TRUE(first.success && second.success);
    ASSERT_EQ(Listed(match.networkId)->currentSize, 3);

    // A guest drops itself with its own token.
    auto drop = [&](NodeId node, const std::string& token)
    { return Basic(*guest, [&](auto cb) { guest->DropNode(match.networkId, node, token, cb); }); };
    ASSERT_TRUE(drop(first.info.nodeId, first.info.accessToken).success);
    // Three before, two after: a successful drop shows in the listing at once.
    EXPECT_EQ(Listed(match.networkId)->currentSize, 2);
    // A node dropped once is gone.
    BasicAnswer again = drop(first.info.nodeId, first.info.accessToken);
    EXPECT_FALSE(again.success);
    EXPECT_NE(again.text.find("no such node"), std::string::npos) << again.text;
    // The host drops another guest.
    ASSERT_TRUE(drop(second.info.nodeId, match.accessToken).success);
    EXPECT_EQ(Listed(match.networkId)->currentSize, 1);
    // The freed place can be taken again.
    EXPECT_TRUE(Join(*guest, match.networkId).success);

    // The host dropping its own node ends the match.
    ASSERT_TRUE(drop(match.nodeId, match.accessToken).success);
    EXPECT_FALSE(Listed(match.networkId));
    // The guest who had just taken the freed place does not keep the match alive without its host.
    EXPECT_FALSE(Join(*guest, match.networkId).success);
}

TEST_F(MatchmakingClientTest, TheHostFreesASeatWhoseGuestNeverArrived)
{
    // Size 2 leaves one guest seat, so a single join that never leads to a player blocks the
    // match.
    MatchInfo match = Hosted("|FFA| Bob", 2);
    InfoAnswer squatter = Join(*guest, match.networkId);
    ASSERT_TRUE(squatter.success);
    EXPECT_FALSE(Join(*guest, match.networkId).success) << "the squatter's seat was not taken";

    // Requests the seats with the given token and polls until the answer is in. The local struct
    // has no name, which is why the callers use auto.
    auto seats = [&](const std::string& token)
    {
        struct
        {
            bool delivered = false;
            bool success = false;
            std::string text;
            std::vector<SeatInfo> seats;
        } answer;
        host->ListSeats(match.networkId, token,
                        [&](bool success, const std::string& text, const std::vector<SeatInfo>& list) {
                            // Sets delivered along with the rest, which ends the wait below.
                            answer = {true, success, text, list};
                        });
        EXPECT_TRUE(PollUntil(*host, [&] { return answer.delivered; }));
        return answer;
    };
    // Moves the service's clock past the time allowed for arrival. The step has to stay within the
    // match's expiry time, or there would be no match left to list.
    clock.Advance(Limits::SEAT_ARRIVAL_SECONDS + 1.0);
    auto listed = seats(match.accessToken);
    ASSERT_TRUE(listed.success) << listed.text;
    ASSERT_EQ(listed.seats.size(), 2u);
    // The host's own seat comes first; anyone looking for late guests has to skip it.
    EXPECT_EQ(listed.seats[0].nodeId, match.nodeId);
    EXPECT_EQ(listed.seats[1].nodeId, squatter.info.nodeId);
    // A seat's age comes from the service's clock, so it covers the whole advance. The host can
    // compare it with SEAT_ARRIVAL_SECONDS to find guests who are overdue.
    EXPECT_GE(listed.seats[1].secondsSinceJoined, Limits::SEAT_ARRIVAL_SECONDS);
    // Even a guest seated in the match may not see its seats.
    auto byGuest = seats(squatter.info.accessToken);
    EXPECT_FALSE(byGuest.success);
    EXPECT_NE(byGuest.text.find("HTTP 403"), std::string::npos) << byGuest.text;

    // The host drops the node that never reached its game server; a real guest gets the seat.
    ASSERT_TRUE(Basic(*host, [&](auto cb)
                      { host->DropNode(match.networkId, squatter.info.nodeId, match.accessToken, cb); })
                    .success);
    EXPECT_TRUE(Join(*guest, match.networkId).success);
}

TEST_F(MatchmakingClientTest, DestroyRemovesTheMatch)
{
    MatchInfo match = Hosted();
    // Must survive, which shows that destroying removes one match and not everything the same
    // client created.
    MatchInfo other = Hosted("|TDM| other");
    ASSERT_TRUE(
        Basic(*host, [&](auto cb) { host->DestroyMatch(match.networkId, match.accessToken, cb); }).success);
    EXPECT_FALSE(Listed(match.networkId));
    EXPECT_TRUE(Listed(other.networkId));
    EXPECT_FALSE(Join(*guest, match.networkId).success);
    // The token was right a moment ago, but with the match gone the answer is 404 and not 403.
    BasicAnswer twice =
        Basic(*host, [&](auto cb) { host->DestroyMatch(match.networkId, match.accessToken, cb); });
    EXPECT_FALSE(twice.success);
    EXPECT_NE(twice.text.find("HTTP 404"), std::string::npos) << twice.text;
}

TEST_F(MatchmakingClientTest, MatchesExpireUnlessTheirHostRefreshes)
{
    MatchInfo quiet = Hosted("|FFA| quiet");
    MatchInfo busy = Hosted("|FFA| busy");
    // Both matches are now ten seconds short of expiry, and only busy is refreshed.
    clock.Advance(EXPIRY_SECONDS - 10);
    ASSERT_TRUE(
        Basic(*host, [&](auto cb) { host->RefreshMatch(busy.networkId, busy.accessToken, cb); }).success);
    // quiet is now EXPIRY_SECONDS + 10 old, while busy is 20 seconds past its refresh.
    clock.Advance(20);

    EXPECT_FALSE(Listed(quiet.networkId));
    EXPECT_FALSE(Join(*guest, quiet.networkId).success);
    // A refresh that comes too late does not bring the match back, even with the right token.
    BasicAnswer late =
        Basic(*host, [&](auto cb) { host->RefreshMatch(quiet.networkId, quiet.accessToken, cb); });
    EXPECT_FALSE(late.success);
    EXPECT_NE(late.text.find("no such match"), std::string::npos) << late.text;

    EXPECT_TRUE(Listed(busy.networkId));
    EXPECT_TRUE(Join(*guest, busy.networkId).success);
}

TEST_F(MatchmakingClientTest, StartRefreshingKeepsTheHostedMatchAlive)
{
    MatchInfo match = Hosted();
    // The interval of 10 is measured in the time passed to Poll, not on the service's clock.
    host->StartRefreshing(match.networkId, match.accessToken, 10.0);
    // Two separate times run here: frameTime decides when the client sends a refresh, clock
    // decides when the service lets the match expire.
    double frameTime = 0.0;
    host->Poll(frameTime); // schedules the first refresh one interval on
    EXPECT_EQ(host->pendingRequests(), 0u);

    for (int round = 0; round < 4; ++round)
    {
        // Each round brings the match within five seconds of expiry, so it lives on only if the
        // refresh of every round arrives.
        clock.Advance(EXPIRY_SECONDS - 5);
        // Half an interval, so nothing is due yet: frame times 5, 15, 25 and 35 must send nothing,
        // while 10, 20, 30 and 40 each send one refresh.
        frameTime += 5.0;
        host->Poll(frameTime);
        EXPECT_EQ(host->pendingRequests(), 0u) << "refreshed before the interval was up";
        frameTime += 5.0;
        host->Poll(frameTime);
        EXPECT_EQ(host->pendingRequests(), 1u) << "no refresh when due";
        // Polls with the same frameTime, so waiting for the answer cannot make another refresh
        // due.
        ASSERT_TRUE(PollUntil(
            *host, [&] { return host->pendingRequests() == 0; }, frameTime));
        EXPECT_TRUE(Listed(match.networkId)) << "round " << round;
    }

    host->StopRefreshing();
    // Ten intervals pass, so a refresh still scheduled would certainly be sent by the next Poll.
    frameTime += 100.0;
    host->Poll(frameTime);
    EXPECT_EQ(host->pendingRequests(), 0u);
    // With nobody refreshing, the match expires as usual.
    clock.Advance(EXPIRY_SECONDS + 1);
    EXPECT_FALSE(Listed(match.networkId));
}

TEST_F(MatchmakingClientTest, RefusedCreateReportsTheServicesReason)
{
    InfoAnswer refused = Create(*host, "", 4);
    EXPECT_FALSE(refused.success);
    EXPECT_NE(refused.text.find("HTTP 400"), std::string::npos) << refused.text;
    EXPECT_NE(refused.text.find("name"), std::string::npos) << refused.text;
    // A refused create must leave nothing behind in the store.
    EXPECT_EQ(service->store().Count(service->Clock()), 0u);
}

TEST(MatchmakingClientAlone, ServiceDownGivesAFailureDeliveredOnlyByPoll)
{
    // A port with no listener, so connecting fails without any service involved.
    int port = ClosedPort();
    MatchmakerClient client("http://127.0.0.1:" + std::to_string(port));
    const std::thread::id caller = std::this_thread::get_id();
    bool delivered = false;
    // Starts as true, so the false checked later can only come from the callback.
    bool success = true;
    std::string text;
    std::thread::id deliveredOn;
    client.ListMatches(0, 6,
                       [&](bool ok, const std::string& info, const std::vector<MatchInfoSnapshot>& matches)
                       {
                           delivered = true;
                           success = ok;
                           text = info;
                           deliveredOn = std::this_thread::get_id();
                           EXPECT_TRUE(matches.empty());
                       });

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits without calling Poll: the failure must become ready in the background while the
    // callback stays unrun.
    while (client.readyAnswers() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(client.readyAnswers(), 1u);
    EXPECT_FALSE(delivered) << "answer ran before Poll";

    client.Poll(0.0);
    ASSERT_TRUE(delivered);
    EXPECT_FALSE(success);
    // The callback ran on the thread that called Poll, so it may touch that thread's data without
    // locks.
    EXPECT_EQ(deliveredOn, caller);
    EXPECT_NE(text.find("unreachable"), std::string::npos) << text;
    // The message names the port, so a user can see which service could not be reached.
    EXPECT_NE(text.find(std::to_string(port)), std::string::npos) << text;
    EXPECT_EQ(client.pendingRequests(), 0u);
}

TEST(MatchmakingClientAlone, GoingAwayWithARequestInFlightNeverCallsBack)
{
    // A listener that accepts and then never answers.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    // The port stays zero, which lets the system choose a free one; getsockname reads it back
    // below, before the URL is built.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    // Declared outside the client's scope, so it is still there to be read after the client is
    // gone.
    bool called = false;
    int accepted = -1;
    {
        MatchmakerClient client("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
        client.ListMatches(
            0, 6, [&](bool, const std::string&, const std::vector<MatchInfoSnapshot>&) { called = true; });
        // Waits up to five seconds for the connection to arrive. Without this the client might be
        // destroyed before its request had started.
        pollfd pfd{listener, POLLIN, 0};
        ASSERT_EQ(poll(&pfd, 1, 5000), 1) << "the request never connected";
        accepted = accept(listener, nullptr, nullptr);
        // Nothing has been answered, so this delivers nothing. The client is then destroyed at the
        // closing brace with its connection still open, and must neither hang nor call back.
        client.Poll(0.0);
    }
    EXPECT_FALSE(called);
    close(accepted);
    close(listener);
}

TEST(MatchmakingClientAlone, ACallbackMayDestroyTheClient)
{
    // The way a host stops its matchmaker once the service confirmed the match is gone.
    auto client = std::make_unique<MatchmakerClient>("http://127.0.0.1:" + std::to_string(ClosedPort()));
    // The callback empties the smart pointer while Poll is running, so the calls below go through
    // this copy.
    MatchmakerClient* raw = client.get();
    int calls = 0;
    raw->JoinMatch(1,
                   [&](bool, const std::string&, const MatchInfo&)
                   {
                       ++calls;
                       // Destroys the client from inside its own Poll, which must not touch its
                       // members afterwards.
                       client.reset();
                   });
    raw->JoinMatch(2, [&](bool, const std::string&, const MatchInfo&) { ++calls; });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Both answers must be waiting before Poll, so that the second is still undelivered when the
    // first callback destroys the client.
    while (raw->readyAnswers() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(raw->readyAnswers(), 2u);
    // The last use of raw, which dangles once this call returns.
    raw->Poll(0.0);
    EXPECT_FALSE(client);
    // Only the first callback ran; the second answer was dropped with the client.
    EXPECT_EQ(calls, 1);
}

TEST(MatchmakingClientAlone, AnswersAfterACallbackThatThrowsWaitForTheNextPoll)
{
    MatchmakerClient client("http://127.0.0.1:" + std::to_string(ClosedPort()));
    int calls = 0;
    client.JoinMatch(1,
                     [&](bool, const std::string&, const MatchInfo&) { throw std::runtime_error("first"); });
    client.JoinMatch(2, [&](bool, const std::string&, const MatchInfo&) { ++calls; });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (client.readyAnswers() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(client.readyAnswers(), 2u);
    // The exception passes out through Poll to its caller, and delivery stops there.
    EXPECT_THROW(client.Poll(0.0), std::runtime_error);
    EXPECT_EQ(calls, 0);
    // The answer whose callback threw counts as delivered and is not repeated; only the second one
    // is left.
    EXPECT_EQ(client.readyAnswers(), 1u);
    client.Poll(0.0);
    EXPECT_EQ(calls, 1) << "the kept answer was not delivered by the next poll";
    EXPECT_EQ(client.pendingRequests(), 0u);
}

TEST(MatchmakingClientAlone, AnswersArriveInRequestOrder)
{
    MatchmakerClient client("http://127.0.0.1:" + std::to_string(ClosedPort()));
    std::vector<int> order;
    // i is captured by value so each callback keeps its own number; order is shared by reference.
    for (int i = 0; i < 5; ++i)
        client.JoinMatch(1, [&order, i](bool, const std::string&, const MatchInfo&) { order.push_back(i); });
    ASSERT_TRUE(PollUntil(client, [&] { return order.size() == 5; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(MatchmakingClientAlone, RejectsUnusableServiceUrls)
{
    // In turn: empty, no scheme, a scheme other than HTTP, no host, and a port that is not a
    // number.
    for (const char* url : {"", "127.0.0.1:8770", "ftp://host:21", "http://", "http://host:port"})
    {
        SCOPED_TRACE(url);
        // The variable needs a name: MatchmakerClient(url) as a statement would declare a new
        // variable called url instead of using the string.
        EXPECT_THROW(MatchmakerClient client(url), Engine::ArgumentError);
    }
    EXPECT_NO_THROW(MatchmakerClient("http://127.0.0.1:8770"));
    // A path with a trailing slash is accepted. The constructor checks only the form of the URL,
    // as no service is started for this test.
    EXPECT_NO_THROW(MatchmakerClient("http://mm.example:8770/vostrel/"));
}

TEST(MatchmakingClientAlone, RefreshIntervalMustBePositive)
{
    MatchmakerClient client("http://127.0.0.1:8770");
    EXPECT_THROW(client.StartRefreshing(1, "token", 0.0), Engine::ArgumentError);
    // The rejected call must not leave refreshing half started.
    EXPECT_FALSE(client.isRefreshing());
}
} // namespace
} // namespace MatchmakingTest
