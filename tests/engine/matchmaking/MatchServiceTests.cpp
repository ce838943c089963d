// The service's rules and its store, without HTTP.
#include "MatchmakingTestSupport.h"

#include "core/Errors.h"
#include "core/Log.h"

#include <set>

namespace MatchmakingTest
{
namespace
{
// Exercises MatchService in-process on an InMemoryMatchStore, with a ManualClock in place of real
// time. The fixture's clock moves only through Advance, so expiry can be tested to the half second
// without sleeping. Tests act through the service and then read its store directly to see what was
// kept. The last test uses a store without a service and passes the time to each call.
class MatchmakingServiceTest : public ::testing::Test
{
protected:
    MatchmakingServiceTest()
    {
        MatchServiceSettings settings;
        settings.expirySeconds = EXPIRY_SECONDS;
        settings.clock = clock.AsServiceClock();
        service = std::make_unique<MatchService>(std::make_unique<InMemoryMatchStore>(), settings);
    }
    // A refused create records a test failure and returns a default MatchInfo, so the calling test
    // runs on with empty ids.
    MatchInfo Created(int size = 4, bool listed = true)
    {
        Outcome<MatchInfo> created = service->Create({"|FFA| Bob", size, listed, 7777}, "127.0.0.1");
        EXPECT_TRUE(created) << created.error.message;
        return created.value.value_or(MatchInfo{});
    }

    // Declared before service, so it is destroyed after the service that was given a clock made
    // from it.
    ManualClock clock;
    std::unique_ptr<MatchService> service;
};

TEST_F(MatchmakingServiceTest, KeepsOnlyDigestsOfTokensAndNeverLogsThem)
{
    Engine::LogCapture capture;
    MatchInfo host = Created();
    Outcome<MatchInfo> guest = service->Join(host.networkId);
    ASSERT_TRUE(guest);
    ASSERT_TRUE(service->DropNode(host.networkId, guest.value->nodeId, guest.value->accessToken));
    ASSERT_TRUE(service->Destroy(host.networkId, host.accessToken));
    // The first match has just been destroyed, so a second one is needed to have a record to
    // inspect.
    MatchInfo kept = Created();

    std::optional<MatchRecord> record = service->store().Find(kept.networkId, service->Clock());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->hostTokenDigest.size(), 32u);
    EXPECT_EQ(record->hostTokenDigest.find(kept.accessToken), std::string::npos);
    EXPECT_FALSE(capture.Lines().empty());
    for (const std::string& token : {host.accessToken, guest.value->accessToken, kept.accessToken})
        EXPECT_FALSE(capture.Contains(token));
}

TEST_F(MatchmakingServiceTest, AMatchLivesExactlyItsExpiryTimeAfterTheLastRefresh)
{
    MatchInfo match = Created();
    clock.Advance(EXPIRY_SECONDS);
    // The boundary is inclusive: at an age of exactly EXPIRY_SECONDS the match can still be joined
    // and listed.
    EXPECT_TRUE(service->Join(match.networkId)) << "gone at the expiry time itself";
    EXPECT_EQ(service->List(0, 6).value->size(), 1u);
    // Refreshing at this last valid moment restarts the count, so the next advance is measured
    // from here and not from creation.
    ASSERT_TRUE(service->Refresh(match.networkId, match.accessToken));

    clock.Advance(EXPIRY_SECONDS + 0.5);
    EXPECT_TRUE(service->List(0, 6).value->empty());
    Outcome<MatchInfo> late = service->Join(match.networkId);
    EXPECT_FALSE(late);
    EXPECT_EQ(late.error.status, Status::NOT_FOUND);
    // Expired matches also leave the store, not only the lists.
    service->RemoveExpired();
    EXPECT_EQ(service->store().Count(service->Clock()), 0u);
}

TEST_F(MatchmakingServiceTest, ExpiredMatchesLeaveTheStoreAsRequestsArrive)
{
    for (int i = 0; i < 5; ++i)
        Created();
    clock.Advance(EXPIRY_SECONDS + 2);
    // This create is the only request after the advance; the five older matches are then two
    // seconds past their expiry.
    MatchInfo fresh = Created();
    EXPECT_EQ(service->store().Count(service->Clock()), 1u);
    EXPECT_TRUE(service->store().Find(fresh.networkId, service->Clock()));
}

TEST_F(MatchmakingServiceTest, NodeIdsStayUniqueAsGuestsComeAndGo)
{
    MatchInfo host = Created(3);
    // Holds the ids of nodes now in the match. Dropped ids are erased below, so a later round may
    // reuse them, but never the host's id.
    std::set<NodeId> inUse{host.nodeId};
    for (int round = 0; round < 20; ++round)
    {
        Outcome<MatchInfo> a = service->Join(host.networkId);
        Outcome<MatchInfo> b = service->Join(host.networkId);
        ASSERT_TRUE(a && b);
        EXPECT_FALSE(service->Join(host.networkId)) << "a match of 3 took a fourth";
        EXPECT_TRUE(inUse.insert(a.value->nodeId).second);
        EXPECT_TRUE(inUse.insert(b.value->nodeId).second);
        ASSERT_TRUE(service->DropNode(host.networkId, a.value->nodeId, a.value->accessToken));
        // The first guest left with its own token and this one is removed with the host's, so both
        // permitted ways free a seat.
        ASSERT_TRUE(service->DropNode(host.networkId, b.value->nodeId, host.accessToken));
        inUse.erase(a.value->nodeId);
        inUse.erase(b.value->nodeId);
        EXPECT_EQ(service->store().Find(host.networkId, service->Clock())->currentSize(), 1);
    }
}

TEST_F(MatchmakingServiceTest, RefusesUnusableSettings)
{
    for (double expiry : {0.0, -5.0})
    {
        MatchServiceSettings settings;
        settings.expirySeconds = expiry;
        EXPECT_THROW(MatchService(std::make_unique<InMemoryMatchStore>(), settings), Engine::ArgumentError);
    }
    // A missing store is refused on construction, just like an expiry time of zero or less.
    EXPECT_THROW(MatchService(nullptr), Engine::ArgumentError);
}

TEST(MatchmakingInMemoryStore, ExpiredMatchesHoldNoPlaceInPages)
{
    // All alive when inserted; by the time of the listing 2 and 4 have expired.
    InMemoryMatchStore store;
    for (NetworkId id : {1, 2, 3, 4, 5})
    {
        MatchRecord record;
        record.networkId = id;
        record.name = "m" + std::to_string(id);
        record.maxSize = 2;
        record.nodes.push_back({1, "digest", 0.0});
        // Even ids were refreshed at 10 and odd ones at 100. At insertion, time 20, none is over
        // 60 seconds old; at 120 the even ones are 110 old and expired, the odd ones 20.
        record.lastRefreshed = id % 2 == 0 ? 10.0 : 100.0;
        ASSERT_EQ(store.Insert(record, {0, 60.0, 0}, {20.0, 60.0}), StoreResult::Ok);
    }
    const StoreClock later{120.0, 60.0};
    auto ids = [&](std::size_t offset, std::size_t count)
    {
        std::vector<NetworkId> out;
        for (const MatchInfoSnapshot& match : store.ListListed(offset, count, later))
            out.push_back(match.networkId);
        return out;
    };
    EXPECT_EQ(ids(0, 2), (std::vector<NetworkId>{1, 3}));
    // The offset counts live matches only: skipping two passes over 1 and 3 and leaves 5. Counting
    // the expired 2 would have returned 3 again.
    EXPECT_EQ(ids(2, 2), (std::vector<NetworkId>{5}));
    EXPECT_EQ(store.Count(later), 3u);
    EXPECT_FALSE(store.Find(2, later));
    EXPECT_EQ(store.Join(4, "guest", later).result, StoreResult::NotFound);
}
} // namespace
} // namespace MatchmakingTest
