/*
 * Runs queued jobs on threads that are started only when the waiting jobs outnumber the idle
 * threads. m_Mutex guards the queue, the idle count and the stop flag; Work lets go of it while a
 * job runs. Shutdown lets the workers empty the queue before it joins them.
 */
#include "matchmaking/GrowingThreadPool.h"

namespace Engine::Matchmaking
{
void GrowingThreadPool::enqueue(std::function<void()> job)
{
    std::lock_guard lock(m_Mutex);
    // The job is counted before the comparison: with one idle thread and one job already waiting,
    // 2 > 1 starts another thread. A new thread needs no notify, since its wait checks the queue
    // before sleeping.
    m_Jobs.push_back(std::move(job));
    // A thread woken for an earlier job still counts as idle until it takes that job.
    if (m_Jobs.size() > m_Idle && m_Threads.size() < m_MaxThreads)
        m_Threads.emplace_back([this] { Work(); });
    else
        m_Ready.notify_one();
}

void GrowingThreadPool::shutdown()
{
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    m_Ready.notify_all();
    for (std::thread& thread : m_Threads)
        thread.join();
}

void GrowingThreadPool::Work()
{
    std::unique_lock lock(m_Mutex);
    for (;;)
    {
        ++m_Idle;
        m_Ready.wait(lock, [this] { return m_Stopping || !m_Jobs.empty(); });
        --m_Idle;
        // Stopping alone does not end a worker; jobs still queued are taken first.
        if (m_Jobs.empty())
            return;
        std::function<void()> job = std::move(m_Jobs.front());
        m_Jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}
} // namespace Engine::Matchmaking
