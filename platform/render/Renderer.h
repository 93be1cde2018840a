// platform/render/Renderer.h — draws a world's scene with OpenGL 3.3 core: every enabled camera by
// depth into its viewport, the meshes, terrains and particles its layers show, lit by the scene's
// lights, and the debug overlays (physics shapes, navigation mesh, agent paths).
//
// The renderer owns GPU objects only; it reads the world through RenderSystem's lists each frame and
// keeps nothing of the game between frames except per-object display state (the hit flinch of a
// figure), held by handle and dropped when stale. The window host owns the GL context and makes it
// current before init; this header needs no GL header.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class World;

/// What one frame cost the GPU side.
struct RenderStats {
    int drawCalls = 0;      ///< glDraw* calls this frame
    int instances = 0;      ///< mesh instances drawn (parts of figures count one each)
    int culled = 0;         ///< mesh instances skipped as outside every camera's view
    int particles = 0;      ///< billboards drawn
    int cameras = 0;        ///< cameras drawn
    std::int64_t triangles = 0;  ///< triangles of the models drawn (each instance counted)
    int models = 0;              ///< model instances drawn (ModelRenderer)
    double animationMs = 0;      ///< CPU milliseconds posing the models this frame
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Loads the GL functions and builds the shaders and meshes; the context must be current.
    /// False with `error` set (one line) on a failed shader compile or a missing GL 3.3.
    bool init(std::string& error);
    void shutdown();

    /// Draws the world into the default framebuffer of `width` × `height` pixels.
    void draw(World& world, int width, int height);
    /// Blocks until the GPU has finished the frame (timing only).
    void finish();

    /// The framebuffer's pixels as RGBA rows from the top down (OpenGL reads them bottom-up).
    std::vector<std::uint8_t> readPixels(int width, int height);

    /// True once the GL context reports itself lost or reset; `error` says how.
    bool contextLost(std::string& error);

    /// Physics shapes, navigation mesh and agent paths over the scene (F3).
    bool debugOverlays = false;

    const RenderStats& stats() const;
    /// The GL renderer string (e.g. "llvmpipe (LLVM 15.0.6, 256 bits)").
    std::string deviceName() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

/// Writes RGBA rows (top down) as a PNG file. False with `error` set when it cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);
