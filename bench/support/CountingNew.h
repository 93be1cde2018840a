// bench/support/CountingNew.h — a replacement of the global operator new and delete that counts
// every allocation of the process, for the binaries that measure warm frames' allocations (the
// frame bench, the warm-frame heap test). It defines the replacements: include it in exactly one
// source of a binary. Read differences of counting_new::allocations around what is measured; a
// binary may set counting_new::hook to look at each allocation (the hook must not allocate).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace counting_new {
inline std::atomic<long> allocations{0};
inline void (*hook)(std::size_t bytes) = nullptr;

[[gnu::always_inline]] inline void count(std::size_t bytes) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (hook) hook(bytes);
}
}  // namespace counting_new

// The replacements pair malloc with free on purpose; GCC cannot see that they replace both sides.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    counting_new::count(n);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    counting_new::count(n);
    if (void* p = std::aligned_alloc(std::size_t(a), (n + std::size_t(a) - 1) / std::size_t(a) * std::size_t(a)))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
