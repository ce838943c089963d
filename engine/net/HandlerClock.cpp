/*
 * Keeps per-thread totals of handler CPU time through a nesting counter, so only the outermost
 * HandlerScope on a thread reads the clock and adds to them.
 */
#include "net/HandlerClock.h"

#include <ctime>

namespace Engine::Net
{
namespace
{
thread_local int t_Depth = 0;
thread_local double t_Seconds = 0.0;
thread_local uint64_t t_Calls = 0;
} // namespace

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

HandlerScope::HandlerScope() : m_Outer(t_Depth++ == 0)
{
    if (m_Outer)
        m_Start = ThreadCpuSeconds();
}

HandlerScope::~HandlerScope()
{
    // Runs for inner scopes too: returning first would leave the depth above 0, and no later scope
    // would count as outermost.
    --t_Depth;
    if (!m_Outer)
        return;
    t_Seconds += ThreadCpuSeconds() - m_Start;
    ++t_Calls;
}

double HandlerScope::TotalSeconds()
{
    return t_Seconds;
}

uint64_t HandlerScope::TotalCalls()
{
    return t_Calls;
}
} // namespace Engine::Net
