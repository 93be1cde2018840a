// platform/render/Renderer.h — draws a world's scene with OpenGL 3.3 core: every enabled camera by
// depth into its viewport, the meshes, terrains and particles its layers show, lit by the scene's
// lights (the sun with its cascaded shadow map, point and spot lights, sky ambient, fog; the shading
// itself is ShadingGlsl.h), the marks on surfaces (decals), the debug overlays (physics shapes,
// navigation mesh, agent paths), and the hit marker and strike direction over the frame.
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

#include "platform/render/ShadingGlsl.h"

class Assets;
class DecalPool;
class World;

/// What one frame cost the GPU side.
struct RenderStats {
    int drawCalls = 0;      ///< glDraw* calls of the cameras' passes this frame
    int instances = 0;      ///< mesh instances drawn (parts of figures count one each)
    int culled = 0;         ///< mesh instances skipped as outside every camera's view
    int particles = 0;      ///< billboards drawn
    int cameras = 0;        ///< cameras drawn
    int shadowPasses = 0;   ///< shadow cascades drawn
    int shadowDrawCalls = 0;  ///< glDraw* calls into the shadow map (not in drawCalls)
    int decals = 0;         ///< marks on surfaces drawn
    std::int64_t triangles = 0;  ///< triangles drawn by the cameras' passes (each instance counted)
    std::int64_t shadowTriangles = 0;  ///< models' triangles drawn into the shadow map (each instance counted)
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
    /// Shadow size and cascades, shadow filtering, normal maps, the scene's resolution; a change
    /// takes effect at the next draw (the shaders are built again).
    GraphicsQuality quality = GraphicsQuality::Medium;
    RenderSettings settings() const;
    /// The 3D scene's resolution relative to the window, 0.25..1 (the interface and the hit
    /// markers are drawn at the window's own); 0 or less: the quality's (RenderSettings).
    float renderScale = -1;
    /// Screen-space ambient occlusion: −1 as the quality says (on at high, except on Mesa's CPU
    /// rasteriser, where it would cost a large share of the frame), 0 off, 1 on.
    int ambientOcclusion = -1;

    /// Where material textures are loaded from (the application's assets); without it every
    /// material is drawn in its plain colour.
    void setAssets(Assets* assets);
    /// The marks on surfaces (bullet holes, blood) being drawn.
    const DecalPool& decals() const;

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
