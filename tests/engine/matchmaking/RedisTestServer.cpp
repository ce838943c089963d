/*
 * Runs a redis-server child in its own temporary folder and returns from Start only once a Ping
 * succeeds. The port and folder are chosen once in the constructor, so Kill followed by Restart
 * brings the server back at the same URL with the same files. The destructor ends the process and
 * then deletes the folder.
 */
#include "RedisTestServer.h"

#include "core/Log.h"
#include "matchmaking/RedisMatchStore.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <unistd.h>

namespace MatchmakingTest
{
namespace
{
constexpr const char* REDIS_SERVER = "/usr/bin/redis-server";
}

RedisTestServer::RedisTestServer(bool persistent) : m_Persistent(persistent)
{
    if (access(REDIS_SERVER, X_OK) != 0)
        throw std::runtime_error(std::string(REDIS_SERVER) +
                                 " is missing: run scripts/bootstrap to install redis-server");
    std::string pattern = (std::filesystem::temp_directory_path() / "vostrel-redis-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real folder name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a folder for redis-server under " + pattern);
    m_Folder = pattern;
    m_Port = ClosedPort();
    Start();
}

RedisTestServer::~RedisTestServer()
{
    // The server must be gone before its folder is removed, or it could still write there.
    m_Process.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_Folder, ignored);
}

void RedisTestServer::Start()
{
    // Without daemonizing, the server stays the direct child, so signals and output reach it
    // through ChildProcess. The empty save setting turns snapshots off.
    std::vector<std::string> args{
        REDIS_SERVER, "--port", std::to_string(m_Port), "--bind", "127.0.0.1",  "--dir",  m_Folder,
        "--save",     "",       "--daemonize",          "no",     "--loglevel", "warning"};
    if (m_Persistent)
        args.insert(args.end(), {"--appendonly", "yes", "--appendfsync", "always"});
    else
        args.insert(args.end(), {"--appendonly", "no"});
    m_Process = std::make_unique<ChildProcess>(args);

    // The probe's 'unavailable' warnings while the server starts are expected.
    Engine::LogCapture quiet;
    Engine::Matchmaking::RedisMatchStore probe(address());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;)
    {
        try
        {
            probe.Ping();
            return;
        }
        catch (const Engine::Matchmaking::StoreUnavailableError& error)
        {
            // A refused ping is retried every 10 ms; past the deadline the error includes what the
            // server printed.
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error(std::string("redis-server did not answer within 5 s: ") +
                                         error.what() + "\n" + m_Process->ReadAll(0.2));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

void RedisTestServer::Kill()
{
    m_Process->Signal(SIGKILL);
    // Waiting reaps the process, so the port is no longer held when Restart needs it.
    m_Process->Wait();
}

void RedisTestServer::Restart()
{
    m_Process.reset();
    Start();
}
} // namespace MatchmakingTest
