/*
 * Simulates an advert network without any network traffic. A load or show call takes its scripted
 * answer at once, updates the state that must change immediately and posts a closure to the
 * service's queue; Poll() later runs the closures, which set the remaining state and raise the
 * events. Rewarded video, interstitial and banners share that one queue, so their answers arrive
 * in the order of the calls. Handlers thus do not run inside Load() or Show(), and nothing arrives
 * until Poll() is called.
 */
#include "app/Adverts.h"

#include "core/Log.h"

namespace Engine::App
{
// With the queues empty, later calls get the default answers again.
void AdvertScript::Clear()
{
    m_RewardedLoads.clear();
    m_RewardedShows.clear();
    m_InterstitialLoads.clear();
    m_BannerLoads.clear();
}

void RewardedVideo::Load(const std::string& unitId)
{
    // Taken now and not on delivery, so an answer queued in the script after this call goes to a
    // later load.
    AdvertLoadAnswer answer = m_Service.m_Script.NextRewardedLoad();
    Log::Debug("[ads] loading rewarded video " + unitId);
    m_Service.Post(
        [this, answer]
        {
            if (answer.succeeds)
            {
                // Set before the event, so a `loaded` handler can call Show() straight away. A
                // failed load leaves the flag alone, and a video loaded earlier can still be
                // shown.
                m_Loaded = true;
                loaded.Invoke();
            }
            else
                failedToLoad.Invoke(answer.failureMessage);
        });
}

void RewardedVideo::Show()
{
    if (!m_Loaded)
    {
        Log::Warning("[ads] rewarded video shown before one was loaded; nothing shown");
        return;
    }
    // Cleared at the call, not on delivery: a second Show() before the next Poll() just logs and
    // uses up no scripted answer.
    m_Loaded = false;
    AdvertShowAnswer answer = m_Service.m_Script.NextRewardedShow();
    m_Service.Post(
        [this, answer]
        {
            opening.Invoke();
            started.Invoke();
            if (answer.leftApplication)
                leftApplication.Invoke();
            // The reward comes before `closed`, so a handler of `closed` can already know whether
            // it was earned.
            if (answer.rewarded)
                rewarded.Invoke(answer.reward);
            closed.Invoke();
        });
}

void Interstitial::Load(const std::string& unitId)
{
    AdvertLoadAnswer answer = m_Service.m_Script.NextInterstitialLoad();
    Log::Debug("[ads] loading interstitial " + unitId);
    m_Service.Post(
        [this, answer]
        {
            if (answer.succeeds)
            {
                m_Ready = true;
                loaded.Invoke();
            }
            else
                failedToLoad.Invoke(answer.failureMessage);
        });
}

// Takes nothing from the script: once ready, an interstitial opens and closes in the same
// delivery.
void Interstitial::Show()
{
    if (!m_Ready)
    {
        Log::Warning("[ads] interstitial shown before it was ready; nothing shown");
        return;
    }
    m_Ready = false;
    m_Service.Post(
        [this]
        {
            opened.Invoke();
            closed.Invoke();
        });
}

void Banners::Show(const std::string& name, const std::string& unitId, BannerAnchor anchor)
{
    // For a known name `unitId` is ignored and no load starts. A banner still loading stays
    // invisible for now, but with `hidden` cleared it appears when its answer arrives.
    auto it = m_Banners.find(name);
    if (it != m_Banners.end())
    {
        it->second.hidden = false;
        it->second.state.anchor = anchor;
        it->second.state.visible = it->second.state.loaded;
        return;
    }
    Entry& entry = m_Banners[name];
    entry.state.unitId = unitId;
    entry.state.anchor = anchor;
    // Tells apart banners that reuse a name. Show, Destroy and Show again give generations 1 and
    // 2; the answer for 1 then finds 2 and is dropped.
    entry.generation = ++m_NextGeneration;
    AdvertLoadAnswer answer = m_Service.m_Script.NextBannerLoad();
    Log::Debug("[ads] loading banner '" + name + "' (" + unitId + ")");
    // Captures the name and generation instead of the entry, which may be erased before delivery.
    m_Service.Post(
        [this, name, generation = entry.generation, answer]
        {
            auto found = m_Banners.find(name);
            if (found == m_Banners.end() || found->second.generation != generation)
                return;
            if (!answer.succeeds)
            {
                // Erased before the event, so a handler that shows the same name again starts a
                // new load.
                m_Banners.erase(found);
                failedToLoad.Invoke(name, answer.failureMessage);
                return;
            }
            found->second.state.loaded = true;
            // A banner hidden while loading stays off the screen until it is shown again.
            found->second.state.visible = !found->second.hidden;
            loaded.Invoke(name);
        });
}

// Keeps the entry and its loaded state, so a later Show() needs no new load. Unknown names are
// ignored.
void Banners::Hide(const std::string& name)
{
    if (auto it = m_Banners.find(name); it != m_Banners.end())
    {
        it->second.hidden = true;
        it->second.state.visible = false;
    }
}

// Leaves a pending load answer in the queue; the generation check in Show() discards it on
// delivery.
void Banners::Destroy(const std::string& name)
{
    m_Banners.erase(name);
}
void Banners::DestroyAll()
{
    m_Banners.clear();
}

// Points into the map, so it follows later changes and stays valid until that banner is erased.
const BannerState* Banners::Find(const std::string& name) const
{
    auto it = m_Banners.find(name);
    return it == m_Banners.end() ? nullptr : &it->second.state;
}

// m_Script and m_Pending are declared after these three members and do not exist yet here, so
// their constructors may store the reference but not use the service.
AdvertService::AdvertService() : m_RewardedVideo(*this), m_Interstitial(*this), m_Banners(*this) {}

void AdvertService::Initialize(const std::string& applicationId)
{
    // isInitialized() tests for a non-empty id, so an empty one is replaced to count as
    // initialised.
    m_ApplicationId = applicationId.empty() ? "unset" : applicationId;
    Log::Debug("[ads] simulated advert service initialised for " + m_ApplicationId);
}

void AdvertService::Poll()
{
    std::vector<std::function<void()>> due;
    // Callbacks may post new answers, which would invalidate the loop's iterators if it ran over
    // m_Pending itself.
    due.swap(m_Pending);
    for (auto& answer : due)
    {
        try
        {
            answer();
        }
        catch (const std::exception& e)
        {
            // One failing handler must not swallow the answers behind it.
            Log::Error(std::string("[ads] advert callback failed: ") + e.what());
        }
    }
}

// m_NextGeneration keeps counting, so banners made afterwards do not reuse an earlier number.
void AdvertService::Reset()
{
    m_Pending.clear();
    m_Script.Clear();
    m_ApplicationId.clear();
    m_RewardedVideo.m_Loaded = false;
    m_Interstitial.m_Ready = false;
    m_Banners.m_Banners.clear();
    // These events carry no arguments and share one type; those with arguments are cleared singly
    // below.
    for (auto* e : {&m_RewardedVideo.loaded, &m_RewardedVideo.opening, &m_RewardedVideo.started,
                    &m_RewardedVideo.closed, &m_RewardedVideo.leftApplication, &m_Interstitial.loaded,
                    &m_Interstitial.opened, &m_Interstitial.closed})
        e->RemoveAll();
    m_RewardedVideo.failedToLoad.RemoveAll();
    m_RewardedVideo.rewarded.RemoveAll();
    m_Interstitial.failedToLoad.RemoveAll();
    m_Banners.loaded.RemoveAll();
    m_Banners.failedToLoad.RemoveAll();
}

namespace Adverts
{
AdvertService& Service()
{
    static AdvertService service;
    return service;
}
} // namespace Adverts
} // namespace Engine::App
