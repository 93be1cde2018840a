// platform/animation/AnimationSystem.cpp
#include "platform/animation/AnimationSystem.h"

#include "platform/animation/AnimationPlayer.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace {
// Keeps the enabled animators and players in two lists and ticks them once per animate call,
// animators first. Each member stores its own index in its list, so leaving needs no search: the
// entry is emptied, and compact later closes the holes and renumbers the rest. The iterating flag
// holds compaction back while a pass runs over the list. The value here marks a member that is in
// no list.
constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
}

template <class T>
void AnimationSystem::Members<T>::add(T& t, std::size_t& slot) {
    if (slot != kNoSlot) return;
    slot = items.size();
    items.emplace_back(t);
    ++live;
}

template <class T>
void AnimationSystem::Members<T>::remove(std::size_t& slot) {
    if (slot == kNoSlot) return;
    // The entry is emptied, not erased, because erasing would shift the later members away from
    // their stored slots.
    items[slot].reset();
    slot = kNoSlot;
    --live;
    holes = true;
}

template <class T>
template <class SlotOf>
void AnimationSystem::Members<T>::compact(SlotOf slotOf) {
    if (!holes || iterating) return;
    holes = false;
    std::size_t out = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        T* t = items[i].get();
        if (!t) continue;
        // Joining order is kept: of a, hole, c, the last moves to index 1, its slot becomes 1 and
        // the list shrinks to two.
        slotOf(*t) = out;
        items[out++] = items[i];
    }
    items.resize(out);
}

void AnimationSystem::add(Animator& a) { m_animators.add(a, a.m_systemSlot); }
// Holes left by leaving members are closed after the next pass, so a mass destruction stays linear.
void AnimationSystem::remove(Animator& a) { m_animators.remove(a.m_systemSlot); }
void AnimationSystem::add(AnimationPlayer& p) { m_players.add(p, p.m_systemSlot); }
void AnimationSystem::remove(AnimationPlayer& p) { m_players.remove(p.m_systemSlot); }

void AnimationSystem::animate(float dt) {
    // No member ticks, but holes are still closed, so they do not pile up while time stands still.
    if (!(dt > 0)) {
        m_animators.compact([](Animator& x) -> std::size_t& { return x.m_systemSlot; });
        m_players.compact([](AnimationPlayer& x) -> std::size_t& { return x.m_systemSlot; });
        return;
    }
    // Members that join during the pass (enabled by an event handler) wait for the next frame.
    m_animators.iterating = true;
    // Goes by index because a member joining in the pass may reallocate the list.
    for (std::size_t i = 0, n = m_animators.items.size(); i < n; ++i)
        if (Animator* a = m_animators.items[i].get()) a->tick(dt);  // empty: left during this pass
    m_animators.iterating = false;
    m_animators.compact([](Animator& x) -> std::size_t& { return x.m_systemSlot; });

    m_players.iterating = true;
    for (std::size_t i = 0, n = m_players.items.size(); i < n; ++i)
        if (AnimationPlayer* p = m_players.items[i].get()) p->tick(dt);
    m_players.iterating = false;
    m_players.compact([](AnimationPlayer& x) -> std::size_t& { return x.m_systemSlot; });
}

void AnimationSystem::sceneLoaded() {
    for (Animator* a : world().findComponents<Animator>(/*includeInactive=*/true)) a->checkEventHandlers();
}

bool AnimationSystem::warnOnce(const std::string& key, std::string_view line) {
    if (!m_warned.insert(key).second) return false;
    Log::warning(line);
    return true;
}
