#pragma once
// Runs the timed routines of a world; owned by World, reached through Component.
#include "scene/Clock.h"
#include "scene/Routine.h"

#include <memory>
#include <vector>

namespace Engine
{
class Component;
struct LifeToken;

class RoutineScheduler
{
public:
    RoutineId Start(Component& owner, Routine routine, const Clock& clock);
    void Stop(RoutineId id);
    void StopAll(const Component& owner);
    // Resumes routines whose wait is over (all kinds but end-of-frame).
    void Tick(const Clock& clock);
    void TickEndOfFrame(const Clock& clock);
    size_t count() const { return m_Entries.size(); }
    void Clear();
    ~RoutineScheduler();

private:
    struct Entry
    {
        RoutineId id;
        const Component* owner;
        std::shared_ptr<LifeToken> ownerLife;
        std::vector<Routine::Handle> stack; // innermost last
        bool stopped = false;
    };
    bool Advance(Entry& entry, const Clock& clock, bool endOfFrame, bool resumeNow = false);
    bool Ready(Routine::promise_type& p, const Clock& clock, bool endOfFrame);
    static void Arm(RoutineWait& wait, const Clock& clock);
    void Destroy(Entry& entry);
    void Run(const Clock& clock, bool endOfFrame);
    void Purge();

    std::vector<std::unique_ptr<Entry>> m_Entries;
    RoutineId m_NextId = 0;
};
} // namespace Engine
