// ListPage/listed:N/deep:0|1: match list requests per second against a service holding N listed
// matches, first page or the last, next to a bare cpp-httplib handler answering the same bytes
// (ratio_to_raw: the bare handler's rate / ours, above 1 is slower). Servers run on two cores of
// their own, the client threads on the others.
#include "matchmaking/HttpLoad.h"
#include "matchmaking/InMemoryMatchStore.h"
#include "matchmaking/MatchServer.h"
#include "matchmaking/MatchService.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace
{
using namespace Engine::Matchmaking;
using namespace MatchmakingBench;

constexpr int PAGE_SIZE = 6;
constexpr int CLIENT_THREADS = 4;
constexpr int SERVER_CORES = 2;
// Per side, in alternated slices.
constexpr double SECONDS = 2.0;
constexpr int ROUNDS = 8;

// The same service every time, filled with listed matches.
struct Listing
{
    explicit Listing(int listed)
        : service(std::make_unique<InMemoryMatchStore>(), UnlimitedServiceSettings()), server(service)
    {
        for (int i = 0; i < listed; ++i)
            service.Create({"|FFA| host " + std::to_string(i), 4, true, 7000 + i % 1000}, "127.0.0.1");
        port = server.Bind("127.0.0.1", 0);
    }
    MatchService service;
    MatchServer server;
    int port = 0;
};

void BM_ListPage(benchmark::State& state)
{
    const int listed = static_cast<int>(state.range(0));
    const bool deep = state.range(1) != 0;
    const int page = deep ? listed / PAGE_SIZE - 1 : 0;
    const std::string path =
        "/v1/matches?page=" + std::to_string(page) + "&size=" + std::to_string(PAGE_SIZE);
    CpuSplit cpus = CpuSplit::Make(SERVER_CORES);

    Listing ours(listed);
    StartPinned(cpus.servers, [&] { ours.server.Start(); });
    const std::string url = "http://127.0.0.1:" + std::to_string(ours.port);
    httplib::Client probe(url);
    httplib::Result sample = probe.Get(path.c_str());
    if (!sample || sample->status != 200)
        return state.SkipWithError("the service did not answer the list request");
    const std::string bytes = sample->body;

    httplib::Server raw;
    raw.set_tcp_nodelay(true);
    raw.set_keep_alive_max_count(100000);
    raw.Get("/v1/matches", [&](const httplib::Request&, httplib::Response& res)
            { res.set_content(bytes, "application/json; charset=utf-8"); });
    int rawPort = raw.bind_to_any_port("127.0.0.1");
    std::thread rawThread;
    StartPinned(cpus.servers, [&] { rawThread = std::thread([&] { raw.listen_after_bind(); }); });
    while (!raw.is_running())
        std::this_thread::yield();
    const std::string rawUrl = "http://127.0.0.1:" + std::to_string(rawPort);

    auto request = [&](int, std::uint64_t) { return Request{"GET", path, {}}; };
    LoadFigures oursFigures;
    LoadFigures rawFigures;
    for (auto _ : state)
    {
        // Alternated halves, so a change in the machine's load touches both alike.
        for (int round = 0; round < ROUNDS; ++round)
        {
            LoadFigures r = RunLoad({rawUrl}, CLIENT_THREADS, SECONDS / ROUNDS, request, &cpus.clients);
            LoadFigures o = RunLoad({url}, CLIENT_THREADS, SECONDS / ROUNDS, request, &cpus.clients);
            rawFigures.requestsPerSecond += r.requestsPerSecond / ROUNDS;
            rawFigures.failures += r.failures;
            oursFigures.requestsPerSecond += o.requestsPerSecond / ROUNDS;
            oursFigures.failures += o.failures;
        }
    }
    raw.stop();
    rawThread.join();
    ours.server.Stop();
    if (oursFigures.failures + rawFigures.failures > 0)
        return state.SkipWithError("some list requests failed");
    state.counters["requests_per_s"] = oursFigures.requestsPerSecond;
    state.counters["raw_requests_per_s"] = rawFigures.requestsPerSecond;
    state.counters["ratio_to_raw"] = rawFigures.requestsPerSecond / oursFigures.requestsPerSecond;
    state.counters["page_bytes"] = static_cast<double>(bytes.size());
    state.counters["load_average"] = LoadAverage();
}
BENCHMARK(BM_ListPage)
    ->Name("ListPage")
    ->ArgNames({"listed", "deep"})
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The service's own work for one page, without HTTP.
void BM_ListInService(benchmark::State& state)
{
    const int listed = static_cast<int>(state.range(0));
    Listing listing(listed);
    int page = state.range(1) == 0 ? 0 : listed / PAGE_SIZE - 1;
    for (auto _ : state)
    {
        auto result = listing.service.List(page, PAGE_SIZE);
        benchmark::DoNotOptimize(result.value->data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListInService)->ArgNames({"listed", "deep"})->ArgsProduct({{100, 10000}, {0, 1}});
} // namespace

BENCHMARK_MAIN();
