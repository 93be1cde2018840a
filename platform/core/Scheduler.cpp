// platform/core/Scheduler.cpp
#include "platform/core/Scheduler.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/time/Clock.h"

Scheduler::~Scheduler() { stopEverything(); }

std::uint32_t Scheduler::nameNumber(std::string_view name) {
    if (name.empty()) return 0;
    if (auto it = m_nameNumbers.find(name); it != m_nameNumbers.end()) return it->second;
    const auto n = std::uint32_t(m_names.size());
    m_names.emplace_back(name);
    m_nameNumbers.emplace(m_names.back(), n);
    return n;
}

RoutineHandle Scheduler::start(Component& owner, Routine routine, std::string_view name) {
    if (!routine.valid()) return {};
    if (!owner.object().activeInHierarchy()) {
        Log::error(fmt::format("{}: cannot start routine '{}' on an inactive object", owner.logName(), name));
        return {};
    }
    std::uint32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        if (m_entries.size() == 1) {
            // A level's routines from its first start on (a small level's whole horde recovering
            // and refreshing at once) without the tables growing mid-game; a template's world
            // never starts one and takes nothing.
            constexpr std::size_t kRoom = 512;
            m_entries.reserve(kRoom);
            m_free.reserve(kRoom);
            std::vector<Timed> scaled, unscaled;
            scaled.reserve(kRoom);
            unscaled.reserve(kRoom);
            if (m_scaled.empty()) m_scaled = TimedQueue(std::greater<Timed>(), std::move(scaled));
            if (m_unscaled.empty()) m_unscaled = TimedQueue(std::greater<Timed>(), std::move(unscaled));
            m_nextFrame.reserve(kRoom);
            m_endOfFrame.reserve(kRoom);
        }
        index = static_cast<std::uint32_t>(m_entries.size());
        m_entries.emplace_back();
        // Every entry can come back to the free list: room for all of them, so that ending a
        // routine never allocates.
        if (m_free.capacity() < m_entries.capacity()) m_free.reserve(m_entries.capacity());
    }
    Entry& e = m_entries[index];
    e.owner = owner;
    e.top = routine.release();
    e.leaf = {};
    e.name = nameNumber(name);
    e.alive = true;
    e.running = false;
    e.stopRequested = false;
    e.top.promise().scheduler = this;
    e.top.promise().entry = index;
    e.prevOfOwner = owner.m_lastRoutine;
    e.nextOfOwner = 0;
    if (owner.m_lastRoutine)
        m_entries[owner.m_lastRoutine].nextOfOwner = index;
    else
        owner.m_firstRoutine = index;
    owner.m_lastRoutine = index;
    ++m_live;
    const RoutineHandle h{index, e.generation};
    resume(index);
    return isRunning(h) ? h : RoutineHandle{};
}

bool Scheduler::isRunning(RoutineHandle h) const {
    return h.index > 0 && h.index < m_entries.size() && m_entries[h.index].alive &&
           m_entries[h.index].generation == h.generation && !m_entries[h.index].stopRequested;
}

void Scheduler::stop(RoutineHandle h) {
    if (isRunning(h)) requestStop(h.index);
}

template <class Pick>
void Scheduler::stopOwned(Component& owner, Pick&& pick) {
    // The list is taken first: stopping one routine can end or start others of the same owner. The
    // buffer is taken out while in use, so a stop reached from a routine's destructor has its own.
    std::vector<std::uint32_t> ids = std::move(m_stopScratch);
    ids.clear();
    for (std::uint32_t id = owner.m_firstRoutine; id; id = m_entries[id].nextOfOwner) ids.push_back(id);
    for (auto id : ids)
        if (m_entries[id].alive && pick(m_entries[id])) requestStop(id);
    m_stopScratch = std::move(ids);
}

void Scheduler::stop(Component& owner, std::string_view name) {
    std::uint32_t number = 0;  // the unnamed ones
    if (!name.empty()) {
        const auto it = m_nameNumbers.find(name);
        if (it == m_nameNumbers.end()) return;  // no routine was ever started under it
        number = it->second;
    }
    stopOwned(owner, [&](const Entry& e) { return e.name == number; });
}

void Scheduler::stopAll(Component& owner) {
    stopOwned(owner, [](const Entry&) { return true; });
}

void Scheduler::stopEverything() {
    for (std::uint32_t i = 1; i < m_entries.size(); ++i)
        if (m_entries[i].alive) requestStop(i);
}

void Scheduler::requestStop(std::uint32_t entry) {
    Entry& e = m_entries[entry];
    // A routine that stops itself (or whose object is switched off from inside its own step) is
    // still on the stack: its frame is destroyed once the step returns to the scheduler.
    if (e.running)
        e.stopRequested = true;
    else
        release(entry);
}

void Scheduler::release(std::uint32_t entry) {
    Routine::Handle top = m_entries[entry].top;
    Entry& e = m_entries[entry];
    e.alive = false;
    e.top = {};
    e.leaf = {};
    if (++e.generation == 0) e.generation = 1;
    ++e.token;
    // Out of its owner's list. An owner that is gone took its list with it: its other entries may
    // already serve other owners, so their links are left alone.
    if (Component* owner = e.owner.get()) {
        if (e.prevOfOwner)
            m_entries[e.prevOfOwner].nextOfOwner = e.nextOfOwner;
        else
            owner->m_firstRoutine = e.nextOfOwner;
        if (e.nextOfOwner)
            m_entries[e.nextOfOwner].prevOfOwner = e.prevOfOwner;
        else
            owner->m_lastRoutine = e.prevOfOwner;
    }
    e.prevOfOwner = e.nextOfOwner = 0;
    e.owner.reset();
    e.name = 0;
    m_free.push_back(entry);
    --m_live;
    // Destroyed last: the frame's locals may run destructors that start or stop other routines.
    if (top) top.destroy();
}

void Scheduler::resume(std::uint32_t entry) {
    {
        Entry& e = m_entries[entry];
        if (!e.alive) return;
        e.running = true;
        std::coroutine_handle<> leaf = e.leaf ? e.leaf : std::coroutine_handle<>(e.top);
        e.leaf = {};
        leaf.resume();
    }
    // The step may have started other routines and grown the table: look the entry up again.
    Entry& e = m_entries[entry];
    e.running = false;
    if (e.top.done()) {
        if (auto ex = e.top.promise().exception) {
            std::string where = e.owner ? e.owner->logName() : std::string("(destroyed component)");
            try {
                std::rethrow_exception(ex);
            } catch (const std::exception& err) {
                Log::error(fmt::format("{}: routine '{}': {}", where, m_names[e.name], err.what()));
            } catch (...) {
                Log::error(fmt::format("{}: routine '{}': unknown exception", where, m_names[e.name]));
            }
        }
        release(entry);
    } else if (e.stopRequested) {
        release(entry);
    }
}

Scheduler::Wake Scheduler::park(std::uint32_t entry, std::coroutine_handle<> leaf) {
    Entry& e = m_entries[entry];
    e.leaf = leaf;
    ++e.token;
    return {entry, e.generation, e.token};
}

bool Scheduler::current(const Wake& w) const {
    const Entry& e = m_entries[w.entry];
    return e.alive && e.generation == w.generation && e.token == w.token;
}

bool Scheduler::suspendTimed(std::uint32_t entry, std::coroutine_handle<> leaf, float seconds, bool realtime) {
    if (!m_entries[entry].alive || m_entries[entry].stopRequested) return true;
    const double now = realtime ? m_clock.unscaledTimePrecise() : m_clock.timePrecise();
    const double at = now + double(seconds);
    // Zero, negative, NaN or too small to move the clock: the next frame, so no routine can spin.
    if (!(seconds > 0) || !(at > now)) return suspendNextFrame(entry, leaf);
    Wake w = park(entry, leaf);
    (realtime ? m_unscaled : m_scaled).push({at, ++m_seq, w});
    return true;
}

bool Scheduler::suspendNextFrame(std::uint32_t entry, std::coroutine_handle<> leaf) {
    if (!m_entries[entry].alive || m_entries[entry].stopRequested) return true;
    Wake w = park(entry, leaf);
    w.frame = m_clock.frameCount();
    m_nextFrame.push_back(w);
    return true;
}

bool Scheduler::suspendEndOfFrame(std::uint32_t entry, std::coroutine_handle<> leaf) {
    if (!m_entries[entry].alive || m_entries[entry].stopRequested) return true;
    m_endOfFrame.push_back(park(entry, leaf));
    return true;
}

void Scheduler::resumeFrame() {
    // Routines that asked for "the next frame" during this very frame (in an update, say) wait for
    // the following one.
    // The lists swap buffers with the members instead of being made anew, so a warm frame allocates
    // nothing here.
    const std::int64_t frame = m_clock.frameCount();
    std::vector<Wake> due = std::move(m_dueScratch);
    due.clear();
    m_laterScratch.clear();
    for (auto& w : m_nextFrame) (w.frame < frame ? due : m_laterScratch).push_back(w);
    m_nextFrame.swap(m_laterScratch);
    for (auto& w : due)
        if (current(w)) resume(w.entry);
    m_dueScratch = std::move(due);
    drainTimed(m_scaled, m_clock.timePrecise());
    drainTimed(m_unscaled, m_clock.unscaledTimePrecise());
}

void Scheduler::drainTimed(TimedQueue& q, double now) {
    while (!q.empty() && q.top().at <= now) {
        Wake w = q.top().wake;
        q.pop();
        if (current(w)) resume(w.entry);
    }
}

void Scheduler::resumeEndOfFrame() {
    std::vector<Wake> list = std::move(m_endScratch);
    list.clear();
    list.swap(m_endOfFrame);
    for (auto& w : list)
        if (current(w)) resume(w.entry);
    m_endScratch = std::move(list);
}
