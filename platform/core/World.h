// platform/core/World.h — the running scene: the object table, the component lifecycle, the engine
// systems and the frame.
//
// One frame (World::step), headless and windowed alike:
//   1. input is sampled (edges are valid for the whole frame);
//   2. physics: while the accumulated scaled time allows, fixedUpdate on every live component, then one
//      physics step of fixedDeltaTime (systems' physicsStep: triggers and contacts);
//   3. pending starts; update on every live component, in creation order (a type with a split update
//      prepares all its instances at once on the update threads first: Component::declareSplitUpdate);
//   4. routines waiting for the next frame or for a time that has come are resumed;
//   5. animation (systems' animate);
//   6. navigation (systems' navigate); lateUpdate on every live component; then the simulations
//      that follow the game code (systems' simulate: the particle clocks);
//   7. render and the GUI pass (systems' render), which draw what the frame left;
//   8. end-of-frame routines; deferred destroys; systems' frameEnd (scene loads).
// Pending starts also run before the physics steps, before lateUpdate and before the end-of-frame
// routines, so a component enabled during a frame has started before that frame ends.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scheduler.h"
#include "platform/core/WorkArena.h"
#include "platform/core/WorldSystem.h"
#include "platform/input/Input.h"
#include "platform/math/Quat.h"
#include "platform/math/Random.h"
#include "platform/math/Vec.h"
#include "platform/time/Clock.h"


class World {
public:
    /// A dormant world only holds object trees (templates): nothing in it ever runs.
    explicit World(std::uint64_t seed = 0, bool dormant = false);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Clock& clock() { return m_clock; }
    const Clock& clock() const { return m_clock; }
    Scheduler& scheduler() { return m_scheduler; }
    Input& input() { return m_input; }
    Random& random() { return m_random; }
    bool dormant() const { return m_dormant; }

    // ---- objects ----
    /// A new, active, empty object (a root when parent is null); it is live at once.
    SceneObject& create(std::string name, SceneObject* parent = nullptr);
    /// Deferred: takes effect at the end of this frame, or once `delaySeconds` of scaled time passed.
    void destroy(SceneObject& object, float delaySeconds = 0);
    void destroy(Component& component, float delaySeconds = 0);
    /// Copies an object tree (a template's, which converts to its root, or a live one) into this
    /// world; references inside the tree are remapped to the copy. awake and onEnable of the copy run inside this call.
    SceneObject& instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject& instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                             SceneObject* parent = nullptr);

    /// Active object by name, or by path "A/B/C" from a root; nullptr when none.
    SceneObject* find(std::string_view nameOrPath) const;
    /// Any object (also inactive) by path from a root.
    SceneObject* findPath(std::string_view path) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    /// The first T in object creation order (and component order within an object).
    template <class T>
    T* findComponent(bool includeInactive = false) const {
        T* best = nullptr;
        forEachOfClass<T>(includeInactive, [&](T* t) {
            if (!best || comesBefore(*t, *best)) best = t;
        });
        return best;
    }
    /// Every T, in object creation order (and component order within an object).
    template <class T>
    std::vector<T*> findComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        findComponents(out, includeInactive);
        return out;
    }
    /// The same into `out` (cleared first), whose storage a caller that asks often keeps.
    template <class T>
    void findComponents(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        forEachOfClass<T>(includeInactive, [&](T* t) { out.push_back(t); });
        std::sort(out.begin(), out.end(), [](const T* a, const T* b) { return comesBefore(*a, *b); });
    }
    /// Every live object in creation order (also inactive ones).
    std::vector<SceneObject*> objects() const;
    std::vector<SceneObject*> roots() const;
    std::size_t objectCount() const;

    // ---- building (scene and template loaders) ----
    /// An object that is not yet part of the running world: no hook runs and look-ups skip it.
    SceneObject& createStaged(std::string name, SceneObject* parent = nullptr);
    /// Makes staged objects live, in creation order, then runs awake/onEnable for the active ones.
    void commitStaged();
    /// Stages a copy of an object tree (references inside it remapped); see instantiate.
    SceneObject& cloneStaged(const SceneObject& original, SceneObject* parent = nullptr) {
        return cloneTree(original, parent);
    }
    /// Throws away every staged object (a refused load).
    void discardStaged();

    // ---- the frame ----
    /// Seconds of real time per step() (the headless host's fixed frame).
    float frameTime = 1.0f / 60.0f;
    void step() { step(frameTime); }
    void step(float realSeconds);
    /// Threads the update pass may spread split updates over (Component::declareSplitUpdate; 0: one
    /// per core, at most 8; 1: the calling thread only). Results do not depend on it.
    int updateThreads = 0;
    /// Runnable split-update instances from which their prepareUpdate()s run on several threads:
    /// below it handing the work out costs more than it saves (the crowd step's threshold too).
    static constexpr std::size_t kMinSplitUpdates = 768;
    /// updateThreads with 0 resolved (one per core, at most 8).
    int threadCount() const;
    /// The arena every parallel pass of this world runs in (split updates, colliders' poses, the
    /// crowd step): one set of worker threads for the whole frame.
    WorkArena& workArena() { return m_workArena; }
    /// The transforms that asked to have their moves listed (Transform::trackMoves) and whose pose
    /// in the world changed since the list was last cleared, each once, in the order they moved.
    /// An entry is null when its transform was destroyed since. One reader (the physics): a system
    /// mirroring poses visits these instead of every transform it mirrors.
    const std::vector<Transform*>& movedTransforms() const { return m_movedTransforms; }
    /// Empties movedTransforms(): the next move of each tracked transform lists it again.
    void clearMovedTransforms();
    /// Steps whole frames until `seconds` of real time have passed.
    void simulate(float seconds);
    void setTimeScale(float scale) { m_clock.setTimeScale(scale); }
    void flushStarts();
    /// The immediate GUI pass: onGui on every live component that overrides it, in creation order
    /// (called by the interface system during render).
    void runGuiPass(Gui& gui);
    void requestQuit() { m_quitRequested = true; }
    bool quitRequested() const { return m_quitRequested; }

    /// An error a hook of `c` threw, as its log line. The first of a kind (this line from this
    /// component) is logged at once; repeats are counted instead of logged, and the count is
    /// logged as a warning when it reaches 10, 100, 1000, ..., when the repeats stop, and when the
    /// world ends: a missing reference in an update reads as one line, not one per frame.
    void reportHookError(const Component& c, const std::string& line);
    /// Logs the counts of repeated errors not logged yet (the headless host does before its summary).
    void flushRepeatedErrors();

    /// Tells every system that a scene's objects were just made live.
    void notifySceneLoaded() {
        for (std::size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->sceneLoaded();
    }
    /// Destroys every object now (scene unload): onDisable and onDestroy run, routines stop.
    void destroyAll();

    // ---- systems ----
    // Systems are found by a dense number per system class (a vector index), not by hashing a
    // type_index, whose hash is a hash of the type's name: agents ask for theirs every frame.
    template <class S>
    S& system() {
        const std::size_t id = systemId<S>();
        if (id < m_systemById.size() && m_systemById[id]) return static_cast<S&>(*m_systemById[id]);
        auto s = std::make_unique<S>(*this);
        S& ref = *s;
        addSystem(id, std::move(s));
        return ref;
    }
    template <class S>
    S* findSystem() const {
        const std::size_t id = systemId<S>();
        return id < m_systemById.size() ? static_cast<S*>(m_systemById[id]) : nullptr;
    }

private:
    friend class SceneObject;
    friend class Component;

    struct RepeatedError {
        std::int64_t count = 0;     ///< times seen
        std::int64_t reported = 0;  ///< the count last logged
        bool seenThisFrame = false;
    };
    /// By component and line; ordered, so the counts of one frame are logged in a fixed order.
    std::map<std::pair<const Component*, std::string>, RepeatedError> m_repeatedErrors;
    void endFrameErrors();

    static std::size_t nextSystemId();
    template <class S>
    static std::size_t systemId() {
        static const std::size_t id = nextSystemId();
        return id;
    }
    void addSystem(std::size_t id, std::unique_ptr<WorldSystem> system);
    void attachComponent(SceneObject& object, Component& component);
    void activateTree(SceneObject& object);
    void deactivateTree(SceneObject& object);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void queueStart(Component& c);
    template <Component::Hook Bit>
    void runFrameHook();
    void markDestroyPending(SceneObject& object);
    void processDestroys();
    void destroyNow(SceneObject& object);
    void destroyComponentNow(Component& c);
    void compact();
    void callHook(Component& c, const char* name, void (Component::*hook)());
    SceneObject& cloneTree(const SceneObject& original, SceneObject* parent);

    Clock m_clock;
    Scheduler m_scheduler;
    Input m_input;
    Random m_random;
    bool m_dormant;
    bool m_quitRequested = false;
    bool m_inDestroyAll = false;

    friend class Transform;
    /// Declared before the objects, so that it outlives the transforms that point into it.
    std::vector<Transform*> m_movedTransforms;
    std::vector<std::unique_ptr<SceneObject>> m_objects;  ///< creation order; null once destroyed
    std::vector<Ref<SceneObject>> m_staged;               ///< staged since the last commit
    std::vector<Component*> m_components;                 ///< live ones, creation order; null once destroyed
    /// Per frame hook (update, lateUpdate, fixedUpdate, onGui): the components that may override it, in
    /// creation order. A component leaves a list once its base hook ran (it does not override it).
    std::vector<Component*> m_hookLists[4];
    /// This frame's split updates prepared at once (kept to spare the allocation).
    std::vector<Component*> m_splitBatch;
    WorkArena m_workArena;
    /// Runs prepareUpdate() of the runnable split updates from `list[from]` on, on the update
    /// threads, when there are enough of them; false (nothing run) otherwise.
    bool prepareSplitUpdates(const std::vector<Component*>& list, std::size_t from, std::size_t n);
    void registerComponent(Component& c);
    void unregisterComponent(Component& c);
    /// Live components by class number (Component::classId), in no particular order: a scene-wide
    /// look-up for a type visits the lists of the classes that are one, not every object.
    std::vector<std::vector<Component*>> m_byClass;
    template <class T, class F>
    void forEachOfClass(bool includeInactive, F&& f) const {
        for (std::size_t id = 1; id < m_byClass.size(); ++id) {
            const auto& list = m_byClass[id];
            if (list.empty() || !componentCast<T>(list.front())) continue;  // one class: all or none
            for (Component* c : list)
                if (!c->m_destroyed && (includeInactive || c->m_object->m_activeInHierarchy))
                    f(static_cast<T*>(componentCast<T>(c)));
        }
    }
    /// Object creation order, then the order of components on the object.
    static bool comesBefore(const Component& a, const Component& b) {
        const SceneObject& oa = *a.m_object;
        const SceneObject& ob = *b.m_object;
        if (&oa != &ob) return oa.m_slot < ob.m_slot;
        for (auto& c : oa.m_components) {
            if (c.get() == &a) return &a != &b;
            if (c.get() == &b) return false;
        }
        return false;
    }
    std::vector<Ref<Component>> m_pendingStarts;
    std::vector<Ref<SceneObject>> m_pendingObjectDestroys;
    std::vector<Ref<Component>> m_pendingComponentDestroys;
    struct Delayed {
        double at;
        std::uint64_t seq;
        Ref<SceneObject> object;
        Ref<Component> component;
        bool operator>(const Delayed& o) const { return at != o.at ? at > o.at : seq > o.seq; }
    };
    std::priority_queue<Delayed, std::vector<Delayed>, std::greater<Delayed>> m_delayed;
    std::uint64_t m_delayedSeq = 0;
    bool m_needsCompact = false;

    std::vector<std::unique_ptr<WorldSystem>> m_systems;
    std::vector<WorldSystem*> m_systemById;  ///< by systemId<S>(); null where the world has none
};
