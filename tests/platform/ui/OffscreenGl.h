// tests/platform/ui/OffscreenGl.h — an SDL window on the offscreen driver (Mesa's EGL, no display
// needed) with an OpenGL 3.3 core context, for tests that draw and read the pixels back.
//
// The few GL calls a test needs (clear, read back) are fetched through SDL_GL_GetProcAddress, so
// no test includes GL headers. Pixels come back as RGBA rows from the top down.
#pragma once
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

class OffscreenGl {
public:
    OffscreenGl() = default;
    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;
    /// The video subsystem stays up for the rest of the process, for the same reason as the GL
    /// library (see open()).
    ~OffscreenGl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
    }

    /// False with `error` set when no window or context can be had.
    bool open(int w, int h, std::string& error) {
        // Never a visible window from a test, even when the developer's shell has a display.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(error, "SDL video");
        // One extra hold on the GL library for the rest of the process: destroying the last GL
        // window would otherwise unload Mesa's driver, and the leak checker would report what the
        // driver's globals still held as leaked.
        static const bool glLibraryHeld = SDL_GL_LoadLibrary(nullptr) == 0;
        (void)glLibraryHeld;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("test", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
        if (!window) return fail(error, "window");
        context = SDL_GL_CreateContext(window);
        if (!context) return fail(error, "GL context");
        SDL_GL_MakeCurrent(window, context);
        m_clearColor = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
        m_clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
        m_viewport = reinterpret_cast<ViewportFn>(SDL_GL_GetProcAddress("glViewport"));
        m_readPixels = reinterpret_cast<ReadPixelsFn>(SDL_GL_GetProcAddress("glReadPixels"));
        m_finish = reinterpret_cast<FinishFn>(SDL_GL_GetProcAddress("glFinish"));
        if (!m_clearColor || !m_clear || !m_viewport || !m_readPixels || !m_finish) return fail(error, "GL functions");
        width = w;
        height = h;
        return true;
    }

    /// Resizes the window and its drawable.
    void resize(int w, int h) {
        SDL_SetWindowSize(window, w, h);
        width = w;
        height = h;
    }

    void clear(float r, float g, float b) {
        m_viewport(0, 0, width, height);
        m_clearColor(r, g, b, 1);
        m_clear(0x00004000 /* GL_COLOR_BUFFER_BIT */);
    }

    std::vector<std::uint8_t> readPixels() {
        m_finish();
        std::vector<std::uint8_t> bottomUp(std::size_t(width) * std::size_t(height) * 4);
        m_readPixels(0, 0, width, height, 0x1908 /* GL_RGBA */, 0x1401 /* GL_UNSIGNED_BYTE */, bottomUp.data());
        std::vector<std::uint8_t> rows(bottomUp.size());
        const std::size_t rowBytes = std::size_t(width) * 4;
        for (int y = 0; y < height; ++y)
            std::copy_n(bottomUp.data() + std::size_t(height - 1 - y) * rowBytes, rowBytes,
                        rows.data() + std::size_t(y) * rowBytes);
        return rows;
    }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int width = 0;
    int height = 0;

private:
    using ClearColorFn = void (*)(float, float, float, float);
    using ClearFn = void (*)(unsigned);
    using ViewportFn = void (*)(int, int, int, int);
    using ReadPixelsFn = void (*)(int, int, int, int, unsigned, unsigned, void*);
    using FinishFn = void (*)();

    bool fail(std::string& error, const char* what) {
        error = std::string(what) + ": " + SDL_GetError();
        return false;
    }

    ClearColorFn m_clearColor = nullptr;
    ClearFn m_clear = nullptr;
    ViewportFn m_viewport = nullptr;
    ReadPixelsFn m_readPixels = nullptr;
    FinishFn m_finish = nullptr;
};

/// RGBA rows from the top down, with questions a loose image test asks.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    struct Pixel {
        int r, g, b, a;
    };
    Pixel at(int x, int y) const {
        const std::uint8_t* p = rgba.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    /// Pixels in the box (top-left origin, clipped to the picture) whose colour differs from
    /// `background` by more than `tolerance` in some channel.
    int countDifferent(int x0, int y0, int w, int h, Pixel background, int tolerance = 40) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x) {
                Pixel p = at(x, y);
                if (std::abs(p.r - background.r) > tolerance || std::abs(p.g - background.g) > tolerance ||
                    std::abs(p.b - background.b) > tolerance)
                    ++n;
            }
        return n;
    }
    /// Pixels in the box that match `colour` within `tolerance` in every channel.
    int countNear(int x0, int y0, int w, int h, Pixel colour, int tolerance = 40) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x) {
                Pixel p = at(x, y);
                if (std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
                    std::abs(p.b - colour.b) <= tolerance)
                    ++n;
            }
        return n;
    }
    /// The mean of r + g + b over the box (0..765).
    double meanLevel(int x0, int y0, int w, int h) const {
        double sum = 0;
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x, ++n) {
                Pixel p = at(x, y);
                sum += p.r + p.g + p.b;
            }
        return n ? sum / n : 0;
    }
    /// Pixels that differ between two pictures of one size by more than `tolerance` in some channel.
    int countChanged(const Picture& other, int tolerance = 40) const {
        int n = 0;
        for (std::size_t i = 0; i + 3 < rgba.size() && i + 3 < other.rgba.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(rgba[i + c]) - int(other.rgba[i + c])) > tolerance) {
                    ++n;
                    break;
                }
        return n;
    }
};
