// platform/app/WindowHost.h — the windowed host: an SDL2 window with an OpenGL 3.3 core context
// around the same Application and frame as the headless host. Per frame it hands the devices' events
// to the interface drawer and the desktop input, steps the world once on real time, draws the scene
// and the interface, and shows the frame (or keeps it for a screenshot).
//
// With no display SDL's offscreen driver renders real frames over Mesa's EGL, so tests, benchmarks
// and `--screenshot` work on machines without an X server.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Application;
class Renderer;
class World;

struct WindowOptions {
    int width = 1280;                ///< window size, pixels
    int height = 720;
    bool vsync = true;
    /// Write the last frame as PNG here at the end of the run (empty: none).
    std::string screenshotFile;
    /// Seconds per frame for reproducible runs (screenshots, tests, benchmarks); 0 steps on real time.
    float fixedFrameSeconds = 0;
    /// Fixed frames shown at their own pace in real time, not as fast as they draw (a recorded run:
    /// its frames are the ones a replay steps, and a person plays them).
    bool holdToRealTime = false;
    /// Longest real time one frame may step, seconds: a stall (a scene load, a dragged window)
    /// must not move zombies through walls.
    float maxStepSeconds = 0.1f;
    /// Render through SDL's offscreen driver even where a display exists.
    bool offscreen = false;
    /// Wait for the GPU after the scene and after the interface so that frame times split honestly
    /// (benchmarks only: it costs the CPU/GPU overlap).
    bool measure = false;
    /// Graphics quality for this run, over the player's option (0 low, 1 medium, 2 high; −1 the
    /// player's own).
    int graphics = -1;
    /// Screen-space ambient occlusion over the quality's choice (0 off, 1 on; −1 the quality's).
    int ambientOcclusion = -1;
    /// In a run with a frame limit, draw only its last this many frames (0: draw every frame). The
    /// frames before are stepped exactly as in a window, only not drawn: a screenshot of a late
    /// moment then costs the simulation, not minutes of software rendering.
    int drawLastFrames = 0;
};

/// Milliseconds the last frame spent in each part.
struct FrameTimes {
    double simulation = 0;  ///< events, input and the world's step
    double scene = 0;       ///< the 3D renderer
    double interface = 0;   ///< the interface drawer
};

class WindowHost {
public:
    /// The smallest window a player can resize to, pixels.
    static constexpr int kMinimumWidth = 960;
    static constexpr int kMinimumHeight = 540;

    WindowHost(Application& app, WindowOptions options);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    /// True when SDL can reach a display (X11 or Wayland) or the options ask for offscreen frames.
    static bool displayAvailable();

    /// Opens the window and the GL context, the renderer, the interface drawer and the sound
    /// device. False with `error` set (one line) when any of them refuses; no sound device is
    /// silent play with one warning line, not a failure.
    bool open(std::string& error);
    /// Runs frames until the window closes, the game quits or the run's limit; writes the
    /// screenshot. Returns the exit status (1 after a lost context or a failed screenshot).
    int run();
    /// One frame; false when the run should end (closed, quit, or a GPU error).
    bool frame();
    /// Frame `realSeconds` long regardless of the clock (tests).
    bool frame(float realSeconds);

    /// The last drawn frame's pixels, RGBA rows top down (before it is shown).
    std::vector<std::uint8_t> capture();
    int width() const { return m_width; }
    int height() const { return m_height; }
    /// The SDL_Window*, for tests that push events.
    void* sdlWindow() const { return m_window; }

    Renderer& renderer();
    World& world();
    const FrameTimes& lastFrameTimes() const { return m_times; }
    /// The error that ended the run, if any.
    const std::string& error() const { return m_error; }

private:
    struct Seams;
    bool pollEvents();
    void resize(int width, int height);
    /// Waits out the rest of the frame under the frame rate limit (vsync not in force).
    void pace();
    void close();

    Application& m_app;
    WindowOptions m_options;
    void* m_window = nullptr;   ///< SDL_Window*
    void* m_context = nullptr;  ///< SDL_GLContext
    std::unique_ptr<Seams> m_seams;
    int m_width = 0, m_height = 0;
    bool m_sdlStarted = false;
    bool m_closeRequested = false;
    std::uint64_t m_lastCounter = 0;
    float m_smoothedFrame = 1.0f / 60.0f;
    float m_loggedTimeScale = 1;
    FrameTimes m_times;
    bool m_drawThisFrame = true;
    std::string m_error;
};
