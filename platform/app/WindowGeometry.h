// platform/app/WindowGeometry.h — what the display says about the window, where SDL's own idea may
// run ahead of it. SDL announces a borderless full-screen window at the desktop's size as soon as
// it is asked for, but on an X server without a window manager nothing resizes the window: it
// stays as it was while SDL reports the display's size.
#pragma once

/// The window's drawable size as the display has it (pixels): the X server's on X11, SDL's
/// elsewhere. sdlWindow is an SDL_Window*.
void windowDrawableSize(void* sdlWindow, int& width, int& height);

/// Whether a window manager looks after the window's full-screen state (on X11, one that says so
/// on the root window; elsewhere always).
bool windowManagerPresent(void* sdlWindow);
