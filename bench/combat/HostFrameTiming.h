#pragma once
// The timed loop both host-frame benchmarks share: each iteration is one host frame timed beside
// its raw Bullet steps (RawBulletMirror::TimeFrame), reported as ms_per_frame, raw_ms_per_frame
// and ratio_to_raw.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <utility>

// `frame()` returns {our seconds, raw seconds}; `afterFrame()` runs after each frame, untimed.
// Returns the number of frames measured.
template <typename Frame, typename AfterFrame>
int64_t TimeHostFrames(benchmark::State& state, Frame frame, AfterFrame afterFrame)
{
    double game = 0, raw = 0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        auto [frameSeconds, rawSeconds] = frame();
        afterFrame();
        state.SetIterationTime(frameSeconds);
        game += frameSeconds;
        raw += rawSeconds;
        ++frames;
    }
    state.counters["ms_per_frame"] = game / frames * 1e3;
    state.counters["raw_ms_per_frame"] = raw / frames * 1e3;
    state.counters["ratio_to_raw"] = raw > 0 ? game / raw : 0;
    return frames;
}
