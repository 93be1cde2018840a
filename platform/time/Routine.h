// platform/time/Routine.h — timed routines as C++20 coroutines.
//
//   Routine Beacon::blink() {
//       for (;;) { co_await waitSeconds(interval); ... }
//   }
//   startRoutine(blink());            // first step runs inside this call
//
// A Routine is inert until a component starts it; the world's Scheduler (platform/core) then owns it
// and is reached here only through RoutineScheduler, so this layer knows nothing of components. Awaiting another
// Routine runs it to completion before the caller goes on. Waits on scaled time freeze while the time
// scale is 0; a wait of 0 or fewer seconds resumes on the next frame, never at once.
#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

/// What a started routine suspends into. The awaitables below register with it; the world's
/// Scheduler implements it.
class RoutineScheduler {
public:
    virtual bool suspendTimed(std::uint32_t entry, std::coroutine_handle<> leaf, float seconds, bool realtime) = 0;
    virtual bool suspendNextFrame(std::uint32_t entry, std::coroutine_handle<> leaf) = 0;
    virtual bool suspendEndOfFrame(std::uint32_t entry, std::coroutine_handle<> leaf) = 0;

protected:
    ~RoutineScheduler() = default;
};

/// Identifies a started routine; empty once it has finished or been stopped.
struct RoutineHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr; ///< set when started (or when awaited by a started routine)
        std::uint32_t entry = 0;                ///< the scheduler entry of the outermost routine
        std::coroutine_handle<> continuation;   ///< the routine awaiting this one, if any
        std::exception_ptr exception;

        // Frames come from per-thread free lists (RoutineFrames.cpp): starting a routine in a warm
        // game does not touch the heap.
        static void* operator new(std::size_t n);
        static void operator delete(void* p, std::size_t n) noexcept;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                // A nested routine hands control straight back to its caller; the outermost one
                // stays suspended at its end for the scheduler to collect.
                if (auto c = h.promise().continuation) return c;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }

    bool valid() const { return bool(m_handle); }
    Handle release() { return std::exchange(m_handle, {}); }

    /// Awaiting a routine runs it inside the awaiting one, to completion.
    struct NestedAwaiter {
        Handle child;
        ~NestedAwaiter() {
            if (child) child.destroy();
        }
        NestedAwaiter(Handle h) : child(h) {}
        NestedAwaiter(NestedAwaiter&& o) noexcept : child(std::exchange(o.child, {})) {}
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
            auto& p = child.promise();
            p.scheduler = parent.promise().scheduler;
            p.entry = parent.promise().entry;
            p.continuation = parent;
            return child;
        }
        void await_resume() {
            if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
        }
    };
    NestedAwaiter operator co_await() && { return NestedAwaiter(release()); }

private:
    Handle m_handle;
};

/// The awaitables. Each registers the suspended coroutine with its scheduler.
struct WaitSeconds {
    float seconds;
    bool realtime;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

/// Resumes after this many seconds of scaled game time (0 or less: the next frame).
inline WaitSeconds waitSeconds(float seconds) { return {seconds, false}; }
/// Resumes after this many seconds of unscaled time; runs on while the game is paused.
inline WaitSeconds waitSecondsRealtime(float seconds) { return {seconds, true}; }
/// Resumes in the next frame's routine phase.
inline NextFrame nextFrame() { return {}; }
/// Resumes at the end of this frame, after rendering.
inline EndOfFrame endOfFrame() { return {}; }
