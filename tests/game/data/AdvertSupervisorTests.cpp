// Banners and interstitials on the simulated advert service, and the advert offer that this
// build never completes.
#include "AdvertTestSupport.h"
#include "data/AdvertUnlockModal.h"
#include "data/VostrelAdvertController.h"
#include "data/_AdSupervisor.h"
#include "scene/GameObject.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>
#include <optional>

using namespace Vostrel;
using Engine::App::BannerAnchor;

namespace
{
// Gives each test a freshly reset advert service on top of the world fixture, with one scene that
// holds the advert components and one that is empty.
class AdvertSupervisor : public Engine::Testing::WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // Must follow the base SetUp: the constructor takes world() and registers the polling
        // system on it, which delivers the service's answers at the start of a frame.
        m_Adverts.emplace(world());
        WriteScene("Menu", R"({"objects": [
            {"name": "Adverts", "components": [{"type": "_AdSupervisor"}, {"type": "VostrelAdvertController"}]},
            {"name": "AdUnlock", "active": false, "components": [{"type": "AdvertUnlockModal"}]}]})");
        WriteScene("Other", R"({"objects": []})");
    }
    void TearDown() override
    {
        // Reset before the base TearDown, in the reverse order of SetUp, so the service is emptied
        // while the world still stands.
        m_Adverts.reset();
        WorldFixture::TearDown();
    }
    // Optional because the service needs a world, which is not ready when the fixture is
    // constructed.
    std::optional<Vostrel::Testing::ScopedAdvertService> m_Adverts;
};
} // namespace

TEST_F(AdvertSupervisor, SupervisorShowsOneNamedBannerTopOrBottomAndAnInterstitialOnceLoaded)
{
    EXPECT_EQ(_AdSupervisor::Instance(), nullptr) << "callers skip their banner while there is no supervisor";
    Load("Menu");
    // The service answers through the polling at frame start, so initialization and the first
    // interstitial need frames to run before they can be checked.
    RunFrames(2);
    _AdSupervisor* supervisor = _AdSupervisor::Instance();
    ASSERT_NE(supervisor, nullptr);
    auto& service = m_Adverts->service();
    EXPECT_TRUE(service.isInitialized());
    EXPECT_TRUE(service.interstitial().isReady());

    supervisor->ShowBannerRelative();
    RunFrames(1);
    const Engine::App::BannerState* banner = service.banners().Find("defaultBanner");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->anchor, BannerAnchor::Bottom);
    EXPECT_TRUE(banner->visible);

    // Asking again under the same name moves the banner from Bottom to Top; the count of 1 shows
    // that no second banner was added.
    supervisor->ShowBannerRelativeTop();
    RunFrames(1);
    EXPECT_EQ(service.banners().count(), 1u);
    EXPECT_EQ(service.banners().Find("defaultBanner")->anchor, BannerAnchor::Top);

    int opened = 0;
    service.interstitial().opened.Add([&] { ++opened; });
    supervisor->ShowInterstitial();
    RunFrames(1);
    EXPECT_EQ(opened, 1);
    supervisor->ShowInterstitial(); // shown once; none ready until the next load
    RunFrames(1);
    EXPECT_EQ(opened, 1);

    supervisor->RemoveBanner();
    EXPECT_EQ(service.banners().count(), 0u);

    // The scene loaded here has no objects, so an equal pointer means the first supervisor
    // survived and was not replaced by a new one.
    world().LoadScene("Other");
    RunFrames(2);
    EXPECT_EQ(_AdSupervisor::Instance(), supervisor) << "kept across scene loads";
}

TEST_F(AdvertSupervisor, AnAdvertOfferIsUnsupportedAndNeverCallsBack)
{
    Load("Menu");
    RunFrames(1);
    auto* controller = Advertising::VostrelAdvertController::s_Instance();
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(controller->AreAdsSupported());

    // The modal's object starts inactive in the scene, so the search passes true to take in
    // inactive objects.
    auto* modal = world().FindObjectOfType<UI::AdvertUnlockModal>(true);
    ASSERT_NE(modal, nullptr);
    int successes = 0, failures = 0;
    modal->ShowAdModal([&] { ++successes; }, [&] { ++failures; });
    EXPECT_TRUE(modal->gameObject().activeSelf());
    modal->OnAdButtonClicked();
    EXPECT_FALSE(modal->gameObject().activeSelf());
    // Ten frames leave time for a late answer; both counters can only grow, so a sum of 0 means
    // neither callback ran.
    RunFrames(10);
    EXPECT_EQ(successes + failures, 0);
}
