// A real match in processes: a headless host with N-1 bot guests on this machine, every tank
// bot-driven, its own matchmaker, twelve seconds of play. Reports the host's figures per
// guest while the match was played: bytes per second down (host to guest) and up, with and
// without UDP/IP headers, datagrams per second, and the host's time per frame in the
// networking layer, and the host's datagrams no guest's figures hold. The ceiling is the
// budget of 2,000 B/s per client each way (ratio_to_budget).
//
// The host's network time is its main thread's CPU time in the network layer per frame, the
// game handlers the layer ran (RPC, command and hook bodies) counted apart; its anchor is raw
// ENet on this machine serving the same datagrams at the same frame rate (ratio_to_raw_enet).
#include "RawEnetAnchor.h"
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
        const double netMs = traffic["netMsPerFrame"].get<double>();
        state.counters["host_net_ms_per_frame"] = netMs;
        state.counters["host_handlers_ms_per_frame"] = traffic["handlersMsPerFrame"].get<double>();
        // Host datagrams no client's figures hold (acknowledgements sent as the host polls), per guest.
        state.counters["down_unattributed_datagrams_per_s"] =
            traffic["hostDatagramsPerSecond"].get<double>() / guests - sums[4] / guests;
        state.counters["ratio_to_budget"] = std::max(sums[2], sums[3]) / guests / BUDGET_BPS;
        Bench::AnchorTraffic anchor;
        anchor.guests = static_cast<int>(guests);
        anchor.framesPerSecond = traffic["framesPerSecond"].get<double>();
        anchor.downPerSecond = sums[4] / guests;
        anchor.downBytes = sums[0] / std::max(1.0, sums[4]);
        anchor.upPerSecond = sums[5] / guests;
        anchor.upBytes = sums[1] / std::max(1.0, sums[5]);
        const double rawMs = Bench::RawEnetMsPerFrame(anchor);
        if (rawMs <= 0.0)
        {
            state.SkipWithError("raw ENet's guests did not connect on 127.0.0.1");
            return;
        }
        state.counters["raw_enet_ms_per_frame"] = rawMs;
        state.counters["ratio_to_raw_enet"] = netMs / rawMs;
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
