/*
 * Drives the advert service through scripted answers and checks when its callbacks fire. Load and
 * Show calls merely queue work; a later Poll() delivers the results and runs the handlers, so the
 * tests look at the state both before and after polling. The fixture subscribes to the rewarded
 * video's events and writes them into one list, which makes their order comparable. The
 * interstitial and banner tests subscribe for themselves, and the last test goes through the
 * shared service instead of the fixture's own.
 */
#include "app/Adverts.h"
#include "core/Log.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Engine::App;

namespace
{
// Records every callback of the service in the order it arrives.
class AdvertsTest : public ::testing::Test
{
protected:
    // Subscribes before the test body runs, so handlers a test adds itself come on top of the
    // recording ones.
    void SetUp() override
    {
        RewardedVideo& video = m_Service.rewardedVideo();
        video.loaded.Add([this] { m_Seen.push_back("loaded"); });
        video.failedToLoad.Add([this](const std::string& m) { m_Seen.push_back("failed:" + m); });
        video.opening.Add([this] { m_Seen.push_back("opening"); });
        video.started.Add([this] { m_Seen.push_back("started"); });
        // The cast drops the fraction, so an amount of 25.9 is recorded as 25.
        video.rewarded.Add(
            [this](const AdvertReward& r)
            { m_Seen.push_back("rewarded:" + std::to_string(static_cast<int>(r.amount)) + " " + r.type); });
        video.closed.Add([this] { m_Seen.push_back("closed"); });
        video.leftApplication.Add([this] { m_Seen.push_back("left"); });
    }

    AdvertService m_Service;
    std::vector<std::string> m_Seen;
};
} // namespace

// Queues a failed load, a successful one and a show, and steps through them one poll at a time.
// Scripted answers are used up in the order they were queued.
TEST_F(AdvertsTest, ScriptedAnswersArriveOnlyFromPoll)
{
    m_Service.script().QueueRewardedLoad(AdvertLoadAnswer::Failure("No fill"));
    m_Service.script().QueueRewardedLoad(AdvertLoadAnswer::Success());
    // With both flags true, the poll reports "left" and "rewarded" between "started" and "closed";
    // the next test sets both to false and gets neither.
    m_Service.script().QueueRewardedShow({true, {25.9, "gears"}, true});
    RewardedVideo& video = m_Service.rewardedVideo();

    video.Load("unit");
    EXPECT_TRUE(m_Seen.empty());
    EXPECT_FALSE(video.isLoaded());
    m_Service.Poll();
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"failed:No fill"}));
    EXPECT_FALSE(video.isLoaded());

    video.Load("unit");
    // The size is still 1, the earlier failure: the second request has been queued but not
    // answered.
    EXPECT_EQ(m_Seen.size(), 1u);
    m_Service.Poll();
    EXPECT_TRUE(video.isLoaded());

    // Clears the load history so that the comparison below covers the show alone.
    m_Seen.clear();
    video.Show();
    EXPECT_FALSE(video.isLoaded()); // a video plays once
    EXPECT_TRUE(m_Seen.empty());
    m_Service.Poll();
    EXPECT_EQ(m_Seen,
              (std::vector<std::string>{"opening", "started", "left", "rewarded:25 gears", "closed"}));
}

// The close handler asks for a new load while Poll() is still delivering. That request must stay
// queued for the following poll instead of being answered in the same pass.
TEST_F(AdvertsTest, LoadRequestedFromTheCloseHandlerWaitsForTheNextPoll)
{
    RewardedVideo& video = m_Service.rewardedVideo();
    video.closed.Add([&] { video.Load("unit"); });
    m_Service.script().QueueRewardedShow({false, {}, false});
    // No load answer is scripted in this test, and the request still succeeds: success is the
    // default.
    video.Load("unit");
    m_Service.Poll();
    video.Show();
    m_Seen.clear();
    m_Service.Poll();
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"opening", "started", "closed"})); // no reward scripted
    // The one pending entry is the load the close handler queued during the poll.
    EXPECT_EQ(m_Service.pendingCount(), 1u);
    m_Service.Poll();
    EXPECT_EQ(m_Seen.back(), "loaded");
    EXPECT_TRUE(video.isLoaded());
}

// A show without a loaded advert queues nothing and fires no callback; it leaves one warning for
// the video and one for the interstitial.
TEST_F(AdvertsTest, ShowingBeforeLoadingDoesNothing)
{
    LogCapture capture;
    m_Service.rewardedVideo().Show();
    m_Service.interstitial().Show();
    m_Service.Poll();
    EXPECT_TRUE(m_Seen.empty());
    EXPECT_EQ(capture.Count(LogLevel::Warning), 2u);
}

TEST_F(AdvertsTest, InterstitialIsReadyOnlyAfterItsLoadAnswer)
{
    Interstitial& ad = m_Service.interstitial();
    int opened = 0, closed = 0;
    ad.opened.Add([&] { ++opened; });
    ad.closed.Add([&] { ++closed; });
    ad.Load("inter");
    EXPECT_FALSE(ad.isReady());
    m_Service.Poll();
    EXPECT_TRUE(ad.isReady());
    ad.Show();
    // Showing uses up the loaded advert at once, although the opened and closed callbacks wait for
    // the poll.
    EXPECT_FALSE(ad.isReady());
    EXPECT_EQ(opened, 0);
    m_Service.Poll();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
}

// Follows banners through loading, failing, hiding, moving and destruction. They are looked up by
// name, and both here share the unit "unit", so the name alone tells them apart.
TEST_F(AdvertsTest, BannersAreNamedAnchoredAndHidden)
{
    Banners& banners = m_Service.banners();
    std::vector<std::string> events;
    banners.loaded.Add([&](const std::string& name) { events.push_back("loaded " + name); });
    banners.failedToLoad.Add([&](const std::string& name, const std::string& m)
                             { events.push_back("failed " + name + " " + m); });
    // The answers go to the banners in the order of the Show calls: the first succeeds, the second
    // times out.
    m_Service.script().QueueBannerLoad(AdvertLoadAnswer::Success());
    m_Service.script().QueueBannerLoad(AdvertLoadAnswer::Failure("timeout"));

    banners.Show("defaultBanner", "unit", BannerAnchor::Bottom);
    banners.Show("other", "unit", BannerAnchor::Top);
    ASSERT_NE(banners.Find("defaultBanner"), nullptr);
    EXPECT_FALSE(banners.Find("defaultBanner")->visible); // not before it loaded
    m_Service.Poll();
    EXPECT_EQ(events, (std::vector<std::string>{"loaded defaultBanner", "failed other timeout"}));
    EXPECT_TRUE(banners.Find("defaultBanner")->visible);
    EXPECT_EQ(banners.Find("defaultBanner")->anchor, BannerAnchor::Bottom);
    // A failed load removes the banner's entry altogether, so Find returns null instead of a
    // hidden banner.
    EXPECT_EQ(banners.Find("other"), nullptr);

    banners.Hide("defaultBanner");
    EXPECT_FALSE(banners.Find("defaultBanner")->visible);
    banners.Show("defaultBanner", "unit", BannerAnchor::Top); // shown again, moved, no new load
    EXPECT_TRUE(banners.Find("defaultBanner")->visible);
    EXPECT_EQ(banners.Find("defaultBanner")->anchor, BannerAnchor::Top);
    EXPECT_EQ(m_Service.pendingCount(), 0u);

    // A banner destroyed before its answer arrives stays destroyed.
    banners.Show("late", "unit", BannerAnchor::Bottom);
    banners.Destroy("late");
    m_Service.Poll();
    EXPECT_EQ(banners.Find("late"), nullptr);
    banners.DestroyAll();
    EXPECT_EQ(banners.count(), 0u);
}

// Puts the throwing answer between two interstitial loads, so that one answer still waits behind
// the exception. The poll must log the error and go on.
TEST_F(AdvertsTest, AFailingHandlerDoesNotSwallowLaterAnswers)
{
    m_Service.rewardedVideo().loaded.Add([] { throw std::runtime_error("handler bug"); });
    m_Service.interstitial().Load("inter");
    m_Service.rewardedVideo().Load("unit");
    m_Service.interstitial().Load("inter");
    LogCapture capture;
    m_Service.Poll();
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "handler bug"));
    // An empty queue shows that the answer behind the throwing one was taken as well.
    EXPECT_EQ(m_Service.pendingCount(), 0u);
    EXPECT_TRUE(m_Service.interstitial().isReady());
}

// Adverts::Poll() drives the same object that Service() returns. Its state outlives a test, so the
// test resets it at both ends; the second reset also forgets the loaded video.
TEST(Adverts, TheSharedServiceIsPolledByTheFrameLoop)
{
    AdvertService& service = Adverts::Service();
    service.Reset();
    bool loaded = false;
    service.rewardedVideo().loaded.Add([&] { loaded = true; });
    service.rewardedVideo().Load("unit");
    EXPECT_FALSE(loaded);
    Adverts::Poll();
    EXPECT_TRUE(loaded);
    service.Reset();
    EXPECT_FALSE(service.rewardedVideo().isLoaded());
}
