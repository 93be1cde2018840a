// The desktop's keyboard and mouse onto the virtual input: the key map as a table of cases, the
// look axes while the cursor is locked, pointer presses on interface buttons (pushed through
// SDL's own event queue), and the cursor state applied to the window.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/app/AppServices.h"
#include "platform/app/DesktopInput.h"
#include "platform/app/PlayerOptions.h"
#include "platform/app/StoredSettings.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/JoystickBase.h"
#include "tests/platform/ui/OffscreenGl.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

SDL_Event keyEvent(SDL_Scancode sc, bool down, bool repeat = false) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.repeat = repeat ? 1 : 0;
    ev.key.keysym.scancode = sc;
    ev.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    return ev;
}

SDL_Event mouseButtonEvent(Uint8 button, bool down, int x, int y, Uint32 windowId = 0) {
    SDL_Event ev{};
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.button = button;
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.clicks = 1;
    ev.button.x = x;
    ev.button.y = y;
    ev.button.windowID = windowId;
    return ev;
}

SDL_Event motionEvent(int x, int y, int dx, int dy, Uint32 windowId = 0) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.x = x;
    ev.motion.y = y;
    ev.motion.xrel = dx;
    ev.motion.yrel = dy;
    ev.motion.windowID = windowId;
    return ev;
}

/// One host frame: the desktop's turn, the events, the step.
void frame(DesktopInput& desk, World& w, std::initializer_list<SDL_Event> events) {
    desk.beginFrame(w);
    for (const SDL_Event& ev : events) desk.handleEvent(&ev, w);
    w.step();
}

const char* kMenu = R"({"name": "Menu", "objects": [
  {"name": "Receiver", "components": [{"type": "MenuProbe"}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Continue", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [200, 60]},
      {"type": "Button", "target": {"path": "Receiver", "type": "MenuProbe"}, "operation": "Continue"}]},
    {"name": "Stick", "components": [
      {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "position": [140, 140], "size": [200, 200]},
      {"type": "JoystickBase"}]}]}]})";

// A button of the immediate GUI pass, near the top-left corner.
class ResumeDrawer : public Component {
public:
    int clicks = 0;

protected:
    void onGui(Gui& gui) override {
        if (gui.button(Rect{10, 10, 100, 30}, "Resume")) ++clicks;
    }
};

}  // namespace

TEST(DesktopInput, AFreeCursorClicksTheGuiPassButtons) {
    UiWorld w;
    DesktopInput desk;
    auto& drawer = w.create("Menu").add<ResumeDrawer>();
    frame(desk, w, {mouseButtonEvent(SDL_BUTTON_LEFT, true, 50, 20)});
    frame(desk, w, {mouseButtonEvent(SDL_BUTTON_LEFT, false, 50, 20)});
    EXPECT_EQ(drawer.clicks, 1);
    frame(desk, w, {mouseButtonEvent(SDL_BUTTON_LEFT, true, 50, 60), mouseButtonEvent(SDL_BUTTON_LEFT, false, 50, 60)});
    frame(desk, w, {});
    EXPECT_EQ(drawer.clicks, 1);  // below the button
    // In play the pointer is the trigger, not a GUI pointer.
    w.input().setCursorLockState(CursorLockMode::Locked);
    frame(desk, w, {mouseButtonEvent(SDL_BUTTON_LEFT, true, 50, 20)});
    frame(desk, w, {mouseButtonEvent(SDL_BUTTON_LEFT, false, 50, 20)});
    EXPECT_EQ(drawer.clicks, 1);
}

TEST(DesktopInput, KeysFeedTheVirtualButtonsAndKeysOfTheKeyMap) {
    struct Case {
        SDL_Scancode scancode;
        const char* button;  // "" when the key feeds no virtual button
        std::optional<Key> key;
    };
    const Case cases[] = {
        {SDL_SCANCODE_R, "Reload", Key::R},       {SDL_SCANCODE_SPACE, "Jump", Key::Space},
        {SDL_SCANCODE_E, "Ammo", Key::E},         {SDL_SCANCODE_ESCAPE, "Cancel", Key::Escape},
        {SDL_SCANCODE_RETURN, "Enter", Key::Return}, {SDL_SCANCODE_KP_ENTER, "Enter", Key::Return},
        {SDL_SCANCODE_1, "", Key::Alpha1},        {SDL_SCANCODE_2, "", Key::Alpha2},
        {SDL_SCANCODE_0, "", Key::Alpha0},        {SDL_SCANCODE_F1, "", Key::F1},
        {SDL_SCANCODE_F12, "", Key::F12},         {SDL_SCANCODE_Z, "", Key::Z},
        {SDL_SCANCODE_CAPSLOCK, "", std::nullopt},
    };
    const char* allButtons[] = {"Reload", "Jump", "Ammo", "Cancel", "Enter", "Shoot", "Fire2"};
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        UiWorld w;
        DesktopInput desk;
        frame(desk, w, {keyEvent(c.scancode, true)});
        Input& in = w.input();
        for (const char* b : allButtons) EXPECT_EQ(in.getButtonDown(b), std::string_view(b) == c.button) << b;
        if (c.key) {
            EXPECT_TRUE(in.getKeyDown(*c.key));
        }
        EXPECT_EQ(DesktopInput::keyForScancode(c.scancode), c.key);
        // The operating system's key repeat is not a new press.
        frame(desk, w, {keyEvent(c.scancode, true, true)});
        if (*c.button) {
            EXPECT_TRUE(in.getButton(c.button));
            EXPECT_FALSE(in.getButtonDown(c.button));
        }
        frame(desk, w, {keyEvent(c.scancode, false)});
        if (*c.button) {
            EXPECT_TRUE(in.getButtonUp(c.button));
        }
        if (c.key) {
            EXPECT_TRUE(in.getKeyUp(*c.key));
        }
    }
}

TEST(DesktopInput, WasdDrivesThePlatformAxesTheJoystickFollows) {
    UiWorld w;
    std::string error;
    ASSERT_TRUE(w.load(kMenu, error)) << error;
    DesktopInput desk;
    auto* stick = w.find("UI/Stick")->getComponent<JoystickBase>();
    Input& in = w.input();
    frame(desk, w, {keyEvent(SDL_SCANCODE_W, true), keyEvent(SDL_SCANCODE_D, true)});
    EXPECT_EQ(in.getAxis("Vertical"), 1);
    EXPECT_EQ(in.getAxis("Horizontal"), 1);
    EXPECT_NEAR(stick->direction().magnitude(), 1, 1e-5f);  // a diagonal is cut to length 1
    // Opposite keys cancel; letting one go leaves the other.
    frame(desk, w, {keyEvent(SDL_SCANCODE_A, true)});
    EXPECT_EQ(in.getAxis("Horizontal"), 0);
    frame(desk, w, {keyEvent(SDL_SCANCODE_D, false), keyEvent(SDL_SCANCODE_W, false), keyEvent(SDL_SCANCODE_S, true)});
    EXPECT_EQ(in.getAxis("Horizontal"), -1);
    EXPECT_EQ(in.getAxis("Vertical"), -1);
    EXPECT_EQ(stick->vertical(), -0.70710677f);
    // Focus lost: nothing stays held.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    frame(desk, w, {focus});
    EXPECT_EQ(in.getAxis("Horizontal"), 0);
    EXPECT_EQ(in.getAxis("Vertical"), 0);
    frame(desk, w, {keyEvent(SDL_SCANCODE_S, false)});  // the late release changes nothing
    EXPECT_EQ(in.getAxis("Vertical"), 0);
}

TEST(DesktopInput, MouseLooksShootsAndAimsOnlyWhileTheCursorIsLocked) {
    UiWorld w;
    DesktopInput desk;
    Input& in = w.input();
    // Free cursor (a menu): motion moves the pointer, the buttons are only pointer buttons.
    frame(desk, w, {motionEvent(100, 200, 30, 0), mouseButtonEvent(SDL_BUTTON_LEFT, true, 100, 200)});
    EXPECT_EQ(in.getAxis("mouseX"), 0);
    EXPECT_FALSE(in.getButtonDown("Shoot"));
    EXPECT_TRUE(in.getMouseButtonDown(0));
    EXPECT_NEAR(in.mousePosition().x, 100.5f, 1e-3f);
    EXPECT_NEAR(in.mousePosition().y, 720 - 200.5f, 1e-3f);  // bottom-left origin
    frame(desk, w, {mouseButtonEvent(SDL_BUTTON_LEFT, false, 100, 200)});
    EXPECT_FALSE(in.getButtonUp("Shoot"));  // nothing was pressed, so nothing is released

    // Locked (in play): travel feeds the look axes, a unit per reference screen; the left button
    // shoots, the right button aims on every frame it is held.
    in.setCursorLockState(CursorLockMode::Locked);
    frame(desk, w, {motionEvent(0, 0, 64, 0), motionEvent(0, 0, 64, -36),
                    mouseButtonEvent(SDL_BUTTON_LEFT, true, 0, 0), mouseButtonEvent(SDL_BUTTON_RIGHT, true, 0, 0)});
    EXPECT_FLOAT_EQ(in.getAxis("mouseX"), 128.0f / 1280.0f);
    EXPECT_FLOAT_EQ(in.getAxis("mouseY"), 36.0f / 720.0f);  // moving up looks up
    EXPECT_TRUE(in.getButtonDown("Shoot"));
    EXPECT_TRUE(in.getButtonDown("Fire2"));
    EXPECT_EQ(in.mousePosition(), (Vec2{640, 360}));  // held in the centre
    frame(desk, w, {});
    EXPECT_EQ(in.getAxis("mouseX"), 0);  // no travel, no look
    EXPECT_FALSE(in.getButtonDown("Shoot"));
    EXPECT_TRUE(in.getButton("Shoot"));
    EXPECT_TRUE(in.getButtonDown("Fire2"));
    frame(desk, w, {mouseButtonEvent(SDL_BUTTON_RIGHT, false, 0, 0)});
    EXPECT_FALSE(in.getButtonDown("Fire2"));
    EXPECT_TRUE(in.getButtonUp("Fire2"));
    // A trigger held when play stops (pause frees the cursor) still lets go.
    in.setCursorLockState(CursorLockMode::None);
    frame(desk, w, {mouseButtonEvent(SDL_BUTTON_LEFT, false, 0, 0)});
    EXPECT_TRUE(in.getButtonUp("Shoot"));
}

TEST(DesktopInput, F3TogglesTheDebugOverlays) {
    UiWorld w;
    DesktopInput desk;
    EXPECT_FALSE(desk.debugOverlays);
    frame(desk, w, {keyEvent(SDL_SCANCODE_F3, true)});
    EXPECT_TRUE(desk.debugOverlays);
    frame(desk, w, {keyEvent(SDL_SCANCODE_F3, false), keyEvent(SDL_SCANCODE_F3, true, true)});
    EXPECT_TRUE(desk.debugOverlays);  // neither the release nor a repeat toggles
    frame(desk, w, {keyEvent(SDL_SCANCODE_F3, true)});
    EXPECT_FALSE(desk.debugOverlays);
}

TEST(DesktopInput, AButtonClickedThroughSdlMouseEventsCallsItsOperation) {
    OffscreenGl gl;
    std::string error;
    ASSERT_TRUE(gl.open(640, 360, error)) << error;  // half the reference size: positions are scaled
    UiWorld w;
    ASSERT_TRUE(w.load(kMenu, error)) << error;
    std::vector<std::string> journal;
    w.find("Receiver")->getComponent<MenuProbe>()->journal = &journal;
    w.system<UiSystem>().fitToWindow(640, 360);
    DesktopInput desk;
    w.step();  // the interface lists its controls

    const Uint32 id = SDL_GetWindowID(gl.window);
    auto pushAndPump = [&](std::initializer_list<SDL_Event> events) {
        for (SDL_Event ev : events) ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
        desk.beginFrame(w);
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) desk.handleEvent(&ev, w);
        w.step();
    };
    // Pressed beside the button and released on it: no click.
    pushAndPump({mouseButtonEvent(SDL_BUTTON_LEFT, true, 200, 180, id),
                 mouseButtonEvent(SDL_BUTTON_LEFT, false, 320, 180, id)});
    EXPECT_TRUE(journal.empty());
    // Pressed and released on the button (window centre): its operation runs once.
    pushAndPump({mouseButtonEvent(SDL_BUTTON_LEFT, true, 320, 180, id)});
    EXPECT_TRUE(journal.empty());
    pushAndPump({mouseButtonEvent(SDL_BUTTON_LEFT, false, 322, 182, id)});
    EXPECT_EQ(journal, (std::vector<std::string>{"Continue"}));
    EXPECT_FALSE(w.input().getButtonDown("Shoot"));

    // The on-screen stick takes a press too and is dragged by the motion that follows.
    auto* stick = w.find("UI/Stick")->getComponent<JoystickBase>();
    pushAndPump({mouseButtonEvent(SDL_BUTTON_LEFT, true, 70, 290, id), motionEvent(95, 290, 25, 0, id)});
    EXPECT_TRUE(stick->dragging());
    EXPECT_NEAR(stick->horizontal(), 0.5f, 0.02f);
    pushAndPump({mouseButtonEvent(SDL_BUTTON_LEFT, false, 95, 290, id)});
    EXPECT_FALSE(stick->dragging());
    EXPECT_EQ(journal.size(), 1u);
}

TEST(DesktopInput, AppliesTheCursorStateTheGameSet) {
    OffscreenGl gl;
    std::string error;
    ASSERT_TRUE(gl.open(320, 200, error)) << error;
    UiWorld w;
    DesktopInput desk;
    w.input().setCursorLockState(CursorLockMode::Locked);
    w.input().setCursorVisible(false);
    desk.applyCursor(gl.window, w);
    // (The offscreen driver has no pointer to grab or make relative: only visibility is seen here.)
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    w.input().setCursorLockState(CursorLockMode::None);
    w.input().setCursorVisible(true);
    desk.applyCursor(gl.window, w);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
    // Visible but locked is still hidden: a locked cursor sits in the centre, unseen.
    w.input().setCursorLockState(CursorLockMode::Locked);
    desk.applyCursor(gl.window, w);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

// ---- gamepad, touch and rebinding ----

namespace {

constexpr SDL_JoystickID kPad = 3;

SDL_Event padButton(SDL_GameControllerButton b, bool down, SDL_JoystickID which = kPad) {
    SDL_Event ev{};
    ev.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    ev.cbutton.which = which;
    ev.cbutton.button = Uint8(b);
    ev.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return ev;
}

SDL_Event fingerEvent(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.touchId = 1;
    ev.tfinger.fingerId = id;
    ev.tfinger.x = x;
    ev.tfinger.y = y;
    return ev;
}

/// A world whose options are kept in a folder of the test's own.
struct OptionsWorld : UiWorld {
    TempDir dir;
    OptionsWorld() { system<AppServices>().setStoredSettings(std::make_shared<StoredSettings>(dir.path() / "s.json")); }
};

// Two menu buttons one above the other, and an on-screen "Jump" button in the bottom-right corner.
const char* kPadMenu = R"({"name": "Menu", "objects": [
  {"name": "Receiver", "components": [{"type": "MenuProbe"}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Continue", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "position": [0, 60], "size": [200, 60]},
      {"type": "Button", "target": {"path": "Receiver", "type": "MenuProbe"}, "operation": "Continue"}]},
    {"name": "Quality", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "position": [0, -60], "size": [200, 60]},
      {"type": "Button", "inputButton": "Reload"}]},
    {"name": "JumpPad", "components": [
      {"type": "UiRect", "anchorMin": [1, 0], "anchorMax": [1, 0], "position": [-100, 100], "size": [120, 120]},
      {"type": "OnScreenButton", "buttonName": "Jump"}, {"type": "Image"}]}]}]})";

}  // namespace

TEST(DesktopInput, ThePadMovesTheMenuFocusAndAPressesTheFocusedButton) {
    OptionsWorld w;
    std::string error;
    ASSERT_TRUE(w.load(kPadMenu, error)) << error;
    std::vector<std::string> journal;
    w.find("Receiver")->getComponent<MenuProbe>()->journal = &journal;
    DesktopInput desk;
    UiSystem& ui = w.system<UiSystem>();
    frame(desk, w, {});
    // Without a focus, A is the jump button.
    frame(desk, w, {padButton(SDL_CONTROLLER_BUTTON_A, true)});
    EXPECT_TRUE(w.input().getButtonDown("Jump"));
    frame(desk, w, {padButton(SDL_CONTROLLER_BUTTON_A, false)});
    // The first d-pad press focuses the top button, the next moves down.
    frame(desk, w, {padButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true), padButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false)});
    ASSERT_NE(ui.focusedButton(), nullptr);
    EXPECT_EQ(ui.focusedButton()->object().name, "Continue");
    frame(desk, w, {padButton(SDL_CONTROLLER_BUTTON_A, true)});
    EXPECT_TRUE(journal.empty());  // the release clicks, as a pointer's does
    EXPECT_FALSE(w.input().getButtonDown("Jump"));
    frame(desk, w, {padButton(SDL_CONTROLLER_BUTTON_A, false)});
    EXPECT_EQ(journal, (std::vector<std::string>{"Continue"}));
    frame(desk, w, {padButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true)});
    EXPECT_EQ(ui.focusedButton()->object().name, "Quality");
    frame(desk, w, {padButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true)});  // nothing further down
    EXPECT_EQ(ui.focusedButton()->object().name, "Quality");
    // A focused button that goes away takes the focus with it: A jumps again.
    w.find("UI/Quality")->setActive(false);
    frame(desk, w, {});
    EXPECT_EQ(ui.focusedButton(), nullptr);
    frame(desk, w, {padButton(SDL_CONTROLLER_BUTTON_A, true)});
    EXPECT_TRUE(w.input().getButtonDown("Jump"));
}

TEST(DesktopInput, AnUnpluggedPadLetsGoOfEverythingItHeld) {
    OptionsWorld w;
    DesktopInput desk;
    Input& in = w.input();
    frame(desk, w, {padButton(SDL_CONTROLLER_BUTTON_X, true), padButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true)});
    EXPECT_TRUE(in.getButtonDown("Reload"));
    EXPECT_TRUE(in.getKeyDown(Key::Alpha1));  // the first weapon slot
    // A key held at the same time keeps its button when the pad goes.
    frame(desk, w, {keyEvent(SDL_SCANCODE_R, true)});
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = kPad;
    frame(desk, w, {removed});
    EXPECT_TRUE(in.getButton("Reload"));
    EXPECT_TRUE(in.getKeyUp(Key::Alpha1));
    frame(desk, w, {keyEvent(SDL_SCANCODE_R, false)});
    EXPECT_TRUE(in.getButtonUp("Reload"));
    // Another pad is taken on once the first is gone.
    frame(desk, w, {padButton(SDL_CONTROLLER_BUTTON_Y, true, kPad + 1)});
    EXPECT_TRUE(in.getButtonDown("Ammo"));
    EXPECT_EQ(desk.activePad(), kPad + 1);
}

TEST(DesktopInput, FingersPressOnScreenButtonsAndHiddenControlsTakeNoPointer) {
    OptionsWorld w;
    std::string error;
    ASSERT_TRUE(w.load(kPadMenu, error)) << error;
    DesktopInput desk;
    UiSystem& ui = w.system<UiSystem>();
    frame(desk, w, {});
    // The on-screen button's centre: (1180, 100) of 1280 × 720, bottom-left origin.
    const float x = 1180.0f / 1280.0f, y = 1 - 100.0f / 720.0f;
    frame(desk, w, {fingerEvent(SDL_FINGERDOWN, 7, x, y)});
    EXPECT_TRUE(w.input().getButtonDown("Jump"));
    EXPECT_FLOAT_EQ(w.input().getAxis("mouseX"), 0);  // a finger on a control does not look
    frame(desk, w, {fingerEvent(SDL_FINGERUP, 7, x, y)});
    EXPECT_TRUE(w.input().getButtonUp("Jump"));

    // Hidden (a desktop without --touch): neither drawn nor pressed by the mouse.
    ui.setTouchControlsShown(false);
    frame(desk, w, {mouseButtonEvent(SDL_BUTTON_LEFT, true, 1180, 620)});
    EXPECT_FALSE(w.input().getButton("Jump"));
    frame(desk, w, {mouseButtonEvent(SDL_BUTTON_LEFT, false, 1180, 620)});
    for (const UiSystem::DrawItem& item : ui.drawList()) EXPECT_NE(item.source->object().name, "JumpPad");
    // The first touch shows them again.
    frame(desk, w, {fingerEvent(SDL_FINGERDOWN, 8, 0.1f, 0.1f), fingerEvent(SDL_FINGERUP, 8, 0.1f, 0.1f)});
    EXPECT_TRUE(ui.touchControlsShown());
}

TEST(DesktopInput, PressToBindTakesTheNextKeyOrPointerButtonAndEscapeGivesUp) {
    OptionsWorld w;
    DesktopInput desk;
    PlayerOptions& o = w.system<PlayerOptions>();
    const int reload = *PlayerOptions::actionIndex("Reload");
    o.beginCapture(reload);
    frame(desk, w, {keyEvent(SDL_SCANCODE_T, true)});
    EXPECT_EQ(o.binding(reload), InputBinding::key(Key::T));
    EXPECT_FALSE(w.input().getKeyDown(Key::T));  // the captured key is the binding's, not the game's
    frame(desk, w, {keyEvent(SDL_SCANCODE_T, false)});
    frame(desk, w, {keyEvent(SDL_SCANCODE_T, true)});
    EXPECT_TRUE(w.input().getButtonDown("Reload"));
    frame(desk, w, {keyEvent(SDL_SCANCODE_T, false)});
    // The middle pointer button, fed only in play.
    o.beginCapture(reload);
    frame(desk, w, {mouseButtonEvent(SDL_BUTTON_MIDDLE, true, 10, 10), mouseButtonEvent(SDL_BUTTON_MIDDLE, false, 10, 10)});
    EXPECT_EQ(o.binding(reload), InputBinding::mouse(2));
    w.input().setCursorLockState(CursorLockMode::Locked);
    frame(desk, w, {mouseButtonEvent(SDL_BUTTON_MIDDLE, true, 10, 10)});
    EXPECT_TRUE(w.input().getButtonDown("Reload"));
    // Escape gives up and is not fed as "Cancel" (the pause menu would open).
    o.beginCapture(reload);
    frame(desk, w, {keyEvent(SDL_SCANCODE_ESCAPE, true)});
    EXPECT_FALSE(o.capturing());
    EXPECT_FALSE(w.input().getButtonDown("Cancel"));
    EXPECT_EQ(o.binding(reload), InputBinding::mouse(2));
}

// ---- menus by keyboard, and a menu over the game ----

namespace {

SDL_Event shifted(SDL_Event ev) {
    ev.key.keysym.mod = KMOD_LSHIFT;
    return ev;
}

// kPadMenu's two buttons and a way back below them, on a canvas over a HUD.
const char* kPauseMenu = R"({"name": "Menu", "objects": [
  {"name": "Receiver", "components": [{"type": "MenuProbe"}]},
  {"name": "HUD", "components": [{"type": "Canvas"}]},
  {"name": "UI", "components": [{"type": "Canvas", "sortOrder": 5}], "children": [
    {"name": "Continue", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "position": [0, 60], "size": [200, 60]},
      {"type": "Button", "target": {"path": "Receiver", "type": "MenuProbe"}, "operation": "Continue"}]},
    {"name": "Quality", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "position": [0, -60], "size": [200, 60]},
      {"type": "Button", "inputButton": "Reload"}]},
    {"name": "Back", "components": [
      {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "position": [0, -180], "size": [200, 60]},
      {"type": "Button", "inputButton": "Ammo", "cancel": true}]}]}]})";

}  // namespace

TEST(DesktopInput, ArrowsTabEnterSpaceAndEscapeWorkTheMenu) {
    OptionsWorld w;
    std::string error;
    ASSERT_TRUE(w.load(kPauseMenu, error)) << error;
    std::vector<std::string> journal;
    w.find("Receiver")->getComponent<MenuProbe>()->journal = &journal;
    DesktopInput desk;
    UiSystem& ui = w.system<UiSystem>();
    Input& in = w.input();
    frame(desk, w, {});
    auto focused = [&] { return ui.focusedButton() ? ui.focusedButton()->object().name : std::string("none"); };
    // Nothing focused: Enter is the game's "Enter" (the intro's skip) as before.
    frame(desk, w, {keyEvent(SDL_SCANCODE_RETURN, true)});
    EXPECT_TRUE(in.getButtonDown("Enter"));
    frame(desk, w, {keyEvent(SDL_SCANCODE_RETURN, false)});
    struct Step {
        SDL_Event key;
        const char* focus;
    };
    const Step steps[] = {
        {keyEvent(SDL_SCANCODE_DOWN, true), "Continue"},  // the first press focuses the top button
        {keyEvent(SDL_SCANCODE_DOWN, true), "Quality"},
        {keyEvent(SDL_SCANCODE_UP, true), "Continue"},
        {keyEvent(SDL_SCANCODE_TAB, true), "Quality"},
        {keyEvent(SDL_SCANCODE_TAB, true), "Back"},
        {keyEvent(SDL_SCANCODE_TAB, true), "Continue"},  // wraps
        {shifted(keyEvent(SDL_SCANCODE_TAB, true)), "Back"},
        {keyEvent(SDL_SCANCODE_UP, true), "Quality"},
    };
    for (const Step& s : steps) {
        frame(desk, w, {s.key});
        EXPECT_EQ(focused(), s.focus) << SDL_GetScancodeName(s.key.key.keysym.scancode);
    }
    // Enter presses the focused button on its release, and shows it pressed meanwhile; the game's
    // "Enter" is not fed.
    frame(desk, w, {keyEvent(SDL_SCANCODE_RETURN, true)});
    EXPECT_EQ(ui.pressedButton(), ui.focusedButton());
    EXPECT_FALSE(in.getButton("Enter"));
    EXPECT_FALSE(in.getButtonDown("Reload"));
    frame(desk, w, {keyEvent(SDL_SCANCODE_RETURN, false)});
    EXPECT_EQ(ui.pressedButton(), nullptr);
    EXPECT_TRUE(in.getButtonDown("Reload"));
    // Space too, and it does not jump.
    frame(desk, w, {keyEvent(SDL_SCANCODE_UP, true), keyEvent(SDL_SCANCODE_SPACE, true)});
    EXPECT_FALSE(in.getButton("Jump"));
    frame(desk, w, {keyEvent(SDL_SCANCODE_SPACE, false)});
    EXPECT_EQ(journal, (std::vector<std::string>{"Continue"}));
    // Escape presses the way back and is not the game's "Cancel".
    frame(desk, w, {keyEvent(SDL_SCANCODE_ESCAPE, true)});
    EXPECT_FALSE(in.getButton("Cancel"));
    EXPECT_TRUE(in.getButtonDown("Ammo"));
    frame(desk, w, {keyEvent(SDL_SCANCODE_ESCAPE, false)});
    EXPECT_FALSE(in.getButton("Cancel"));
    // With no way back shown, Escape is "Cancel" (the pause menu's toggle).
    w.find("UI/Back")->setActive(false);
    frame(desk, w, {});
    frame(desk, w, {keyEvent(SDL_SCANCODE_ESCAPE, true)});
    EXPECT_TRUE(in.getButtonDown("Cancel"));
}

TEST(DesktopInput, AMenuOverTheGameFreesTheCursorAndLetsOnlyCancelThrough) {
    OffscreenGl gl;
    std::string error;
    ASSERT_TRUE(gl.open(320, 200, error)) << error;
    OptionsWorld w;
    ASSERT_TRUE(w.load(kPauseMenu, error)) << error;
    std::vector<std::string> journal;
    w.find("Receiver")->getComponent<MenuProbe>()->journal = &journal;
    auto* menu = w.find("UI")->getComponent<Canvas>();
    menu->modal = true;
    menu->enabled = false;
    DesktopInput desk;
    UiSystem& ui = w.system<UiSystem>();
    Input& in = w.input();
    // In play: the cursor is the game's, locked for looking; W walks and the left button fires.
    in.setCursorLockState(CursorLockMode::Locked);
    in.setCursorVisible(false);
    frame(desk, w, {keyEvent(SDL_SCANCODE_W, true), mouseButtonEvent(SDL_BUTTON_LEFT, true, 640, 360)});
    EXPECT_EQ(in.getAxis("Vertical"), 1);
    EXPECT_TRUE(in.getButton("Shoot"));
    desk.applyCursor(gl.window, w);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

    // The menu opens: what the game held is let go, and the cursor is free although the game
    // still asks for the lock.
    menu->enabled = true;
    frame(desk, w, {});
    frame(desk, w, {});
    EXPECT_EQ(in.getAxis("Vertical"), 0);
    EXPECT_FALSE(in.getButton("Shoot"));
    desk.applyCursor(gl.window, w);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
    EXPECT_EQ(in.cursorLockState(), CursorLockMode::Locked) << "the game's wish is kept for later";

    // Pointer motion points, it does not look; the buttons, keys and pad give the game nothing.
    frame(desk, w, {motionEvent(600, 300, 40, 10)});
    EXPECT_EQ(in.getAxis("mouseX"), 0);
    EXPECT_EQ(ui.hoveredButton(), &*w.find("UI/Continue")->getComponent<Button>());
    frame(desk, w, {mouseButtonEvent(SDL_BUTTON_LEFT, false, 640, 360), mouseButtonEvent(SDL_BUTTON_LEFT, true, 100, 100),
                    mouseButtonEvent(SDL_BUTTON_RIGHT, true, 100, 100), keyEvent(SDL_SCANCODE_R, true),
                    keyEvent(SDL_SCANCODE_2, true), padButton(SDL_CONTROLLER_BUTTON_A, true)});
    EXPECT_FALSE(in.getButton("Shoot"));
    EXPECT_FALSE(in.getButton("Fire2"));
    EXPECT_FALSE(in.getButton("Reload"));
    EXPECT_FALSE(in.getButton("Jump"));
    EXPECT_FALSE(in.getKeyDown(Key::Alpha2));
    frame(desk, w, {mouseButtonEvent(SDL_BUTTON_LEFT, false, 100, 100), mouseButtonEvent(SDL_BUTTON_RIGHT, false, 100, 100),
                    keyEvent(SDL_SCANCODE_R, false), keyEvent(SDL_SCANCODE_2, false),
                    padButton(SDL_CONTROLLER_BUTTON_A, false)});
    // A click works the menu (Continue is 60 above the middle), the cursor stays free after it.
    frame(desk, w, {mouseButtonEvent(SDL_BUTTON_LEFT, true, 640, 300)});
    EXPECT_EQ(ui.pressedButton(), &*w.find("UI/Continue")->getComponent<Button>());
    frame(desk, w, {mouseButtonEvent(SDL_BUTTON_LEFT, false, 640, 300)});
    EXPECT_EQ(journal, (std::vector<std::string>{"Continue"}));
    EXPECT_FALSE(in.getButton("Shoot"));
    desk.applyCursor(gl.window, w);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    // "Cancel" still reaches the game: it closes the menu.
    w.find("UI/Back")->setActive(false);
    frame(desk, w, {keyEvent(SDL_SCANCODE_ESCAPE, true)});
    EXPECT_TRUE(in.getButtonDown("Cancel"));
    frame(desk, w, {keyEvent(SDL_SCANCODE_ESCAPE, false)});
    // The pad alike: Start is "Cancel", the right trigger fires nothing, the right stick turns nothing.
    SDL_Event trigger{};
    trigger.type = SDL_CONTROLLERAXISMOTION;
    trigger.caxis.which = kPad;
    trigger.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    trigger.caxis.value = 32767;
    SDL_Event stick = trigger;
    stick.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTX;
    frame(desk, w, {padButton(SDL_CONTROLLER_BUTTON_START, true), trigger, stick});
    EXPECT_TRUE(in.getButtonDown("Cancel"));
    EXPECT_FALSE(in.getButton("Shoot"));
    frame(desk, w, {padButton(SDL_CONTROLLER_BUTTON_START, false)});
    EXPECT_EQ(in.getAxis("mouseX"), 0);
    trigger.caxis.value = stick.caxis.value = 0;
    frame(desk, w, {trigger, stick});

    // Closed: the game's lock is back, and with it looking and firing.
    menu->enabled = false;
    frame(desk, w, {});
    frame(desk, w, {motionEvent(600, 300, 40, 10), mouseButtonEvent(SDL_BUTTON_LEFT, true, 640, 360)});
    EXPECT_GT(in.getAxis("mouseX"), 0);
    EXPECT_TRUE(in.getButton("Shoot"));
    desk.applyCursor(gl.window, w);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}
