// tests/zsiege/WindowFrames.h — a windowed run in a test: the game's Application on SDL's offscreen
// driver (no display needed), stepped frame by frame, with the frame's pixels read back and compared
// loosely (regions, coverage, colours; never exact bytes: drivers and fonts differ).
#pragma once
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "kit/KitTypes.h"
#include "platform/app/Application.h"
#include "platform/app/WindowHost.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"
#include "zsiege/demo/DemoComponents.h"

/// An RGB frame, rows top down.
struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    struct Pixel {
        int r, g, b;
    };
    Pixel at(int x, int y) const {
        const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    /// Fraction of the pixels in the region (fractions of the frame, y from the top) that pass.
    double fraction(double x0, double y0, double x1, double y1, const std::function<bool(Pixel)>& pass) const;
    /// Fraction of the region's pixels that differ from `other`'s by more than `tolerance` in a channel.
    double differs(const Frame& other, double x0, double y0, double x1, double y1, int tolerance = 24) const;
    /// Distinct colours after dropping the low bits (a blank frame has one or two).
    int distinctColours() const;
    /// Writes the frame to $ZS_TEST_FRAMES/<name>.png when that variable is set (to look at).
    void keep(const std::string& name) const;
};

/// The game in an offscreen window of 640 × 360, frames of 1/60 s.
class WindowRun {
public:
    explicit WindowRun(const std::string& scene, int width = 640, int height = 360);
    ~WindowRun();

    bool ok() const { return m_ok; }
    const std::string& error() const { return m_error; }
    World& world() { return m_app.world(); }
    Application& app() { return m_app; }
    WindowHost& host() { return *m_host; }
    Renderer& renderer() { return m_host->renderer(); }

    /// Steps `n` frames and returns the last one drawn.
    Frame frames(int n);
    /// The frame drawn last, read again (nothing is stepped).
    Frame capture();

private:
    Application m_app;
    std::unique_ptr<WindowHost> m_host;
    bool m_ok = false;
    std::string m_error;
};
