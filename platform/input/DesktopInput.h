// platform/input/DesktopInput.h — the desktop's devices onto the game's virtual input: SDL keyboard
// and mouse events through the key map, pointers routed to the interface's on-screen controls and
// buttons, and the cursor lock and visibility the game asks for.
//
// Events arrive as opaque pointers (const SDL_Event*) so that only this folder's sources include
// SDL's input headers.
//
// Pointer positions are turned from window points (top-left origin) into the interface's screen
// (UiSystem::screenSize(), bottom-left origin), whatever size the host lays the interface out for.
#pragma once
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/input/Input.h"

class World;

/// One line of the desktop key map: a key or pointer button and what it feeds while held.
struct DesktopBinding {
    enum class Source : unsigned char { Key, MouseButton };
    enum class Command : unsigned char { None, ToggleDebugOverlays };

    Source source = Source::Key;
    /// An SDL_Scancode (keys: the key's place, not its letter, so WASD stays put on any layout) or
    /// an SDL_BUTTON_* number (pointer buttons).
    int code = 0;
    /// The virtual button held while this is down ("" for none).
    std::string_view button{};
    /// The axis this adds `axisValue` to while down ("" for none); the sum is cut to −1..1.
    std::string_view axis{};
    float axisValue = 0;
    /// The virtual button reports went-down on every frame it is held (aiming).
    bool repeatWhileHeld = false;
    /// Fed only while the cursor is locked (in play): a click that frees or takes the cursor in a
    /// menu must not fire the weapon.
    bool lockedOnly = false;
    /// A window-side action on each press.
    Command command = Command::None;
};

class DesktopInput {
public:
    DesktopInput();
    ~DesktopInput();

    /// The key map: the one place the desktop's controls are decided.
    static std::span<const DesktopBinding> bindings();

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
    /// After the frame was stepped: applies the cursor lock and visibility the game set
    /// (sdlWindow is an SDL_Window*): relative mouse mode while locked.
    void applyCursor(void* sdlWindow, World& world);

    /// The Key an SDL scancode reports to the game, if the game knows the key.
    static std::optional<Key> keyForScancode(int scancode);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
