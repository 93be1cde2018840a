// platform/ads/AdCallbackQueue.cpp
#include "platform/ads/AdCallbackQueue.h"

#include <fmt/format.h>

#include <exception>
#include <utility>

#include "platform/core/Log.h"

void AdCallbackQueue::post(std::function<void()> callback, std::int64_t frame, double dueTime) {
    if (callback) m_entries.push_back({frame, dueTime, std::move(callback)});
}

void AdCallbackQueue::drain(std::int64_t frame, double now) {
    // Take the due entries out first: a callback may post (those wait for the next frame) and the
    // vector must not move under the loop.
    std::vector<Entry> due;
    std::vector<Entry> waiting;
    for (Entry& e : m_entries) (e.frame < frame && e.due <= now ? due : waiting).push_back(std::move(e));
    m_entries = std::move(waiting);
    for (Entry& e : due) {
        // Game handlers contain their own errors (naming their component); this only keeps a
        // backend's fault from losing the answers queued behind it.
        try {
            e.callback();
        } catch (const std::exception& ex) {
            Log::error(fmt::format("ads: an SDK callback failed: {}", ex.what()));
        } catch (...) {
            Log::error("ads: an SDK callback failed");
        }
    }
}
