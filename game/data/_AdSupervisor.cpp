/*
 * Keeps one advert supervisor alive across scenes and passes banner and interstitial requests to
 * the shared advert service. Start claims the static instance, initialises the service if needed
 * and loads the interstitial, so that it can be ready by the time a control asks for it.
 */
#include "data/_AdSupervisor.h"

#include "app/Adverts.h"
#include "core/Log.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "ui/UIEvent.h"

ENGINE_REGISTER_COMPONENT(_AdSupervisor, "_AdSupervisor");
ENGINE_REGISTER_UI_METHOD(_AdSupervisor, RemoveBanner);
ENGINE_REGISTER_UI_METHOD(_AdSupervisor, ShowInterstitial);

using Engine::App::Adverts::Service;

void _AdSupervisor::Awake()
{
    if (s_Instance && s_Instance.Get() != this)
        world().Destroy(gameObject());
}

void _AdSupervisor::Start()
{
    // Checked again because two supervisors can both pass Awake before either one's Start has
    // claimed the instance.
    if (s_Instance && s_Instance.Get() != this)
    {
        world().Destroy(gameObject());
        return;
    }
    s_Instance = this;
    Engine::DontDestroyOnLoad(gameObject());
    if (!Service().isInitialized())
        Service().Initialize(m_ApplicationId);
    Service().interstitial().Load(m_InterstitialUnitId);
    Engine::Log::Debug("[adverts] banner and interstitial adverts initialised");
}

void _AdSupervisor::OnDestroy()
{
    // A duplicate being destroyed must not clear the reference to the surviving supervisor.
    if (s_Instance.Get() == this)
        s_Instance.Reset();
}

void _AdSupervisor::ShowBannerRelative()
{
    // Both banner positions use the same name and unit; only the anchor differs.
    Service().banners().Show(BANNER_NAME, m_BannerUnitId, Engine::App::BannerAnchor::Bottom);
    Engine::Log::Debug("[adverts] banner shown at the bottom");
}

void _AdSupervisor::ShowBannerRelativeTop()
{
    Service().banners().Show(BANNER_NAME, m_BannerUnitId, Engine::App::BannerAnchor::Top);
    Engine::Log::Debug("[adverts] banner shown at the top");
}

void _AdSupervisor::RemoveBanner()
{
    Service().banners().DestroyAll();
    Engine::Log::Debug("[adverts] banners removed");
}

void _AdSupervisor::ShowInterstitial()
{
    // If the interstitial has not loaded yet, the request shows nothing and is not queued.
    if (Service().interstitial().isReady())
        Service().interstitial().Show();
    Engine::Log::Debug("[adverts] interstitial requested");
}
