// platform/ads/AdCallbackQueue.h — the hand-over point between the advertising SDKs and the game:
// answers and events wait here and run on the main thread in a later frame.
//
// An entry runs in the first drain of a frame after the one it was posted in (a post between two
// frames counts for the earlier one), once its due time has come; due entries run in post order.
// Entries posted while a drain runs wait for the next frame, so a handler that starts a new request
// at once (a failed banner reloading itself) costs one request per frame and never recurses.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

class AdCallbackQueue {
public:
    /// Queues `callback`, posted during frame `frame`, to run once `dueTime` (seconds of real time
    /// since the world started) has come.
    void post(std::function<void()> callback, std::int64_t frame, double dueTime);
    /// Runs every entry posted before frame `frame` whose due time is at or before `now`.
    void drain(std::int64_t frame, double now);
    /// Entries still waiting.
    std::size_t pending() const { return m_entries.size(); }
    void clear() { m_entries.clear(); }

private:
    struct Entry {
        std::int64_t frame;
        double due;
        std::function<void()> callback;
    };
    std::vector<Entry> m_entries;  ///< post order
};
