#pragma once
// A real redis-server on a free 127.0.0.1 port, started by the test and stopped by its pid.
#include "MatchmakingTestSupport.h"

#include "matchmaking/RedisAddress.h"

#include <memory>
#include <string>

namespace MatchmakingTest
{
class RedisTestServer
{
public:
    // persistent: an append-only file synced on every write, so a killed server keeps its data.
    explicit RedisTestServer(bool persistent = false);
    ~RedisTestServer();
    RedisTestServer(const RedisTestServer&) = delete;
    RedisTestServer& operator=(const RedisTestServer&) = delete;

    // kill -9, as a crash would.
    void Kill();
    // Starts again on the same port and data folder; waits until it answers.
    void Restart();

    RedisAddress address() const { return {"127.0.0.1", m_Port, 0}; }
    std::string url() const { return address().Url(); }
    int port() const { return m_Port; }

private:
    void Start();

    bool m_Persistent;
    int m_Port = 0;
    std::string m_Folder;
    std::unique_ptr<ChildProcess> m_Process;
};
} // namespace MatchmakingTest
