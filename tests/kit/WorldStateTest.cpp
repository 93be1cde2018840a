// What the kit and the shooter framework publish is the world's: two worlds in one process, each
// with its own player and weapons, never see each other's published speed, weapon view, zoom or
// running repeated actions.
#include <gtest/gtest.h>

#include "kit/utils/ComponentExtensions.h"
#include "shooter/ShooterInput.h"
#include "tests/kit/GunRig.h"

using Fieldcraft::FirstPersonWeaponSway;
using Fieldcraft::Utils::Action;
using Fieldcraft::Utils::ComponentExtensions;

namespace {

/// Counts its ticks.
class Counter : public Component {
public:
    int ticks = 0;
    void tick() { ++ticks; }
};

GunRigOptions rigWithSpeed(double factor, bool spare) {
    GunRigOptions o;
    o.view = {{"fpMoveSpeed", factor}};
    o.spare = spare;
    if (spare) o.spareView = {{"fpMoveSpeed", factor / 2}};
    return o;
}

}  // namespace

TEST(KitWorldState, TwoWorldsNeverSeeEachOthersSpeedViewOrPendingActions) {
    GunRig a(rigWithSpeed(0.9, false));
    GunRig b(rigWithSpeed(0.6, true));

    // Each world publishes its own view in hand and its speed factor.
    EXPECT_EQ(a.viewState().instance.get(), a.view);
    EXPECT_EQ(b.viewState().instance.get(), b.view);
    EXPECT_FLOAT_EQ(a.motion().moveSpeed, 0.9f);
    EXPECT_FLOAT_EQ(b.motion().moveSpeed, 0.6f);

    // Zooming in one world leaves the other's view at rest.
    a.w.input().setButton(ShooterInput::kZoom, true);
    for (int i = 0; i < 300 && !(a.viewState().ironsightZoomed && !a.viewState().ironsightZooming); ++i) {
        a.w.step();
        b.w.step();
    }
    ASSERT_TRUE(a.viewState().ironsightZoomed);
    EXPECT_FALSE(b.viewState().ironsightZoomed);
    EXPECT_FALSE(b.viewState().ironsightZooming);
    EXPECT_FLOAT_EQ(b.cam->mainCamera->fieldOfView, 60) << "the other world's camera keeps its field of view";

    // Running in the other world does not unzoom this one.
    b.motion().running = true;
    a.w.step();
    b.w.step();
    EXPECT_FALSE(a.viewState().ironsightZooming);
    EXPECT_TRUE(a.viewState().ironsightZoomed);
    EXPECT_FALSE(a.motion().running);

    // Repeated actions run and stop in their own world only.
    auto& ca = a.w.create("Looper").add<Counter>();
    auto& cb = b.w.create("Looper").add<Counter>();
    ComponentExtensions::RunActionAsLoop(ca, Action::bind(ca, &Counter::tick), 0.0f, 0);
    EXPECT_EQ(ComponentExtensions::runningLoops(a.w).size(), 1u);
    EXPECT_TRUE(ComponentExtensions::runningLoops(b.w).empty());
    EXPECT_NE(a.w.cached("loopTimerOf_Looper-td0"), nullptr);
    ComponentExtensions::RunActionAsLoop(cb, Action::bind(cb, &Counter::tick), 0.0f, 0);
    EXPECT_NE(b.w.cached("loopTimerOf_Looper-td0"), nullptr) << "host names count the world's own loops";
    ComponentExtensions::StopLoopedAction(b.w, Action::bind(ca, &Counter::tick));
    EXPECT_EQ(ComponentExtensions::runningLoops(a.w).size(), 1u) << "b cannot stop a's loop";
    ComponentExtensions::StopLoopedAction(b.w, Action::bind(cb, &Counter::tick));
    a.w.step();
    b.w.step();
    EXPECT_EQ(cb.ticks, 1);
    EXPECT_EQ(ca.ticks, 2);

    // A world that goes takes its state along; the other's goes on.
    {
        GunRig c(rigWithSpeed(0.2, false));
        EXPECT_FLOAT_EQ(c.motion().moveSpeed, 0.2f);
        ComponentExtensions::RunActionAsLoop(*c.view, Action([] {}), 1.0f, 0);
    }
    EXPECT_FLOAT_EQ(a.motion().moveSpeed, 0.9f * 1.0f);
    EXPECT_EQ(a.viewState().instance.get(), a.view);
    EXPECT_EQ(ComponentExtensions::runningLoops(a.w).size(), 1u);
    a.w.step();
    EXPECT_EQ(ca.ticks, 3);
}
