// platform/ui/UiDrawer.h — draws a world's interface in the window with Dear ImGui: the canvases'
// draw list (UiSystem::drawList) and the immediate GUI pass's record (Gui::lastFrameRecord), over
// the 3D frame the renderer left in the back buffer.
//
// The window host owns SDL and the GL context and hands them over as opaque pointers, so this
// header needs neither SDL's nor GL's headers.
//
// The interface is laid out for UiSystem's screen size and stretched onto the drawable, so the
// host should lay it out with UiSystem::fitToWindow(drawable width, height) to have it scale with
// the window (setScreenSize(width, height) keeps it at one layout pixel per screen pixel).
#pragma once
#include <memory>
#include <string>

class World;

class UiDrawer {
public:
    UiDrawer();
    ~UiDrawer();
    UiDrawer(const UiDrawer&) = delete;
    UiDrawer& operator=(const UiDrawer&) = delete;

    /// The TrueType font of every text (fonts-dejavu-core); read by init. Without it text is drawn
    /// with ImGui's built-in bitmap font, after one warning.
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    /// sdlWindow is an SDL_Window*, glContext an SDL_GLContext, both current. False with `error`
    /// set (one line) when ImGui's backends refuse them.
    bool init(void* sdlWindow, void* glContext, std::string& error);
    void shutdown();

    /// Every SDL event of the frame (sdlEvent is a const SDL_Event*), before the input layer's turn.
    void processEvent(const void* sdlEvent);

    /// Draws the interface of the frame just stepped; width and height are the drawable's pixels.
    void draw(World& world, int width, int height);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
