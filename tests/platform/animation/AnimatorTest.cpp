// Animator: crossfades, events by name, parameters and conditions, exit times, restarts, pausing,
// and the check for events nothing handles.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "tests/support/TestWorld.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Heard {
    std::string who;
    std::string event;
    std::int64_t frame;
    float time;  ///< world time at dispatch
    std::string state;
};

// Stands in for a weapon's ammunition component: answers the reload events.
class AmmoLike : public Component {
public:
    std::vector<Heard>* heard = nullptr;
    Ref<Animator> animator;
    std::string chainTo;  ///< crossfades here on OnMagIn, like a handler picking the next state
    static void describe(TypeBuilder<AmmoLike>& t) {
        t.name("AmmoLike")
            .handler("OnMagOut", &AmmoLike::OnMagOut)
            .handler("OnMagIn", &AmmoLike::OnMagIn)
            .handler("OnReloadEnd", &AmmoLike::OnReloadEnd);
    }
    void OnMagOut() { note("OnMagOut"); }
    void OnMagIn() {
        note("OnMagIn");
        if (!chainTo.empty()) animator->crossFade(chainTo, 0.01f);
    }
    void OnReloadEnd() { note("OnReloadEnd"); }
    void note(const char* e) {
        heard->push_back({"ammo", e, world().clock().frameCount(), world().clock().time(),
                          animator ? animator->currentStateName() : ""});
    }
};

// Stands in for a weapon's model component: plays a sound on the same event.
class SoundLike : public Component {
public:
    std::vector<Heard>* heard = nullptr;
    static void describe(TypeBuilder<SoundLike>& t) { t.name("SoundLike").handler("OnMagIn", &SoundLike::OnMagIn); }
    void OnMagIn() { heard->push_back({"sound", "OnMagIn", world().clock().frameCount(), world().clock().time(), ""}); }
};

// Answers OnMagIn by throwing, to show one handler's failure does not stop the others.
class Faulty : public Component {
public:
    static void describe(TypeBuilder<Faulty>& t) { t.name("Faulty").handler("OnMagIn", &Faulty::OnMagIn); }
    void OnMagIn() { throw std::runtime_error("jammed"); }
};

void registerAll() {
    auto& r = TypeRegistry::instance();
    registerAnimationTypes(r);
    r.add<AmmoLike>().add<SoundLike>().add<Faulty>();
}

std::shared_ptr<AnimatorController> controllerFrom(const char* text, const std::string& name = "animators/test.json") {
    std::string error;
    auto c = AnimatorController::fromJson(nlohmann::json::parse(text), name, error);
    EXPECT_TRUE(c) << error;
    return c;
}

// A weapon-like machine: an idle pose, a reload whose speed follows "ReloadSpeed", a fire clip
// that returns to idle by exit time, an empty pose chosen by "IsEmpty", and a death from any state.
const char* kWeapon = R"({
  "parameters": [
    {"name": "ReloadSpeed", "type": "float", "default": 1},
    {"name": "IsEmpty", "type": "bool"},
    {"name": "Speed", "type": "float"},
    {"name": "Dead", "type": "trigger"},
    {"name": "Attack", "type": "trigger"}
  ],
  "defaultState": "Stand",
  "states": [
    {"name": "Stand", "length": 1.0, "loop": true},
    {"name": "StandEmpty", "length": 1.0, "loop": true},
    {"name": "Walk", "length": 0.8, "loop": true},
    {"name": "Reload", "length": 2.0, "speedParameter": "ReloadSpeed",
     "events": [{"name": "OnMagIn", "time": 1.21}, {"name": "OnMagOut", "time": 0.51},
                {"name": "OnReloadEnd", "time": 1.91}]},
    {"name": "Fire", "length": 0.25},
    {"name": "Swing", "length": 0.5},
    {"name": "Dead", "length": 1.5}
  ],
  "transitions": [
    {"from": "*", "to": "Dead", "conditions": [{"parameter": "Dead"}], "duration": 0.1},
    {"from": "Reload", "to": "Stand", "exitTime": 1.0, "duration": 0.1},
    {"from": "Fire", "to": "Stand", "exitTime": 1.0, "duration": 0.05},
    {"from": "Stand", "to": "StandEmpty", "conditions": [{"parameter": "IsEmpty", "equals": true}]},
    {"from": "StandEmpty", "to": "Stand", "conditions": [{"parameter": "IsEmpty", "equals": false}]},
    {"from": "Stand", "to": "Walk", "conditions": [{"parameter": "Speed", "greater": 0.1}], "duration": 0.2},
    {"from": "Walk", "to": "Stand", "conditions": [{"parameter": "Speed", "less": 0.1}], "duration": 0.2},
    {"from": "Walk", "to": "Swing", "conditions": [{"parameter": "Attack"}]},
    {"from": "Swing", "to": "Walk", "exitTime": 0.9, "conditions": [{"parameter": "Speed", "greater": 0.1}]}
  ]
})";

struct Rig {
    SceneObject* object;
    Animator* animator;
    AmmoLike* ammo;
};

Rig weaponRig(TestWorld& w, std::vector<Heard>& heard, const char* name = "Weapon") {
    registerAll();
    auto& o = w.create(name);
    auto& a = o.add<Animator>();
    a.controller = controllerFrom(kWeapon, "animators/weapon.json");
    auto& ammo = o.add<AmmoLike>();
    ammo.heard = &heard;
    ammo.animator = a;
    return {&o, &a, &ammo};
}

std::vector<std::string> eventsOf(const std::vector<Heard>& heard, const std::string& who) {
    std::vector<std::string> out;
    for (auto& h : heard)
        if (h.who == who) out.push_back(h.event);
    return out;
}

}  // namespace

TEST(Animator, CrossfadeIntoReloadRaisesEachEventOnceAtItsTimeScaledByTheSpeedParameter) {
    struct Case {
        float reloadSpeed;
    };
    for (Case c : {Case{1.0f}, Case{2.0f}}) {
        SCOPED_TRACE(c.reloadSpeed);
        std::vector<Heard> heard;
        TestWorld w;
        auto rig = weaponRig(w, heard);
        w.step();
        rig.animator->setFloat("ReloadSpeed", c.reloadSpeed);
        const float start = w.clock().time();
        rig.animator->crossFade("Reload", 0.01f);
        EXPECT_EQ(rig.animator->nextStateName(), "Reload");
        w.simulate(2.5f / c.reloadSpeed);

        // Events in time order (the file lists them out of order), each exactly once.
        ASSERT_EQ(eventsOf(heard, "ammo"), (std::vector<std::string>{"OnMagOut", "OnMagIn", "OnReloadEnd"}));
        const float clipTimes[] = {0.51f, 1.21f, 1.91f};
        for (int i = 0; i < 3; ++i) {
            // An event at clip time t plays after t / rate seconds: it fires in the frame that passes it.
            const float due = clipTimes[i] / c.reloadSpeed;
            const float elapsed = heard[i].time - start;
            EXPECT_GT(elapsed, due - 1e-4f) << heard[i].event;
            EXPECT_LE(elapsed, due + kDt + 1e-4f) << heard[i].event;
            EXPECT_EQ(heard[i].state, "Reload") << heard[i].event;
        }
        // The clip's end leads back to the idle pose by its exit time.
        EXPECT_EQ(rig.animator->currentStateName(), "Stand");
    }
}

TEST(Animator, OneEventReachesEveryComponentOfTheObjectThatHandlesIt) {
    std::vector<Heard> heard;
    LogCapture log;
    TestWorld w;
    auto rig = weaponRig(w, heard);
    rig.object->add<Faulty>();  // throws: one error line, the others still hear
    rig.object->add<SoundLike>().heard = &heard;
    auto& child = w.create("Child", rig.object);
    child.add<SoundLike>().heard = &heard;  // another object: not reached
    rig.animator->play("Reload");
    w.simulate(1.3f);
    EXPECT_EQ(eventsOf(heard, "ammo"), (std::vector<std::string>{"OnMagOut", "OnMagIn"}));
    ASSERT_EQ(eventsOf(heard, "sound"), (std::vector<std::string>{"OnMagIn"}));
    EXPECT_EQ(heard[1].frame, heard[2].frame);  // same frame for both receivers
    EXPECT_EQ(log.count(LogLevel::Error, "jammed"), 1);
    EXPECT_EQ(log.count(LogLevel::Error, "Weapon (Faulty)"), 1);
}

TEST(Animator, ExitTimeTransitionsWaitForTheirPointOfTheClip) {
    std::vector<Heard> heard;
    TestWorld w;
    auto rig = weaponRig(w, heard);
    Animator& a = *rig.animator;

    // A non-looping clip: the fade starts on the frame after the clip played to its end.
    a.play("Fire");
    int frames = 0;
    while (!a.isInTransition() && frames < 100) {
        EXPECT_EQ(a.currentStateName(), "Fire");
        w.step();
        ++frames;
    }
    EXPECT_EQ(frames, int(std::ceil(0.25f / kDt)) + 1);
    EXPECT_GE(a.normalizedTime(), 1.0f);
    EXPECT_EQ(a.nextStateName(), "Stand");
    w.simulate(0.05f);
    EXPECT_EQ(a.currentStateName(), "Stand");
    EXPECT_FALSE(a.isInTransition());

    // An exit time with a condition: the condition alone does not move it before the exit time.
    a.setFloat("Speed", 1);
    w.simulate(0.3f);
    ASSERT_EQ(a.currentStateName(), "Walk");
    a.setTrigger("Attack");
    w.step();
    ASSERT_EQ(a.currentStateName(), "Swing");
    w.simulate(0.4f);  // 0.8 of the clip
    EXPECT_EQ(a.currentStateName(), "Swing");
    w.simulate(0.1f);  // past 0.9
    EXPECT_EQ(a.currentStateName(), "Walk");
}

TEST(Animator, TriggerBoolAndFloatConditionsChooseTheState) {
    std::vector<Heard> heard;
    TestWorld w;
    auto rig = weaponRig(w, heard);
    Animator& a = *rig.animator;
    struct Step {
        const char* action;
        const char* expected;
    };
    // Each row acts, steps 0.3 s (long enough for the 0.2 s fades), and reads the state back.
    const Step steps[] = {
        {"", "Stand"},
        {"IsEmpty=1", "StandEmpty"},
        {"Speed=1", "StandEmpty"},  // no walking from the empty pose
        {"IsEmpty=0", "Walk"},      // back to Stand, then on to Walk
        {"Speed=0", "Stand"},
        {"Attack", "Stand"},        // no transition from Stand tests Attack: it stays set
        {"Speed=1", "Swing"},       // in Walk, the waiting trigger is taken at once
        {"Dead", "Dead"},
        {"Dead", "Dead"},           // any-state transitions do not re-enter the playing state
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.action);
        std::string act = s.action;
        if (act == "IsEmpty=1") a.setBool("IsEmpty", true);
        if (act == "IsEmpty=0") a.setBool("IsEmpty", false);
        if (act == "Speed=1") a.setFloat("Speed", 1);
        if (act == "Speed=0") a.setFloat("Speed", 0);
        if (act == "Attack") a.setTrigger("Attack");
        if (act == "Dead") a.setTrigger("Dead");
        w.simulate(0.3f);
        EXPECT_EQ(a.currentStateName(), s.expected);
    }
    // A taken transition consumed its trigger; the second "Dead" found no transition and waits.
    EXPECT_FALSE(a.isTriggerSet("Attack"));
    EXPECT_TRUE(a.isTriggerSet("Dead"));
    a.resetTrigger("Dead");
    EXPECT_FALSE(a.isTriggerSet("Dead"));
    EXPECT_TRUE(a.getBool("IsEmpty") == false);
    EXPECT_FLOAT_EQ(a.getFloat("Speed"), 1.0f);
}

TEST(Animator, EnteringTheStateAgainRestartsItAndItsEvents) {
    struct Case {
        const char* how;
    };
    for (Case c : {Case{"play"}, Case{"crossFade"}}) {
        SCOPED_TRACE(c.how);
        std::vector<Heard> heard;
        TestWorld w;
        auto rig = weaponRig(w, heard);
        Animator& a = *rig.animator;
        a.play("Reload");
        w.simulate(0.7f);  // past OnMagOut
        ASSERT_EQ(eventsOf(heard, "ammo"), (std::vector<std::string>{"OnMagOut"}));
        if (std::string(c.how) == "play")
            a.play("Reload");
        else
            a.crossFade("Reload", 0.01f);
        w.step();
        EXPECT_EQ(a.currentStateName(), "Reload");
        EXPECT_LT(a.normalizedTime(), 2 * kDt / 2.0f + 1e-4f);
        w.simulate(0.6f);
        EXPECT_EQ(eventsOf(heard, "ammo"), (std::vector<std::string>{"OnMagOut", "OnMagOut"}));
    }
}

TEST(Animator, AHandlerCanChainTheNextStateAndLoopsRaiseTheirEventsOnEveryPass) {
    std::vector<Heard> heard;
    TestWorld w;
    registerAll();
    auto& o = w.create("Shotgun");
    auto& a = o.add<Animator>();
    // An insertion clip whose OnMagIn handler asks for the clip again (a shell-by-shell reload),
    // and a looping clip with two events per pass.
    a.controller = controllerFrom(R"({
      "states": [
        {"name": "Insert", "length": 0.5, "events": [{"name": "OnMagIn", "time": 0.4}]},
        {"name": "Idle", "length": 0.3, "loop": true,
         "events": [{"name": "OnMagOut", "time": 0.0}, {"name": "OnReloadEnd", "time": 0.2}]}
      ]})");
    auto& ammo = o.add<AmmoLike>();
    ammo.heard = &heard;
    ammo.animator = a;
    ammo.chainTo = "Insert";
    a.play("Insert");
    w.simulate(1.5f);  // each pass restarts at its OnMagIn: one event per 0.4 s and a bit
    const auto n = eventsOf(heard, "ammo").size();
    EXPECT_EQ(n, 3u);

    heard.clear();
    ammo.chainTo.clear();
    a.play("Idle");
    a.speed = 20;  // 0.3 s passes at 20x: several passes in one 1/60 s frame
    w.step();
    // 20/60 s of clip time = 0.333 s: events at 0, 0.2 and 0.3 (the next pass's 0) in order.
    EXPECT_EQ(eventsOf(heard, "ammo"), (std::vector<std::string>{"OnMagOut", "OnReloadEnd", "OnMagOut"}));
    for (auto& h : heard) EXPECT_EQ(h.frame, heard.front().frame);
}

TEST(Animator, TimeScaleZeroFreezesStateTransitionsAndEvents) {
    std::vector<Heard> heard;
    TestWorld w;
    auto rig = weaponRig(w, heard);
    Animator& a = *rig.animator;
    a.play("Reload");
    w.simulate(0.45f);
    const float before = a.normalizedTime();
    w.setTimeScale(0);
    a.setTrigger("Dead");
    w.simulate(3.0f);
    EXPECT_FLOAT_EQ(a.normalizedTime(), before);
    EXPECT_EQ(a.currentStateName(), "Reload");
    EXPECT_TRUE(heard.empty());
    w.setTimeScale(1);
    w.simulate(0.2f);
    EXPECT_EQ(a.currentStateName(), "Dead");
    EXPECT_EQ(eventsOf(heard, "ammo"), (std::vector<std::string>{"OnMagOut"}));  // the fading reload's
}

TEST(Animator, DisablingForgetsStateAndParameters) {
    std::vector<Heard> heard;
    TestWorld w;
    auto rig = weaponRig(w, heard);
    Animator& a = *rig.animator;
    a.setBool("IsEmpty", true);
    a.setFloat("ReloadSpeed", 3);
    a.play("Reload");
    w.simulate(0.1f);
    rig.object->setActive(false);
    w.simulate(3.0f);  // nothing advances while inactive
    EXPECT_TRUE(heard.empty());
    rig.object->setActive(true);
    EXPECT_EQ(a.currentStateName(), "Stand");
    EXPECT_FALSE(a.getBool("IsEmpty"));
    EXPECT_FLOAT_EQ(a.getFloat("ReloadSpeed"), 1.0f);
    EXPECT_EQ(w.system<AnimationSystem>().animatorCount(), 1u);
}

TEST(Animator, UnknownNamesAreWarnedOncePerNameAndChangeNothing) {
    std::vector<Heard> heard;
    LogCapture log;
    TestWorld w;
    auto rig = weaponRig(w, heard);
    Animator& a = *rig.animator;
    for (int i = 0; i < 3; ++i) {
        a.setFloat("SpeedMultiplier", 2);  // not in this controller
        a.setBool("ReloadSpeed", true);    // a float, not a bool
        a.play("FPSHand|Nothing");
    }
    EXPECT_FLOAT_EQ(a.getFloat("ReloadSpeed"), 1.0f);
    EXPECT_EQ(a.currentStateName(), "Stand");
    EXPECT_EQ(log.count(LogLevel::Warning, "no parameter 'SpeedMultiplier'"), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, "'ReloadSpeed' is a float, not a bool"), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, "no state 'FPSHand|Nothing'"), 1);
    EXPECT_TRUE(a.hasState("Reload"));
    EXPECT_FALSE(a.hasState("FPSHand|Nothing"));
}

TEST(Animator, AnEventNoComponentHandlesIsWarnedOnceWhenTheSceneLoads) {
    std::vector<Heard> heard;
    LogCapture log;
    TestWorld w;
    registerAll();
    const char* kText = R"({
      "states": [{"name": "Loop", "length": 0.2, "loop": true,
                  "events": [{"name": "OnMagIn", "time": 0.1}, {"name": "OnBoltPulled", "time": 0.15}]}]})";
    auto controller = controllerFrom(kText, "animators/bolt.json");
    // Two objects of one path (copies of one template) and one switched off at load.
    std::vector<SceneObject*> objects;
    for (int i = 0; i < 3; ++i) {
        auto& o = w.create(i < 2 ? "Rifle" : "Spare");
        o.add<Animator>().controller = controller;
        o.add<SoundLike>().heard = &heard;
        objects.push_back(&o);
    }
    objects[2]->setActive(false);
    w.notifySceneLoaded();  // what the scene manager does once a scene's objects are live
    w.simulate(1.0f);
    objects[2]->setActive(true);
    w.simulate(1.0f);
    const auto lines = log.texts(LogLevel::Warning);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "animator: Rifle: event 'OnBoltPulled' of animators/bolt.json has no handler on the object");
    EXPECT_EQ(lines[1], "animator: Spare: event 'OnBoltPulled' of animators/bolt.json has no handler on the object");
    EXPECT_FALSE(heard.empty());  // the handled event still plays
}

TEST(Animator, AnimatorsMadeInCodeCheckTheirEventsAtStart) {
    std::vector<Heard> heard;
    LogCapture log;
    TestWorld w;
    registerAll();
    auto& o = w.create("Zombie");
    o.add<Animator>().controller = controllerFrom(
        R"({"states": [{"name": "Bite", "length": 1, "events": [{"name": "OnBite", "time": 0.5}]}]})",
        "animators/zombie_test.json");
    EXPECT_EQ(log.count(LogLevel::Warning), 0);  // components may still be added before the first frame
    w.simulate(1.0f);
    EXPECT_EQ(log.count(LogLevel::Warning, "Zombie: event 'OnBite' of animators/zombie_test.json"), 1);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
}

TEST(Animator, LeavesTheSystemWhenDisabledOrDestroyedMidFrame) {
    std::vector<Heard> heard;
    TestWorld w;
    auto first = weaponRig(w, heard, "A");
    auto second = weaponRig(w, heard, "B");
    auto& system = w.system<AnimationSystem>();
    EXPECT_EQ(system.animatorCount(), 2u);
    first.animator->enabled = false;
    EXPECT_EQ(system.animatorCount(), 1u);
    w.destroy(*second.object);
    w.step();
    EXPECT_EQ(system.animatorCount(), 0u);
    first.animator->enabled = true;
    first.animator->play("Reload");
    w.simulate(0.6f);
    EXPECT_EQ(eventsOf(heard, "ammo"), (std::vector<std::string>{"OnMagOut"}));
}
