// platform/time/RoutineFrames.cpp — where routine frames come from.
//
// Routines start all the time (a zombie's attack, a flash, a sound's wait), and each start makes a
// coroutine frame. Frames are carved from slabs, several at a time, and kept on per-thread free
// lists by size class once they end, so a warm game starts its routines without going to the heap
// and a level whose recoveries pile up (a horde striking at once) goes there once per slab, not
// once per routine. The slabs grow by half of what a class holds, so the heap is visited a number of
// times that grows with the logarithm of the most frames ever alive at once. A frame freed on
// another thread than the one that made it simply joins that thread's lists. Under
// AddressSanitizer every frame goes to the heap, so a frame used after its end is still caught.
#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

#include "platform/time/Routine.h"

namespace {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB are pooled; larger ones use the heap
/// Frames of the first slab of a class, and the most one slab holds.
constexpr std::size_t kFirstSlab = 64, kLargestSlab = 4096;

struct FreeBlock {
    FreeBlock* next;
};

/// A slab's header, one granule, followed by its frames.
struct Slab {
    Slab* next;
};

struct FreeLists {
    FreeBlock* head[kClasses] = {};
    std::size_t count[kClasses] = {};   ///< frames on the list
    std::size_t carved[kClasses] = {};  ///< frames made from this thread's slabs
    Slab* slabs = nullptr;
    ~FreeLists() {
        // The slabs go back only when every frame made from them is back on these lists: the
        // engine makes and ends its routines on one thread, so that is the case at the thread's
        // end. Otherwise a frame still alive elsewhere would point into a freed slab; they are
        // left to the process's end instead.
        for (std::size_t c = 0; c < kClasses; ++c)
            if (count[c] != carved[c]) return;
        while (slabs) ::operator delete(std::exchange(slabs, slabs->next));
    }
};

FreeLists& lists() {
    thread_local FreeLists l;
    return l;
}

std::size_t classOf(std::size_t n) {
#if defined(__SANITIZE_ADDRESS__)
    (void)n;
    return kClasses;
#else
    return (n + kGranule - 1) / kGranule - 1;
#endif
}

/// Fills the empty list of class `c` from a new slab.
void addSlab(FreeLists& l, std::size_t c) {
    const std::size_t size = (c + 1) * kGranule;
    const std::size_t frames = std::clamp(l.carved[c] / 2, kFirstSlab, kLargestSlab);
    auto* base = static_cast<char*>(::operator new(kGranule + frames * size));
    l.slabs = new (base) Slab{l.slabs};
    for (std::size_t i = frames; i-- > 0;) l.head[c] = new (base + kGranule + i * size) FreeBlock{l.head[c]};
    l.count[c] += frames;
    l.carved[c] += frames;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t n) {
    const std::size_t c = classOf(n ? n : 1);
    if (c >= kClasses) return ::operator new(n);
    FreeLists& l = lists();
    if (!l.head[c]) addSlab(l, c);
    FreeBlock* b = l.head[c];
    l.head[c] = b->next;
    --l.count[c];
    return b;
}

void Routine::promise_type::operator delete(void* p, std::size_t n) noexcept {
    if (!p) return;
    const std::size_t c = classOf(n ? n : 1);
    if (c >= kClasses) {
        ::operator delete(p);
        return;
    }
    FreeLists& l = lists();
    l.head[c] = new (p) FreeBlock{l.head[c]};
    ++l.count[c];
}
