// platform/app/WindowDisplay.h — the player's display options (window or borderless full screen,
// vsync) put on the SDL window whenever they change.
#pragma once
#include <cstdint>
#include <limits>

class World;

class WindowDisplay {
public:
    /// Call once a frame. sdlWindow is an SDL_Window* with its GL context current; `vsyncAllowed`
    /// is false for runs that must not wait for the display (screenshots, measured frames).
    void apply(void* sdlWindow, World& world, bool vsyncAllowed);
    /// The display waits for vertical blank (the driver took the swap interval of 1).
    bool vsyncInForce() const { return m_inForce; }

private:
    std::uint64_t m_applied = std::numeric_limits<std::uint64_t>::max();
    int m_fullscreen = -1;
    int m_swap = -1;
    bool m_inForce = false;
    /// Full screen without a window manager: the window itself covers the display, and goes back
    /// to where and how big it was.
    bool m_covering = false;
    struct {
        int x = 0, y = 0, w = 0, h = 0;
    } m_windowed;
};
