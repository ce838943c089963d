#include "scene/RoutineScheduler.h"

#include "core/Log.h"
#include "scene/Component.h"

#include <algorithm>

namespace Engine
{
RoutineScheduler::~RoutineScheduler()
{
    Clear();
}

void RoutineScheduler::Clear()
{
    for (auto& entry : m_Entries)
        Destroy(*entry);
    m_Entries.clear();
}

void RoutineScheduler::Destroy(Entry& entry)
{
    for (auto it = entry.stack.rbegin(); it != entry.stack.rend(); ++it)
        it->destroy();
    entry.stack.clear();
    entry.stopped = true;
}

void RoutineScheduler::Arm(RoutineWait& wait, const Clock& clock)
{
    if (wait.armed)
        return;
    wait.armed = true;
    switch (wait.kind)
    {
    case RoutineWait::Kind::Seconds:
        wait.until = clock.time + wait.amount;
        break;
    case RoutineWait::Kind::UnscaledSeconds:
        wait.until = clock.unscaledTime + wait.amount;
        break;
    case RoutineWait::Kind::Frames:
        wait.until = static_cast<double>(clock.frameCount) + std::max(1.0, wait.amount);
        break;
    default:
        break;
    }
}

RoutineId RoutineScheduler::Start(Component& owner, Routine routine, const Clock& clock)
{
    Routine::Handle handle = routine.Release();
    if (!handle)
        return 0;
    auto entry = std::make_unique<Entry>();
    entry->id = ++m_NextId;
    entry->owner = &owner;
    entry->ownerLife = owner.life();
    entry->stack.push_back(handle);
    Entry& ref = *entry;
    m_Entries.push_back(std::move(entry));
    // Runs at once up to its first wait, like a direct call.
    if (!Advance(ref, clock, false, true))
        ref.stopped = true;
    return ref.id;
}

bool RoutineScheduler::Ready(Routine::promise_type& p, const Clock& clock, bool endOfFrame)
{
    RoutineWait& w = p.wait;
    if (w.kind == RoutineWait::Kind::EndOfFrame)
        return endOfFrame;
    if (endOfFrame)
        return false;
    switch (w.kind)
    {
    case RoutineWait::Kind::Seconds:
        return clock.time >= w.until;
    case RoutineWait::Kind::UnscaledSeconds:
        return clock.unscaledTime >= w.until;
    case RoutineWait::Kind::Frames:
        return static_cast<double>(clock.frameCount) >= w.until;
    case RoutineWait::Kind::Until:
        return !w.predicate || w.predicate();
    default:
        return false;
    }
}

// Resumes the innermost routine when its wait is over; returns false once the whole stack finished.
bool RoutineScheduler::Advance(Entry& entry, const Clock& clock, bool endOfFrame, bool resumeNow)
{
    bool resume = resumeNow;
    while (!entry.stack.empty() && !entry.stopped)
    {
        Routine::Handle top = entry.stack.back();
        auto& promise = top.promise();
        if (!resume)
        {
            if (!promise.wait.armed)
                Arm(promise.wait, clock);
            if (!Ready(promise, clock, endOfFrame))
                return true;
        }
        resume = false;
        top.resume();
        if (entry.stopped)
            return false;
        if (promise.error)
        {
            try
            {
                std::rethrow_exception(promise.error);
            }
            catch (const std::exception& e)
            {
                Log::Error(std::string("[scene] a timed routine failed: ") + e.what());
            }
            catch (...)
            {
                Log::Error("[scene] a timed routine failed with an unknown error");
            }
            Destroy(entry);
            return false;
        }
        if (top.done())
        {
            top.destroy();
            entry.stack.pop_back();
            resume = true; // the awaiting parent continues at once
            continue;
        }
        if (promise.wait.kind == RoutineWait::Kind::Child)
        {
            Routine::Handle child = std::exchange(promise.child, nullptr);
            if (child)
            {
                entry.stack.push_back(child);
                resume = true; // a nested routine runs at once
                continue;
            }
            promise.wait.kind = RoutineWait::Kind::Frames; // awaiting an empty routine: next frame
            promise.wait.amount = 1;
        }
        Arm(promise.wait, clock);
        // A routine that waits for frames or seconds is not resumed again in the same step.
        return true;
    }
    return !entry.stack.empty();
}

void RoutineScheduler::Stop(RoutineId id)
{
    // Only marked: the routine may be the one running now; its frame goes at the next purge.
    for (auto& entry : m_Entries)
        if (entry->id == id)
            entry->stopped = true;
}

void RoutineScheduler::StopAll(const Component& owner)
{
    for (auto& entry : m_Entries)
        if (entry->owner == &owner)
            entry->stopped = true;
}

void RoutineScheduler::Tick(const Clock& clock)
{
    Run(clock, false);
}

void RoutineScheduler::TickEndOfFrame(const Clock& clock)
{
    Run(clock, true);
}

// Advances the routines waiting for this step's kind (end of frame, or anything else).
void RoutineScheduler::Run(const Clock& clock, bool endOfFrame)
{
    // Routines started during the step are not advanced until the next one.
    size_t count = m_Entries.size();
    for (size_t i = 0; i < count; ++i)
    {
        Entry& entry = *m_Entries[i];
        if (entry.stopped || !entry.ownerLife->alive || entry.stack.empty())
            continue;
        bool waitsForEndOfFrame = entry.stack.back().promise().wait.kind == RoutineWait::Kind::EndOfFrame;
        if (waitsForEndOfFrame != endOfFrame)
            continue;
        if (!Advance(entry, clock, endOfFrame))
            entry.stopped = true;
    }
    Purge();
}

void RoutineScheduler::Purge()
{
    std::erase_if(m_Entries,
                  [this](std::unique_ptr<Entry>& e)
                  {
                      if (e->stopped || !e->ownerLife->alive || e->stack.empty())
                      {
                          Destroy(*e);
                          return true;
                      }
                      return false;
                  });
}
} // namespace Engine
