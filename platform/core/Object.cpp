// platform/core/Object.cpp — the generational handle table.
#include "platform/core/Object.h"

#include <vector>

namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

struct HandleTable {
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 stays empty: index 0 means null
    std::vector<std::uint32_t> freeList;
    std::size_t live = 0;
};

HandleTable& table() {
    // Process-wide: a handle names one object of whichever world it lives in, so that a Ref can be
    // held anywhere; it holds no game state.
    static HandleTable t;
    return t;
}

}  // namespace

Object::Object() {
    auto& t = table();
    std::uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[index].object = this;
    m_handle = {index, t.slots[index].generation};
    ++t.live;
}

Object::~Object() {
    auto& t = table();
    Slot& s = t.slots[m_handle.index];
    s.object = nullptr;
    // Generation 0 is reserved for "null"; wrapping past it would make a dead handle look empty
    // anyway, which is the safe direction.
    if (++s.generation == 0) s.generation = 1;
    t.freeList.push_back(m_handle.index);
    --t.live;
}

Object* Object::resolve(Handle h) {
    if (h.generation == 0) return nullptr;
    auto& t = table();
    if (h.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[h.index];
    return s.generation == h.generation ? s.object : nullptr;
}

std::size_t Object::liveCount() { return table().live; }
