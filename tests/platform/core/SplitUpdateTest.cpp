// Split updates: a type whose instances prepare at once on the update threads, then apply in
// creation order. The same frames on one thread and on four must leave the same state and log.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "tests/support/TestWorld.h"

namespace {

/// Moves the shared beacon one unit each frame, from its place in the update order.
class Mover : public Component {
public:
    Ref<SceneObject> beacon;

protected:
    void update() override {
        if (SceneObject* b = beacon.get()) b->transform().setPosition(b->transform().position() + Vec3{1, 0, 0});
    }
};

/// Reads the beacon in prepareUpdate and keeps the sum of what its updates saw; an update that
/// finds the beacon moved since its preparation reads it again, as a split type must.
class Watcher : public Component {
public:
    Watcher() { declareSplitUpdate(); }
    Ref<SceneObject> beacon;
    float seenX = 0;
    float sum = 0;
    int prepares = 0;
    int updates = 0;
    bool throwOnPrepare = false;
    Watcher* next = nullptr;  ///< the watcher after this one
    /// Updates that found the next watcher already prepared: all were prepared at once.
    static inline int preparedAhead = 0;

protected:
    void prepareUpdate() override {
        ++prepares;
        if (throwOnPrepare) throw std::runtime_error("no beacon in sight");
        if (const SceneObject* b = beacon.get()) seenX = b->transform().position().x;
    }
    void update() override {
        ++updates;
        if (next && !next->throwOnPrepare && next->prepares > next->updates) ++preparedAhead;
        const SceneObject* b = beacon.get();
        if (!b) return;
        const float x = b->transform().position().x;
        if (x != seenX) seenX = x;
        sum += seenX;
        if (updates % 7 == 0) Log::debug(fmt::format("watcher {} saw {}", object().name, seenX));
    }
};

struct Outcome {
    std::vector<float> sums;
    std::vector<int> prepares, updates;
    std::vector<std::string> log;
};

Outcome runWatchers(int threads, int count, int frames) {
    LogCapture capture;
    TestWorld world;
    world.updateThreads = threads;
    SceneObject& beacon = world.create("Beacon");
    std::vector<Watcher*> watchers;
    for (int i = 0; i < count; ++i) {
        SceneObject& o = world.create(fmt::format("W{}", i));
        auto& w = o.add<Watcher>();
        w.beacon = &beacon;
        w.throwOnPrepare = i == count / 3;
        if (!watchers.empty()) watchers.back()->next = &w;
        watchers.push_back(&w);
        // Movers between the watchers change what the later ones read after the preparation.
        if (i % 100 == 50) o.add<Mover>().beacon = &beacon;
    }
    for (int f = 0; f < frames; ++f) {
        if (f == 5) watchers[10]->object().setActive(false);
        if (f == 8) watchers[10]->object().setActive(true);
        world.step();
    }
    Outcome r;
    for (Watcher* w : watchers) {
        r.sums.push_back(w->sum);
        r.prepares.push_back(w->prepares);
        r.updates.push_back(w->updates);
    }
    for (const auto& l : capture.lines()) r.log.push_back(l.text);
    return r;
}

}  // namespace

TEST(SplitUpdate, ManyInstancesPrepareOnTheThreadsAndEndAsOnOneThread) {
    constexpr int kCount = int(World::kMinSplitUpdates) + 200;
    constexpr int kFrames = 12;
    Watcher::preparedAhead = 0;
    const Outcome one = runWatchers(1, kCount, kFrames);
    EXPECT_EQ(Watcher::preparedAhead, 0);
    const Outcome four = runWatchers(4, kCount, kFrames);
    EXPECT_GT(Watcher::preparedAhead, kCount) << "the watchers were not prepared at once";
    EXPECT_EQ(one.sums, four.sums);
    EXPECT_EQ(one.updates, four.updates);
    EXPECT_EQ(one.log, four.log);
    // Many: every update of the four-thread run was prepared first, also after the object came
    // back on; a failed preparation does not keep its update from running.
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(one.prepares[i], 0) << i;
        EXPECT_EQ(four.prepares[i], four.updates[i]) << i;
    }
    EXPECT_EQ(one.updates[10], kFrames - 3);
    EXPECT_EQ(four.updates[kCount / 3], kFrames);
}

TEST(SplitUpdate, FewInstancesUpdateWithoutPreparing) {
    const Outcome r = runWatchers(4, 20, 3);
    EXPECT_EQ(r.prepares[0], 0);
    EXPECT_EQ(r.updates[0], 3);
    EXPECT_EQ(r.updates[20 / 3], 3);
}
