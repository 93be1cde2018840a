// platform/core/WorkArena.cpp
#include "platform/core/WorkArena.h"

#include <tbb/task_arena.h>

#include <algorithm>
#include <vector>

// Keeps one oneTBB arena for each thread count and runs callbacks inside it. Both run() and
// concurrency() go through get(), which searches the entries and creates the arena when none
// matches.
struct WorkArena::Arenas {
    struct Entry {
        int threads;
        std::unique_ptr<tbb::task_arena> arena;
    };
    std::vector<Entry> entries;

    tbb::task_arena& get(int threads) {
        // Counts below one share the one-thread arena: 0 and -3 both become 1.
        threads = std::max(1, threads);
        for (auto& e : entries)
            if (e.threads == threads) return *e.arena;
        entries.push_back({threads, std::make_unique<tbb::task_arena>(threads)});
        return *entries.back().arena;
    }
};

WorkArena::WorkArena() : m_arenas(std::make_unique<Arenas>()) {}
WorkArena::~WorkArena() = default;

void WorkArena::run(int threads, void* context, void (*fn)(void*)) {
    m_arenas->get(threads).execute([&] { fn(context); });
}

int WorkArena::concurrency(int threads) { return m_arenas->get(threads).max_concurrency(); }
