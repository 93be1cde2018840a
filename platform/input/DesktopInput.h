// platform/input/DesktopInput.h — the desktop's devices onto the game's virtual input: SDL keyboard
// and mouse events through the key map, pointers routed to the interface's on-screen controls and
// buttons, and the cursor lock and visibility the game asks for.
//
// Events arrive as opaque pointers (const SDL_Event*) so that only this folder's sources include
// SDL's input headers.
#pragma once
#include <memory>

class World;

class DesktopInput {
public:
    DesktopInput();
    ~DesktopInput();

    /// Before the frame's events are handled.
    void beginFrame(World& world);
    /// One SDL event of the frame (sdlEvent is a const SDL_Event*); the window host handles quitting
    /// and resizing itself.
    void handleEvent(const void* sdlEvent, World& world);
    /// After the frame was stepped: applies the cursor lock and visibility the game set
    /// (sdlWindow is an SDL_Window*): relative mouse mode while locked.
    void applyCursor(void* sdlWindow, World& world);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
