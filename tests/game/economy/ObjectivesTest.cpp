// The level objectives: the kill counter adding up the four firearms of the shipped player and
// opening the exit objects, and the box pickup counting entries, removing its light and the gate.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "game/economy/BoxPicker.h"
#include "game/economy/KillCounterScript.h"
#include "game/weapons/WeaponBase.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/CharacterController.h"
#include "tests/game/weapons/PlayerRig.h"

using weapontest::PlayerRig;

namespace {

// The player's scene plus a kill counter, its label and six exit objects. The constructor ends
// with a step, so the counter has already run when a test gets the rig; whatever it should start
// with must be set through `wire`.
struct ObjectiveRig : PlayerRig {
    KillCounterScript* counter = nullptr;
    TextLabel* kills = nullptr;
    SceneObject *message, *changer, *light1, *light2, *light3, *helicopter;

    // Starts inactive, so an exit that later reads active was switched on during the test.
    SceneObject& off(const char* name) {
        auto& o = w.create(name);
        o.setActive(false);
        return o;
    }
    /// `wire` chooses which exit objects the counter knows.
    template <class F>
    ObjectiveRig(int target, F wire) {
        kills = &label(*w.findPath("UI/InGameUI/CharacterStatus"), "KillText");
        message = &off("Message");
        changer = &off("SceneChanger");
        light1 = &off("Light1");
        light2 = &off("Light2");
        light3 = &off("Light3");
        helicopter = &off("Helicopter");
        counter = &w.create("KillCounter").add<KillCounterScript>();
        counter->killsToMake = target;
        counter->scoreText = *kills;
        counter->player = *player;  // as the bootstrap does before the counter starts
        // Runs after the common fields are set and before the first step, so a callback can call
        // all() and then null single fields.
        wire(*this);
        w.step();
    }
    void all() {
        counter->nextSceneMessage = *message;
        counter->sceneChanger = *changer;
        counter->guideLight1 = *light1;
        counter->guideLight2 = *light2;
        counter->guideLight3 = *light3;
        counter->helicopter = *helicopter;
    }
    // The order is message, three lights, helicopter, changer, unlike all(). Expected vectors rely
    // on it: {true, false, false, false, false, true} means message and changer alone.
    std::vector<bool> exits() {
        return {message->activeSelf(), light1->activeSelf(), light2->activeSelf(), light3->activeSelf(),
                helicopter->activeSelf(), changer->activeSelf()};
    }
};

const std::vector<bool> kAllOff(6, false);

}  // namespace

TEST(KillCounter, CountsAllFourFirearmsAndOpensEveryExitObjectAtTheTarget) {
    // Must exist before the rig, whose constructor already makes the counter log its target.
    LogCapture log;
    ObjectiveRig r(5, [](ObjectiveRig& o) { o.all(); });
    ASSERT_TRUE(r.player);
    EXPECT_EQ(log.count(LogLevel::Debug, "KILL TO MAKE IS: 5"), 1);
    EXPECT_EQ(r.kills->text, "Kills: 0");
    // A bought weapon's kills count as well as the pistol's.
    const char* order[] = {"Glock", "AKM", "MP5K", "M870"};
    // One kill per firearm gives 1, 2, 3, 4, all under the target of 5, so the exits stay off
    // throughout.
    for (int k = 0; k < 4; ++k) {
        r.weapon(order[k]).SetNewKill();
        r.w.step();
        EXPECT_EQ(r.kills->text, fmt::format("Kills: {}", k + 1));
        EXPECT_EQ(r.exits(), kAllOff) << k;
    }
    // The AKM's second kill makes 1 + 2 + 1 + 1 = 5, so kills are summed, not weapons that have
    // killed.
    r.weapon("AKM").SetNewKill();
    r.w.step();
    EXPECT_EQ(r.kills->text, "Kills: 5");
    EXPECT_EQ(r.exits(), std::vector<bool>(6, true));
    // Switched on again every frame while open.
    r.changer->setActive(false);
    r.w.step();
    EXPECT_TRUE(r.changer->activeSelf());
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST(KillCounter, TheLightsAndHelicopterNeedAllThreeLights) {
    struct Case {
        const char* what;
        bool light3, helicopter;
        std::vector<bool> open;
        int errors;
    };
    // Without the third light the two wired ones stay off too, as does the helicopter, with no
    // error. Without the helicopter the lights still come on and the changer still opens, with one
    // error over both steps.
    for (const Case& c : {Case{"two lights", false, true, {true, false, false, false, false, true}, 0},
                          Case{"no helicopter", true, false, {true, true, true, true, false, true}, 1}}) {
        LogCapture log;
        // A target of 0 is met without kills, so stepping alone opens the exits.
        ObjectiveRig r(0, [&](ObjectiveRig& o) {
            o.all();
            if (!c.light3) o.counter->guideLight3 = nullptr;
            if (!c.helicopter) o.counter->helicopter = nullptr;
        });
        ASSERT_TRUE(r.player);
        r.w.step();
        EXPECT_EQ(r.exits(), c.open) << c.what;
        EXPECT_EQ(log.count(LogLevel::Error, "helicopter"), c.errors) << c.what;
    }
}

TEST(KillCounter, WithoutExitObjectsOnlyTheLabelCountsAndItKeepsItsLastValueAfterThePlayer) {
    ObjectiveRig r(1, [](ObjectiveRig&) {});
    ASSERT_TRUE(r.player);
    r.weapon("Glock").SetNewKill();
    // Two kills before a single step must both be counted.
    r.weapon("Glock").SetNewKill();
    r.w.step();
    EXPECT_EQ(r.kills->text, "Kills: 2");
    EXPECT_EQ(r.exits(), kAllOff);
    // The counter is an object of its own and outlives the player; it must keep 2 rather than fall
    // back to 0.
    r.w.destroy(*r.player);
    r.w.step();
    r.w.step();
    EXPECT_EQ(r.kills->text, "Kills: 2");
    EXPECT_EQ(r.counter->totalKills, 2);
}

// The counter adds up the player's four firearms only: a weapon elsewhere in the level kills for
// nobody's objective.
TEST(KillCounter, KillsOfAWeaponOutsideThePlayersFourDoNotCount) {
    ObjectiveRig r(5, [](ObjectiveRig&) {});
    ASSERT_TRUE(r.player);
    WeaponBase& stray = r.w.create("Stray").add<WeaponBase>();
    r.w.step();
    stray.SetNewKill();
    r.w.step();
    EXPECT_EQ(r.kills->text, "Kills: 0");
    // Shows the counter still works, so the 0 above comes from leaving the stray out.
    r.weapon("MP5K").SetNewKill();
    r.w.step();
    EXPECT_EQ(r.kills->text, "Kills: 1");
}

namespace {

// A trigger box with a picker, and two walkers to put into it. The picker's gate and light read as
// empty once destroyed, which is how the tests see a removal.
struct BoxRig {
    TestWorld w;
    BoxPicker* picker;
    TextLabel* label;
    SceneObject* player;
    SceneObject* stranger;

    BoxRig() {
        registerGameTypes(TypeRegistry::instance());
        auto& floor = w.create("Floor");
        floor.transform().setPosition({0, -0.5f, 0});
        floor.add<BoxCollider>().size = {100, 1, 100};
        label = &w.create("BoxText").add<TextLabel>();
        auto& box = w.create("Box");
        box.transform().setPosition({0, 1, 0});
        auto& trigger = box.add<BoxCollider>();
        // Centred at (0, 1, 0), this spans -1 to 1 in x and z, so the walkers starting at x = -5
        // and x = 5 are outside.
        trigger.size = {2, 2, 2};
        trigger.isTrigger = true;
        picker = &box.add<BoxPicker>();
        picker->score = *label;
        picker->gate = w.create("Gate");
        picker->lightBox = w.create("LightBox");
        player = &walker("Player", "Player", {-5, 1, 0});
        stranger = &walker("Stranger", "Untagged", {5, 1, 5});
        w.step();
    }
    SceneObject& walker(const char* name, const char* tag, Vec3 at) {
        auto& o = w.create(name);
        o.tag = tag;
        o.transform().setPosition(at);
        o.add<CharacterController>();
        return o;
    }
    // Places the object directly, then steps twice so that the trigger's reaction and any removal
    // are over before the caller checks.
    void moveTo(SceneObject& o, Vec3 at) {
        o.transform().setPosition(at);
        w.step();
        w.step();
    }
};

}  // namespace

TEST(BoxPicker, EveryEntryCountsTheFirstRemovesLightAndGateAndStrangersDoNothing) {
    BoxRig r;
    r.moveTo(*r.stranger, {0, 1, 0});
    EXPECT_EQ(r.picker->scoreValue, 0);
    EXPECT_TRUE(r.picker->gate);
    // Empties the box, so the next entry is the player's alone.
    r.moveTo(*r.stranger, {5, 1, 5});

    r.moveTo(*r.player, {0, 1, 0});
    EXPECT_EQ(r.label->text, "Boxes: 1");
    EXPECT_FALSE(r.picker->lightBox);
    EXPECT_FALSE(r.picker->gate);
    // He must leave before he can enter again; the frames spent inside added nothing.
    r.moveTo(*r.player, {-5, 1, 0});
    r.moveTo(*r.player, {0, 1, 0});
    EXPECT_EQ(r.label->text, "Boxes: 2");
    EXPECT_EQ(r.picker->scoreValue, 2);
}

TEST(BoxPicker, TheGateGoesOnlyWhileTheCountIsOne) {
    BoxRig r;
    // Set by hand, without an entry. The gate stays at 2, so the condition is exactly 1, not at
    // least 1.
    r.picker->scoreValue = 2;
    r.w.step();
    EXPECT_TRUE(r.picker->gate);
    // Opens the gate with nobody in the trigger: the count is checked as frames pass, not just on
    // entry.
    r.picker->scoreValue = 1;
    r.w.step();
    r.w.step();
    EXPECT_FALSE(r.picker->gate);
    r.picker->openGate();  // already gone: nothing to do
    r.picker->AddScore();
    EXPECT_EQ(r.label->text, "");  // AddScore does not refresh the label
    // Writes the current count, 1 + 1 = 2; neither the steps nor the hand-set counts had touched
    // the label.
    r.picker->setScore();
    EXPECT_EQ(r.label->text, "Boxes: 2");
}
