// platform/core/Object.h — the base of everything a Ref<T> can point at (scene objects, components).
//
// Every Object owns one slot of a process-wide handle table. The slot's generation changes when the
// object dies, so a handle taken earlier reads as empty afterwards, even once the slot is reused.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

struct Handle {
    std::uint32_t index = 0;       ///< slot in the handle table; 0 is never used
    std::uint32_t generation = 0;  ///< 0 means "no object"

    bool isNull() const { return generation == 0; }
    friend bool operator==(const Handle&, const Handle&) = default;
};

template <>
struct std::hash<Handle> {
    std::size_t operator()(const Handle& h) const noexcept {
        return std::hash<std::uint64_t>()((std::uint64_t(h.index) << 32) | h.generation);
    }
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle handle() const { return m_handle; }

    /// The live object behind a handle, or nullptr when it is stale or null.
    static Object* resolve(Handle h);
    /// Objects alive in the whole process (scene objects, components, templates).
    static std::size_t liveCount();

private:
    Handle m_handle;
};
