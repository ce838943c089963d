#pragma once
// Worker threads made as connections need them, up to a cap: a connection holds its thread
// for as long as it is open, so a fixed small pool is what slow clients exhaust.
// Internal to the matchmaking module.
#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace Engine::Matchmaking
{
class GrowingThreadPool final : public httplib::TaskQueue
{
public:
    explicit GrowingThreadPool(std::size_t maxThreads) : m_MaxThreads(maxThreads) {}

    void enqueue(std::function<void()> job) override;
    void shutdown() override;

private:
    void Work();

    std::size_t m_MaxThreads;
    std::mutex m_Mutex;
    std::condition_variable m_Ready;
    std::deque<std::function<void()>> m_Jobs;
    // Only enqueue (the accept thread) adds threads, and only shutdown joins them.
    std::list<std::thread> m_Threads;
    std::size_t m_Idle = 0;
    bool m_Stopping = false;
};
} // namespace Engine::Matchmaking
