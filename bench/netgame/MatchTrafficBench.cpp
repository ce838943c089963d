// A real match in processes: a headless host with N-1 bot guests on this machine, every tank
// bot-driven, its own matchmaker, twelve seconds of play. Reports the host's figures per
// guest while the match was played: bytes per second down (host to guest) and up, with and
// without UDP/IP headers, datagrams per second, and the host's time per frame in the
// networking layer. The ceiling is the budget of 2,000 B/s per client each way (ratio_to_budget).
#include "networking/MatchEventLog.h"
#include "support/Processes.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <thread>

namespace
{
using namespace Engine::Testing;
constexpr double BUDGET_BPS = 2000.0;
constexpr double PLAY_SECONDS = 12.0;

void BM_MatchTraffic(benchmark::State& state)
{
    const int tanks = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        TempDir dir;
        const auto events = dir.path() / "host.jsonl";
        // A local URL nothing answers at: the host serves its own matchmaker there.
        Process host({VOSTREL_EXE, "--headless", "--host", "--bot", "--bots", std::to_string(tanks - 1),
                      "--kill-limit", "100000", "--port", "0", "--matchmaker", "http://127.0.0.1:0",
                      "--data-dir", (dir.path() / "data").string(), "--events", events.string(), "--seconds",
                      "300"},
                     dir.path() / "host");
        // The lobby fills first (each guest is its own process); the window opens with the round.
        auto playing = [&]
        {
            for (const auto& line : Vostrel::Networking::MatchEventLog::Read(events))
                if (line["event"] == "RpcRoundPlaying")
                    return true;
            return false;
        };
        if (!WaitUntil([&] { return std::filesystem::exists(events) && playing(); }, 90))
        {
            state.SkipWithError(("the match did not start: " + host.Output()).c_str());
            return;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(PLAY_SECONDS));
        // Leaving reports the traffic of the window.
        host.Signal(SIGTERM);
        if (host.Wait(30) != 0)
        {
            state.SkipWithError(("the host did not finish: " + host.Output()).c_str());
            return;
        }
        nlohmann::ordered_json traffic;
        for (const auto& line : Vostrel::Networking::MatchEventLog::Read(events))
            if (line["event"] == "Traffic")
                traffic = line;
        if (traffic.is_null() || traffic["clients"].empty())
        {
            state.SkipWithError("the host reported no traffic (did the match start?)");
            return;
        }
        double sums[6] = {};
        const char* keys[6] = {
            "down_Bps",          "up_Bps", "down_wire_Bps", "up_wire_Bps", "down_datagrams_per_s",
            "up_datagrams_per_s"};
        for (const auto& client : traffic["clients"])
            for (int i = 0; i < 6; ++i)
                sums[i] += client[keys[i]].get<double>();
        const double guests = static_cast<double>(traffic["clients"].size());
        for (int i = 0; i < 6; ++i)
            state.counters[keys[i]] = sums[i] / guests;
        state.counters["host_net_ms_per_frame"] = traffic["netMsPerFrame"].get<double>();
        state.counters["ratio_to_budget"] = std::max(sums[2], sums[3]) / guests / BUDGET_BPS;
        state.SetIterationTime(traffic["seconds"].get<double>());
    }
}
BENCHMARK(BM_MatchTraffic)
    ->Name("MatchTraffic")
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
} // namespace

BENCHMARK_MAIN();
