// platform/app/WindowGeometry.cpp — kept apart: Xlib's macros (None, Bool, Status) stay in here.
#include "platform/app/WindowGeometry.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(ZS_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace {

#if defined(ZS_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
// Both outputs are usable only on a true return. Under another video driver, such as Wayland, it
// returns false and each caller falls back to an answer that needs no X11.
bool x11Of(SDL_Window* window, Display*& display, Window& xwindow) {
    SDL_SysWMinfo info;
    // SDL reads this version before filling the struct, so it must be set before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return display != nullptr;
}
#endif

}  // namespace

void windowDrawableSize(void* sdlWindow, int& width, int& height) {
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    // This size stands whenever the X11 query below fails or reports an empty window.
    SDL_GL_GetDrawableSize(window, &width, &height);
#if defined(ZS_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window xwindow = 0;
    XWindowAttributes a{};
    // X11 has no high-density scaling of its own: the window's pixels are the drawable's.
    if (x11Of(window, display, xwindow) && XGetWindowAttributes(display, xwindow, &a) && a.width > 0 && a.height > 0) {
        width = a.width;
        height = a.height;
    }
#endif
}

bool windowManagerPresent(void* sdlWindow) {
#if defined(ZS_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window xwindow = 0;
    if (!x11Of(static_cast<SDL_Window*>(sdlWindow), display, xwindow)) return true;
    // An EWMH window manager names its check window on the root window.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    // With only-if-exists set, a zero atom means that nobody on this X server has registered the
    // name, so no window can carry the property.
    if (check == 0) return false;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int got = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                       &items, &after, &data);
    // A missing property also returns Success, but with type None and zero items, so the status
    // alone proves nothing.
    const bool present = got == Success && type == XA_WINDOW && items == 1;
    if (data) XFree(data);
    return present;
#else
    (void)sdlWindow;
    return true;
#endif
}
