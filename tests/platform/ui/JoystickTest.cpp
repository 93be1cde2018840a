// The on-screen joystick base: drags on its base become horizontal and vertical values in −1..1.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/JoystickBase.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

// The game's fixed joystick adds nothing to the base.
class FixedJoystick : public JoystickBase {
public:
    static void describe(TypeBuilder<FixedJoystick>& t) { t.name("FixedJoystick").base<JoystickBase>(); }
};

// The pointers are borrowed from the objects of the UiWorld given to makeStick, so a Stick must
// not be used after that world is gone.
struct Stick {
    SceneObject* base;
    JoystickBase* joystick;
    UiRect* handle;
};

// A 200 x 200 base whose centre is at (150, 150) on the screen, with a handle inside it.
Stick makeStick(UiWorld& w) {
    auto& canvas = w.create("Canvas");
    canvas.add<Canvas>();
    auto& base = w.create("Joystick", &canvas);
    auto& r = base.add<UiRect>();
    // With both anchors in the canvas's zero corner, the position below reads directly as screen
    // pixels, with y growing upwards.
    r.anchorMin = r.anchorMax = {0, 0};
    r.position = {150, 150};
    // Half of this size, 100 px, is the reach: a pointer that far from the centre gives a value of
    // 1.
    r.size = {200, 200};
    auto& j = base.add<FixedJoystick>();
    auto& handle = w.create("Handle", &base).add<UiRect>();
    handle.size = {80, 80};
    j.handle = Ref<UiRect>(handle);
    return {&base, &j, &handle};
}

}  // namespace

TEST(Joystick, DragsGiveValuesClampedToTheUnitCircle) {
    // Expected values are (pointer - centre) / 100, cut to length 1. {150, 80} gives -70 / 100 =
    // -0.7, which stays as it is once past the dead zone of 0.2. {1150, 1150} gives (10, 10), cut
    // to 0.7071 on each axis. In the horizontal-only row (1, 1) becomes 1, not 0.7071, so the
    // unused axis is dropped before the cut.
    const struct {
        const char* what;
        Vec2 pointer;
        float deadZone;
        JoystickAxes axes;
        Vec2 expected;
    } cases[] = {
        {"at the centre", {150, 150}, 0, JoystickAxes::Both, {0, 0}},
        {"half way right", {200, 150}, 0, JoystickAxes::Both, {0.5f, 0}},
        {"at the top edge", {150, 250}, 0, JoystickAxes::Both, {0, 1}},
        {"far left, cut to length 1", {-400, 150}, 0, JoystickAxes::Both, {-1, 0}},
        {"far up-right, cut along the diagonal", {1150, 1150}, 0, JoystickAxes::Both, {0.70710677f, 0.70710677f}},
        {"inside the dead zone", {160, 150}, 0.2f, JoystickAxes::Both, {0, 0}},
        {"outside the dead zone, unscaled", {150, 80}, 0.2f, JoystickAxes::Both, {0, -0.7f}},
        {"horizontal only", {250, 250}, 0, JoystickAxes::Horizontal, {1, 0}},
        {"vertical only", {200, 100}, 0, JoystickAxes::Vertical, {0, -0.5f}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each row keeps a held pointer or a dead zone from carrying over into the
        // next.
        UiWorld w;
        Stick s = makeStick(w);
        s.joystick->deadZone = c.deadZone;
        s.joystick->axes = c.axes;
        // The press comes first because a drag without one is ignored.
        s.joystick->pointerDown({150, 150});
        s.joystick->drag(c.pointer);
        EXPECT_NEAR(s.joystick->horizontal(), c.expected.x, 1e-5f);
        EXPECT_NEAR(s.joystick->vertical(), c.expected.y, 1e-5f);
        EXPECT_LE(s.joystick->direction().magnitude(), 1.0f + 1e-6f);
    }
}

TEST(Joystick, HandleFollowsReleaseRecentresAndScriptsFeedTheSameShape) {
    UiWorld w;
    Stick s = makeStick(w);
    auto& j = *s.joystick;
    j.drag({250, 150});  // no pointer down yet: ignored
    EXPECT_EQ(j.direction(), (Vec2{0, 0}));
    j.handleRange = 0.5f;
    // The press alone sets the value, with no drag after it. The range of 0.5 shortens only the
    // handle's travel; the value still reaches 1.
    j.pointerDown({250, 150});
    EXPECT_TRUE(j.dragging());
    EXPECT_FLOAT_EQ(j.horizontal(), 1);
    EXPECT_EQ(s.handle->position, (Vec2{50, 0}));  // reach 100 px × range 0.5
    j.pointerUp();
    EXPECT_EQ(j.direction(), (Vec2{0, 0}));
    EXPECT_EQ(s.handle->position, (Vec2{0, 0}));

    j.setInput({3, 4});  // keyboard or autopilot: the same cut to length 1
    EXPECT_NEAR(j.horizontal(), 0.6f, 1e-6f);
    EXPECT_NEAR(j.vertical(), 0.8f, 1e-6f);
    // One bad component clears both axes, so a NaN never reaches code that reads the direction.
    j.setInput({NAN, 1});
    EXPECT_EQ(j.direction(), (Vec2{0, 0}));
    // A value other than zero is set first, as otherwise the check after disabling would pass
    // without anything having been let go.
    j.setInput({0, 1});
    j.enabled = false;  // a hidden joystick lets go
    EXPECT_EQ(j.direction(), (Vec2{0, 0}));
}

TEST(Joystick, PointerRoutingDragsTheJoystickUnderThePointer) {
    UiWorld w;
    Stick s = makeStick(w);
    auto& ui = w.system<UiSystem>();
    w.step();  // the system learns which controls are on screen
    EXPECT_EQ(ui.controlAt({150, 150}), s.joystick);
    EXPECT_TRUE(ui.pointerDown(3, {150, 150}));
    // 150 px above the centre would be 1.5, so this is cut to 1.
    ui.pointerMove(3, {150, 300});
    EXPECT_FLOAT_EQ(s.joystick->vertical(), 1);
    // If pointer 4 were obeyed, this point below the centre would turn the value to -1.
    ui.pointerMove(4, {150, 0});  // another pointer holds nothing
    EXPECT_FLOAT_EQ(s.joystick->vertical(), 1);
    // The release point lies above the base, whose top edge is at y = 250, yet it still ends the
    // drag because pointer 3 holds the stick.
    ui.pointerUp(3, {150, 300});
    EXPECT_FLOAT_EQ(s.joystick->vertical(), 0);
}
