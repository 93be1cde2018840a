// platform/core/WorkArena.h — the oneTBB arena a world's parallel passes share: the split updates,
// the colliders' poses and the crowd step run their parallel_for inside it, so the same worker
// threads serve every pass of a frame instead of each pass keeping an arena (and workers) of its own.
#pragma once
#include <memory>
#include <type_traits>

class WorkArena {
public:
    WorkArena();
    ~WorkArena();
    WorkArena(const WorkArena&) = delete;
    WorkArena& operator=(const WorkArena&) = delete;

    /// Runs `f()` inside the arena of `threads` threads (the calling thread among them), made on
    /// first use. Passes that ask for the same count share one arena; another count gets its own,
    /// kept beside it, so two passes of different widths do not remake arenas every frame.
    template <class F>
    void execute(int threads, F&& f) {
        run(threads, &f, [](void* p) { (*static_cast<std::remove_reference_t<F>*>(p))(); });
    }
    /// Threads that may work at once in the arena of `threads` threads (oneTBB's max_concurrency).
    int concurrency(int threads);

private:
    void run(int threads, void* context, void (*fn)(void*));
    struct Arenas;
    std::unique_ptr<Arenas> m_arenas;
};
