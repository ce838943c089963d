/*
 * Runs the cycle of requesting, showing and paying for rewarded videos. Awake settles which copy
 * of the component stays, and Start subscribes that copy to the service's video before asking for
 * the first load. From then on the service's events drive the code: a reward goes to
 * PlayerDataManager as whole gears, and a close requests the next video. OnDestroy undoes the
 * subscriptions through the handles that Start stored.
 */
#include "data/RewardedVideoAds.h"

#include "core/Log.h"
#include "data/PlayerDataManager.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "ui/UIEvent.h"

#include <charconv>
#include <cmath>
#include <limits>

ENGINE_REGISTER_COMPONENT(RewardedVideoAds, "RewardedVideoAds");
ENGINE_REGISTER_UI_METHOD(RewardedVideoAds, UserOptToWatchAd);

namespace
{
// The shortest text that reads back as the same amount ("25.9", "10").
std::string AmountText(double amount)
{
    // The longest shortest-form double, such as -1.7976931348623157e+308, takes 24 characters, so
    // 32 are enough. to_chars writes no terminator, which is why the string is built up to end.
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, amount);
    return error == std::errc() ? std::string(text, end) : std::string("?");
}
} // namespace

void RewardedVideoAds::Awake()
{
    if (s_Instance && s_Instance.Get() != this)
    {
        world().Destroy(gameObject());
        return;
    }
    s_Instance = this;
}

void RewardedVideoAds::Start()
{
    // A copy that lost in Awake must not subscribe, or a single video would pay its reward once
    // for each copy.
    if (s_Instance.Get() != this)
        return;
    Engine::App::AdvertService& service = Engine::App::Adverts::Service();
    if (!service.isInitialized())
        service.Initialize(m_ApplicationId);
    Engine::Log::Debug("Initialize AppId from RewardedVideoAds Official");
    Engine::DontDestroyOnLoad(gameObject());
    rewardBasedVideo = &service.rewardedVideo();
    Engine::App::RewardedVideo& video = *rewardBasedVideo;
    // The handlers are added before the first request so that no event of that load is missed.
    // Each slot number must match the Remove call for the same event in OnDestroy.
    m_Handles[0] = video.loaded.Add([this] { HandleRewardBasedVideoLoaded(); });
    m_Handles[1] =
        video.failedToLoad.Add([this](const std::string& m) { HandleRewardBasedVideoFailedToLoad(m); });
    m_Handles[2] = video.opening.Add([this] { HandleRewardBasedVideoOpened(); });
    m_Handles[3] = video.started.Add([this] { HandleRewardBasedVideoStarted(); });
    m_Handles[4] =
        video.rewarded.Add([this](const Engine::App::AdvertReward& r) { HandleRewardBasedVideoRewarded(r); });
    m_Handles[5] = video.closed.Add([this] { HandleRewardBasedVideoClosed(); });
    m_Handles[6] = video.leftApplication.Add([this] { HandleRewardBasedVideoLeftApplication(); });
    RequestRewardBasedVideo();
}

void RewardedVideoAds::OnDestroy()
{
    // A rejected copy is destroyed too, and it must not clear the reference to the copy that
    // stays.
    if (s_Instance.Get() == this)
        s_Instance.Reset();
    // Null means that Start never subscribed, so there are no handles to give back. Otherwise the
    // handlers have to go, because they hold a plain pointer to this object.
    if (!rewardBasedVideo)
        return;
    Engine::App::RewardedVideo& video = *rewardBasedVideo;
    video.loaded.Remove(m_Handles[0]);
    video.failedToLoad.Remove(m_Handles[1]);
    video.opening.Remove(m_Handles[2]);
    video.started.Remove(m_Handles[3]);
    video.rewarded.Remove(m_Handles[4]);
    video.closed.Remove(m_Handles[5]);
    video.leftApplication.Remove(m_Handles[6]);
    rewardBasedVideo = nullptr;
}

void RewardedVideoAds::RequestRewardBasedVideo()
{
    if (rewardBasedVideo)
        rewardBasedVideo->Load(m_RewardedVideoUnitId);
}

void RewardedVideoAds::UserOptToWatchAd()
{
    if (rewardBasedVideo && rewardBasedVideo->isLoaded())
        rewardBasedVideo->Show();
}

void RewardedVideoAds::HandleRewardBasedVideoLoaded()
{
    Engine::Log::Debug("HandleRewardBasedVideoLoaded event received");
}

void RewardedVideoAds::HandleRewardBasedVideoFailedToLoad(const std::string& message)
{
    // No retry here: the next request follows the next close.
    Engine::Log::Debug("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
}

void RewardedVideoAds::HandleRewardBasedVideoOpened()
{
    Engine::Log::Debug("HandleRewardBasedVideoOpened event received");
}

void RewardedVideoAds::HandleRewardBasedVideoStarted()
{
    Engine::Log::Debug("HandleRewardBasedVideoStarted event received");
}

void RewardedVideoAds::HandleRewardBasedVideoRewarded(const Engine::App::AdvertReward& reward)
{
    Engine::Log::Debug("HandleRewardBasedVideoRewarded event received for " + AmountText(reward.amount) +
                       " " + reward.type);
    // The amount comes from the advert network: refuse what is not a number, clamp what no int holds.
    if (!std::isfinite(reward.amount))
    {
        Engine::Log::Warning("[adverts] a reward of " + AmountText(reward.amount) + " gears is refused");
        return;
    }
    // Converting a double outside the int range is undefined, so the clamp comes before the cast.
    // An amount of 25.9 pays 25 and 3000000000 pays 2147483647, while -2.5 becomes -2, which
    // AddCurrency refuses.
    constexpr double MAX = std::numeric_limits<int>::max();
    const int gears = static_cast<int>(std::trunc(std::clamp(reward.amount, -MAX, MAX)));
    if (auto* profile = Vostrel::Data::PlayerDataManager::s_Instance())
        profile->AddCurrency(gears);
    else
        Engine::Log::Warning("[adverts] no PlayerDataManager: a reward of " + std::to_string(gears) +
                             " gears is lost");
}

void RewardedVideoAds::HandleRewardBasedVideoClosed()
{
    RequestRewardBasedVideo();
    Engine::Log::Debug("HandleRewardBasedVideoClosed event received");
}

void RewardedVideoAds::HandleRewardBasedVideoLeftApplication()
{
    Engine::Log::Debug("HandleRewardBasedVideoLeftApplication event received");
}
