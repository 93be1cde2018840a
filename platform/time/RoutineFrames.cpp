// platform/time/RoutineFrames.cpp — where routine frames come from.
//
// Routines start all the time (a zombie's attack, a flash, a sound's wait), and each start makes a
// coroutine frame. Frames are kept on per-thread free lists by size class once they end, so a
// warm game starts its routines without going to the heap. A frame freed on another thread than
// the one that made it simply joins that thread's lists; every list gives its blocks back when its
// thread ends. Under AddressSanitizer every frame goes to the heap, so a frame used after its end
// is still caught.
#include <cstddef>
#include <new>
#include <utility>

#include "platform/time/Routine.h"

namespace {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB are pooled; larger ones use the heap
/// At most this many free frames per class are kept; a burst beyond it goes back to the heap.
/// A horde of 10,000 zombies that started their far-refresh waits together ends several thousand
/// of them in one frame and starts them again the next: those frames must all be kept.
constexpr std::size_t kKeepPerClass = 16384;

struct FreeBlock {
    FreeBlock* next;
};

struct FreeLists {
    FreeBlock* head[kClasses] = {};
    std::size_t count[kClasses] = {};
    ~FreeLists() {
        for (FreeBlock*& h : head)
            while (h) ::operator delete(std::exchange(h, h->next));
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

}  // namespace

void* Routine::promise_type::operator new(std::size_t n) {
    const std::size_t c = classOf(n ? n : 1);
    if (c >= kClasses) return ::operator new(n);
    FreeLists& l = lists();
    if (FreeBlock* b = l.head[c]) {
        l.head[c] = b->next;
        --l.count[c];
        return b;
    }
    return ::operator new((c + 1) * kGranule);
}

void Routine::promise_type::operator delete(void* p, std::size_t n) noexcept {
    if (!p) return;
    const std::size_t c = classOf(n ? n : 1);
    FreeLists& l = lists();
    if (c >= kClasses || l.count[c] >= kKeepPerClass) {
        ::operator delete(p);
        return;
    }
    l.head[c] = new (p) FreeBlock{l.head[c]};
    ++l.count[c];
}
