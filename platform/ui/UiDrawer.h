// platform/ui/UiDrawer.h — draws a world's interface in the window with Dear ImGui: the canvases'
// draw list (UiSystem::drawList) and the immediate GUI pass's record (Gui::lastFrameRecord), over
// the 3D frame the renderer left in the back buffer.
//
// The window host owns SDL and the GL context and hands them over as opaque pointers, so this
// header needs neither SDL's nor GL's headers.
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
