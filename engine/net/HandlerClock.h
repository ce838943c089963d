#pragma once
// The CPU time this thread spends in game code the network layer calls (RPC, command and hook
// bodies, object start and destroy callbacks), so the layer's own time can be told apart from it.
// Thread CPU time: other processes' load does not count.
#include <cstdint>

namespace Engine::Net
{
// This thread's CPU time so far.
double ThreadCpuSeconds();

// Times one handler body; a handler run from inside another is counted once, by the outer one.
class HandlerScope
{
public:
    HandlerScope();
    ~HandlerScope();
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

    // This thread's handler time so far, and how many outermost handlers ran.
    static double TotalSeconds();
    static uint64_t TotalCalls();

private:
    double m_Start = 0.0;
    bool m_Outer = false;
};
} // namespace Engine::Net
