#pragma once
// Load for the matchmaker benchmarks: client threads on kept-alive connections, CPU sets that
// keep servers and clients on separate cores, and a redis-server of the benchmark's own.
#include "matchmaking/MatchService.h"

#include <sched.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MatchmakingBench
{
// The cores this process may use, split into the servers' and the clients'.
struct CpuSplit
{
    cpu_set_t servers;
    cpu_set_t clients;
    static CpuSplit Make(int serverCores);
};
void PinCallingThread(const cpu_set_t& cpus);
// Runs start on a thread pinned to cpus: threads it creates inherit the set.
void StartPinned(const cpu_set_t& cpus, const std::function<void()>& start);

struct Request
{
    std::string method = "GET";
    std::string path;
    std::string body;
};

struct LoadFigures
{
    double requestsPerSecond = 0.0;
    std::size_t failures = 0;
};

// threadsPerUrl threads per URL, each on its own connection, for seconds; next(thread, i) is
// the i-th request of a thread. A request fails unless it answers 2xx.
LoadFigures RunLoad(const std::vector<std::string>& urls, int threadsPerUrl, double seconds,
                    const std::function<Request(int thread, std::uint64_t i)>& next, const cpu_set_t* cpus);

// redis-server on a free port, no persistence, ended by its pid.
class RedisProcess
{
public:
    RedisProcess();
    ~RedisProcess();
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;
    int port() const { return m_Port; }
    // CPU time the server has used so far (INFO cpu), to tell when the store is the limit.
    double CpuSeconds() const;

private:
    int m_Pid = -1;
    int m_Port = 0;
};

// Service settings for load: matches that outlive the run, no quotas.
Engine::Matchmaking::MatchServiceSettings UnlimitedServiceSettings();

// The one-minute load average, to print beside figures from a shared machine.
double LoadAverage();
} // namespace MatchmakingBench
