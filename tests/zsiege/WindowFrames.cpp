// tests/zsiege/WindowFrames.cpp
#include "tests/zsiege/WindowFrames.h"

#include <set>

#include "platform/PlatformTypes.h"
#include "platform/core/TypeRegistry.h"
#include "shooter/ShooterTypes.h"

// Bounds are cut to whole pixels and the far edge is left out: x from 0.25 to 0.5 of a 640-wide
// frame covers columns 160 to 319.
double Frame::fraction(double x0, double y0, double x1, double y1, const std::function<bool(Pixel)>& pass) const {
    int n = 0, hit = 0;
    for (int y = int(y0 * height); y < int(y1 * height); ++y)
        for (int x = int(x0 * width); x < int(x1 * width); ++x, ++n) hit += pass(at(x, y)) ? 1 : 0;
    // A region too thin to hold a pixel gives 0 instead of dividing by zero.
    return n ? double(hit) / n : 0;
}

// Both frames are read at this frame's coordinates, so `other` must have the same size.
double Frame::differs(const Frame& other, double x0, double y0, double x1, double y1, int tolerance) const {
    int n = 0, hit = 0;
    for (int y = int(y0 * height); y < int(y1 * height); ++y)
        for (int x = int(x0 * width); x < int(x1 * width); ++x, ++n) {
            const Pixel a = at(x, y), b = other.at(x, y);
            // One channel is enough, and the limit itself still counts as equal: at tolerance 24,
            // a difference of 25 is a hit.
            hit += (std::abs(a.r - b.r) > tolerance || std::abs(a.g - b.g) > tolerance ||
                    std::abs(a.b - b.b) > tolerance)
                       ? 1
                       : 0;
        }
    return n ? double(hit) / n : 0;
}

int Frame::distinctColours() const {
    std::set<int> seen;
    // Five bits per channel are packed into one key, so reds 248 to 255 all become 31; alpha is
    // ignored.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        seen.insert((rgba[i] >> 3) << 10 | (rgba[i + 1] >> 3) << 5 | (rgba[i + 2] >> 3));
    return int(seen.size());
}

void Frame::keep(const std::string& name) const {
    const char* dir = std::getenv("ZS_TEST_FRAMES");
    if (!dir || !*dir) return;
    std::string error;
    writePng(std::string(dir) + "/" + name + ".png", width, height, rgba, error);
}

namespace {

RunOptions windowed(const std::string& scene) {
    RunOptions o;
    o.scene = scene;
    o.seed = 7;
    return o;
}

}  // namespace

WindowRun::WindowRun(const std::string& scene, int width, int height) : m_app(windowed(scene)) {
    m_app.typeRegistrations.push_back(registerPlatformTypes);
    m_app.typeRegistrations.push_back(registerGameTypes);
    m_app.typeRegistrations.push_back(registerShooterTypes);
    m_app.typeRegistrations.push_back(registerKitTypes);
    m_app.typeRegistrations.push_back(registerDemoTypes);
    WindowOptions w;
    w.width = width;
    w.height = height;
    w.offscreen = true;
    w.vsync = false;
    w.fixedFrameSeconds = 1.0f / 60.0f;
    m_host = std::make_unique<WindowHost>(m_app, w);
    // Setup needs the registrations above; the window opens only if setup succeeds, so m_error
    // comes from the step that failed.
    m_ok = m_app.setup(m_error) && m_host->open(m_error);
}

// The host was built on m_app, so it goes first.
WindowRun::~WindowRun() { m_host.reset(); }

Frame WindowRun::frames(int n) {
    for (int i = 0; i < n; ++i) m_host->frame();
    return capture();
}

// The size comes from the host, so it follows a resized window.
Frame WindowRun::capture() {
    Frame f;
    f.width = m_host->width();
    f.height = m_host->height();
    f.rgba = m_host->capture();
    return f;
}
