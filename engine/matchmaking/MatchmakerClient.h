#pragma once
// Talks to the matchmaking service without blocking the frame: requests run on a worker
// thread and each answer's callback runs on the thread that calls Poll().
#include "matchmaking/MatchInfo.h"
#include "matchmaking/MatchInfoSnapshot.h"
#include "matchmaking/SeatInfo.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Engine::Matchmaking
{
// What the worker thread got back for one request.
struct HttpAnswer
{
    bool reached = false;
    int status = 0;
    std::string body;
    std::string failure;
};

struct MatchmakerClientSettings
{
    double connectTimeoutSeconds = 3.0;
    double readTimeoutSeconds = 5.0;
};

class MatchmakerClient
{
public:
    // extendedInfo is empty on success and says what went wrong otherwise.
    using BasicCallback = std::function<void(bool success, const std::string& extendedInfo)>;
    using MatchInfoCallback =
        std::function<void(bool success, const std::string& extendedInfo, const MatchInfo& info)>;
    using MatchListCallback = std::function<void(bool success, const std::string& extendedInfo,
                                                 const std::vector<MatchInfoSnapshot>& matches)>;
    using SeatListCallback = std::function<void(bool success, const std::string& extendedInfo,
                                                const std::vector<SeatInfo>& seats)>;

    // baseUrl: "http://host:port" with an optional path prefix; throws ArgumentError when unusable.
    explicit MatchmakerClient(std::string baseUrl, MatchmakerClientSettings settings = {});
    ~MatchmakerClient();
    MatchmakerClient(const MatchmakerClient&) = delete;
    MatchmakerClient& operator=(const MatchmakerClient&) = delete;

    // port: the host's game port; the service records the address it sees the request come from.
    void CreateMatch(const std::string& name, int size, bool listed, int port, MatchInfoCallback callback);
    // page counts from 0.
    void ListMatches(int page, int pageSize, MatchListCallback callback);
    void JoinMatch(NetworkId networkId, MatchInfoCallback callback);
    void SetMatchListed(NetworkId networkId, const std::string& hostToken, bool listed,
                        BasicCallback callback);
    void DestroyMatch(NetworkId networkId, const std::string& hostToken, BasicCallback callback);
    // token: the host's token, or the node's own (a guest's MatchInfo::accessToken).
    void DropNode(NetworkId networkId, NodeId nodeId, const std::string& token, BasicCallback callback);
    void RefreshMatch(NetworkId networkId, const std::string& hostToken, BasicCallback callback);
    // The hosted match's nodes, its own first, with how long ago each joined: a host drops
    // (DropNode with its token) a guest that has not arrived within Limits::SEAT_ARRIVAL_SECONDS.
    void ListSeats(NetworkId networkId, const std::string& hostToken, SeatListCallback callback);

    // Keeps a hosted match alive: Poll(now) sends a refresh every intervalSeconds.
    void StartRefreshing(NetworkId networkId, const std::string& hostToken, double intervalSeconds);
    void StopRefreshing();
    bool isRefreshing() const { return m_Refresh.active; }

    // Delivers every answer that has arrived and sends a refresh when one is due.
    // A callback may destroy the client; the answers after it are then dropped.
    void Poll(double nowSeconds);
    // Same, timing refreshes by the steady clock.
    void Poll();

    // Requests whose callbacks have not run yet.
    std::size_t pendingRequests() const { return m_Pending.load(); }
    // Answers that have arrived and wait for the next Poll().
    std::size_t readyAnswers() const;
    const std::string& baseUrl() const { return m_BaseUrl; }

private:
    struct Job
    {
        std::string method;
        std::string path;
        std::string body;
        // Runs on the worker: turns the answer into the closure Poll() will run.
        std::function<std::function<void()>(const HttpAnswer&)> finish;
    };
    struct Http;

    void Submit(Job job);
    void Send(const std::string& method, const std::string& path, std::string body, BasicCallback callback);
    void WorkerLoop();
    // Runs the answers that have arrived; false when one of them destroyed the client.
    bool DeliverAnswers();
    void RefreshWhenDue(double nowSeconds);
    HttpAnswer Perform(const Job& job);

    std::string m_BaseUrl;
    std::string m_PathPrefix;
    std::unique_ptr<Http> m_Http;

    std::mutex m_JobsMutex;
    std::condition_variable m_JobsReady;
    std::deque<Job> m_Jobs;
    bool m_Stopping = false;

    mutable std::mutex m_AnswersMutex;
    std::deque<std::function<void()>> m_Answers;
    // Whether m_Answers holds any: a frame's poll with nothing to deliver takes no lock.
    std::atomic<bool> m_HasAnswers{false};
    std::atomic<std::size_t> m_Pending{0};

    struct RefreshState
    {
        bool active = false;
        NetworkId networkId = 0;
        std::string hostToken;
        double interval = 0.0;
        double nextTime = -1.0;
        bool inFlight = false;
        unsigned generation = 0;
    } m_Refresh;
    double m_SteadyStart;
    // Cleared by the destructor, so Poll() notices a callback that destroyed the client.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);

    std::thread m_Worker;
};
} // namespace Engine::Matchmaking
