// platform/app/DesktopInput.h — the desktop's devices onto the game's virtual input: SDL keyboard
// and mouse events through the key map, pointers routed to the interface's on-screen controls and
// buttons, the cursor lock and visibility the game asks for, the first game controller (SDL's game
// controller API, hot-plugged) and touch fingers (the on-screen controls, and the right half of the
// screen as the look pad). The key map is the options' (PlayerOptions: the bindings the player set,
// the default table otherwise); sensitivity, aiming sensitivity and invert are applied here to
// every look source alike. A menu over the game (a modal canvas) frees the cursor and keeps the
// game's input back while it is shown; the keyboard works menus as the pad's d-pad does.
//
// Events arrive as opaque pointers (const SDL_Event*) so that only this folder's sources include
// SDL's input headers.
//
// Pointer positions are turned from window points (top-left origin) into the interface's screen
// (UiSystem::screenSize(), bottom-left origin), whatever size the host lays the interface out for.
#pragma once
#include <memory>
#include <optional>
#include <string_view>

#include "platform/input/Input.h"

class World;

class DesktopInput {
public:
    DesktopInput();
    ~DesktopInput();

    /// Gamepad: a stick's travel (0..1) below which it reads as centred, and the exponent of the
    /// response curve applied to the travel beyond it (fine aim near the centre, full speed at the
    /// rim).
    static constexpr float kStickDeadZone = 0.15f;
    static constexpr float kLookCurve = 2.0f;
    /// Look-axis units per second of the right stick held fully over, at pad look speed 1: a
    /// quarter turn per second with the game's 200 degrees of yaw per unit.
    static constexpr float kPadLookUnitsPerSecond = 0.45f;
    /// A trigger pulled past this (0..1) is down; it is up again once back below kTriggerUp.
    static constexpr float kTriggerDown = 0.5f;
    static constexpr float kTriggerUp = 0.3f;
    /// The stick's value after the dead zone and, for looking, the curve (length 0..1).
    static Vec2 shapeStick(Vec2 raw, float curve);

    /// Pixels of mouse travel (in relative mode) per unit of the look axes "mouseX" and "mouseY":
    /// the game's look sensitivities are degrees per unit of a drag across its 1280 × 720 touch
    /// screen, so a unit is that screen's width (mouseX) or height (mouseY).
    static constexpr float kLookPixelsX = 1280;
    static constexpr float kLookPixelsY = 720;

    /// Debug overlays (physics shapes, navigation mesh, agent paths), toggled by F3. The window
    /// host copies it to the renderer (Renderer::debugOverlays) each frame.
    bool debugOverlays = false;

    /// Before the frame's events are handled.
    void beginFrame(World& world);
    /// One SDL event of the frame (sdlEvent is a const SDL_Event*); the window host handles quitting
    /// and resizing itself.
    void handleEvent(const void* sdlEvent, World& world);
    /// The SDL joystick instance id of the game controller in use; -1 when none.
    int activePad() const;

    /// After the frame was stepped: applies the cursor lock and visibility the game set
    /// (sdlWindow is an SDL_Window*): relative mouse mode while locked; free and shown under a
    /// menu whatever the game set.
    void applyCursor(void* sdlWindow, World& world);

    /// The Key an SDL scancode reports to the game, if the game knows the key.
    static std::optional<Key> keyForScancode(int scancode);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
