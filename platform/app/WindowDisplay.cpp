// platform/app/WindowDisplay.cpp
#include "platform/app/WindowDisplay.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>

#include "platform/app/PlayerOptions.h"
#include "platform/app/WindowGeometry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

void WindowDisplay::apply(void* sdlWindow, World& world, bool vsyncAllowed) {
    const PlayerOptions& o = world.system<PlayerOptions>();
    if (!sdlWindow || o.revision() == m_applied) return;
    m_applied = o.revision();
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    // Borderless full screen takes the desktop's own mode: no mode switch, no lost context.
    const int fullscreen = o.displayMode() == DisplayMode::Borderless ? 1 : 0;
    if (fullscreen != m_fullscreen) {
        m_fullscreen = fullscreen;
        if (fullscreen && !windowManagerPresent(window)) {
            // Nobody would act on a full-screen request: SDL would announce the desktop's size
            // while the window stays as it is. The window covers the display itself instead.
            SDL_Rect bounds{};
            if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &bounds) == 0) {
                SDL_GetWindowPosition(window, &m_windowed.x, &m_windowed.y);
                SDL_GetWindowSize(window, &m_windowed.w, &m_windowed.h);
                m_covering = true;
                SDL_SetWindowBordered(window, SDL_FALSE);
                SDL_SetWindowPosition(window, bounds.x, bounds.y);
                SDL_SetWindowSize(window, bounds.w, bounds.h);
            } else {
                Log::warning(fmt::format("display: full screen refused: {}", SDL_GetError()));
            }
        } else if (!fullscreen && m_covering) {
            m_covering = false;
            SDL_SetWindowBordered(window, SDL_TRUE);
            SDL_SetWindowSize(window, m_windowed.w, m_windowed.h);
            SDL_SetWindowPosition(window, m_windowed.x, m_windowed.y);
        } else if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            Log::warning(fmt::format("display: full screen refused: {}", SDL_GetError()));
        }
    }
    const int swap = o.vsync() && vsyncAllowed ? 1 : 0;
    if (swap != m_swap) {
        m_swap = swap;
        bool refused = SDL_GL_SetSwapInterval(swap) != 0;
        if (refused && swap) Log::warning(fmt::format("display: vsync refused: {}", SDL_GetError()));
        // A driver may take the call and still not wait: what it reports back is what is in force.
        refused = refused || (swap && SDL_GL_GetSwapInterval() == 0);
        m_inForce = swap && !refused;
    }
    // The options are the player's to read (the Graphics panel shows what is in force).
    world.system<PlayerOptions>().setVsyncInForce(m_inForce);
}
