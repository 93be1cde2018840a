// platform/core/Scheduler.h — owns the started routines of one world and resumes them. It sits in
// core, not beside Routine in time, because its entries belong to components.
//
// Timed waits sit in priority queues (scaled and unscaled time), so a frame costs
// O(woken + log n) whatever the number of sleeping routines. Entries in the queues carry a token;
// a stopped or re-suspended routine leaves stale entries behind that are skipped when popped.
#pragma once
#include <coroutine>
#include <cstdint>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/time/Routine.h"

class Clock;
class Component;

class Scheduler final : public RoutineScheduler {
public:
    explicit Scheduler(Clock& clock) : m_clock(clock) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Starts a routine owned by a component and runs its first step now. Returns an empty handle
    /// when the routine finished in that first step.
    /// The name is kept by number (the scheduler's table of the names it has seen), so a warm game
    /// starts named routines without allocating.
    RoutineHandle start(Component& owner, Routine routine, std::string_view name);
    void stop(RoutineHandle h);
    void stop(Component& owner, std::string_view name);
    void stopAll(Component& owner);
    void stopEverything();
    bool isRunning(RoutineHandle h) const;
    /// Routines started and not yet finished or stopped.
    std::size_t count() const { return m_live; }

    /// Frame phase: routines waiting for this frame or for a time that has come.
    void resumeFrame();
    /// Frame phase: routines waiting for the end of the frame.
    void resumeEndOfFrame();

    // ---- used by the awaitables ----
    bool suspendTimed(std::uint32_t entry, std::coroutine_handle<> leaf, float seconds, bool realtime) override;
    bool suspendNextFrame(std::uint32_t entry, std::coroutine_handle<> leaf) override;
    bool suspendEndOfFrame(std::uint32_t entry, std::coroutine_handle<> leaf) override;

private:
    struct Entry {
        Ref<Component> owner;
        Routine::Handle top;
        std::coroutine_handle<> leaf;
        std::uint32_t name = 0;  ///< in m_names; 0: none
        std::uint32_t generation = 1;
        std::uint32_t token = 0;
        bool alive = false;
        bool running = false;
        bool stopRequested = false;
        /// Neighbours in the owner's list of its entries (0: none).
        std::uint32_t prevOfOwner = 0;
        std::uint32_t nextOfOwner = 0;
    };
    struct Wake {
        std::uint32_t entry;
        std::uint32_t generation;
        std::uint32_t token;
        std::int64_t frame = 0;  ///< frame in which a next-frame wait was parked
    };
    struct Timed {
        double at;
        std::uint64_t seq;
        Wake wake;
        bool operator>(const Timed& o) const { return at != o.at ? at > o.at : seq > o.seq; }
    };
    using TimedQueue = std::priority_queue<Timed, std::vector<Timed>, std::greater<Timed>>;

    Wake park(std::uint32_t entry, std::coroutine_handle<> leaf);
    bool current(const Wake& w) const;
    void resume(std::uint32_t entry);
    void release(std::uint32_t entry);
    void requestStop(std::uint32_t entry);
    void drainTimed(TimedQueue& q, double now);
    /// Stops the owner's routines, oldest first, that `pick` chooses.
    template <class Pick>
    void stopOwned(Component& owner, Pick&& pick);

    /// The number of a routine name, added on first sight.
    std::uint32_t nameNumber(std::string_view name);

    Clock& m_clock;
    std::vector<std::string> m_names{std::string()};
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> m_nameNumbers;
    std::vector<Entry> m_entries = std::vector<Entry>(1);  // entry 0 is never used
    std::vector<std::uint32_t> m_free;
    std::size_t m_live = 0;
    std::uint64_t m_seq = 0;
    TimedQueue m_scaled;
    TimedQueue m_unscaled;
    std::vector<Wake> m_nextFrame;
    std::vector<Wake> m_endOfFrame;
    // Buffers kept between frames for the phases' working lists. A phase takes its buffer out while
    // it runs, so a routine step that reaches the scheduler again cannot disturb the list in use.
    std::vector<Wake> m_dueScratch;
    std::vector<Wake> m_laterScratch;
    std::vector<Wake> m_endScratch;
    std::vector<std::uint32_t> m_stopScratch;
};
