// platform/input/DesktopInput.cpp — SDL keyboard and mouse onto the virtual input.
//
// Everything is fed through Input's feeding side, so the frame's snapshot rule holds for the
// desktop exactly as for input scripts: what arrives during the event loop is seen by the frame
// stepped right after it.
#include "platform/input/DesktopInput.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"

namespace {

using Source = DesktopBinding::Source;
using Command = DesktopBinding::Command;

// The key map. Movement goes to the platform axes "Horizontal" and "Vertical", which the on-screen
// joystick follows while nobody drags it, so WASD moves the player as the stick would.
constexpr std::array kBindings = {
    DesktopBinding{.code = SDL_SCANCODE_W, .axis = "Vertical", .axisValue = 1},
    DesktopBinding{.code = SDL_SCANCODE_S, .axis = "Vertical", .axisValue = -1},
    DesktopBinding{.code = SDL_SCANCODE_D, .axis = "Horizontal", .axisValue = 1},
    DesktopBinding{.code = SDL_SCANCODE_A, .axis = "Horizontal", .axisValue = -1},
    DesktopBinding{.code = SDL_SCANCODE_R, .button = "Reload"},
    DesktopBinding{.code = SDL_SCANCODE_SPACE, .button = "Jump"},
    DesktopBinding{.code = SDL_SCANCODE_E, .button = "Ammo"},
    DesktopBinding{.code = SDL_SCANCODE_ESCAPE, .button = "Cancel"},
    DesktopBinding{.code = SDL_SCANCODE_RETURN, .button = "Enter"},
    DesktopBinding{.code = SDL_SCANCODE_KP_ENTER, .button = "Enter"},
    DesktopBinding{.code = SDL_SCANCODE_F3, .command = Command::ToggleDebugOverlays},
    DesktopBinding{.source = Source::MouseButton, .code = SDL_BUTTON_LEFT, .button = "Shoot", .lockedOnly = true},
    // The game's press-this-frame aiming test aims for as long as the right button is down.
    DesktopBinding{.source = Source::MouseButton, .code = SDL_BUTTON_RIGHT, .button = "Fire2",
                   .repeatWhileHeld = true, .lockedOnly = true},
    // Weapon slots (1, 2) and help (F1) are read by the game as keys: keyForScancode feeds those.
};

constexpr int kMousePointer = 0;  ///< UiSystem's pointer id for the mouse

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

}  // namespace

struct DesktopInput::Impl {
    std::array<bool, kBindings.size()> held{};
    Vec2 lookTravel;               ///< relative mouse travel this frame, window points
    bool pointerOnControl = false; ///< the left button went down on an interface control
    bool relativeApplied = false;
    bool cursorShown = true;
    bool grabApplied = false;
    bool cursorStateKnown = false;
};

DesktopInput::DesktopInput() : m_impl(std::make_unique<Impl>()) {}
DesktopInput::~DesktopInput() = default;

std::span<const DesktopBinding> DesktopInput::bindings() { return kBindings; }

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
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        default: return std::nullopt;
    }
}

namespace {

bool cursorLocked(World& world) { return world.input().cursorLockState() == CursorLockMode::Locked; }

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

}  // namespace

void DesktopInput::beginFrame(World& world) {
    Input& in = world.input();
    m_impl->lookTravel = {};
    in.setAxis("mouseX", 0);
    in.setAxis("mouseY", 0);
    for (const DesktopBinding& b : kBindings)
        if (b.repeatWhileHeld && !b.button.empty()) in.setRepeatWhileHeld(b.button, true);
}

namespace {

void feedBinding(std::array<bool, kBindings.size()>& held, std::size_t index, bool down, World& world,
                 bool& debugOverlays) {
    const DesktopBinding& b = kBindings[index];
    if (held[index] == down) return;
    // A press outside play is not fed; its release then has nothing to release.
    if (down && b.lockedOnly && !cursorLocked(world)) return;
    held[index] = down;
    Input& in = world.input();
    // Several lines may feed one button or axis (Return and keypad Enter): it is the lines' union.
    if (!b.button.empty()) {
        bool any = false;
        for (std::size_t i = 0; i < kBindings.size(); ++i) any |= held[i] && kBindings[i].button == b.button;
        in.setButton(b.button, any);
    }
    if (!b.axis.empty()) {
        float sum = 0;
        for (std::size_t i = 0; i < kBindings.size(); ++i)
            if (held[i] && kBindings[i].axis == b.axis) sum += kBindings[i].axisValue;
        in.setAxis(b.axis, std::clamp(sum, -1.0f, 1.0f));
    }
    if (down && b.command == Command::ToggleDebugOverlays) debugOverlays = !debugOverlays;
}

}  // namespace

void DesktopInput::handleEvent(const void* sdlEvent, World& world) {
    if (!sdlEvent) return;
    const SDL_Event& ev = *static_cast<const SDL_Event*>(sdlEvent);
    Input& in = world.input();
    Impl& s = *m_impl;
    switch (ev.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (ev.key.repeat) return;  // the key is already held
            const bool down = ev.type == SDL_KEYDOWN;
            const int sc = ev.key.keysym.scancode;
            if (auto key = keyForScancode(sc)) in.setKey(*key, down);
            for (std::size_t i = 0; i < kBindings.size(); ++i)
                if (kBindings[i].source == Source::Key && kBindings[i].code == sc)
                    feedBinding(s.held, i, down, world, debugOverlays);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
            const bool locked = cursorLocked(world);
            const Vec2 pos = locked ? world.system<UiSystem>().screenSize() * 0.5f
                                    : toInterface(world, ev.button.windowID, ev.button.x, ev.button.y);
            in.setMousePosition(pos);
            in.setMouseButton(inputMouseButton(ev.button.button), down);
            if (ev.button.button == SDL_BUTTON_LEFT) {
                UiSystem& ui = world.system<UiSystem>();
                // A free cursor over a control works the control (a menu button, the stick) and
                // nothing else; with the cursor locked the button is the trigger.
                if (down && !locked) s.pointerOnControl = ui.pointerDown(kMousePointer, pos);
                if (!down && s.pointerOnControl) {
                    s.pointerOnControl = false;
                    ui.pointerUp(kMousePointer, pos);
                    return;
                }
                if (s.pointerOnControl) return;
            }
            for (std::size_t i = 0; i < kBindings.size(); ++i)
                if (kBindings[i].source == Source::MouseButton && kBindings[i].code == ev.button.button)
                    feedBinding(s.held, i, down, world, debugOverlays);
            return;
        }
        case SDL_MOUSEMOTION: {
            if (cursorLocked(world)) {
                s.lookTravel = s.lookTravel + Vec2{float(ev.motion.xrel), float(ev.motion.yrel)};
                in.setAxis("mouseX", s.lookTravel.x / kLookPixelsX);
                in.setAxis("mouseY", -s.lookTravel.y / kLookPixelsY);  // window y points down
                in.setMousePosition(world.system<UiSystem>().screenSize() * 0.5f);
            } else {
                const Vec2 pos = toInterface(world, ev.motion.windowID, ev.motion.x, ev.motion.y);
                in.setMousePosition(pos);
                world.system<UiSystem>().pointerMove(kMousePointer, pos);
            }
            return;
        }
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys released in another window never reach us: let go of everything now.
                in.releaseAll();
                s.held.fill(false);
                if (s.pointerOnControl) {
                    s.pointerOnControl = false;
                    world.system<UiSystem>().pointerUp(kMousePointer, {-1, -1});
                }
            }
            return;
        default: return;
    }
}

void DesktopInput::applyCursor(void* sdlWindow, World& world) {
    Impl& s = *m_impl;
    const Input& in = world.input();
    const bool relative = in.cursorLockState() == CursorLockMode::Locked;
    const bool grab = in.cursorLockState() != CursorLockMode::None;
    const bool shown = in.cursorVisible() && !relative;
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
