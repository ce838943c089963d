#pragma once
// A simulated advertising service: rewarded videos, named banners and interstitials.
// Every answer (loaded, failed, opened, rewarded, closed, ...) is queued and delivered on
// the main thread by Poll(), which the frame loop calls first thing each frame. What
// each call answers comes from a script that tests fill; without one every load succeeds.
#include "core/Event.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Engine::App
{
enum class BannerAnchor
{
    Top,
    Bottom,
};

struct AdvertReward
{
    double amount = 0.0;
    std::string type;
};

struct AdvertLoadAnswer
{
    bool succeeds = true;
    std::string failureMessage;

    static AdvertLoadAnswer Success() { return {}; }
    static AdvertLoadAnswer Failure(std::string message) { return {false, std::move(message)}; }
};

// How a shown rewarded video plays out: opening, started, [left application], [rewarded], closed.
struct AdvertShowAnswer
{
    bool rewarded = true;
    AdvertReward reward{10.0, "reward"};
    bool leftApplication = false;
};

// Answers queued per call, taken in order; an empty queue gives the default answer.
class AdvertScript
{
public:
    void QueueRewardedLoad(AdvertLoadAnswer answer) { m_RewardedLoads.push_back(std::move(answer)); }
    void QueueRewardedShow(AdvertShowAnswer answer) { m_RewardedShows.push_back(std::move(answer)); }
    void QueueInterstitialLoad(AdvertLoadAnswer answer) { m_InterstitialLoads.push_back(std::move(answer)); }
    void QueueBannerLoad(AdvertLoadAnswer answer) { m_BannerLoads.push_back(std::move(answer)); }
    void Clear();

    AdvertLoadAnswer NextRewardedLoad() { return Next(m_RewardedLoads); }
    AdvertShowAnswer NextRewardedShow() { return Next(m_RewardedShows); }
    AdvertLoadAnswer NextInterstitialLoad() { return Next(m_InterstitialLoads); }
    AdvertLoadAnswer NextBannerLoad() { return Next(m_BannerLoads); }

private:
    template <typename T> static T Next(std::deque<T>& queue)
    {
        if (queue.empty())
            return T{};
        T answer = std::move(queue.front());
        queue.pop_front();
        return answer;
    }

    std::deque<AdvertLoadAnswer> m_RewardedLoads;
    std::deque<AdvertShowAnswer> m_RewardedShows;
    std::deque<AdvertLoadAnswer> m_InterstitialLoads;
    std::deque<AdvertLoadAnswer> m_BannerLoads;
};

class AdvertService;

class RewardedVideo
{
public:
    explicit RewardedVideo(AdvertService& service) : m_Service(service) {}

    Event<> loaded;
    Event<const std::string&> failedToLoad; // the network's message
    Event<> opening;
    Event<> started;
    Event<const AdvertReward&> rewarded;
    Event<> closed;
    Event<> leftApplication;

    void Load(const std::string& unitId);
    bool isLoaded() const { return m_Loaded; }
    // Plays the loaded video; without one it only logs. A video plays once.
    void Show();

private:
    friend class AdvertService;
    AdvertService& m_Service;
    bool m_Loaded = false;
};

class Interstitial
{
public:
    explicit Interstitial(AdvertService& service) : m_Service(service) {}

    Event<> loaded;
    Event<const std::string&> failedToLoad;
    Event<> opened;
    Event<> closed;

    void Load(const std::string& unitId);
    bool isReady() const { return m_Ready; }
    void Show();

private:
    friend class AdvertService;
    AdvertService& m_Service;
    bool m_Ready = false;
};

struct BannerState
{
    std::string unitId;
    BannerAnchor anchor = BannerAnchor::Bottom;
    bool loaded = false;
    bool visible = false; // on screen: loaded and not hidden
};

class Banners
{
public:
    explicit Banners(AdvertService& service) : m_Service(service) {}

    Event<const std::string&> loaded;                           // banner name
    Event<const std::string&, const std::string&> failedToLoad; // banner name, message

    // Creates and loads the named banner, or shows an existing one again at `anchor`.
    void Show(const std::string& name, const std::string& unitId, BannerAnchor anchor);
    void Hide(const std::string& name);
    void Destroy(const std::string& name);
    void DestroyAll();
    // Null when no banner has that name.
    const BannerState* Find(const std::string& name) const;
    size_t count() const { return m_Banners.size(); }

private:
    friend class AdvertService;
    struct Entry
    {
        BannerState state;
        bool hidden = false;
        uint64_t generation = 0; // answers for a destroyed banner are dropped
    };
    AdvertService& m_Service;
    std::map<std::string, Entry> m_Banners;
    uint64_t m_NextGeneration = 0;
};

class AdvertService
{
public:
    AdvertService();
    AdvertService(const AdvertService&) = delete;
    AdvertService& operator=(const AdvertService&) = delete;

    void Initialize(const std::string& applicationId);
    bool isInitialized() const { return !m_ApplicationId.empty(); }

    RewardedVideo& rewardedVideo() { return m_RewardedVideo; }
    Interstitial& interstitial() { return m_Interstitial; }
    Banners& banners() { return m_Banners; }
    AdvertScript& script() { return m_Script; }

    // Delivers, in order, every answer queued before the call; answers caused by these
    // callbacks (a new load after a close) wait for the next Poll.
    void Poll();
    size_t pendingCount() const { return m_Pending.size(); }
    // Drops pending answers, script, state and every handler.
    void Reset();

private:
    friend class RewardedVideo;
    friend class Interstitial;
    friend class Banners;
    void Post(std::function<void()> answer) { m_Pending.push_back(std::move(answer)); }

    std::string m_ApplicationId;
    RewardedVideo m_RewardedVideo;
    Interstitial m_Interstitial;
    Banners m_Banners;
    AdvertScript m_Script;
    std::vector<std::function<void()>> m_Pending;
};

// The process-wide advert service.
namespace Adverts
{
AdvertService& Service();
inline void Poll()
{
    Service().Poll();
}
} // namespace Adverts
} // namespace Engine::App
