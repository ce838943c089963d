#pragma once
// Rewarded videos on the advert service: one is always requested ahead, and what the network
// grants for watching is paid as gears.
#include "app/Adverts.h"
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"

#include <string>

class RewardedVideoAds : public Engine::Behaviour
{
public:
    std::string m_ApplicationId = "vostrel-adverts";
    std::string m_RewardedVideoUnitId = "vostrel-rewarded-video";

    // The service's rewarded-video object, once started.
    Engine::App::RewardedVideo* rewardBasedVideo = nullptr;

    // For a button: plays the loaded video, if there is one.
    void UserOptToWatchAd();
    void RequestRewardBasedVideo();

    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoRewarded(const Engine::App::AdvertReward& reward);
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoLeftApplication();

    static void Reflect(Engine::Fields<RewardedVideoAds>& f)
    {
        f.Field("m_ApplicationId", &RewardedVideoAds::m_ApplicationId)
            .Field("m_RewardedVideoUnitId", &RewardedVideoAds::m_RewardedVideoUnitId);
    }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // The first copy of the run; a copy from a reloaded scene removes itself, so no reward is paid twice.
    static inline Engine::Ref<RewardedVideoAds> s_Instance;
    Engine::EventHandle m_Handles[7] = {};
};
