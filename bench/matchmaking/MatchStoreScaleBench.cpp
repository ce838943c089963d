// RedisScaleOut/op:list|create/instances:N: requests per second through N service instances
// sharing one redis-server, 4 client threads per instance; ratio_to_raw is one in-memory
// instance's rate / ours (above 1 is slower), scale_to_one_instance ours / one Redis instance's.
#include "matchmaking/HttpLoad.h"
#include "matchmaking/InMemoryMatchStore.h"
#include "matchmaking/MatchServer.h"
#include "matchmaking/MatchService.h"
#include "matchmaking/RedisMatchStore.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Engine::Matchmaking;
using namespace MatchmakingBench;

constexpr int CLIENT_THREADS_PER_INSTANCE = 4;
// Pages 0 to 165 are requested (1000 / 6 = 166 full pages), so the last four matches, on a short
// page 166, are not.
constexpr int LISTED = 1000;
constexpr int PAGE_SIZE = 6;
constexpr double SECONDS = 0.5;

struct Instance
{
    // The server is built on the service, so service must stay declared before server: members are
    // built in that order and destroyed in reverse.
    explicit Instance(std::unique_ptr<MatchStore> store)
        : service(std::move(store), UnlimitedServiceSettings()), server(service)
    {
        // Bind comes first because port 0 leaves the choice to the system, and the url needs the
        // port it returns.
        int port = server.Bind("127.0.0.1", 0);
        server.Start();
        url = "http://127.0.0.1:" + std::to_string(port);
    }
    MatchService service;
    MatchServer server;
    std::string url;
};

// Instances of one kind of store, the first filled with the listed matches all of them see.
std::vector<std::unique_ptr<Instance>> Instances(int count, const RedisProcess* redis,
                                                 const std::string& prefix)
{
    std::vector<std::unique_ptr<Instance>> instances;
    for (int i = 0; i < count; ++i)
    {
        std::unique_ptr<MatchStore> store;
        if (redis)
            store = std::make_unique<RedisMatchStore>(RedisAddress{"127.0.0.1", redis->port(), 0}, prefix);
        else
            store = std::make_unique<InMemoryMatchStore>();
        instances.push_back(std::make_unique<Instance>(std::move(store)));
    }
    // Filling goes through the first instance only. Redis instances share the matches through the
    // common prefix, but in-memory stores share nothing, so a null redis suits a count of 1.
    for (int i = 0; i < LISTED; ++i)
        instances[0]->service.Create({"|FFA| host " + std::to_string(i), 4, true, 7000}, "127.0.0.1");
    return instances;
}

// Requests per second, and the share of one core the store used meanwhile.
double Rate(const std::vector<std::unique_ptr<Instance>>& instances, bool create,
            const RedisProcess* redis = nullptr, double* storeBusy = nullptr)
{
    std::vector<std::string> urls;
    for (const auto& instance : instances)
        urls.push_back(instance->url);
    const std::string body = R"({"name":"|FFA| bench","size":4,"listed":false,"port":7000})";
    auto request = [&](int thread, std::uint64_t i)
    {
        if (create)
            return Request{"POST", "/v1/matches", body};
        // Threads start 7 pages apart and step one page per request: thread 3 begins at page 21
        // and wraps to page 0 at i = 145.
        int page = static_cast<int>((static_cast<std::uint64_t>(thread) * 7 + i) % (LISTED / PAGE_SIZE));
        return Request{
            "GET", "/v1/matches?page=" + std::to_string(page) + "&size=" + std::to_string(PAGE_SIZE), {}};
    };
    double cpuBefore = redis ? redis->CpuSeconds() : 0.0;
    LoadFigures figures = RunLoad(urls, CLIENT_THREADS_PER_INSTANCE, SECONDS, request, nullptr);
    // CpuSeconds is a running total, so the difference is this run's use: 0.25 CPU seconds over
    // 0.5 s gives 0.5 of a core.
    if (redis && storeBusy)
        *storeBusy = (redis->CpuSeconds() - cpuBefore) / SECONDS;
    // A single failed request turns the whole rate into 0.0, which the caller takes as failure.
    return figures.failures == 0 ? figures.requestsPerSecond : 0.0;
}

void BM_RedisScaleOut(benchmark::State& state)
{
    const bool create = state.range(0) != 0;
    const int count = static_cast<int>(state.range(1));
    RedisProcess redis;
    double memory = 0.0;
    double one = 0.0;
    double ours = 0.0;
    double busy = 0.0;
    for (auto _ : state)
    {
        // The temporary instances live until the end of the statement, so each set is gone before
        // the next one is built.
        memory = Rate(Instances(1, nullptr, {}), create);
        // The separate prefixes keep the matches created here out of the "many:" instances' store.
        one = Rate(Instances(1, &redis, "one:"), create, &redis, &busy);
        // With several instances, busy is overwritten and describes the larger run; with one, the
        // scale is exactly 1.
        if (count > 1)
            ours = Rate(Instances(count, &redis, "many:"), create, &redis, &busy);
        else
            ours = one;
    }
    // This also keeps zeros out of the divisions below.
    if (memory == 0.0 || one == 0.0 || ours == 0.0)
        return state.SkipWithError("some requests failed");
    state.counters["requests_per_s"] = ours;
    state.counters["memory_one_instance_per_s"] = memory;
    state.counters["ratio_to_raw"] = memory / ours;
    state.counters["scale_to_one_instance"] = ours / one;
    state.counters["store_core_share"] = busy;
    state.counters["load_average"] = LoadAverage();
}
// One iteration only: another would refill the same prefixes on the same redis-server and measure
// a fuller store.
BENCHMARK(BM_RedisScaleOut)
    ->Name("RedisScaleOut")
    ->ArgNames({"create", "instances"})
    ->ArgsProduct({{0, 1}, {1, 2, 4}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
