// Rewards: rewarded videos on the scripted advert service (the request, load, show, reward, close cycle,
// what each reward pays, a load that fails) and a gear pack.
#include "AdvertTestSupport.h"
#include "ProfileWorld.h"
#include "core/Log.h"
#include "data/CurrencyContent.h"
#include "data/RewardedVideoAds.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Vostrel::Testing;
using Engine::App::AdvertLoadAnswer;
using Engine::App::AdvertShowAnswer;

namespace
{
// The advert service is reached through a static accessor and outlives each test's world, so it is
// reset on both sides of a test. Otherwise answers scripted by one test could be played to the
// next.
class Rewards : public ProfileWorld
{
protected:
    void SetUp() override
    {
        ProfileWorld::SetUp();
        Engine::App::Adverts::Service().Reset();
        // Takes the place of the menu the base class has just written: no audio mixer, and a
        // second object for the adverts. Nothing is booted here, so a test can still script
        // answers or add content before the first request is made.
        WriteMenu(std::string(MENU_LIBRARIES) + R"(, {"type": "PlayerDataManager"})",
                  R"({"name": "Adverts", "components": [{"type": "RewardedVideoAds"}]})");
    }
    void TearDown() override
    {
        // The world goes first, while the service still stands as its components left it; the
        // service is cleared afterwards.
        ProfileWorld::TearDown();
        Engine::App::Adverts::Service().Reset();
    }
    // Boots the menu; the first request is answered on the next frame.
    void BootWithAdverts()
    {
        // Boot has already run one frame by the time the polling is asked for, so tests run one
        // more before they expect a loaded video.
        Boot();
        world().System<AdvertPolling>();
    }
    Engine::App::AdvertService& service() { return Engine::App::Adverts::Service(); }
    // Dereferences the search result unchecked, so it needs a booted menu.
    RewardedVideoAds& ads() { return *world().FindObjectOfType<RewardedVideoAds>(); }

    static AdvertShowAnswer Reward(double amount)
    {
        AdvertShowAnswer answer;
        answer.reward = {amount, "gears"};
        return answer;
    }
};
} // namespace

TEST_F(Rewards, AWatchedVideoPaysItsRewardAndTheNextVideoIsRequestedAtOnce)
{
    Engine::LogCapture log;
    // Queued before the boot, so the answer is waiting when the first video is shown.
    service().script().QueueRewardedShow(Reward(25.9));
    BootWithAdverts();
    EXPECT_TRUE(log.Contains("Initialize AppId from RewardedVideoAds Official"));
    RunFrames(1);
    EXPECT_TRUE(log.Contains("HandleRewardBasedVideoLoaded event received"));
    ASSERT_TRUE(service().rewardedVideo().isLoaded());

    ads().UserOptToWatchAd();
    // A single frame carries the whole show, from opening through the reward to the close.
    RunFrames(1);
    for (const char* line :
         {"HandleRewardBasedVideoOpened event received", "HandleRewardBasedVideoStarted event received",
          "HandleRewardBasedVideoRewarded event received for 25.9 gears",
          "HandleRewardBasedVideoClosed event received"})
        EXPECT_TRUE(log.Contains(line)) << line;
    EXPECT_EQ(profile().currency(), 25) << "truncated toward zero";
    EXPECT_EQ(Saved().currency, 25);

    // The close has only sent the next request. Its answer takes another frame, so at this point
    // there is no video to show.
    EXPECT_FALSE(service().rewardedVideo().isLoaded());
    RunFrames(1);
    EXPECT_TRUE(service().rewardedVideo().isLoaded()) << "the close asked for the next video";
}

TEST_F(Rewards, TheMenuLoadedAgainStillPaysEachRewardOnce)
{
    service().script().QueueRewardedShow(Reward(40));
    BootWithAdverts();
    world().LoadScene("Menu");
    // The frames let the scene load and the second component remove itself. If both stayed
    // subscribed, the one show would pay 80 instead of 40.
    RunFrames(3);
    EXPECT_EQ(world().FindObjectsOfType<RewardedVideoAds>().size(), 1u)
        << "the copy the menu brings removes itself";
    ASSERT_TRUE(service().rewardedVideo().isLoaded());
    ads().UserOptToWatchAd();
    RunFrames(2);
    EXPECT_EQ(profile().currency(), 40);
}

TEST_F(Rewards, EachRewardPaysItsWholeGearsOrIsRefused)
{
    // Each row gives the amount the advert reports, the balance it must leave and a log text it
    // must cause; nullptr asks for no text. 0.99 truncates to nothing, 1e12 is more than an int
    // holds and stops at INT_MAX, and NaN and infinity are turned away before they can become a
    // number of gears.
    const struct
    {
        double amount;
        int gears;
        const char* logged;
    } cases[] = {
        {25.9, 25, nullptr},
        {0.99, 0, nullptr},
        {-3.5, 0, "Attempting to add negative currency"},
        {std::nan(""), 0, "is refused"},
        {std::numeric_limits<double>::infinity(), 0, "is refused"},
        {1e12, INT_MAX, nullptr},
    };
    BootWithAdverts();
    RunFrames(1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.amount);
        // Empties the purse, so each row is measured from zero and not from what the row before
        // paid.
        profile().RemoveCurrency(profile().currency());
        service().script().QueueRewardedShow(Reward(c.amount));
        // A new capture for each row: two rows look for the same text, and a line left from the
        // first would satisfy the second.
        Engine::LogCapture log;
        // One boot serves all rows. This holds from the second row on because each round ends with
        // the next video loaded.
        ASSERT_TRUE(service().rewardedVideo().isLoaded());
        ads().UserOptToWatchAd();
        RunFrames(2); // the video plays, closes and the next one loads
        EXPECT_EQ(profile().currency(), c.gears);
        if (c.logged)
        {
            EXPECT_TRUE(log.Contains(c.logged));
        }
    }
}

TEST_F(Rewards, AFailedLoadIsLoggedAndNothingIsShownOrRequestedUntilAClose)
{
    service().script().QueueRewardedLoad(AdvertLoadAnswer::Failure("No fill"));
    Engine::LogCapture log;
    BootWithAdverts();
    RunFrames(1);
    EXPECT_TRUE(log.Contains("HandleRewardBasedVideoFailedToLoad event received with message: No fill"));
    int opened = 0;
    // A handler of the test's own counts the openings, which is stronger evidence than a missing
    // log line.
    service().rewardedVideo().opening.Add([&] { ++opened; });
    ads().UserOptToWatchAd();
    RunFrames(30);
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(service().rewardedVideo().isLoaded()) << "no retry of its own";
    // No request is waiting for an answer either, so the video is not merely late after 30 frames.
    EXPECT_EQ(service().pendingCount(), 0u);
    EXPECT_EQ(profile().currency(), 0);
}

TEST_F(Rewards, LeavingTheApplicationIsLoggedAndTheRewardStillPaid)
{
    AdvertShowAnswer answer = Reward(10);
    // Adds one event to an otherwise ordinary show; the reward comes from the same answer.
    answer.leftApplication = true;
    service().script().QueueRewardedShow(answer);
    Engine::LogCapture log;
    BootWithAdverts();
    RunFrames(1);
    ads().UserOptToWatchAd();
    RunFrames(1);
    EXPECT_TRUE(log.Contains("HandleRewardBasedVideoLeftApplication event received"));
    EXPECT_EQ(profile().currency(), 10);
}

TEST_F(Rewards, ACurrencyItemAwardsItsGears)
{
    content().Write("assets/shop/GearPack.json", R"({"type": "CurrencyContent", "m_Gears": 250})");
    BootWithAdverts();
    auto& pack = world().content().AssetAs<Vostrel::IAP::CurrencyContent>("shop/GearPack");
    // The item keeps no mark of having been awarded: a second call pays again, 250 + 250 = 500,
    // and the sum is in the file without a restart.
    pack.Award();
    pack.Award();
    EXPECT_EQ(profile().currency(), 500);
    EXPECT_EQ(Saved().currency, 500);
}
