// platform/app/DesktopInput.cpp — SDL keyboard, mouse, game controller and touch onto the
// virtual input.
//
// Everything is fed through Input's feeding side, so the frame's snapshot rule holds for the
// desktop exactly as for input scripts: what arrives during the event loop is seen by the frame
// stepped right after it.
//
// A menu over the game (a modal canvas: the pause menu) owns the devices while it is shown: the
// cursor is free and visible whatever the game asked, the pointer works the menu, and nothing but
// "Cancel" (which closes it) reaches the game; what the game held when the menu opened is let go.
// In any menu the keyboard works the buttons as the pad's d-pad does: arrows and Tab move the focus,
// Enter and Space press the focused button (on release, as a pointer does), Escape closes an open
// list or presses the menu's way back.
//
// Several sources may hold one virtual button (a key and a pad button both bound to "Jump"): the
// button is held while any of them is, and each source keeps its own state so that letting go of
// one does not release the other.
#include "platform/app/DesktopInput.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "platform/app/PlayerOptions.h"
#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"

namespace {

constexpr int kMousePointer = 0;       ///< UiSystem's pointer id for the mouse
constexpr int kFirstFingerPointer = 1; ///< UiSystem's pointer ids for fingers count up from here

int inputMouseButton(int sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        default: return -1;
    }
}

/// The pad's buttons: a virtual button held, or a key the game reads itself (the weapon slots).
struct PadButtonLine {
    SDL_GameControllerButton button;
    std::string_view virtualButton{};
    std::optional<Key> key{};
};
const std::array kPadButtons = {
    PadButtonLine{SDL_CONTROLLER_BUTTON_A, "Jump"},
    PadButtonLine{SDL_CONTROLLER_BUTTON_X, "Reload"},
    PadButtonLine{SDL_CONTROLLER_BUTTON_Y, "Ammo"},
    PadButtonLine{SDL_CONTROLLER_BUTTON_B, "Cancel"},
    PadButtonLine{SDL_CONTROLLER_BUTTON_BACK, "Cancel"},
    // The pause menu toggles on "Cancel": start pauses and resumes.
    PadButtonLine{SDL_CONTROLLER_BUTTON_START, "Cancel"},
    PadButtonLine{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {}, Key::Alpha1},
    PadButtonLine{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {}, Key::Alpha2},
};

/// The game holds the cursor for looking: it asked for a lock, and no menu is over it.
bool cursorLocked(World& world) {
    return world.input().cursorLockState() == CursorLockMode::Locked && !world.system<UiSystem>().modalShown();
}

bool menuOver(World& world) { return world.system<UiSystem>().modalShown(); }

/// Only the button that closes the menu reaches the game under it.
bool passesUnderMenu(std::string_view button) { return button == "Cancel"; }

/// A window position (points, top-left origin) in the interface's screen (bottom-left origin),
/// sampled at the pixel's centre so the top row is still inside the screen.
Vec2 toInterface(World& world, Uint32 windowId, int x, int y) {
    const Vec2 screen = world.system<UiSystem>().screenSize();
    int w = 0, h = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &w, &h);
    // An event without a window (pushed by a test) is taken to be in interface pixels already.
    const float ww = w > 0 ? float(w) : screen.x;
    const float wh = h > 0 ? float(h) : screen.y;
    return {(float(x) + 0.5f) * screen.x / ww, screen.y - (float(y) + 0.5f) * screen.y / wh};
}

float axisValue(Sint16 v) { return std::max(-1.0f, float(v) / 32767.0f); }

}  // namespace

struct DesktopInput::Impl {
    std::vector<bool> actionHeld = std::vector<bool>(PlayerOptions::actions().size(), false);
    std::vector<InputBinding> heldBy = std::vector<InputBinding>(PlayerOptions::actions().size());
    bool debugKeyHeld = false;
    Vec2 look;                     ///< this frame's look, in look-axis units, before the options' scale
    bool pointerOnControl = false; ///< the left button went down on an interface control
    bool relativeApplied = false;
    bool cursorShown = true;
    bool grabApplied = false;
    bool cursorStateKnown = false;

    // The game controller in use.
    bool padSubsystem = false;
    SDL_GameController* pad = nullptr;  ///< opened by us (hot-plug); none for injected events
    SDL_JoystickID padId = -1;
    std::array<float, SDL_CONTROLLER_AXIS_MAX> padAxes{};
    std::array<bool, kPadButtons.size()> padHeld{};
    bool rightTriggerDown = false;
    bool leftTriggerDown = false;
    bool padAPressedFocus = false;  ///< A went down on a focused menu button: its release is the click's
    std::optional<Key> focusKey;    ///< Enter or Space went down on a focused menu button
    bool escapeTaken = false;       ///< Escape went down on a menu that closed something with it
    bool menuWasOver = false;

    // Touch.
    struct Finger {
        int pointerId = 0;
        bool onControl = false;  ///< a control took it (the stick, an on-screen button)
        bool look = false;       ///< on the look pad
    };
    std::map<SDL_FingerID, Finger> fingers;

    PlayerOptions* options = nullptr;

    // ---- feeding ----

    /// Whether any source holds the virtual button now.
    bool anyHolds(std::string_view button) const {
        const auto actions = PlayerOptions::actions();
        for (std::size_t i = 0; i < actions.size(); ++i)
            if (actionHeld[i] && actions[i].button == button) return true;
        for (std::size_t i = 0; i < kPadButtons.size(); ++i)
            if (padHeld[i] && kPadButtons[i].virtualButton == button) return true;
        if (rightTriggerDown && button == "Shoot") return true;
        if (leftTriggerDown && button == "Fire2") return true;
        return false;
    }
    void refreshButton(Input& in, std::string_view button) {
        if (!button.empty()) in.setButton(button, anyHolds(button));
    }
    void refreshMoveAxes(Input& in) {
        Vec2 keys;
        const auto actions = PlayerOptions::actions();
        for (std::size_t i = 0; i < actions.size(); ++i) {
            if (!actionHeld[i]) continue;
            if (actions[i].axis == "Horizontal") keys.x += actions[i].axisValue;
            if (actions[i].axis == "Vertical") keys.y += actions[i].axisValue;
        }
        const Vec2 stick = menuWasOver ? Vec2{}
                                       : shapeStick({padAxes[SDL_CONTROLLER_AXIS_LEFTX], -padAxes[SDL_CONTROLLER_AXIS_LEFTY]}, 1);
        in.setAxis("Horizontal", std::clamp(keys.x + stick.x, -1.0f, 1.0f));
        in.setAxis("Vertical", std::clamp(keys.y + stick.y, -1.0f, 1.0f));
    }
    void feedAction(World& world, std::size_t index, bool down, InputBinding by) {
        const ControlAction& a = PlayerOptions::actions()[index];
        if (actionHeld[index] == down) return;
        // A pointer button pressed outside play is not fed (a click that frees or takes the cursor
        // in a menu must not fire the weapon); its release then has nothing to release.
        if (down && by.device == InputBinding::Device::Mouse && !cursorLocked(world)) return;
        if (down && menuOver(world) && !passesUnderMenu(a.button)) return;
        actionHeld[index] = down;
        heldBy[index] = by;
        Input& in = world.input();
        refreshButton(in, a.button);
        if (!a.axis.empty()) refreshMoveAxes(in);
    }
    void feedBinding(World& world, InputBinding b, bool down) {
        // A release lets go of what this input pressed, even if the action was rebound meanwhile.
        for (std::size_t i = 0; i < actionHeld.size(); ++i)
            if (down ? options->binding(int(i)) == b : heldBy[i] == b) feedAction(world, i, down, b);
    }

    /// The look axes from this frame's travel, scaled by the options (aiming while "Fire2" is held).
    void feedLook(Input& in) {
        const bool aiming = in.getButton("Fire2");
        const float scale = options->lookScale(aiming);
        const float invert = options->invertLook() ? -1.0f : 1.0f;
        in.setAxis("mouseX", look.x * scale);
        in.setAxis("mouseY", look.y * scale * invert);
    }

    /// A menu opened over the game: everything the game held is let go (a held trigger must not
    /// fire on behind the menu, a held key must not walk on once it closes).
    void releaseGame(World& world) {
        for (std::size_t i = 0; i < actionHeld.size(); ++i)
            if (actionHeld[i]) feedAction(world, i, false, heldBy[i]);
        releasePad(world);
        look = {};
        feedLook(world.input());
        // A finger on an on-screen control (the fire button) lets go of it too; the controls are
        // hidden under the menu.
        UiSystem& ui = world.system<UiSystem>();
        for (auto& [id, f] : fingers) {
            if (f.onControl) ui.pointerUp(f.pointerId, {-1, -1});
            f.onControl = f.look = false;
        }
    }

    /// The keyboard in a menu; true when the key was the menu's.
    bool menuKey(World& world, Key key, bool down, bool shift) {
        UiSystem& ui = world.system<UiSystem>();
        if (!down) {
            if (focusKey == key) {
                focusKey.reset();
                ui.setFocusHeld(false);
                ui.pressFocused();
                return true;
            }
            if (key == Key::Escape && escapeTaken) {
                escapeTaken = false;
                return true;
            }
            return false;
        }
        const bool buttons = ui.buttonsShown();
        switch (key) {
            case Key::Up: if (buttons) ui.moveFocus({0, 1}); return buttons;
            case Key::Down: if (buttons) ui.moveFocus({0, -1}); return buttons;
            case Key::Left: if (buttons) ui.moveFocus({-1, 0}); return buttons;
            case Key::Right: if (buttons) ui.moveFocus({1, 0}); return buttons;
            case Key::Tab: if (buttons) ui.focusNext(shift ? -1 : 1); return buttons;
            case Key::Return:
            case Key::Space:
                if (!ui.focusedButton() || focusKey) return false;
                focusKey = key;
                ui.setFocusHeld(true);
                return true;
            case Key::Escape:
                escapeTaken = (buttons || menuOver(world)) && ui.cancel();
                return escapeTaken;
            default: return false;
        }
    }

    void releasePad(World& world) {
        Input& in = world.input();
        padAxes.fill(0);
        for (std::size_t i = 0; i < kPadButtons.size(); ++i) {
            if (!padHeld[i]) continue;
            padHeld[i] = false;
            if (kPadButtons[i].key) in.setKey(*kPadButtons[i].key, false);
            refreshButton(in, kPadButtons[i].virtualButton);
        }
        rightTriggerDown = leftTriggerDown = false;
        refreshButton(in, "Shoot");
        refreshButton(in, "Fire2");
        refreshMoveAxes(in);
    }

    /// Events of the pad in use pass; the first pad to speak is adopted when none is in use (an
    /// event can only come from an opened controller, or from a test that pushes it).
    bool fromActivePad(SDL_JoystickID which) {
        if (padId < 0) padId = which;
        return which == padId;
    }
    void openPad(int deviceIndex) {
        if (pad || padId >= 0) return;  // the first pad wins
        if (!SDL_IsGameController(deviceIndex)) return;
        pad = SDL_GameControllerOpen(deviceIndex);
        if (pad) padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    }
};

DesktopInput::DesktopInput() : m_impl(std::make_unique<Impl>()) {}
DesktopInput::~DesktopInput() {
    // After SDL_Quit (the host closes first) SDL has freed its controllers itself.
    if (m_impl->pad && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_GameControllerClose(m_impl->pad);
}

int DesktopInput::activePad() const { return m_impl->padId; }

Vec2 DesktopInput::shapeStick(Vec2 raw, float curve) {
    const float length = raw.magnitude();
    if (!(length > kStickDeadZone)) return {0, 0};
    // The travel beyond the dead zone spread over 0..1, so the stick leaves the centre smoothly.
    const float travel = std::min(1.0f, (length - kStickDeadZone) / (1 - kStickDeadZone));
    return raw / length * std::pow(travel, curve);
}

std::optional<Key> DesktopInput::keyForScancode(int sc) {
    auto offset = [](Key first, int n) { return static_cast<Key>(static_cast<int>(first) + n); };
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return offset(Key::A, sc - SDL_SCANCODE_A);
    // SDL orders the digit row 1..9 then 0.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return offset(Key::Alpha1, sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0) return Key::Alpha0;
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return offset(Key::F1, sc - SDL_SCANCODE_F1);
    switch (sc) {
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return Key::Return;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftControl;
        case SDL_SCANCODE_RCTRL: return Key::RightControl;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        default: return std::nullopt;
    }
}

void DesktopInput::beginFrame(World& world) {
    Impl& s = *m_impl;
    s.options = &world.system<PlayerOptions>();
    Input& in = world.input();
    // Controllers are looked for once the host has SDL running; their hot-plug events then arrive
    // with the others (one "added" event for each pad already plugged in).
    if (!s.padSubsystem && SDL_WasInit(SDL_INIT_VIDEO)) {
        s.padSubsystem = true;
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    for (const ControlAction& a : PlayerOptions::actions())
        if (a.repeatWhileHeld && !a.button.empty()) in.setRepeatWhileHeld(a.button, true);
    // The right stick turns at a speed, so its share of the look is the stick's rate times the
    // length of the frame (real time: it turns in menus and pauses as the mouse does).
    const bool menu = menuOver(world);
    if (menu && !s.menuWasOver) s.releaseGame(world);
    if (menu != s.menuWasOver) {
        s.menuWasOver = menu;
        s.refreshMoveAxes(in);  // a stick pushed when the menu closes walks on
    }
    const Vec2 stick = menu ? Vec2{} : shapeStick({s.padAxes[SDL_CONTROLLER_AXIS_RIGHTX], -s.padAxes[SDL_CONTROLLER_AXIS_RIGHTY]}, kLookCurve);
    const float frameSeconds = world.clock().unscaledDeltaTime() > 0 ? world.clock().unscaledDeltaTime() : world.frameTime;
    const float padScale = kPadLookUnitsPerSecond * frameSeconds * s.options->padLookSpeed() /
                           s.options->lookScale(false);  // feedLook applies the look scale on top
    s.look = stick * padScale;
    s.feedLook(in);
}

void DesktopInput::handleEvent(const void* sdlEvent, World& world) {
    if (!sdlEvent) return;
    const SDL_Event& ev = *static_cast<const SDL_Event*>(sdlEvent);
    Impl& s = *m_impl;
    if (!s.options) s.options = &world.system<PlayerOptions>();
    PlayerOptions& options = *s.options;
    Input& in = world.input();
    UiSystem& ui = world.system<UiSystem>();
    switch (ev.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (ev.key.repeat) return;  // the key is already held
            const bool down = ev.type == SDL_KEYDOWN;
            const int sc = ev.key.keysym.scancode;
            const std::optional<Key> key = keyForScancode(sc);
            // Press-to-bind takes the next key for itself; Escape gives up.
            if (down && options.capturing()) {
                if (sc == SDL_SCANCODE_ESCAPE)
                    options.cancelCapture();
                else if (key)
                    options.setBinding(*options.capturing(), InputBinding::key(*key));
                return;
            }
            const bool shift = (ev.key.keysym.mod & KMOD_SHIFT) != 0;
            if (key && s.menuKey(world, *key, down, shift)) return;
            if (key) {
                // Under a menu the game reads no keys of its own (weapon slots, help); a key it
                // holds is still let go.
                if (!down || !menuOver(world)) in.setKey(*key, down);
                s.feedBinding(world, InputBinding::key(*key), down);
            }
            if (sc == SDL_SCANCODE_F3 && down != s.debugKeyHeld) {
                s.debugKeyHeld = down;
                if (down) debugOverlays = !debugOverlays;
            }
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID) return;  // a finger, handled as one
            const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
            const int button = inputMouseButton(ev.button.button);
            if (down && options.capturing() && button >= 0) {
                options.setBinding(*options.capturing(), InputBinding::mouse(button));
                return;
            }
            const bool locked = cursorLocked(world);
            const Vec2 pos = locked ? ui.screenSize() * 0.5f : toInterface(world, ev.button.windowID, ev.button.x, ev.button.y);
            in.setMousePosition(pos);
            in.setMouseButton(button, down);
            if (ev.button.button == SDL_BUTTON_LEFT) {
                // A free cursor over a control works the control (a menu button, the stick) and
                // nothing else; with the cursor locked the button is the trigger.
                if (down && !locked) s.pointerOnControl = ui.pointerDown(kMousePointer, pos);
                ui.setHover(locked ? std::nullopt : std::optional<Vec2>(pos));
                if (!down && s.pointerOnControl) {
                    s.pointerOnControl = false;
                    ui.pointerUp(kMousePointer, pos);
                    return;
                }
                if (s.pointerOnControl) return;
            }
            if (button >= 0) s.feedBinding(world, InputBinding::mouse(button), down);
            return;
        }
        case SDL_MOUSEMOTION: {
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
            if (cursorLocked(world)) {
                // A unit of the look axes is the game's 1280 × 720 touch screen's width or height.
                s.look = s.look + Vec2{float(ev.motion.xrel) / kLookPixelsX, -float(ev.motion.yrel) / kLookPixelsY};
                s.feedLook(in);
                in.setMousePosition(ui.screenSize() * 0.5f);
                ui.setHover(std::nullopt);
            } else {
                const Vec2 pos = toInterface(world, ev.motion.windowID, ev.motion.x, ev.motion.y);
                in.setMousePosition(pos);
                ui.pointerMove(kMousePointer, pos);
                ui.setHover(pos);
            }
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const Vec2 screen = ui.screenSize();
            // Finger positions are 0..1 of the window, top-left origin.
            const Vec2 pos{ev.tfinger.x * screen.x, (1 - ev.tfinger.y) * screen.y};
            if (ev.type == SDL_FINGERDOWN) {
                // A touch screen shows its controls from the first touch on.
                ui.setTouchControlsShown(true);
                int id = kFirstFingerPointer;
                for (bool taken = true; taken; ++id) {
                    taken = false;
                    for (const auto& [fid, f] : s.fingers) taken |= f.pointerId == id;
                    if (!taken) break;
                }
                Impl::Finger f;
                f.pointerId = id;
                f.onControl = ui.pointerDown(id, pos);
                f.look = !f.onControl && pos.x >= screen.x * 0.5f && !menuOver(world);
                s.fingers[ev.tfinger.fingerId] = f;
                return;
            }
            auto it = s.fingers.find(ev.tfinger.fingerId);
            if (it == s.fingers.end()) return;
            const Impl::Finger f = it->second;
            if (ev.type == SDL_FINGERMOTION) {
                if (f.onControl) ui.pointerMove(f.pointerId, pos);
                if (f.look && !menuOver(world)) {
                    // dx and dy are fractions of the window: exactly look-axis units.
                    s.look = s.look + Vec2{ev.tfinger.dx, -ev.tfinger.dy};
                    s.feedLook(in);
                }
                return;
            }
            if (f.onControl) ui.pointerUp(f.pointerId, pos);
            s.fingers.erase(it);
            return;
        }
        case SDL_CONTROLLERDEVICEADDED: s.openPad(ev.cdevice.which); return;
        case SDL_CONTROLLERDEVICEREMOVED: {
            if (ev.cdevice.which != s.padId) return;
            if (s.pad) SDL_GameControllerClose(s.pad);
            s.pad = nullptr;
            s.padId = -1;
            s.releasePad(world);
            // Another pad still plugged in takes over.
            for (int i = 0; i < SDL_NumJoysticks() && s.padId < 0; ++i) s.openPad(i);
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (!s.fromActivePad(ev.caxis.which) || ev.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) return;
            const float v = axisValue(ev.caxis.value);
            s.padAxes[ev.caxis.axis] = v;
            switch (ev.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                case SDL_CONTROLLER_AXIS_LEFTY: s.refreshMoveAxes(in); break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT: {
                    // Two thresholds: a trigger resting near one of them does not chatter.
                    const bool right = ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
                    bool& state = right ? s.rightTriggerDown : s.leftTriggerDown;
                    const bool now = state ? v > kTriggerUp : v > kTriggerDown && !menuOver(world);
                    if (now != state) {
                        state = now;
                        s.refreshButton(in, right ? "Shoot" : "Fire2");
                    }
                    break;
                }
                default: break;  // the right stick is read each frame
            }
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (!s.fromActivePad(ev.cbutton.which)) return;
            const bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
            const auto b = SDL_GameControllerButton(ev.cbutton.button);
            // Menus: the d-pad moves the focus between buttons, A presses the focused one.
            if (down) {
                const Vec2 dirs[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
                const SDL_GameControllerButton pads[] = {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                                                         SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
                for (int i = 0; i < 4; ++i)
                    if (b == pads[i]) {
                        ui.moveFocus(dirs[i]);
                        return;
                    }
            }
            if (b == SDL_CONTROLLER_BUTTON_A) {
                if (down && ui.focusedButton()) {
                    s.padAPressedFocus = true;
                    ui.setFocusHeld(true);
                    return;
                }
                if (!down && s.padAPressedFocus) {
                    s.padAPressedFocus = false;
                    ui.setFocusHeld(false);
                    ui.pressFocused();
                    return;
                }
            }
            // The pad's B backs out of a menu as Escape does.
            if (b == SDL_CONTROLLER_BUTTON_B && down && (ui.buttonsShown() || menuOver(world)) && ui.cancel()) return;
            for (std::size_t i = 0; i < kPadButtons.size(); ++i) {
                if (kPadButtons[i].button != b || s.padHeld[i] == down) continue;
                if (down && menuOver(world) && !passesUnderMenu(kPadButtons[i].virtualButton)) continue;
                s.padHeld[i] = down;
                if (kPadButtons[i].key) in.setKey(*kPadButtons[i].key, down);
                s.refreshButton(in, kPadButtons[i].virtualButton);
            }
            return;
        }
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys released in another window never reach us: let go of everything now.
                in.releaseAll();
                std::fill(s.actionHeld.begin(), s.actionHeld.end(), false);
                s.padHeld.fill(false);
                s.padAxes.fill(0);
                s.rightTriggerDown = s.leftTriggerDown = false;
                s.debugKeyHeld = false;
                s.focusKey.reset();
                s.escapeTaken = false;
                ui.setFocusHeld(false);
                ui.setHover(std::nullopt);
                if (s.pointerOnControl) {
                    s.pointerOnControl = false;
                    ui.pointerUp(kMousePointer, {-1, -1});
                }
                for (const auto& [fid, f] : s.fingers)
                    if (f.onControl) ui.pointerUp(f.pointerId, {-1, -1});
                s.fingers.clear();
            }
            return;
        default: return;
    }
}

void DesktopInput::applyCursor(void* sdlWindow, World& world) {
    Impl& s = *m_impl;
    const Input& in = world.input();
    // A menu over the game frees the cursor whatever the game asked for.
    const bool menu = menuOver(world);
    const bool relative = in.cursorLockState() == CursorLockMode::Locked && !menu;
    const bool grab = in.cursorLockState() != CursorLockMode::None && !menu;
    const bool shown = (in.cursorVisible() || menu) && !relative;
    if (s.cursorStateKnown && relative == s.relativeApplied && grab == s.grabApplied && shown == s.cursorShown) return;
    s.cursorStateKnown = true;
    s.relativeApplied = relative;
    s.grabApplied = grab;
    s.cursorShown = shown;
    // Without a pointer device (the offscreen driver) relative mode is refused; the look axes then
    // still follow the motion events' relative travel, so nothing needs saying.
    SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
    if (sdlWindow) SDL_SetWindowGrab(static_cast<SDL_Window*>(sdlWindow), grab ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}
