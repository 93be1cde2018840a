// Trigger enter/stay/exit: order, both sides, only live receivers, and endings by leaving,
// destruction and deactivation.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/platform/physics/PhysicsTestSupport.h"

#include "platform/core/TypeRegistry.h"

namespace {

// A static trigger zone and a kinematic ball that the test moves; one physics step per frame.
struct ZoneAndBall {
    std::vector<std::string> journal;  // before the world: its destructor still delivers hooks
    PhysicsTestWorld w;
    SceneObject* zone;
    SceneObject* ball;

    ZoneAndBall() {
        w.frameTime = 0.02f;
        zone = &w.box("Zone", {0, 0, 0}, {2, 2, 2});
        zone->getComponent<BoxCollider>()->isTrigger = true;
        auto& zr = zone->add<PhysicsRecorder>();
        zr.label = "zone";
        zr.journal = &journal;
        ball = &w.sphere("Ball", {-5, 0, 0}, 0.25f);
        ball->add<RigidBody>().isKinematic = true;
        auto& br = ball->add<PhysicsRecorder>();
        br.label = "ball";
        br.journal = &journal;
    }
    void moveBallTo(Vec3 p) { ball->transform().setPosition(p); }
    std::vector<std::string> stepAndTake() {
        w.step();
        std::vector<std::string> out;
        out.swap(journal);
        return out;
    }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST(PhysicsTriggers, EnterThenStayEachStepThenExitToBothSides) {
    ZoneAndBall s;
    EXPECT_EQ(s.stepAndTake(), Lines{});
    s.moveBallTo({0.5f, 0, 0});
    EXPECT_EQ(s.stepAndTake(), (Lines{"zone.enter Ball", "ball.enter Zone"}));
    EXPECT_EQ(s.stepAndTake(), (Lines{"zone.stay Ball", "ball.stay Zone"}));
    s.moveBallTo({-0.5f, 0.3f, 0});
    EXPECT_EQ(s.stepAndTake(), (Lines{"zone.stay Ball", "ball.stay Zone"}));
    // Beside an edge, a few millimetres off: the boxes around the shapes still overlap and Bullet
    // keeps a contact point just outside; the shapes no longer touch, so the contact ends (the
    // broadphase's pair, or any point kept in the manifold, would keep it alive).
    s.moveBallTo({1.1707f, 1.1707f, 0});
    EXPECT_EQ(s.stepAndTake(), (Lines{"zone.exit Ball", "ball.exit Zone"}));
    EXPECT_EQ(s.stepAndTake(), Lines{});
    s.moveBallTo({0, 0, 0});
    EXPECT_EQ(s.stepAndTake(), (Lines{"zone.enter Ball", "ball.enter Zone"}));
    EXPECT_NE(s.w.physics().dump().find("touching Zone <-> Ball"), std::string::npos);
}

TEST(PhysicsTriggers, DestroyedOrDeactivatedInsideEndsWithAnExitToTheOtherSide) {
    struct Case {
        const char* name;
        void (*end)(ZoneAndBall&);
    } cases[] = {
        {"destroy ball", [](ZoneAndBall& s) { s.w.destroy(*s.ball); }},
        {"deactivate ball", [](ZoneAndBall& s) { s.ball->setActive(false); }},
        {"disable ball collider", [](ZoneAndBall& s) { s.ball->getComponent<SphereCollider>()->enabled = false; }},
    };
    for (const Case& c : cases) {
        ZoneAndBall s;
        s.moveBallTo({0, 0, 0});
        ASSERT_EQ(s.stepAndTake().size(), 2u) << c.name;
        c.end(s);
        Lines lines = s.stepAndTake();
        // The zone hears one exit by the end of the frame (a destroy is due at its end, so the step
        // before it still stays); after the exit nobody hears anything more of the pair.
        auto exit = std::find(lines.begin(), lines.end(), "zone.exit Ball");
        ASSERT_NE(exit, lines.end()) << c.name;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "zone.exit Ball"), 1) << c.name;
        for (auto it = exit + 1; it != lines.end(); ++it) EXPECT_EQ(*it, "ball.exit Zone") << c.name;
        EXPECT_EQ(s.stepAndTake(), Lines{}) << c.name;
        EXPECT_EQ(s.stepAndTake(), Lines{}) << c.name;
    }
}

TEST(PhysicsTriggers, OnlyActiveEnabledComponentsHearThem) {
    ZoneAndBall s;
    s.zone->getComponent<PhysicsRecorder>()->enabled = false;
    s.moveBallTo({0, 0, 0});
    EXPECT_EQ(s.stepAndTake(), Lines{"ball.enter Zone"});
    s.zone->getComponent<PhysicsRecorder>()->enabled = true;
    EXPECT_EQ(s.stepAndTake(), (Lines{"zone.stay Ball", "ball.stay Zone"}));
}

TEST(PhysicsTriggers, ZoneMovedOntoAStillCharacterControllerAndAStaticFloorMeetsOnlyTheController) {
    std::vector<std::string> journal;
    PhysicsTestWorld w;
    w.frameTime = 0.02f;
    w.floor(0);
    SceneObject& player = w.create("Player");
    player.transform().setPosition({5, 1.1f, 0});
    player.add<CharacterController>();
    SceneObject& zone = w.box("Exit", {0, 1, 0}, {2, 2, 2});
    zone.getComponent<BoxCollider>()->isTrigger = true;
    auto& r = zone.add<PhysicsRecorder>();
    r.label = "exit";
    r.journal = &journal;
    w.step();
    EXPECT_TRUE(journal.empty());  // the zone touches the floor, but static meets static silently
    zone.transform().setPosition({5, 1, 0});
    w.step();
    EXPECT_EQ(journal, Lines{"exit.enter Player"});
}

TEST(PhysicsTriggers, AHookThatDestroysOrDisablesKeepsTheStepSafe) {
    // A receiver that switches off the other party inside its enter hook.
    class Disabler : public Component {
    public:
        static void describe(TypeBuilder<Disabler>&) {}
        int enters = 0;

    protected:
        void onTriggerEnter(Collider& other) override {
            ++enters;
            other.object().setActive(false);
        }
    };
    std::vector<std::string> journal;
    PhysicsTestWorld w;
    w.frameTime = 0.02f;
    SceneObject& zone = w.box("Zone", {0, 0, 0}, {4, 4, 4});
    zone.getComponent<BoxCollider>()->isTrigger = true;
    auto& d = zone.add<Disabler>();
    std::vector<SceneObject*> balls;
    for (int i = 0; i < 3; ++i) {
        SceneObject& b = w.sphere("Ball" + std::to_string(i), {float(i) * 0.5f - 0.5f, 0, 0}, 0.25f);
        b.add<RigidBody>().isKinematic = true;
        auto& br = b.add<PhysicsRecorder>();
        br.label = b.name;
        br.journal = &journal;
        balls.push_back(&b);
    }
    w.step();
    w.step();
    EXPECT_EQ(d.enters, 3);
    for (SceneObject* b : balls) EXPECT_FALSE(b->activeInHierarchy());
    EXPECT_EQ(w.physics().colliderCount(), 1u);
}
