#pragma once
// A real matchmaking service on 127.0.0.1 (free port, injected clock) and helpers that
// wait for a client's answers with a bounded deadline.
#include "matchmaking/InMemoryMatchStore.h"
#include "matchmaking/MatchServer.h"
#include "matchmaking/MatchService.h"
#include "matchmaking/MatchmakerClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace MatchmakingTest
{
using namespace Engine::Matchmaking;

// Time the test moves by hand; the service reads it from its request threads.
class ManualClock
{
public:
    ServiceClock AsServiceClock()
    {
        auto now = m_Now;
        return [now] { return now->load(); };
    }
    void Advance(double seconds) { m_Now->store(m_Now->load() + seconds); }

private:
    std::shared_ptr<std::atomic<double>> m_Now = std::make_shared<std::atomic<double>>(1000.0);
};

inline constexpr double EXPIRY_SECONDS = 30.0;

class ServiceFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Clients live until TearDown, which closes them before the server so it stops at once.
    MatchmakerClient& NewClient()
    {
        return *clients.emplace_back(std::make_unique<MatchmakerClient>(baseUrl));
    }

    ManualClock clock;
    std::unique_ptr<MatchService> service;
    std::unique_ptr<MatchServer> server;
    std::string baseUrl;
    std::vector<std::unique_ptr<MatchmakerClient>> clients;
};

struct InfoAnswer
{
    bool delivered = false;
    bool success = false;
    std::string text;
    MatchInfo info;
};

struct ListAnswer
{
    bool delivered = false;
    bool success = false;
    std::string text;
    std::vector<MatchInfoSnapshot> matches;
};

struct BasicAnswer
{
    bool delivered = false;
    bool success = false;
    std::string text;
};

// Polls until done() holds or five seconds pass; false on timeout.
bool PollUntil(MatchmakerClient& client, const std::function<bool()>& done, double nowSeconds = 0.0);

InfoAnswer Create(MatchmakerClient& client, const std::string& name, int size = 4, bool listed = true,
                  int port = 7777);
InfoAnswer Join(MatchmakerClient& client, NetworkId id);
ListAnswer List(MatchmakerClient& client, int page, int pageSize);
// Runs one request that answers a BasicCallback, e.g. [&](auto cb) { client.DestroyMatch(id, token, cb); }.
BasicAnswer Basic(MatchmakerClient& client,
                  const std::function<void(MatchmakerClient::BasicCallback)>& issue);

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort();

// A child process with its stdout and stderr on one pipe.
class ChildProcess
{
public:
    explicit ChildProcess(std::vector<std::string> args);
    ~ChildProcess();
    // Reads until a whole line arrives; empty on end of output or after timeoutSeconds.
    std::string ReadLine(double timeoutSeconds = 5.0);
    // Reads everything until the child closes its output.
    std::string ReadAll(double timeoutSeconds = 5.0);
    // Exit status (kept once known), or -1 when it had not exited within the timeout.
    int Wait(double timeoutSeconds = 5.0);
    void Signal(int signal);

private:
    int m_Pid = -1;
    int m_Output = -1;
    std::string m_Buffer;
    bool m_Reaped = false;
    int m_ExitStatus = -1;
};
} // namespace MatchmakingTest
