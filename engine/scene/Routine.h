#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   Routine Blink() { for (;;) { co_await Wait::Seconds(0.5f); Toggle(); } }
//   StartRoutine(Blink());
//
// A routine runs at once up to its first wait. Game-time waits resume in the
// frame's routine step, after Update; end-of-frame waits after drawing.
// Awaiting another Routine runs it to completion first.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace Engine
{
using RoutineId = uint64_t;

namespace Wait
{
struct Seconds // game time: stops while the time scale is 0
{
    float value;
};
struct UnscaledSeconds
{
    float value;
};
struct Frames // resume this many frames later (1 = next frame)
{
    int count = 1;
};
struct EndOfFrame
{
};
struct Until // resume in the first routine step where the predicate holds
{
    std::function<bool()> predicate;
};
} // namespace Wait

struct RoutineWait
{
    enum class Kind : uint8_t
    {
        Frames,
        Seconds,
        UnscaledSeconds,
        EndOfFrame,
        Until,
        Child,
    };
    Kind kind = Kind::Frames;
    double until = 0;   // game or unscaled time, or frame count
    bool armed = false; // relative waits are anchored when the scheduler first sees them
    double amount = 0;  // the relative amount before anchoring
    std::function<bool()> predicate;
};

class Routine
{
public:
    struct promise_type
    {
        RoutineWait wait;
        std::coroutine_handle<promise_type> child; // a nested routine being awaited
        std::exception_ptr error;

        Routine get_return_object()
        {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(Wait::Seconds w)
        {
            return Set(RoutineWait::Kind::Seconds, w.value);
        }
        std::suspend_always await_transform(Wait::UnscaledSeconds w)
        {
            return Set(RoutineWait::Kind::UnscaledSeconds, w.value);
        }
        std::suspend_always await_transform(Wait::Frames w)
        {
            return Set(RoutineWait::Kind::Frames, w.count);
        }
        std::suspend_always await_transform(Wait::EndOfFrame)
        {
            return Set(RoutineWait::Kind::EndOfFrame, 0);
        }
        std::suspend_always await_transform(Wait::Until w)
        {
            Set(RoutineWait::Kind::Until, 0);
            wait.predicate = std::move(w.predicate);
            return {};
        }
        std::suspend_always await_transform(Routine&& nested)
        {
            Set(RoutineWait::Kind::Child, 0);
            child = std::exchange(nested.m_Handle, nullptr);
            return {};
        }

    private:
        std::suspend_always Set(RoutineWait::Kind kind, double amount)
        {
            wait = RoutineWait{};
            wait.kind = kind;
            wait.amount = amount;
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_Handle(h) {}
    Routine(Routine&& other) noexcept : m_Handle(std::exchange(other.m_Handle, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept
    {
        if (this != &other)
        {
            if (m_Handle)
                m_Handle.destroy();
            m_Handle = std::exchange(other.m_Handle, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine()
    {
        if (m_Handle)
            m_Handle.destroy();
    }

    Handle Release() { return std::exchange(m_Handle, nullptr); }

private:
    Handle m_Handle;
};
} // namespace Engine
