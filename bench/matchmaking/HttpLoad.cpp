/*
 * Drives HTTP load at match services and supplies what such a run needs: a split of the cores
 * between servers and clients, a private Redis server and readings of CPU use. Cores are divided
 * first, servers are started from a pinned thread, and client threads then send requests until a
 * shared flag stops them. Redis lives as long as the object that forked it, and its CPU time can
 * be read while it runs.
 */
#include "matchmaking/HttpLoad.h"

#include "matchmaking/RedisMatchStore.h"

#include <hiredis/hiredis.h>

#include <httplib.h>
#include <pthread.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <stdexcept>
#include <thread>

namespace MatchmakingBench
{
// With CPUs 0 to 7 allowed and serverCores 2, CPUs 7 and 6 serve and 0 to 5 go to the clients.
// With only 2 allowed, none is set aside and both sides get the same set.
CpuSplit CpuSplit::Make(int serverCores)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    // Starts from the CPUs this process may use, which can be fewer than the machine has.
    sched_getaffinity(0, sizeof all, &all);
    CpuSplit split;
    CPU_ZERO(&split.servers);
    CPU_ZERO(&split.clients);
    int taken = 0;
    // The last cores serve; with too few cores everybody shares.
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
    {
        if (!CPU_ISSET(cpu, &all))
            continue;
        if (taken < serverCores && CPU_COUNT(&all) > serverCores)
        {
            CPU_SET(cpu, &split.servers);
            ++taken;
        }
        else
        {
            CPU_SET(cpu, &split.clients);
        }
    }
    if (taken == 0)
        split.servers = split.clients;
    return split;
}

void PinCallingThread(const cpu_set_t& cpus)
{
    pthread_setaffinity_np(pthread_self(), sizeof cpus, &cpus);
}

// New threads and child processes inherit the affinity of the thread that creates them, so
// whatever start launches stays on cpus while the caller keeps its own. An exception leaving start
// would end the process.
void StartPinned(const cpu_set_t& cpus, const std::function<void()>& start)
{
    std::thread starter(
        [&]
        {
            PinCallingThread(cpus);
            start();
        });
    starter.join();
}

// Threads are dealt over the URLs in turn: with 2 URLs and 3 threads each, threads 0, 2 and 4 use
// the first. next is called from all threads at once, with i counting from 0 in each, so it must
// be thread-safe.
LoadFigures RunLoad(const std::vector<std::string>& urls, int threadsPerUrl, double seconds,
                    const std::function<Request(int thread, std::uint64_t i)>& next, const cpu_set_t* cpus)
{
    std::promise<void> start;
    std::shared_future<void> go = start.get_future().share();
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::size_t> failures{0};
    std::vector<std::thread> threads;
    int count = static_cast<int>(urls.size()) * threadsPerUrl;
    for (int t = 0; t < count; ++t)
        threads.emplace_back(
            [&, t]
            {
                if (cpus)
                    PinCallingThread(*cpus);
                httplib::Client client(urls[static_cast<std::size_t>(t) % urls.size()]);
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                // Opens the connection ahead of the clock; this request is not counted.
                client.Get("/v1/health");
                go.wait();
                std::uint64_t mine = 0;
                for (std::uint64_t i = 0; !stop; ++i)
                {
                    Request request = next(t, i);
                    httplib::Result res =
                        request.method == "GET"
                            ? client.Get(request.path.c_str())
                            : client.Post(request.path.c_str(), request.body, "application/json");
                    if (!res || res->status < 200 || res->status >= 300)
                        ++failures;
                    ++mine;
                }
                // Added once at the end, so the threads do not contend for a shared counter on
                // each request.
                done += mine;
            });
    // Every connection is open before the clock starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto started = std::chrono::steady_clock::now();
    start.set_value();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    // Taken after the joins, so requests still under way at the stop count in both figures: 4100
    // requests in 2.05 s give 2000 per second.
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return {static_cast<double>(done.load()) / elapsed, failures.load()};
}

namespace
{
// Binding to port 0 lets the kernel choose; getsockname reads the choice back, and closing the
// socket frees it for the server.
int FreePort()
{
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    close(sock);
    return ntohs(address.sin_port);
}
} // namespace

RedisProcess::RedisProcess() : m_Port(FreePort())
{
    m_Pid = fork();
    if (m_Pid == 0)
    {
        std::string port = std::to_string(m_Port);
        execl("/usr/bin/redis-server", "redis-server", "--port", port.c_str(), "--bind", "127.0.0.1",
              "--save", "", "--appendonly", "no", "--loglevel", "warning", static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers and buffered output the child
        // copied from its parent.
        _exit(127);
    }
    Engine::Matchmaking::RedisMatchStore probe({"127.0.0.1", m_Port, 0});
    // Up to 500 tries with 10 ms between them allow about 5 seconds for the server to answer.
    for (int attempt = 0; attempt < 500; ++attempt)
    {
        try
        {
            probe.Ping();
            return;
        }
        catch (const Engine::Matchmaking::StoreUnavailableError&)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    throw std::runtime_error("redis-server (/usr/bin/redis-server) did not start; run scripts/bootstrap");
}

RedisProcess::~RedisProcess()
{
    // The check matters because kill with -1, the result of a failed fork, would signal every
    // process it may reach. waitpid then collects the child so no zombie remains.
    if (m_Pid > 0)
    {
        kill(m_Pid, SIGTERM);
        waitpid(m_Pid, nullptr, 0);
    }
}

Engine::Matchmaking::MatchServiceSettings UnlimitedServiceSettings()
{
    Engine::Matchmaking::MatchServiceSettings settings;
    settings.expirySeconds = 3600.0;
    settings.quotas = {0, 60.0, 0};
    return settings;
}

// The figure is a running total since the server started, so the cost of a run is the difference
// of two readings.
double RedisProcess::CpuSeconds() const
{
    Engine::Matchmaking::RedisConnectionPool pool({"127.0.0.1", m_Port, 0});
    Engine::Matchmaking::RedisReply reply = pool.Command({"INFO", "cpu"});
    std::string text = reply->str ? std::string(reply->str, reply->len) : std::string();
    double total = 0.0;
    // The colon keeps longer names such as used_cpu_sys_children from matching. Values of 1.5 and
    // 2.25 add up to 3.75, and a missing key adds nothing.
    for (const char* key : {"used_cpu_sys:", "used_cpu_user:"})
    {
        std::size_t at = text.find(key);
        if (at != std::string::npos)
            total += std::atof(text.c_str() + at + std::strlen(key));
    }
    return total;
}

// Reads the first figure, the one-minute average; a file that cannot be read gives 0.
double LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    double load = 0.0;
    file >> load;
    return load;
}
} // namespace MatchmakingBench
