// Object model: lifecycle order, the systems' order in each phase, references, destruction, look-ups,
// messages, error containment.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/WorldSystem.h"
#include "tests/support/TestWorld.h"

namespace {

std::vector<std::string> only(const std::vector<std::string>& j, const std::string& hook) {
    std::vector<std::string> out;
    for (auto& e : j)
        if (e.size() >= hook.size() && e.compare(e.size() - hook.size(), hook.size(), hook) == 0) out.push_back(e);
    return out;
}

Probe& probe(SceneObject& o, std::vector<std::string>& journal, std::string label) {
    auto& p = o.add<Probe>();
    p.label = std::move(label);
    p.journal = &journal;
    return p;
}

// Records the frame phase it is called in.
class PhaseRecorder : public Component {
public:
    std::vector<std::string>* journal = nullptr;
    void start() override {
        journal->push_back("start");
        startRoutine(tick());
        startRoutine(frameEnd());
    }
    void fixedUpdate() override { journal->push_back("fixedUpdate"); }
    void update() override { journal->push_back("update"); }
    void lateUpdate() override { journal->push_back("lateUpdate"); }
    Routine tick() {
        for (;;) {
            co_await nextFrame();
            journal->push_back("routine");
        }
    }
    Routine frameEnd() {
        for (;;) {
            co_await endOfFrame();
            journal->push_back("endOfFrame");
        }
    }
};

// Notes the phases it takes part in under its one-letter name; its rank is fixed by its type, as an
// engine system's is.
template <SystemOrder Rank, char Name>
class RankedSystem : public WorldSystem {
public:
    using WorldSystem::WorldSystem;
    SystemOrder order() const override { return Rank; }
    void simulate(float) override { note("simulate"); }
    void render() override { note("render"); }
    void frameEnd() override { note("frameEnd"); }
    std::vector<std::string>* journal = nullptr;

private:
    void note(const char* phase) {
        if (journal) journal->push_back(std::string(1, Name) + " " + phase);
    }
};

class Thrower : public Component {
public:
    Ref<Transform> target;
    int calls = 0;
    void update() override {
        ++calls;
        target->setPosition({1, 2, 3});  // empty: throws MissingReference
    }
};

class SelfDestroyer : public Component {
public:
    bool started = false;
    void awake() override { world().destroy(*this); }
    void start() override { started = true; }
};

class Activator : public Component {
public:
    Ref<SceneObject> other;
    void start() override { other->setActive(true); }
};

}  // namespace

TEST(ObjectModel, FrameRunsPhasesInOrder) {
    std::vector<std::string> j;  // outlives the world, which still reports onDisable/onDestroy
    TestWorld w;
    auto& rec = w.create("R").add<PhaseRecorder>();
    rec.journal = &j;
    w.step(0.02f);  // exactly one physics step
    w.step(0.02f);
    std::vector<std::string> expected = {"start",         "fixedUpdate", "update",    "lateUpdate",
                                         "endOfFrame",    "fixedUpdate", "update",    "routine",
                                         "lateUpdate",    "endOfFrame"};
    EXPECT_EQ(j, expected);
}

TEST(ObjectModel, SystemsRunEachPhaseByRankThenByCreation) {
    std::vector<std::string> j;
    TestWorld w;
    w.system<RankedSystem<SystemOrder::SceneChanges, 'D'>>().journal = &j;
    w.system<RankedSystem<SystemOrder::Interface, 'C'>>().journal = &j;
    w.system<RankedSystem<SystemOrder::Default, 'A'>>().journal = &j;
    w.system<RankedSystem<SystemOrder::Default, 'B'>>().journal = &j;
    w.create("R").add<PhaseRecorder>().journal = &j;
    w.step(0.01f);  // no physics step
    const std::vector<std::string> expected = {
        "start",      "update",     "lateUpdate", "A simulate", "B simulate", "C simulate", "D simulate",
        "A render",   "B render",   "C render",   "D render",   "endOfFrame", "A frameEnd", "B frameEnd",
        "C frameEnd", "D frameEnd"};
    EXPECT_EQ(j, expected);
}

TEST(ObjectModel, SceneLikeBuildAwakesEveryObjectBeforeAnyStart) {
    std::vector<std::string> j;  // outlives the world, which still reports onDisable/onDestroy
    TestWorld w;
    auto& a = w.createStaged("A");
    auto& b = w.createStaged("B", &a);
    probe(a, j, "a");
    probe(b, j, "b");
    probe(a, j, "a2");
    w.commitStaged();
    w.step();
    std::vector<std::string> expected = {"a.awake", "a.onEnable", "a2.awake", "a2.onEnable", "b.awake",
                                         "b.onEnable", "a.start",  "a2.start", "b.start"};
    j.resize(std::min(j.size(), expected.size()));
    EXPECT_EQ(j, expected);
}

TEST(ObjectModel, ActivationRunsAwakeOnceAndDeactivationDisables) {
    std::vector<std::string> j;  // outlives the world, which still reports onDisable/onDestroy
    TestWorld w;
    auto& parent = w.create("P");
    parent.setActive(false);
    auto& child = w.create("C", &parent);
    auto& p = probe(child, j, "c");
    w.step();
    EXPECT_TRUE(j.empty());  // inactive parent: nothing has woken
    parent.setActive(true);
    EXPECT_EQ(j, (std::vector<std::string>{"c.awake", "c.onEnable"}));
    w.step();
    parent.setActive(false);
    parent.setActive(true);
    w.step();
    EXPECT_EQ(only(j, "awake").size(), 1u);
    EXPECT_EQ(only(j, "start").size(), 1u);
    EXPECT_EQ(only(j, "onEnable").size(), 2u);
    EXPECT_EQ(only(j, "onDisable").size(), 1u);
    EXPECT_EQ(p.updates, 2);
}

TEST(ObjectModel, ComponentEnabledDuringFrameStartsBeforeThatFrameEnds) {
    std::vector<std::string> j;  // outlives the world, which still reports onDisable/onDestroy
    TestWorld w;
    auto& late = w.create("Late");
    late.setActive(false);
    probe(late, j, "late");
    auto& act = w.create("Act").add<Activator>();
    act.other = late;
    w.step();  // Activator.start switches Late on before the updates
    EXPECT_EQ(only(j, "start"), (std::vector<std::string>{"late.start"}));
}

TEST(ObjectModel, ComponentDestroyedInItsAwakeNeverStarts) {
    TestWorld w;
    auto& o = w.create("O");
    auto& s = o.add<SelfDestroyer>();
    Ref<SelfDestroyer> ref = s;
    EXPECT_TRUE(ref);  // deferred: still there during the frame
    w.step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(o.components().size(), 1u);  // only the Transform is left
}

TEST(ObjectModel, RefsGoStaleAndStayStaleAfterSlotReuse) {
    TestWorld w;
    auto& a = w.create("A");
    Ref<SceneObject> ra = a;
    Ref<Transform> rt = a.transform();
    w.destroy(a);
    EXPECT_TRUE(ra);  // until the end of the frame
    w.step();
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rt);
    // New objects may take the freed slots; the old handles still read as empty.
    std::vector<Ref<SceneObject>> fresh;
    for (int i = 0; i < 8; ++i) fresh.emplace_back(w.create(std::string("N").append(std::to_string(i))));
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rt);
    try {
        ra->setActive(true);
        FAIL() << "expected MissingReference";
    } catch (const MissingReference& e) {
        EXPECT_NE(std::string(e.what()).find("SceneObject"), std::string::npos);
    }
}

TEST(ObjectModel, DestroyIsDeferredAndDelayedOnScaledTime) {
    std::vector<std::string> j;  // outlives the world, which still reports onDisable/onDestroy
    TestWorld w;
    auto& o = w.create("O");
    auto& kid = w.create("Kid", &o);
    probe(kid, j, "kid");
    Ref<SceneObject> ro = o, rk = kid;
    w.destroy(o, 0.5f);
    w.simulate(0.45f);
    EXPECT_TRUE(ro);
    w.setTimeScale(0);
    w.simulate(1.0f);
    EXPECT_TRUE(ro);  // paused: the delay does not run out
    w.setTimeScale(1);
    w.simulate(0.1f);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rk);
    EXPECT_EQ(only(j, "onDestroy").size(), 1u);
    EXPECT_EQ(j.back(), "kid.onDestroy");
}

TEST(ObjectModel, LookupsByNameTagTypeAndHierarchy) {
    std::vector<std::string> j;  // outlives the world, which still reports onDisable/onDestroy
    TestWorld w;
    auto& ui = w.create("UI");
    auto& game = w.create("InGameUI", &ui);
    auto& label = w.create("Health", &game);
    label.tag = "Shop";
    auto& p = probe(label, j, "p");
    game.setActive(false);
    EXPECT_EQ(w.findPath("UI/InGameUI/Health"), &label);
    EXPECT_EQ(w.find("Health"), nullptr);  // inactive objects are not found by name
    EXPECT_EQ(w.findWithTag("Shop"), nullptr);
    EXPECT_EQ(ui.getComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(ui.getComponentInChildren<Probe>(true), &p);
    game.setActive(true);
    EXPECT_EQ(w.find("Health"), &label);
    EXPECT_EQ(w.find("UI/InGameUI/Health"), &label);
    EXPECT_EQ(w.findWithTag("Shop"), &label);
    EXPECT_EQ(w.findComponent<Probe>(), &p);
    EXPECT_EQ(label.getComponentInParent<Transform>(), &label.transform());
    EXPECT_EQ(ui.find("InGameUI/Health"), &label);
    EXPECT_EQ(ui.find("InGameUI/Nope"), nullptr);
    EXPECT_EQ(label.path(), "UI/InGameUI/Health");
}

TEST(ObjectModel, MessagesReachEveryComponentWithTheOperation) {
    TestWorld w;
    auto& o = w.create("O");
    auto& a = o.add<Probe>();
    auto& b = o.add<Probe>();
    EXPECT_EQ(o.sendMessage("Ping"), 2);
    EXPECT_EQ(a.pings + b.pings, 2);
    EXPECT_EQ(o.sendMessage("SetValue", std::any(2.5f)), 2);
    EXPECT_FLOAT_EQ(a.lastValue, 2.5f);
    EXPECT_EQ(o.sendMessage("SetValue", std::any(3)), 2);  // numbers convert
    EXPECT_FLOAT_EQ(b.lastValue, 3.0f);
    EXPECT_EQ(o.sendMessage("Nobody"), 0);
    LogCapture log;
    o.sendMessage("SetValue", std::any(std::string("x")));
    EXPECT_EQ(log.count(LogLevel::Error), 2);
}

TEST(ObjectModel, HookExceptionIsOneErrorLineThenACountAndFrameGoesOn) {
    std::vector<std::string> j;  // outlives the world, which still reports onDisable/onDestroy
    TestWorld w;
    auto& o = w.create("Bad");
    auto& t = o.add<Thrower>();
    auto& p = probe(w.create("Good"), j, "good");
    LogCapture log;
    w.step();
    w.step();
    EXPECT_EQ(t.calls, 2);
    EXPECT_EQ(p.updates, 2);
    auto errors = log.texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);  // the same cause on the same object is one line
    EXPECT_NE(errors[0].find("Bad"), std::string::npos);
    EXPECT_NE(errors[0].find("Thrower"), std::string::npos);
    EXPECT_NE(errors[0].find("missing reference"), std::string::npos);
    EXPECT_TRUE(log.texts(LogLevel::Warning).empty());

    // Its count is told when the repeats stop, and the same error later is a new first line.
    t.enabled = false;
    w.step();
    auto warnings = log.texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("(the same error 2 times in all)"), std::string::npos) << warnings[0];
    t.enabled = true;
    w.step();
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 2u);

    // A second object with the same fault has a line of its own.
    o.add<Thrower>();
    w.step();
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 3u);
}

TEST(ObjectModel, DisablingStopsUpdatesUntilReenabled) {
    std::vector<std::string> j;  // outlives the world, which still reports onDisable/onDestroy
    TestWorld w;
    auto& p = probe(w.create("O"), j, "p");
    w.step();
    p.enabled = false;
    EXPECT_FALSE(p.enabled);
    w.step();
    EXPECT_EQ(p.updates, 1);
    p.enabled = !p.enabled;
    w.step();
    EXPECT_EQ(p.updates, 2);
    // The probe's journal was attached after its first onEnable.
    EXPECT_EQ(only(j, "onDisable").size(), 1u);
    EXPECT_EQ(only(j, "onEnable").size(), 1u);
}

TEST(Transform, WorldPlacementHierarchyAndEuler) {
    TestWorld w;
    auto& parent = w.create("P");
    auto& child = w.create("C", &parent);
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setEulerAngles({0, 90, 0});
    child.transform().setLocalPosition({0, 0, 1});
    Vec3 p = child.transform().position();
    EXPECT_NEAR(p.x, 11, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    Vec3 f = child.transform().forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    // Euler angles read back in [0, 360).
    child.transform().setLocalEulerAngles({-30, -45, 0});
    Vec3 e = child.transform().localEulerAngles();
    EXPECT_NEAR(e.x, 330, 1e-3);
    EXPECT_NEAR(e.y, 315, 1e-3);
    // Re-parenting keeps the world placement.
    Vec3 before = child.transform().position();
    Quat rot = child.transform().rotation();
    auto& other = w.create("O");
    other.transform().setPosition({-5, 2, 7});
    other.transform().setLocalScale({2, 2, 2});
    child.setParent(&other);
    Vec3 after = child.transform().position();
    EXPECT_NEAR(after.x, before.x, 1e-4);
    EXPECT_NEAR(after.y, before.y, 1e-4);
    EXPECT_NEAR(after.z, before.z, 1e-4);
    EXPECT_NEAR(angle(child.transform().rotation(), rot), 0, 1e-2);
    EXPECT_EQ(other.transform().find("C"), &child.transform());
    EXPECT_EQ(parent.children().size(), 0u);
}

TEST(Transform, ReparentingUnderInactiveParentSwitchesSubtreeOff) {
    std::vector<std::string> j;  // outlives the world, which still reports onDisable/onDestroy
    TestWorld w;
    auto& off = w.create("Off");
    off.setActive(false);
    auto& o = w.create("O");
    probe(o, j, "o");
    o.setParent(&off);
    EXPECT_FALSE(o.activeInHierarchy());
    EXPECT_EQ(only(j, "onDisable").size(), 1u);
    auto& on = w.create("On");
    on.setParent(&o);  // under an inactive chain: not active either
    EXPECT_FALSE(on.activeInHierarchy());
    o.setParent(nullptr);
    EXPECT_TRUE(on.activeInHierarchy());
}

namespace {
// A small family of types for the look-ups by type: a base, two kinds of it and an unrelated one.
class Part : public Component {
public:
    int id = 0;
};
class Wheel : public Part {};
class Door : public Part {};
class Lamp : public Component {};
}  // namespace

TEST(ObjectModel, LookupsByTypeFindSubclassesInCreationOrderAndOnlyLiveOnes) {
    // Answered from per-class lists and a memo of which class is which type: the answers must be
    // those of walking every object and casting every component.
    TestWorld w;
    auto& car = w.create("Car");
    car.add<Lamp>();
    auto& front = w.create("Front", &car);
    front.add<Wheel>().id = 2;
    car.add<Door>().id = 1;  // on an older object than the front wheel: comes first
    car.add<Wheel>().id = 3;  // after the door on the same object
    auto& spare = w.create("Spare");
    spare.add<Wheel>().id = 4;
    auto& gone = w.create("Gone");
    gone.add<Door>().id = 5;
    auto ids = [&](bool includeInactive) {
        std::vector<int> out;
        for (Part* p : w.findComponents<Part>(includeInactive)) out.push_back(p->id);
        return out;
    };
    EXPECT_EQ(ids(false), (std::vector<int>{1, 3, 2, 4, 5}));
    EXPECT_EQ(w.findComponents<Wheel>().size(), 3u);
    EXPECT_EQ(w.findComponents<Lamp>().size(), 1u);
    EXPECT_EQ(w.findComponent<Part>()->id, 1);
    EXPECT_EQ(w.findComponent<Wheel>()->id, 3);

    spare.setActive(false);
    w.destroy(gone);
    w.step();
    EXPECT_EQ(ids(false), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(ids(true), (std::vector<int>{1, 3, 2, 4}));
    // A component destroyed on its own goes too; one added later comes last; a staged build is
    // not part of the scene until committed.
    w.destroy(*car.getComponent<Door>());
    w.step();
    w.create("Late").add<Door>().id = 6;
    w.createStaged("Staged").add<Door>().id = 7;
    EXPECT_EQ(ids(false), (std::vector<int>{3, 2, 6}));
    w.commitStaged();
    EXPECT_EQ(ids(false), (std::vector<int>{3, 2, 6, 7}));
    EXPECT_EQ(w.findComponent<Door>()->id, 6);
    EXPECT_EQ(w.findComponent<Lamp>(), car.getComponent<Lamp>());
}

TEST(ObjectModelDeathTest, DebugBuildsStopAtAHandleReadAsATypeItsTargetIsNot) {
#ifdef NDEBUG
    GTEST_SKIP() << "the downcast is checked in debug builds only";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestWorld w;
    auto& car = w.create("Car");
    Lamp& lamp = car.add<Lamp>();
    Wheel& wheel = car.add<Wheel>();
    EXPECT_EQ(Ref<Part>::fromHandle(wheel.handle()).get(), &wheel);  // a base of the target: fine
    EXPECT_DEATH(Ref<Part>::fromHandle(lamp.handle()).get(), "dynamic_cast");
#endif
}
