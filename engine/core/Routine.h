#pragma once
// Timed routines: C++20 coroutines started on a component, resumed by the frame loop.
//
//   engine::Routine Blink(float period) {
//       for (;;) { Toggle(); co_await engine::WaitSeconds(period); }
//   }
//   StartRoutine(Blink(0.5f));
//
// A routine may await another routine (`co_await Child();`), which runs to completion first.
// A routine whose body throws is logged once and ends, and so does every routine awaiting it:
// a parent never goes on as if a failed child had done its work.
// Routines stop with StopAllRoutines / StopRoutine and when their component's object is
// deactivated or destroyed; stopping destroys the coroutine frames (locals are destructed).
//
// Coroutine frames and the scheduler's records are recycled: a frame freed goes back to a free
// list of its size class, a record to the scheduler's spares, so a widget that starts a routine
// per pop-up allocates nothing once as many routines as it needs at a time have run.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Time.h"

namespace engine {

class Component;

enum class WaitKind { NONE, NEXT_FRAME, END_OF_FRAME, GAME_SECONDS, REAL_SECONDS, UNTIL };

namespace detail {
struct RoutineRecord;
}

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };
    struct promise_type {
        std::coroutine_handle<> continuation;  // the routine awaiting this one
        detail::RoutineRecord* record = nullptr;
        bool failed = false;                   // its body threw (already logged)
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames come from the recycler (main thread; see the banner).
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle(o.handle) { o.handle = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return handle != nullptr; }
    bool Done() const { return !handle || handle.done(); }

    // Awaiting a routine from another routine runs it as a child.
    bool await_ready() const noexcept { return Done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    friend class RoutineScheduler;
    explicit Routine(Handle h) : handle(h) {}
    Handle handle = nullptr;
};

/// Identifies a started routine, for StopRoutine. 0 is "none".
using RoutineId = std::uint64_t;

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0.0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Resumes at the next frame's routine phase.
inline detail::WaitAwaiter NextFrame() { return {WaitKind::NEXT_FRAME}; }
/// Resumes after this frame has been rendered.
inline detail::WaitAwaiter EndOfFrame() { return {WaitKind::END_OF_FRAME}; }
/// Resumes once `seconds` of game (scaled) time have passed.
inline detail::WaitAwaiter WaitSeconds(double seconds) { return {WaitKind::GAME_SECONDS, seconds}; }
/// Resumes once `seconds` of real time have passed, whatever the time scale.
inline detail::WaitAwaiter WaitRealSeconds(double seconds) { return {WaitKind::REAL_SECONDS, seconds}; }
/// Resumes at the first frame's routine phase where `predicate` is true.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return {WaitKind::UNTIL, 0.0, std::move(predicate)};
}

namespace detail {
struct RoutineRecord {
    RoutineId id = 0;
    Ref<Component> owner;
    const Clock* clock = nullptr;  // the owning scene's clock: waits are measured on it
    Routine root;
    std::coroutine_handle<> leaf;  // innermost routine, the one to resume
    WaitKind wait = WaitKind::NONE;
    double until = 0.0;
    long frameSet = 0;  // frame in which the wait began
    std::function<bool()> predicate;
    bool running = false;
    bool finished = false;
    bool stopped = false;
};
}  // namespace detail

/// Owns every running routine of a scene and resumes them in the frame loop.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    /// Waits are measured on `c` (the owning scene's clock); without one, on Time::Current().
    explicit RoutineScheduler(const Clock* c) : clock(c) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Runs `routine` at once up to its first wait. Returns 0 if it finished immediately.
    RoutineId Start(Component* owner, Routine routine);
    void Stop(RoutineId id);
    void StopAll(const Component* owner);
    /// Resumes the routines whose wait is over. END_OF_FRAME waits run only when `endOfFrame`.
    void Resume(bool endOfFrame);
    size_t Count() const;
    size_t CountFor(const Component* owner) const;

private:
    void Run(detail::RoutineRecord& r);
    void Sweep();
    std::vector<std::unique_ptr<detail::RoutineRecord>> records;
    std::vector<std::unique_ptr<detail::RoutineRecord>> spares;  // finished records, for reuse
    const Clock& GetClock() const { return clock ? *clock : Time::Current(); }
    const Clock* clock = nullptr;
    RoutineId lastId = 0;
    int resumeDepth = 0;
};

}  // namespace engine
