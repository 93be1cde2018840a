// platform/app/WindowHost.cpp
#include "platform/app/WindowHost.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/app/Application.h"
#include "platform/app/DesktopInput.h"
#include "platform/app/FramePacer.h"
#include "platform/app/PlayerOptions.h"
#include "platform/app/WindowDisplay.h"
#include "platform/app/WindowGeometry.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiDrawer.h"
#include "platform/ui/UiSystem.h"

struct WindowHost::Seams {
    Renderer renderer;
    UiDrawer ui;
    DesktopInput input;
    WindowDisplay display;  ///< the player's display options (full screen, vsync)
    FramePacer pacer;       ///< the frame rate limit while vsync is not in force
    bool uiReady = false;
    bool rendererReady = false;
    bool inputOverlays = false;  ///< the desktop input's F3 state last passed on
};

namespace {

double millisecondsSince(std::uint64_t start) {
    return double(SDL_GetPerformanceCounter() - start) * 1000.0 / double(SDL_GetPerformanceFrequency());
}

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

WindowHost::WindowHost(Application& app, WindowOptions options)
    : m_app(app), m_options(std::move(options)), m_seams(std::make_unique<Seams>()) {}

WindowHost::~WindowHost() { close(); }

bool WindowHost::displayAvailable() { return envSet("DISPLAY") || envSet("WAYLAND_DISPLAY"); }

Renderer& WindowHost::renderer() { return m_seams->renderer; }
World& WindowHost::world() { return m_app.world(); }

bool WindowHost::open(std::string& error) {
    // Without a display SDL would fail over to nothing useful; its offscreen driver renders real
    // frames through Mesa's EGL instead.
    if (m_options.offscreen || !displayAvailable()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error = fmt::format("the window cannot open: {}", SDL_GetError());
        return false;
    }
    m_sdlStarted = true;
    // SDL's video subsystem and the GL library are held once for the life of the process: closing
    // them at exit gains nothing, and unloading Mesa's driver (or SDL's D-Bus link) leaves what
    // their globals hold looking leaked to the leak checker. Tests open many windows in turn.
    static const bool videoHeld = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    (void)videoHeld;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

    // No high-DPI drawable: the interface, the pointer and the renderer all count the same pixels.
    SDL_Window* window = SDL_CreateWindow("Zombie Siege", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          m_options.width, m_options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window) {
        error = fmt::format("the window cannot open: {}", SDL_GetError());
        return false;
    }
    m_window = window;
    // The interface scales with the window, but below 960 × 540 its text grows too small to read;
    // a player's drag stops there.
    // A smaller size asked for on purpose (--size, tests) is still given.
    SDL_SetWindowMinimumSize(window, std::min(kMinimumWidth, m_options.width), std::min(kMinimumHeight, m_options.height));
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = fmt::format("no OpenGL 3.3 core context: {}", SDL_GetError());
        return false;
    }
    m_context = context;
    SDL_GL_MakeCurrent(window, context);
    // Screenshot and measured runs do not wait for the display; vsync is for people.
    const bool vsync = m_options.vsync && m_options.screenshotFile.empty() && !m_options.measure;
    const bool swapTaken = SDL_GL_SetSwapInterval(vsync ? 1 : 0) == 0;
    m_app.world().system<PlayerOptions>().setVsyncInForce(vsync && swapTaken && SDL_GL_GetSwapInterval() != 0);

    if (!m_seams->renderer.init(error)) return false;
    m_seams->renderer.setAssets(&m_app.assets());
    m_seams->rendererReady = true;
    if (!m_seams->ui.init(window, context, error)) return false;
    m_seams->uiReady = true;

    // The menus a player works go through the input, so that --record holds them.
    m_app.world().system<UiSystem>().clicksThroughInput = true;
    int w = 0, h = 0;
    windowDrawableSize(window, w, h);
    resize(w, h);
    // Without vsync the frame rate limit defaults to the display's own rate.
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window)), &mode) == 0)
        m_app.world().system<PlayerOptions>().setDisplayRefreshRate(mode.refresh_rate);

    // Sound is optional: without a device the game plays silent after one warning line.
    m_app.world().system<AudioSystem>().useOpenAL();
    m_lastCounter = SDL_GetPerformanceCounter();
    return true;
}

void WindowHost::close() {
    if (m_seams) {
        if (m_seams->uiReady) m_seams->ui.shutdown();
        m_seams->uiReady = false;
        if (m_seams->rendererReady) m_seams->renderer.shutdown();
        m_seams->rendererReady = false;
    }
    if (m_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    m_context = nullptr;
    if (m_window) SDL_DestroyWindow(static_cast<SDL_Window*>(m_window));
    m_window = nullptr;
    if (m_sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    m_sdlStarted = false;
}

void WindowHost::resize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (m_width && (width != m_width || height != m_height)) Log::debug(fmt::format("window: drawn at {}x{}", width, height));
    m_width = width;
    m_height = height;
    // The interface is drawn for 1280 × 720 and scales with the window: at the smallest window
    // nothing crowds into anything else, and at 1920 × 1080 text is as readable as at 720p.
    m_app.world().system<UiSystem>().fitToWindow(m_width, m_height);
}

bool WindowHost::pollEvents() {
    World& w = m_app.world();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        m_seams->ui.processEvent(&ev);
        m_seams->input.handleEvent(&ev, w);
        switch (ev.type) {
            case SDL_QUIT: m_closeRequested = true; break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_CLOSE) m_closeRequested = true;
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // The size the display gives the window, not the one SDL announces: they part
                    // when a full-screen request is announced that nobody carries out.
                    int dw = 0, dh = 0;
                    windowDrawableSize(m_window, dw, dh);
                    resize(dw, dh);
                }
                break;
            default: break;
        }
    }
    return !m_closeRequested;
}

bool WindowHost::frame() {
    if (m_options.fixedFrameSeconds > 0) return frame(m_options.fixedFrameSeconds);
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const float real = float(double(now - m_lastCounter) / double(SDL_GetPerformanceFrequency()));
    m_lastCounter = now;
    // A running average keeps one slow frame (a shader compile, a page fault) from jolting the
    // camera; the cap keeps a long stall from teleporting anything.
    m_smoothedFrame += (std::min(real, 0.25f) - m_smoothedFrame) * 0.2f;
    return frame(std::min(m_smoothedFrame, m_options.maxStepSeconds));
}

bool WindowHost::frame(float realSeconds) {
    World& w = m_app.world();
    const std::uint64_t t0 = SDL_GetPerformanceCounter();
    m_seams->input.beginFrame(w);
    if (!pollEvents()) return false;
    // F3 flips the input layer's flag; a change goes to the renderer (which code may also set).
    if (m_seams->input.debugOverlays != m_seams->inputOverlays) {
        m_seams->inputOverlays = m_seams->input.debugOverlays;
        m_seams->renderer.debugOverlays = m_seams->inputOverlays;
    }
    m_app.frame(realSeconds);
    m_times.simulation = millisecondsSince(t0);
    // What the pointer clicked, by path: a script driving the window through the X server waits for
    // this line instead of guessing how long a menu takes to answer on a slow machine.
    for (const ElementClick& click : w.input().elementClicks())
        if (click.option == ElementClick::kClick) Log::debug(fmt::format("window: clicked {}", click.path));
    // A person at the window sees a freeze; the log says why (a pause menu sets the time scale).
    if (w.clock().timeScale() != m_loggedTimeScale) {
        m_loggedTimeScale = w.clock().timeScale();
        Log::debug(fmt::format("time scale: {}", m_loggedTimeScale));
    }

    const std::uint64_t t1 = SDL_GetPerformanceCounter();
    m_seams->renderer.quality = m_options.graphics >= 0 ? GraphicsQuality(std::min(m_options.graphics, 2))
                                                        : w.system<PlayerOptions>().graphicsQuality();
    m_seams->renderer.ambientOcclusion = m_options.ambientOcclusion;
    // A quality asked for on the command line brings its own scale; the stored one goes with the
    // stored quality.
    m_seams->renderer.renderScale = m_options.graphics >= 0 ? -1.0f : w.system<PlayerOptions>().renderScale();
    if (m_drawThisFrame) {
        m_seams->renderer.draw(w, m_width, m_height);
        if (m_options.measure) m_seams->renderer.finish();
    }
    m_times.scene = millisecondsSince(t1);

    const std::uint64_t t2 = SDL_GetPerformanceCounter();
    if (m_drawThisFrame) {
        m_seams->ui.draw(w, m_width, m_height);
        if (m_options.measure) m_seams->renderer.finish();
    }
    m_times.interface = millisecondsSince(t2);
    m_seams->input.applyCursor(m_window, w);
    m_seams->display.apply(m_window, w, m_options.vsync && m_options.screenshotFile.empty() && !m_options.measure);

    if (m_seams->renderer.contextLost(m_error)) return false;
    return !w.quitRequested();
}

void WindowHost::pace() {
    // Fixed frames held to real time go at their own rate, whatever vsync and the limit say.
    const int fps = m_options.fixedFrameSeconds > 0 ? int(std::lround(1.0f / m_options.fixedFrameSeconds))
                    : m_seams->display.vsyncInForce() ? 0
                                                      : m_app.world().system<PlayerOptions>().maxFrameRate();
    const double frequency = double(SDL_GetPerformanceFrequency());
    const std::uint64_t start = SDL_GetPerformanceCounter();
    const double wait = m_seams->pacer.wait(double(start) / frequency, fps);
    if (wait <= 0) return;
    const auto until = start + std::uint64_t(wait * frequency);
    // Sleep for all but the last millisecond (the scheduler's wake-up is coarse), then spin.
    if (wait > 0.002) SDL_Delay(Uint32((wait - 0.001) * 1000));
    while (SDL_GetPerformanceCounter() < until) {
    }
}

std::vector<std::uint8_t> WindowHost::capture() { return m_seams->renderer.readPixels(m_width, m_height); }

int WindowHost::run() {
    World& w = m_app.world();
    const RunOptions& o = m_app.options();
    const float frameSeconds = m_options.fixedFrameSeconds > 0 ? m_options.fixedFrameSeconds : w.frameTime;
    const long long frameLimit = o.frames ? m_app.frameLimit(frameSeconds) : 0;
    // Real-time runs end on real time: a slow frame is one longer step, not a longer run.
    auto limitReached = [&] {
        if (o.frames) return m_app.framesRun() >= frameLimit;
        if (o.seconds) return w.clock().unscaledTimePrecise() >= *o.seconds - 1e-6;
        return false;
    };
    const long long drawFrom =
        m_options.drawLastFrames > 0 && frameLimit > 0 ? frameLimit - m_options.drawLastFrames : 0;
    bool drawn = false;
    bool shown = false;
    while (!limitReached()) {
        m_drawThisFrame = m_app.framesRun() >= drawFrom;
        const bool more = frame();
        if (!m_error.empty()) break;
        drawn = true;
        const bool last = !more || limitReached();
        if (last && !m_options.screenshotFile.empty()) break;  // keep the back buffer for the shot
        SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_window));
        // The first frame on screen: from here on the window takes input (scripts wait for it).
        if (!shown) Log::debug("window: first frame shown");
        shown = true;
        if (!more) break;
        // Fixed-length frames (screenshots, tests) and measured ones run as fast as they draw.
        if (!m_options.measure && (m_options.fixedFrameSeconds <= 0 || m_options.holdToRealTime)) pace();
    }
    if (!m_error.empty()) {
        Log::error(m_error);
        return 1;
    }
    int status = 0;
    if (!m_options.screenshotFile.empty() && drawn) {
        std::string error;
        if (!writePng(m_options.screenshotFile, m_width, m_height, capture(), error)) {
            Log::error(error);
            status = 1;
        } else {
            Log::debug(fmt::format("screenshot: {} ({}x{})", m_options.screenshotFile, m_width, m_height));
        }
    }
    w.flushRepeatedErrors();
    if (o.dump) m_app.printDump();
    // The window's devices fed the same Input a script does, so --record holds them as a script.
    if (!m_app.saveRecording()) status = 1;
    std::string summary = fmt::format("summary: frames={} time={:.2f} objects={} errors={}", m_app.framesRun(),
                                      w.clock().unscaledTime(), w.objectCount(), Log::errorCount());
    std::fputs((summary + "\n").c_str(), stdout);
    std::fflush(stdout);
    return status;
}
