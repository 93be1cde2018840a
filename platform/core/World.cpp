// platform/core/World.cpp
#include "platform/core/World.h"

#include <fmt/format.h>

#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"

namespace {
// Gives the hook name used in error reports. The switch matches single bits, so a combination of
// two bits falls through to "hook".
const char* hookName(Component::Hook bit) {
    switch (bit) {
        case Component::HookUpdate: return "update";
        case Component::HookLateUpdate: return "lateUpdate";
        case Component::HookFixedUpdate: return "fixedUpdate";
        case Component::HookGui: return "onGui";
        case Component::HookPrepareUpdate: return "prepareUpdate";
    }
    return "hook";
}
}  // namespace

// While m_dormant is set, objects can be created and registered but are not woken: awake, onEnable
// and onDestroy are skipped and step() returns at once.
World::World(std::uint64_t seed, bool dormant) : m_scheduler(m_clock), m_random(seed), m_dormant(dormant) {}

// The order matters: hooks run by destroyAll() may still report errors, so the tallies are flushed
// after it. Systems are then popped from the back, the reverse of their order() sequence.
World::~World() {
    destroyAll();
    flushRepeatedErrors();
    // Systems go after the objects: components unregister from them while they are destroyed.
    while (!m_systems.empty()) m_systems.pop_back();
}

void World::clearMovedTransforms() { m_movedTransforms.clear(); }

std::size_t World::nextSystemId() {
    // Process-wide: a number per system class, the same in every world (an index, no game state).
    static std::size_t next = 0;
    return next++;
}

// The id indexes m_systemById directly, so the table grows with null gaps: id 5 in an empty table
// makes six entries, of which 0 to 4 stay null. The raw pointer is taken before the unique_ptr
// moves and stays valid when m_systems shifts its elements.
void World::addSystem(std::size_t id, std::unique_ptr<WorldSystem> system) {
    WorldSystem* s = system.get();
    if (m_systemById.size() <= id) m_systemById.resize(id + 1, nullptr);
    m_systemById[id] = s;
    // Stable order: by order(), then by creation.
    auto pos = std::upper_bound(
        m_systems.begin(), m_systems.end(), s->order(),
        [](SystemOrder order, const std::unique_ptr<WorldSystem>& e) { return order < e->order(); });
    m_systems.insert(pos, std::move(system));
}

// ---------------------------------------------------------------------------------------------
// Objects

SceneObject& World::createStaged(std::string name, SceneObject* parent) {
    // The object starts outside the world's life: it sits in m_objects, but look-ups skip it and
    // attachComponent() ignores its components until the staged flag is cleared.
    auto o = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
    SceneObject& ref = *o;
    if (parent) {
        ref.m_parent = parent;
        parent->m_children.push_back(&ref);
    }
    // The slot is the object's index in m_objects, which lets destroyNow() free it without a
    // search. compact() rewrites it whenever entries move.
    ref.m_slot = m_objects.size();
    m_objects.push_back(std::move(o));
    m_staged.emplace_back(&ref);
    return ref;
}

SceneObject& World::create(std::string name, SceneObject* parent) {
    SceneObject& o = createStaged(std::move(name), parent);
    // This object skips commitStaged(), so its Transform, ignored while staged, is registered by
    // hand on the next line. The entry left in m_staged does no harm: commitStaged() passes over
    // objects whose flag is already cleared.
    o.m_staged = false;
    attachComponent(o, o.transform());
    // An object created under an inactive parent stays asleep until that parent's tree is
    // activated.
    if (!m_dormant && o.m_activeSelf && (!parent || parent->m_activeInHierarchy)) activateTree(o);
    return o;
}

void World::commitStaged() {
    // Only what was staged since the last commit: instantiating into a big scene stays O(copy).
    std::vector<SceneObject*> committed;
    for (auto& r : m_staged)
        if (SceneObject* o = r.get(); o && o->m_staged) committed.push_back(o);
    // Emptied before any hook runs, so an awake() that instantiates something commits only its own
    // new objects and not this batch again.
    m_staged.clear();
    // The whole batch is registered before the first activation, so an awake() in one object
    // already finds the components of the others registered.
    for (SceneObject* o : committed) {
        o->m_staged = false;
        for (auto& c : o->m_components) registerComponent(*c);
    }
    if (m_dormant) return;
    // Activate in file order: each tree whose parent is live (or that is a root).
    for (SceneObject* o : committed) {
        // Activating a parent also activates its children, so later members of the batch are often
        // active by now and must not be walked twice.
        if (!o->m_activeSelf || o->m_activeInHierarchy) continue;
        if (o->m_parent && !o->m_parent->m_activeInHierarchy) continue;
        activateTree(*o);
    }
}

// Throws away every staged object, not just those of one call. Their components were never
// registered, so there is nothing to unregister and no hook to run.
void World::discardStaged() {
    // Unhook staged trees from live parents first: once deletion starts, a staged object's parent
    // pointer may name an object already freed.
    for (auto& o : m_objects) {
        if (!o || !o->m_staged || !o->m_parent || o->m_parent->m_staged) continue;
        auto& s = o->m_parent->m_children;
        s.erase(std::remove(s.begin(), s.end(), o.get()), s.end());
        o->m_parent = nullptr;
    }
    for (auto& o : m_objects) {
        if (!o || !o->m_staged) continue;
        o.reset();
        m_needsCompact = true;
    }
    m_staged.clear();
    compact();
}

namespace {
// The position in this array is the list number k used for m_hookLists and m_hookSlot;
// runFrameHook() and runGuiPass() repeat these numbers, so the order must match theirs.
// HookPrepareUpdate has no list because prepareSplitUpdates() filters the update list instead.
constexpr Component::Hook kListedHooks[4] = {Component::HookUpdate, Component::HookLateUpdate,
                                             Component::HookFixedUpdate, Component::HookGui};
}  // namespace

// Stores the component's index in each list it joins, so that unregisterComponent() can remove it
// without searching. Slots of hook lists it does not join are left untouched, which is why removal
// compares the pointer as well as the index.
void World::registerComponent(Component& c) {
    c.m_slot = m_components.size();
    m_components.push_back(&c);
    if (m_byClass.size() <= c.m_classId) m_byClass.resize(c.m_classId + 1);
    auto& same = m_byClass[c.m_classId];
    c.m_classSlot = same.size();
    same.push_back(&c);
    for (int k = 0; k < 4; ++k)
        if (c.m_hooks & kListedHooks[k]) {
            c.m_hookSlot[k] = m_hookLists[k].size();
            m_hookLists[k].push_back(&c);
        }
}

void World::unregisterComponent(Component& c) {
    // The entry is nulled and not erased, because a pass may be walking by index and the slots of
    // later components must stay valid. compact() closes the gaps.
    if (c.m_slot < m_components.size() && m_components[c.m_slot] == &c) m_components[c.m_slot] = nullptr;
    if (c.m_classId < m_byClass.size()) {
        auto& same = m_byClass[c.m_classId];
        if (c.m_classSlot < same.size() && same[c.m_classSlot] == &c) {
            // Swap with the last, then pop: removing A from [A, B, C] leaves [C, B], with C's slot
            // corrected to 0. The per-class list therefore has no gaps but does not keep creation
            // order.
            same[c.m_classSlot] = same.back();
            same[c.m_classSlot]->m_classSlot = c.m_classSlot;
            same.pop_back();
        }
    }
    for (int k = 0; k < 4; ++k) {
        auto& list = m_hookLists[k];
        if (c.m_hookSlot[k] < list.size() && list[c.m_hookSlot[k]] == &c) list[c.m_hookSlot[k]] = nullptr;
    }
    m_needsCompact = true;
}

void World::attachComponent(SceneObject& object, Component& c) {
    if (object.m_staged) return;  // registered and woken when the build is committed
    registerComponent(c);
    if (m_dormant || !object.m_activeInHierarchy) return;
    if (!c.m_awoken) {
        c.m_awoken = true;
        callHook(c, "awake", &Component::awake);
    }
    // Tested afresh because awake() may have disabled the component or switched its object off. If
    // awake() enabled it through another path, enableComponent() sees m_live and does nothing.
    if (c.enabled && !c.m_destroyed && object.m_activeInHierarchy) enableComponent(c);
}

// Wakes an object and then its active children, parents first. The active flag is set before any
// hook, so enableComponent() accepts the components during the walk.
void World::activateTree(SceneObject& o) {
    o.m_activeInHierarchy = true;
    // Walks by index and rereads the size, because an awake() or onEnable() may add components and
    // make the vector reallocate.
    for (std::size_t i = 0; i < o.m_components.size(); ++i) {
        Component& c = *o.m_components[i];
        // A hook may have switched the object off again; the rest of it then stays asleep.
        if (!o.m_activeInHierarchy) return;
        if (c.m_destroyed) continue;
        if (!c.m_awoken) {
            c.m_awoken = true;
            callHook(c, "awake", &Component::awake);
        }
        if (c.enabled && !c.m_live && o.m_activeInHierarchy) enableComponent(c);
    }
    // A copy, since hooks may add, remove or re-parent children during the walk. The tests below
    // then drop those that have moved away or were already activated by a hook.
    auto kids = o.m_children;
    for (SceneObject* k : kids)
        if (k->m_parent == &o && k->m_activeSelf && !k->m_activeInHierarchy && o.m_activeInHierarchy &&
            !k->m_staged)
            activateTree(*k);
}

// Clears the flag first, so an onDisable() that tries to enable a component here is turned away by
// enableComponent(). Routines are stopped after the hook, which also catches those it started, and
// for components that were not live too.
void World::deactivateTree(SceneObject& o) {
    o.m_activeInHierarchy = false;
    for (std::size_t i = 0; i < o.m_components.size(); ++i) {
        Component& c = *o.m_components[i];
        if (c.m_live) disableComponent(c);
        m_scheduler.stopAll(c);
    }
    auto kids = o.m_children;
    for (SceneObject* k : kids)
        if (k->m_parent == &o && k->m_activeInHierarchy) deactivateTree(*k);
}

// Makes a component live, waking it first if needed. Calls on a component that is already live, or
// whose object is inactive or staged, do nothing.
void World::enableComponent(Component& c) {
    if (c.m_live || m_dormant) return;
    SceneObject& o = *c.m_object;
    if (!o.m_activeInHierarchy || o.m_staged) return;
    if (!c.m_awoken) {
        c.m_awoken = true;
        callHook(c, "awake", &Component::awake);
        if (!c.enabled || !o.m_activeInHierarchy) return;
    }
    // Set before onEnable() so that a nested enable returns early, while a disable from inside the
    // hook finds the component live and runs onDisable().
    c.m_live = true;
    queueStart(c);
    callHook(c, "onEnable", &Component::onEnable);
}

void World::disableComponent(Component& c) {
    if (!c.m_live) return;
    // Cleared before the hook, so disabling again from inside onDisable() does not run it twice.
    c.m_live = false;
    callHook(c, "onDisable", &Component::onDisable);
}

// A component starts once in its life and waits in the queue at most once, however often it is
// switched off and on in between.
void World::queueStart(Component& c) {
    if (c.m_started || c.m_startQueued) return;
    c.m_startQueued = true;
    m_pendingStarts.emplace_back(&c);
}

// Runs start() on everything queued, including what those hooks queue in turn: each round swaps
// the queue out, so new entries go to a fresh vector and the loop continues until a round adds
// none.
void World::flushStarts() {
    while (!m_pendingStarts.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(m_pendingStarts);
        for (auto& r : batch) {
            Component* c = r.get();
            if (!c) continue;
            // Cleared even when the component is skipped below; otherwise queueStart() would
            // refuse it when it becomes live again.
            c->m_startQueued = false;
            // Not live any more (disabled, switched off, destroyed in its own awake): it starts
            // when it next becomes live, or never.
            if (c->m_started || !c->m_live || c->m_destroyPending) continue;
            // Set before the call, so a start() that throws is not tried again.
            c->m_started = true;
            callHook(*c, "start", &Component::start);
        }
    }
}

// Keeps an exception inside the hook that threw it, so the caller's walk over other components and
// its bookkeeping carry on.
void World::callHook(Component& c, const char* name, void (Component::*hook)()) {
    try {
        (c.*hook)();
    } catch (const std::exception& e) {
        ComponentHooks::reportException(c, name, e.what());
    } catch (...) {
        ComponentHooks::reportException(c, name, "unknown exception");
    }
}

template <Component::Hook Bit>
void World::runFrameHook() {
    // The list number for this hook, in the order of kListedHooks.
    constexpr int k = Bit == Component::HookUpdate ? 0 : Bit == Component::HookLateUpdate ? 1 : 2;
    auto& list = m_hookLists[k];
    // Components added during the pass wait for the next one (they have not started yet anyway).
    // The hooks are called directly rather than through a member pointer: this loop runs for every
    // component every frame.
    const std::size_t n = list.size();
    bool stale = false;
    [[maybe_unused]] bool splitChecked = false;
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // Null marks a component unregistered since the last compact(). Both cases are only noted
        // here, as erasing now would shift the entries still to be visited.
        if (!c || !(c->m_hooks & Bit)) {
            stale = true;
            continue;
        }
        // A component disabled or marked for destruction by an earlier hook in this same pass is
        // skipped from here on.
        if (!c->m_live || !c->m_started || c->m_destroyPending) continue;
        try {
            if constexpr (Bit == Component::HookUpdate) {
                // The first split update of the pass decides whether they all prepare at once.
                if ((c->m_hooks & Component::HookPrepareUpdate) && !splitChecked) {
                    // Set before the attempt, so the batch is tried at most once per pass, even
                    // when prepareSplitUpdates() declines. Updates earlier in the list have
                    // already run by then, so the preparation sees their effects.
                    splitChecked = true;
                    prepareSplitUpdates(list, i, n);
                }
                c->update();
            } else if constexpr (Bit == Component::HookLateUpdate)
                c->lateUpdate();
            else
                c->fixedUpdate();
        } catch (const std::exception& e) {
            ComponentHooks::reportException(*c, hookName(Bit), e.what());
        } catch (...) {
            ComponentHooks::reportException(*c, hookName(Bit), "unknown exception");
        }
    }
    if (stale) {
        // Drop the components that turned out not to override the hook, keeping creation order.
        std::size_t out = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            Component* c = list[i];
            if (!c || !(c->m_hooks & Bit)) continue;
            // The slot must follow the component to its new index, or unregisterComponent() would
            // no longer find it and would leave a dangling pointer in the list.
            c->m_hookSlot[k] = out;
            list[out++] = c;
        }
        list.resize(out);
    }
}

// A positive updateThreads wins as it is. Otherwise the machine's concurrency is kept between 1
// and 8: 4 gives 4 and 16 gives 8.
int World::threadCount() const {
    return updateThreads > 0 ? updateThreads : std::min(8, std::max(1, tbb::info::default_concurrency()));
}

// Runs prepareUpdate() in parallel for the split updates in [from, n). The update() calls
// themselves still run one by one in list order in runFrameHook(). It returns false when there is
// one thread or too few components, and then nothing was prepared.
bool World::prepareSplitUpdates(const std::vector<Component*>& list, std::size_t from, std::size_t n) {
    const int threads = threadCount();
    if (threads <= 1) return false;
    // The batch is a member so that its capacity is reused between frames.
    m_splitBatch.clear();
    for (std::size_t i = from; i < n; ++i) {
        Component* c = list[i];
        // The same conditions under which runFrameHook() would call update(), so nothing is
        // prepared for a component that is already due to be skipped.
        if (c && (c->m_hooks & Component::HookUpdate) && (c->m_hooks & Component::HookPrepareUpdate) && c->m_live &&
            c->m_started && !c->m_destroyPending)
            m_splitBatch.push_back(c);
    }
    if (m_splitBatch.size() < kMinSplitUpdates) return false;
    m_workArena.execute(threads, [&] {
        // Ranges of 32 or fewer components are not split further, so a batch of that size runs as
        // one piece. parallel_for returns only when all ranges are done, so no prepareUpdate()
        // overlaps the serial updates that follow.
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, m_splitBatch.size(), 32),
                          [&](const tbb::blocked_range<std::size_t>& r) {
                              for (std::size_t k = r.begin(); k != r.end(); ++k) {
                                  // A failure is the update's to meet (and report) at its turn: it
                                  // does the work itself when nothing was prepared.
                                  try {
                                      // An exception let out here would cancel the rest of the
                                      // parallel_for and surface in the update of an unrelated
                                      // component.
                                      m_splitBatch[k]->prepareUpdate();
                                  } catch (...) {
                                  }
                              }
                          });
    });
    return true;
}

// Follows the scheme of runFrameHook() on list 3: the count is fixed at the start, stale entries
// are noted during the walk, and the list is closed up afterwards with its order kept.
void World::runGuiPass(Gui& gui) {
    auto& list = m_hookLists[3];
    const std::size_t n = list.size();
    bool stale = false;
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || !(c->m_hooks & Component::HookGui)) {
            stale = true;
            continue;
        }
        if (!c->m_live || !c->m_started || c->m_destroyPending) continue;
        ComponentHooks::gui(*c, gui);
    }
    if (stale) {
        std::size_t out = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            Component* c = list[i];
            if (!c || !(c->m_hooks & Component::HookGui)) continue;
            c->m_hookSlot[3] = out;
            list[out++] = c;
        }
        list.resize(out);
    }
}

// ---------------------------------------------------------------------------------------------
// Destruction

void World::destroy(SceneObject& object, float delaySeconds) {
    // A second request is ignored once the object is marked. A delayed request does not mark it,
    // so an immediate destroy can still overtake one that is waiting.
    if (object.m_destroyPending) return;
    if (delaySeconds > 0) {
        // With the clock at 10 and a delay of 2, the entry falls due at 12, and the object runs
        // normally until then. The handle lets processDestroys() skip it if it has gone by that
        // time.
        m_delayed.push({m_clock.timePrecise() + delaySeconds, ++m_delayedSeq, Ref<SceneObject>(object), {}});
        return;
    }
    // Marking takes effect at once: frame hooks and name or tag look-ups pass over the whole tree,
    // while the memory stays until processDestroys(), so pointers held during the frame remain
    // usable.
    markDestroyPending(object);
    m_pendingObjectDestroys.emplace_back(object);
}

void World::destroy(Component& component, float delaySeconds) {
    // Tested before anything is marked or queued, so a refused request leaves no trace.
    if (&component == &component.object().transform()) {
        Log::error(fmt::format("{}: a Transform cannot be destroyed; destroy its object instead", component.logName()));
        return;
    }
    if (component.m_destroyPending) return;
    if (delaySeconds > 0) {
        m_delayed.push({m_clock.timePrecise() + delaySeconds, ++m_delayedSeq, {}, Ref<Component>(component)});
        return;
    }
    component.m_destroyPending = true;
    m_pendingComponentDestroys.emplace_back(component);
}

// Marks the whole subtree, since the children go with their parent.
void World::markDestroyPending(SceneObject& o) {
    o.m_destroyPending = true;
    for (auto& c : o.m_components) c->m_destroyPending = true;
    for (SceneObject* k : o.m_children) markDestroyPending(*k);
}

void World::processDestroys() {
    // Due entries go through destroy() again, which marks them and puts them in the pending lists
    // handled below, in this same call.
    while (!m_delayed.empty() && m_delayed.top().at <= m_clock.timePrecise()) {
        Delayed d = m_delayed.top();
        m_delayed.pop();
        if (SceneObject* o = d.object.get()) destroy(*o);
        if (Component* c = d.component.get()) destroy(*c);
    }
    // onDestroy hooks may ask for more destruction: loop until nothing is left.
    while (!m_pendingObjectDestroys.empty() || !m_pendingComponentDestroys.empty()) {
        // Swapped out so that hooks can append new requests without disturbing the loop; those are
        // picked up in the next round. Objects go before components, and a component freed with
        // its object is then skipped through its handle.
        std::vector<Ref<SceneObject>> objects;
        objects.swap(m_pendingObjectDestroys);
        for (auto& r : objects)
            if (SceneObject* o = r.get()) destroyNow(*o);
        std::vector<Ref<Component>> comps;
        comps.swap(m_pendingComponentDestroys);
        for (auto& r : comps)
            if (Component* c = r.get()) destroyComponentNow(*c);
    }
    compact();
}

// Destroys a tree in stages: onDisable for all, onDestroy for all, then unregistering and freeing.
// No object of the tree is freed while its hooks are still running.
void World::destroyNow(SceneObject& root) {
    // Repeated here because destroyAll() comes without marking, and children may have been
    // attached since destroy() marked the tree.
    markDestroyPending(root);
    if (root.m_activeInHierarchy) deactivateTree(root);
    std::vector<SceneObject*> tree;
    // Collects parents before children: a root R with children A and B, where A has a child C,
    // gives R, A, C, B. onDestroy runs in that order.
    std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
        tree.push_back(&o);
        for (SceneObject* k : o.m_children) collect(*k);
    };
    collect(root);
    std::vector<Ref<SceneObject>> handles(tree.begin(), tree.end());
    for (auto& h : handles) {
        SceneObject* o = h.get();
        if (!o) continue;
        for (std::size_t i = 0; i < o->m_components.size(); ++i) {
            Component& c = *o->m_components[i];
            m_scheduler.stopAll(c);
            // Only components that were awoken get onDestroy(). The flag is set before the call so
            // that it cannot run twice, and afterwards for those that had no hook to run.
            if (c.m_awoken && !c.m_destroyed && !m_dormant) {
                c.m_destroyed = true;
                callHook(c, "onDestroy", &Component::onDestroy);
            }
            c.m_destroyed = true;
        }
    }
    // The parent may survive, so its child list must let go of the root before the root is freed.
    if (SceneObject* p = root.m_parent) {
        auto& s = p->m_children;
        s.erase(std::remove(s.begin(), s.end(), &root), s.end());
        root.m_parent = nullptr;
    }
    // Free the whole tree; hooks above may have re-parented parts of it, so collect again.
    tree.clear();
    collect(root);
    for (SceneObject* o : tree) {
        for (auto& c : o->m_components) {
            // Stopped a second time because an onDestroy() may have started new routines after the
            // first stop.
            m_scheduler.stopAll(*c);
            // The registry lists hold raw pointers, so every component must leave them before its
            // object is freed.
            unregisterComponent(*c);
        }
        o->m_children.clear();
    }
    // Each object knows its slot: tearing down a scene of n objects is O(n), not O(n²).
    for (SceneObject* o : tree)
        if (o->m_slot < m_objects.size() && m_objects[o->m_slot].get() == o) m_objects[o->m_slot].reset();
    m_needsCompact = true;
}

// Removes one component from an object that lives on, with the same hook order as destroyNow():
// onDisable, then onDestroy.
void World::destroyComponentNow(Component& c) {
    SceneObject& o = *c.m_object;
    if (c.m_live) disableComponent(c);
    m_scheduler.stopAll(c);
    if (c.m_awoken && !c.m_destroyed && !m_dormant) {
        c.m_destroyed = true;
        callHook(c, "onDestroy", &Component::onDestroy);
    }
    c.m_destroyed = true;
    m_scheduler.stopAll(c);
    unregisterComponent(c);
    // Searched after the hooks, because they may have added components and changed the positions.
    auto it = std::find_if(o.m_components.begin(), o.m_components.end(), [&](auto& p) { return p.get() == &c; });
    // This frees the component, so c must not be used after it.
    if (it != o.m_components.end()) o.m_components.erase(it);
    m_needsCompact = true;
}

// Closes the gaps left by removals and renumbers the slots. std::remove keeps the order of what
// remains, so look-ups and hooks still go by creation order. It does nothing unless a removal set
// the flag.
void World::compact() {
    if (!m_needsCompact) return;
    m_needsCompact = false;
    m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), nullptr), m_objects.end());
    for (std::size_t i = 0; i < m_objects.size(); ++i) m_objects[i]->m_slot = i;
    m_components.erase(std::remove(m_components.begin(), m_components.end(), nullptr), m_components.end());
    for (std::size_t i = 0; i < m_components.size(); ++i) m_components[i]->m_slot = i;
    for (int k = 0; k < 4; ++k) {
        auto& list = m_hookLists[k];
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
        for (std::size_t i = 0; i < list.size(); ++i) list[i]->m_hookSlot[k] = i;
    }
}

void World::destroyAll() {
    // An onDestroy() hook that calls this again returns here, leaving the work to the outer call.
    if (m_inDestroyAll) return;
    m_inDestroyAll = true;
    // Several rounds: onDestroy hooks may create objects while the scene goes away.
    for (int round = 0; round < 8; ++round) {
        // Handles, because the hooks run for one root may lead to another being freed before its
        // turn.
        std::vector<Ref<SceneObject>> roots;
        for (auto& o : m_objects)
            if (o && !o->m_staged && !o->m_parent) roots.emplace_back(o.get());
        if (roots.empty()) break;
        for (auto& r : roots)
            if (SceneObject* o = r.get()) destroyNow(*o);
        compact();
    }
    // What is still queued refers to objects of the scene just torn down, so it is dropped instead
    // of being carried into the next one.
    m_pendingObjectDestroys.clear();
    m_pendingComponentDestroys.clear();
    m_pendingStarts.clear();
    while (!m_delayed.empty()) m_delayed.pop();
    m_inDestroyAll = false;
}

// ---------------------------------------------------------------------------------------------
// Copies

SceneObject& World::cloneTree(const SceneObject& original, SceneObject* parent) {
    // Pass 1: objects and components, so that every reference inside the tree has its copy.
    CloneMap map;
    // Each original component with its copy, kept for the second pass.
    std::vector<std::pair<const Component*, Component*>> pairs;
    std::function<SceneObject&(const SceneObject&, SceneObject*)> build = [&](const SceneObject& src,
                                                                            SceneObject* p) -> SceneObject& {
        SceneObject& dst = createStaged(src.name, p);
        dst.tag = src.tag;
        dst.layer = src.layer;
        dst.m_activeSelf = src.m_activeSelf;
        map.add(&src, &dst);
        // createStaged() has already made the copy's Transform, so it is only paired here; adding
        // one from the component loop would duplicate it.
        map.add(src.m_transform, dst.m_transform);
        pairs.emplace_back(src.m_transform, dst.m_transform);
        for (auto& c : src.m_components) {
            if (c.get() == src.m_transform || c->m_destroyed) continue;
            const TypeInfo* t = TypeRegistry::instance().of(*c);
            if (!t || !t->create)
                throw std::runtime_error(fmt::format("cannot copy {}: its type is not registered", c->logName()));
            Component& copy = dst.add(*t);
            // Sets the stored value directly instead of assigning to enabled, as the copy is still
            // staged.
            copy.enabled.m_value = c->enabled.m_value;
            map.add(c.get(), &copy);
            pairs.emplace_back(c.get(), &copy);
        }
        for (SceneObject* k : src.m_children)
            if (!k->m_destroyPending) build(*k, &dst);
        return dst;
    };
    SceneObject& root = build(original, parent);
    // Pass 2: field values, with references remapped.
    for (auto& [from, to] : pairs) {
        const TypeInfo* t = TypeRegistry::instance().of(*from);
        if (!t) continue;
        // Runs after all pairs are known, so a field of the first object that refers to the last
        // one already finds its copy in the map.
        copyDescribedFields(*t, t->fromComponent(const_cast<Component*>(from)), t->fromComponent(to), map);
    }
    return root;
}

SceneObject& World::instantiate(const SceneObject& original, SceneObject* parent) {
    SceneObject* root = nullptr;
    try {
        root = &cloneTree(original, parent);
    } catch (...) {
        // Leaves no partial tree behind, then passes the error on to the caller.
        discardStaged();
        throw;
    }
    // The Transform is flagged as moved before the commit, ahead of any hooks the commit may run.
    root->transform().markMoved();
    commitStaged();
    return *root;
}

SceneObject& World::instantiate(const SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent) {
    SceneObject* root = nullptr;
    try {
        root = &cloneTree(original, parent);
    } catch (...) {
        discardStaged();
        throw;
    }
    // Placed while still staged, so the awake() and onEnable() calls made by commitStaged()
    // already see this position and rotation.
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);
    commitStaged();
    return *root;
}


// ---------------------------------------------------------------------------------------------
// Look-ups

SceneObject* World::find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        SceneObject* o = findPath(nameOrPath);
        return o && o->m_activeInHierarchy ? o : nullptr;
    }
    for (auto& o : m_objects)
        if (o && !o->m_staged && o->m_activeInHierarchy && !o->m_destroyPending && o->name == nameOrPath) return o.get();
    return nullptr;
}

// Inactive objects count here, and find() filters them afterwards. For "a/b/c" the roots named "a"
// are each asked for "b/c"; one without it is passed over, so a second root named "a" still gets
// its chance.
SceneObject* World::findPath(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (auto& o : m_objects)
        if (o && !o->m_staged && !o->m_parent && !o->m_destroyPending && o->name == first)
            if (SceneObject* found = o->find(rest)) return found;
    return nullptr;
}

SceneObject* World::findWithTag(std::string_view tag) const {
    for (auto& o : m_objects)
        if (o && !o->m_staged && o->m_activeInHierarchy && !o->m_destroyPending && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& o : m_objects)
        if (o && !o->m_staged && o->m_activeInHierarchy && !o->m_destroyPending && o->tag == tag) out.push_back(o.get());
    return out;
}

// Includes inactive objects and those waiting to be destroyed, unlike the tag look-ups.
std::vector<SceneObject*> World::objects() const {
    std::vector<SceneObject*> out;
    for (auto& o : m_objects)
        if (o && !o->m_staged) out.push_back(o.get());
    return out;
}

std::vector<SceneObject*> World::roots() const {
    std::vector<SceneObject*> out;
    for (auto& o : m_objects)
        if (o && !o->m_staged && !o->m_parent) out.push_back(o.get());
    return out;
}

// Counted one by one, because m_objects may also hold staged objects and null gaps.
std::size_t World::objectCount() const {
    std::size_t n = 0;
    for (auto& o : m_objects)
        if (o && !o->m_staged) ++n;
    return n;
}

// ---------------------------------------------------------------------------------------------
// The frame

void World::step(float realSeconds) {
    if (m_dormant) return;
    // 1. input
    m_input.beginFrame();
    m_clock.beginFrame(realSeconds);
    // 2. physics
    flushStarts();
    // Runs as often as the clock grants, which may be not at all in a short frame or several times
    // in a long one. Systems step after the fixedUpdate() hooks, so they see what those changed.
    while (m_clock.nextFixedStep()) {
        m_clock.setInFixedStep(true);
        runFrameHook<Component::HookFixedUpdate>();
        for (std::size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->physicsStep(m_clock.fixedDeltaTime());
        m_clock.setInFixedStep(false);
    }
    // 3. updates
    flushStarts();
    runFrameHook<Component::HookUpdate>();
    // 4. routines
    m_scheduler.resumeFrame();
    // 5. animation
    const float dt = m_clock.deltaTime();
    for (std::size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->animate(dt);
    // 6. navigation, late updates, then what follows the game code (the particle clocks)
    for (std::size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->navigate(dt);
    // Components made live since the update pass start here, so they already take part in this
    // frame's late updates.
    flushStarts();
    runFrameHook<Component::HookLateUpdate>();
    for (std::size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->simulate(dt);
    // 7. render and GUI
    for (std::size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->render();
    // 8. end of frame
    flushStarts();
    m_scheduler.resumeEndOfFrame();
    // Freed only after every hook and routine of the frame has run, but before frameEnd(), so the
    // systems finish the frame without the destroyed objects.
    processDestroys();
    for (std::size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->frameEnd();
    endFrameErrors();
    m_input.endFrame();
}

namespace {

// Strips trailing zeros: 100 becomes 10 and then 1, which is true, while 20 stops at 2. Zero and
// negative numbers give false.
bool isPowerOfTen(std::int64_t n) {
    while (n >= 10 && n % 10 == 0) n /= 10;
    return n == 1;
}

void logRepeats(const std::string& line, std::int64_t count) {
    Log::warning(fmt::format("{} (the same error {} times in all)", line, count));
}

}  // namespace

// Limits the log when a hook fails every frame. The key pairs the component with the text, so two
// components with the same error are counted apart. The first is logged as an error, then counts
// of 10, 100, 1000 and so on as warnings.
void World::reportHookError(const Component& c, const std::string& line) {
    RepeatedError& r = m_repeatedErrors[{&c, line}];
    r.seenThisFrame = true;
    ++r.count;
    if (r.count == 1) {
        Log::error(line);
        r.reported = 1;
    } else if (isPowerOfTen(r.count)) {
        logRepeats(line, r.count);
        r.reported = r.count;
    }
}

// An entry lives as long as its error recurs each frame; the first frame without it closes the
// tally. An error seen 37 times is logged at 1 and 10, and then its total of 37 is told here.
void World::endFrameErrors() {
    if (m_repeatedErrors.empty()) return;
    for (auto it = m_repeatedErrors.begin(); it != m_repeatedErrors.end();) {
        RepeatedError& r = it->second;
        if (r.seenThisFrame) {
            r.seenThisFrame = false;
            ++it;
            continue;
        }
        // The repeats stopped (or the component is gone, and its address may be reused): the
        // count is told, and a later error of the same kind is logged anew.
        if (r.count != r.reported) logRepeats(it->first.second, r.count);
        it = m_repeatedErrors.erase(it);
    }
}

void World::flushRepeatedErrors() {
    for (auto& [key, r] : m_repeatedErrors)
        if (r.count != r.reported) {
            logRepeats(key.second, r.count);
            // Records the total as told, so a second flush does not repeat it.
            r.reported = r.count;
        }
}

void World::simulate(float seconds) {
    // Whole frames; a small tolerance keeps 1.0 s at 1/60 from becoming 61 frames.
    const double frames = std::ceil(double(seconds) / double(frameTime) - 1e-6);
    // A partial frame counts as a whole one: at 1/60 s a frame, 0.025 s is 1.5 frames and runs two
    // steps. Zero or negative time runs none.
    for (long long i = 0; i < (long long)frames; ++i) step(frameTime);
}
