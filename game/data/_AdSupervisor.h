#pragma once
// Banner adverts at the end of single-player games, and an interstitial for controls to show.
// Reached through Instance(), which is null until a supervisor has started in this run:
// callers skip their banner then. A copy from a reloaded scene removes itself.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"

#include <string>

class _AdSupervisor : public Engine::Behaviour
{
public:
    static inline const std::string BANNER_NAME = "defaultBanner";

    std::string m_ApplicationId = "vostrel-adverts";
    std::string m_BannerUnitId = "vostrel-banner";
    std::string m_InterstitialUnitId = "vostrel-interstitial";

    static _AdSupervisor* Instance() { return s_Instance.Get(); }

    void ShowBannerRelative();
    void ShowBannerRelativeTop();
    void RemoveBanner();
    void ShowInterstitial();

    static void Reflect(Engine::Fields<_AdSupervisor>& f)
    {
        f.Field("m_ApplicationId", &_AdSupervisor::m_ApplicationId)
            .Field("m_BannerUnitId", &_AdSupervisor::m_BannerUnitId)
            .Field("m_InterstitialUnitId", &_AdSupervisor::m_InterstitialUnitId);
    }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static inline Engine::Ref<_AdSupervisor> s_Instance;
};
