// One table of store behaviours, run against the in-memory store and against a real Redis.
#include "RedisTestServer.h"

#include "matchmaking/RedisMatchStore.h"
#include "matchmaking/Secrets.h"

#include <set>

namespace MatchmakingTest
{
namespace
{
// Defines what a MatchStore must do as a table of named checks, and runs the whole table once on
// the in-memory store and once on Redis. Each check gets a new, empty store, so rows can reuse ids
// and do not depend on their order. Records come from Match, whose host is node 1 with the digest
// HOST; GUEST and OTHER play parties without the host's rights. All calls pass the same fixed
// CLOCK, so nothing expires during a check.
const std::string HOST = Secrets::Digest("host token");
const std::string GUEST = Secrets::Digest("guest token");
const std::string OTHER = Secrets::Digest("someone else");
// Zero switches off both the limit on creates per address and the limit on listed matches; the
// 60-second window then has no effect.
constexpr StoreQuotas NO_QUOTAS{0, 60.0, 0};
const StoreClock CLOCK{1000.0, 60.0};

// Builds a record as it stands right after creation: the host holds the only seat, and lastNodeId
// equals its id. The port follows from the id, so a mixed-up record shows: id 7 gives 7007.
MatchRecord Match(NetworkId id, bool listed = true, int size = 4, const std::string& address = "203.0.113.7")
{
    MatchRecord record;
    record.networkId = id;
    record.name = "|FFA| match " + std::to_string(id);
    record.maxSize = size;
    record.listed = listed;
    record.address = address;
    record.port = 7000 + static_cast<int>(id % 1000);
    record.hostTokenDigest = HOST;
    record.hostNodeId = 1;
    record.lastNodeId = 1;
    record.nodes.push_back({1, HOST, CLOCK.now});
    record.lastRefreshed = CLOCK.now;
    return record;
}

std::vector<NetworkId> Ids(const std::vector<MatchInfoSnapshot>& page)
{
    std::vector<NetworkId> ids;
    for (const MatchInfoSnapshot& match : page)
        ids.push_back(match.networkId);
    return ids;
}

// A failed ASSERT leaves only this helper, not the check that called it, so the check goes on with
// fewer matches than it asked for.
void Insert(MatchStore& store, std::initializer_list<NetworkId> ids)
{
    for (NetworkId id : ids)
        ASSERT_EQ(store.Insert(Match(id), NO_QUOTAS, CLOCK), StoreResult::Ok) << id;
}

struct Behaviour
{
    // Shown in the trace of a failure, since all rows run inside one test.
    const char* what;
    // Returns void because the ASSERT macros used in the checks need a function without a return
    // value.
    std::function<void(MatchStore&)> check;
};

const Behaviour BEHAVIOURS[] = {
    {"keeps what was inserted, and refuses a second match with the same id",
     [](MatchStore& store)
     {
         // The largest unsigned 64-bit value. A store that passed ids through a signed or
         // floating-point number would not give it back intact.
         ASSERT_EQ(store.Insert(Match(18446744073709551615ull), NO_QUOTAS, CLOCK), StoreResult::Ok);
         EXPECT_EQ(store.Insert(Match(18446744073709551615ull), NO_QUOTAS, CLOCK), StoreResult::Duplicate);
         std::optional<MatchRecord> found = store.Find(18446744073709551615ull, CLOCK);
         ASSERT_TRUE(found);
         MatchRecord expected = Match(18446744073709551615ull);
         EXPECT_EQ(found->name, expected.name);
         EXPECT_EQ(found->maxSize, 4);
         EXPECT_TRUE(found->listed);
         EXPECT_EQ(found->address, expected.address);
         EXPECT_EQ(found->port, expected.port);
         EXPECT_EQ(found->hostTokenDigest, HOST);
         ASSERT_EQ(found->currentSize(), 1);
         EXPECT_EQ(found->nodes[0].nodeId, found->hostNodeId);
         EXPECT_FALSE(store.Find(5, CLOCK));
         // The refused duplicate neither added a match nor replaced the first.
         EXPECT_EQ(store.Count(CLOCK), 1u);
     }},
    {"lists listed matches in creation order, a page at any offset",
     [](MatchStore& store)
     {
         // The ids are deliberately out of numeric order, so a listing sorted by id would fail.
         // The unlisted 35 goes in between and must leave no gap in the pages.
         Insert(store, {50, 10, 40});
         ASSERT_EQ(store.Insert(Match(35, false), NO_QUOTAS, CLOCK), StoreResult::Ok);
         Insert(store, {20, 30});
         EXPECT_EQ(Ids(store.ListListed(0, 10, CLOCK)), (std::vector<NetworkId>{50, 10, 40, 20, 30}));
         EXPECT_EQ(Ids(store.ListListed(1, 2, CLOCK)), (std::vector<NetworkId>{10, 40}));
         EXPECT_EQ(Ids(store.ListListed(4, 10, CLOCK)), (std::vector<NetworkId>{30}));
         // Five matches are listed, so offset 5 is the first one past the end; it gives an empty
         // page, not an error.
         EXPECT_TRUE(store.ListListed(5, 10, CLOCK).empty());
         EXPECT_TRUE(store.ListListed(0, 0, CLOCK).empty());
         std::vector<MatchInfoSnapshot> page = store.ListListed(0, 1, CLOCK);
         ASSERT_EQ(page.size(), 1u);
         EXPECT_EQ(page[0].name, "|FFA| match 50");
         EXPECT_EQ(page[0].currentSize, 1);
         EXPECT_EQ(page[0].maxSize, 4);
     }},
    {"fills seats with unique node ids until the match is full",
     [](MatchStore& store)
     {
         // The host takes one of the three seats, which leaves two for the loop below.
         ASSERT_EQ(store.Insert(Match(7, true, 3), NO_QUOTAS, CLOCK), StoreResult::Ok);
         // Starts with the host's id, so a guest given id 1 fails the insert below.
         std::set<NodeId> nodes{1};
         for (int i = 0; i < 2; ++i)
         {
             JoinedSeat seat = store.Join(7, GUEST, CLOCK);
             ASSERT_EQ(seat.result, StoreResult::Ok);
             EXPECT_NE(seat.nodeId, 0);
             EXPECT_TRUE(nodes.insert(seat.nodeId).second) << seat.nodeId;
             EXPECT_EQ(seat.address, "203.0.113.7");
             EXPECT_EQ(seat.port, 7007);
         }
         EXPECT_EQ(store.Join(7, GUEST, CLOCK).result, StoreResult::Full);
         EXPECT_EQ(store.Find(7, CLOCK)->currentSize(), 3);
         // The listing must show the same size as the full record, also where a store keeps the
         // two apart.
         EXPECT_EQ(store.ListListed(0, 1, CLOCK).at(0).currentSize, 3);
         EXPECT_EQ(store.Join(8, GUEST, CLOCK).result, StoreResult::NotFound);
     }},
    {"changes listing only with the host's digest; a relisted match keeps its place",
     [](MatchStore& store)
     {
         Insert(store, {1, 2, 3});
         EXPECT_EQ(store.SetListed(2, OTHER, false, NO_QUOTAS, CLOCK), StoreResult::Forbidden);
         EXPECT_EQ(store.SetListed(9, HOST, false, NO_QUOTAS, CLOCK), StoreResult::NotFound);
         // Neither the forbidden nor the unknown request may have changed the list.
         EXPECT_EQ(Ids(store.ListListed(0, 10, CLOCK)), (std::vector<NetworkId>{1, 2, 3}));
         EXPECT_EQ(store.SetListed(2, HOST, false, NO_QUOTAS, CLOCK), StoreResult::Ok);
         EXPECT_EQ(Ids(store.ListListed(0, 10, CLOCK)), (std::vector<NetworkId>{1, 3}));
         EXPECT_FALSE(store.Find(2, CLOCK)->listed);
         EXPECT_EQ(store.Join(2, GUEST, CLOCK).result, StoreResult::Ok) << "unlisted matches join by id";
         EXPECT_EQ(store.SetListed(2, HOST, true, NO_QUOTAS, CLOCK), StoreResult::Ok);
         // Listing a match that is already listed succeeds and must not enter it twice, which the
         // next line would show.
         EXPECT_EQ(store.SetListed(2, HOST, true, NO_QUOTAS, CLOCK), StoreResult::Ok);
         // Match 2 returns between 1 and 3. Appending it on relisting would give 1, 3, 2.
         EXPECT_EQ(Ids(store.ListListed(0, 10, CLOCK)), (std::vector<NetworkId>{1, 2, 3}));
     }},
    {"destroys and refreshes only with the host's digest",
     [](MatchStore& store)
     {
         Insert(store, {1, 2});
         EXPECT_EQ(store.Refresh(1, OTHER, CLOCK), StoreResult::Forbidden);
         EXPECT_EQ(store.Refresh(1, HOST, CLOCK), StoreResult::Ok);
         EXPECT_EQ(store.Refresh(3, HOST, CLOCK), StoreResult::NotFound);
         EXPECT_EQ(store.Destroy(1, GUEST, CLOCK), StoreResult::Forbidden);
         EXPECT_TRUE(store.Find(1, CLOCK));
         EXPECT_EQ(store.Destroy(1, HOST, CLOCK), StoreResult::Ok);
         EXPECT_FALSE(store.Find(1, CLOCK));
         // Once the match is gone even the right digest gets NotFound, not Forbidden.
         EXPECT_EQ(store.Destroy(1, HOST, CLOCK), StoreResult::NotFound);
         EXPECT_EQ(store.Join(1, GUEST, CLOCK).result, StoreResult::NotFound);
         EXPECT_EQ(Ids(store.ListListed(0, 10, CLOCK)), (std::vector<NetworkId>{2}));
         EXPECT_EQ(store.Count(CLOCK), 1u);
     }},
    {"drops a guest by its own digest or the host's, and the host's node ends the match",
     [](MatchStore& store)
     {
         Insert(store, {4});
         NodeId mine = store.Join(4, GUEST, CLOCK).nodeId;
         NodeId theirs = store.Join(4, OTHER, CLOCK).nodeId;
         EXPECT_EQ(store.DropNode(4, theirs, GUEST, CLOCK), StoreResult::Forbidden);
         EXPECT_EQ(store.DropNode(4, 1, GUEST, CLOCK), StoreResult::Forbidden) << "a guest ended the match";
         // The host's digest is accepted for this match, so the answer is about the missing seat
         // and not about rights.
         EXPECT_EQ(store.DropNode(4, 999, HOST, CLOCK), StoreResult::NoSuchNode);
         EXPECT_EQ(store.DropNode(5, mine, GUEST, CLOCK), StoreResult::NotFound);
         // The four refused drops left the host and both guests in place.
         EXPECT_EQ(store.Find(4, CLOCK)->currentSize(), 3);
         EXPECT_EQ(store.DropNode(4, mine, GUEST, CLOCK), StoreResult::Ok);
         // The digest left together with its seat, yet repeating the drop answers NoSuchNode
         // rather than Forbidden.
         EXPECT_EQ(store.DropNode(4, mine, GUEST, CLOCK), StoreResult::NoSuchNode);
         EXPECT_EQ(store.DropNode(4, theirs, HOST, CLOCK), StoreResult::Ok);
         EXPECT_EQ(store.Find(4, CLOCK)->currentSize(), 1);
         JoinedSeat again = store.Join(4, GUEST, CLOCK);
         EXPECT_EQ(again.result, StoreResult::Ok);
         EXPECT_NE(again.nodeId, 1) << "a new guest took the host's node id";
         // Ended instead of Ok tells the caller that the whole match is gone, not just one seat.
         EXPECT_EQ(store.DropNode(4, 1, HOST, CLOCK), StoreResult::Ended);
         EXPECT_FALSE(store.Find(4, CLOCK));
         EXPECT_TRUE(store.ListListed(0, 10, CLOCK).empty());
     }},
    {"shows the host its seats, host first, and nobody else",
     [](MatchStore& store)
     {
         Insert(store, {6});
         NodeId a = store.Join(6, GUEST, CLOCK).nodeId;
         NodeId b = store.Join(6, OTHER, CLOCK).nodeId;
         // Shared by the three calls below; the refused ones must leave it empty.
         std::vector<SeatInfo> seats;
         EXPECT_EQ(store.Seats(6, GUEST, CLOCK, seats), StoreResult::Forbidden);
         EXPECT_TRUE(seats.empty());
         EXPECT_EQ(store.Seats(7, HOST, CLOCK, seats), StoreResult::NotFound);
         ASSERT_EQ(store.Seats(6, HOST, CLOCK, seats), StoreResult::Ok);
         ASSERT_EQ(seats.size(), 3u);
         EXPECT_EQ(seats[0].nodeId, 1);
         // The host's join time is CLOCK.now, the same moment the listing is asked for, so the
         // difference is exactly zero.
         EXPECT_EQ(seats[0].secondsSinceJoined, 0.0);
         // Compared as sets: the host must come first, but the order of the guests is left open.
         EXPECT_EQ((std::set<NodeId>{seats[1].nodeId, seats[2].nodeId}), (std::set<NodeId>{a, b}));
         for (const SeatInfo& seat : seats)
             EXPECT_GE(seat.secondsSinceJoined, 0.0);
     }},
    {"limits creates per address within the window, other addresses unaffected",
     [](MatchStore& store)
     {
         StoreQuotas quotas{3, 60.0, 0};
         for (NetworkId id = 1; id <= 3; ++id)
             ASSERT_EQ(store.Insert(Match(id), quotas, CLOCK), StoreResult::Ok);
         EXPECT_EQ(store.Insert(Match(4), quotas, CLOCK), StoreResult::TooManyCreates);
         // The same id 4 now goes in from another address, so the refused create left no record
         // behind.
         EXPECT_EQ(store.Insert(Match(4, true, 4, "198.51.100.1"), quotas, CLOCK), StoreResult::Ok);
         EXPECT_FALSE(store.Find(5, CLOCK));
         // Three creates from the first address and one from the second.
         EXPECT_EQ(store.Count(CLOCK), 4u);
     }},
    {"limits listed matches; unlisted ones may still be made",
     [](MatchStore& store)
     {
         StoreQuotas quotas{0, 60.0, 2};
         ASSERT_EQ(store.Insert(Match(1), quotas, CLOCK), StoreResult::Ok);
         ASSERT_EQ(store.Insert(Match(2), quotas, CLOCK), StoreResult::Ok);
         EXPECT_EQ(store.Insert(Match(3), quotas, CLOCK), StoreResult::TooManyListed);
         // The id just refused is accepted as unlisted, because the limit of two counts listed
         // matches only.
         ASSERT_EQ(store.Insert(Match(3, false), quotas, CLOCK), StoreResult::Ok);
         // Relisting is held to the same limit; otherwise creating unlisted and listing afterwards
         // would get round it.
         EXPECT_EQ(store.SetListed(3, HOST, true, quotas, CLOCK), StoreResult::TooManyListed);
         EXPECT_FALSE(store.Find(3, CLOCK)->listed);
         // Unlisting match 1 frees a listed place, which match 3 can then take.
         ASSERT_EQ(store.SetListed(1, HOST, false, quotas, CLOCK), StoreResult::Ok);
         EXPECT_EQ(store.SetListed(3, HOST, true, quotas, CLOCK), StoreResult::Ok);
         EXPECT_EQ(Ids(store.ListListed(0, 10, CLOCK)), (std::vector<NetworkId>{2, 3}));
     }},
};

class MatchStoreBehaviour : public ::testing::TestWithParam<const char*>
{
protected:
    // Makes the store named by the test parameter. The Redis server starts on first use and serves
    // the rest of the table, so the memory run never starts one.
    std::unique_ptr<MatchStore> NewStore()
    {
        // The parameter is a C string; without the conversion, == would compare pointers instead
        // of text.
        if (std::string(GetParam()) == "memory")
            return std::make_unique<InMemoryMatchStore>();
        if (!redis)
            redis = std::make_unique<RedisTestServer>();
        // A prefix of its own per behaviour: each starts from an empty store.
        return std::make_unique<RedisMatchStore>(redis->address(), "test:" + std::to_string(++stores) + ":");
    }
    // Owned by the fixture, so the server outlives each store, which is local to the test body.
    std::unique_ptr<RedisTestServer> redis;
    // Raised before each use, so the prefixes run test:1:, test:2: and so on.
    int stores = 0;
};

TEST_P(MatchStoreBehaviour, EveryBehaviourOfTheTable)
{
    for (const Behaviour& behaviour : BEHAVIOURS)
    {
        SCOPED_TRACE(behaviour.what);
        // A new store for each row; the old one is destroyed at the end of its pass. An ASSERT
        // that fails inside a check ends that row only.
        std::unique_ptr<MatchStore> store = NewStore();
        behaviour.check(*store);
    }
}

// The lambda makes the parameter's text the end of the test name, so a failure shows which store
// it came from.
INSTANTIATE_TEST_SUITE_P(Stores, MatchStoreBehaviour, ::testing::Values("memory", "redis"),
                         [](const auto& info) { return std::string(info.param); });
} // namespace
} // namespace MatchmakingTest
