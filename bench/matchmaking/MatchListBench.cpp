// Match list requests per second against a service holding 1,000 listed matches. The service's
// threads are pinned to one core; the clients run on the others, so requests/s is what one core
// of the service answers.
#include "matchmaking/InMemoryMatchStore.h"
#include "matchmaking/MatchServer.h"
#include "matchmaking/MatchService.h"
#include "matchmaking/MatchmakerClient.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <pthread.h>
#include <sched.h>

#include <memory>
#include <string>
#include <thread>

namespace
{
using namespace Engine::Matchmaking;

constexpr int MATCHES = 1000;
constexpr int PAGE_SIZE = 6;

cpu_set_t AllowedCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    return set;
}

int LastCpu(const cpu_set_t& set)
{
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
        if (CPU_ISSET(cpu, &set))
            return cpu;
    return 0;
}

// One service for every benchmark, filled once, serving from one core.
struct Service
{
    Service()
        : service(std::make_unique<InMemoryMatchStore>(), MatchServiceSettings{3600.0, SteadyServiceClock()}),
          server(service)
    {
        for (int i = 0; i < MATCHES; ++i)
            service.Create({"|FFA| host " + std::to_string(i), 4, true, 7000 + i % 1000}, "127.0.0.1");
        port = server.Bind("127.0.0.1", 0);
        serviceCpu = LastCpu(AllowedCpus());
        // Threads inherit their creator's affinity: the server's accept thread and its request
        // threads all start from this one.
        std::thread starter(
            [this]
            {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(serviceCpu, &one);
                pthread_setaffinity_np(pthread_self(), sizeof one, &one);
                server.Start();
            });
        starter.join();
        url = "http://127.0.0.1:" + std::to_string(port);
    }
    MatchService service;
    MatchServer server;
    int port = 0;
    int serviceCpu = 0;
    std::string url;
};

Service& Shared()
{
    static Service s_Service;
    return s_Service;
}

// Keeps the calling benchmark thread off the service's core, when there is another one.
void AvoidServiceCpu(const Service& service)
{
    cpu_set_t set = AllowedCpus();
    if (CPU_COUNT(&set) > 1)
        CPU_CLR(service.serviceCpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

void BM_ListOverHttp(benchmark::State& state)
{
    Service& service = Shared();
    AvoidServiceCpu(service);
    httplib::Client client(service.url);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    // Argument 0: page 0; otherwise pages near the end of the list, which the store walks to.
    int first = state.range(0) == 0 ? 0 : MATCHES / PAGE_SIZE - 10;
    int step = state.thread_index();
    for (auto _ : state)
    {
        std::string path =
            "/v1/matches?page=" + std::to_string(first + step++ % 10) + "&size=" + std::to_string(PAGE_SIZE);
        auto res = client.Get(path);
        if (!res || res->status != 200)
        {
            state.SkipWithError("list request failed");
            break;
        }
        benchmark::DoNotOptimize(res->body.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListOverHttp)->ArgName("deep")->Arg(0)->Arg(1)->ThreadRange(1, 8)->UseRealTime();

// Through the engine's client: request on its worker thread, answer delivered by Poll.
void BM_ListThroughClient(benchmark::State& state)
{
    Service& service = Shared();
    AvoidServiceCpu(service);
    MatchmakerClient client(service.url);
    int step = 0;
    for (auto _ : state)
    {
        bool done = false;
        bool ok = false;
        client.ListMatches(
            step++ % 10, PAGE_SIZE,
            [&](bool success, const std::string&, const std::vector<MatchInfoSnapshot>& matches)
            {
                done = true;
                ok = success && matches.size() == PAGE_SIZE;
            });
        while (!done)
            client.Poll(0.0);
        if (!ok)
        {
            state.SkipWithError("list request failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListThroughClient)->UseRealTime();

// The service's own work for one page, without HTTP.
void BM_ListInService(benchmark::State& state)
{
    Service& service = Shared();
    int first = state.range(0) == 0 ? 0 : MATCHES / PAGE_SIZE - 10;
    int step = 0;
    for (auto _ : state)
    {
        auto page = service.service.List(first + step++ % 10, PAGE_SIZE);
        benchmark::DoNotOptimize(page.value->data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListInService)->ArgName("deep")->Arg(0)->Arg(1);
} // namespace

BENCHMARK_MAIN();
